// The time pieces' widgets, made from the layout package TimePiece (assets/ui/TimePiece.json)
// under fixed names: the window, the menu entry with its alert dot and the switch button on the
// run's HUD; the looping icon tweens of that button; and how the time pieces join the scene.
#pragma once

#include "platform/scene.h"

namespace dd::game {

class GM;

namespace time_piece_ui {
// The window and what it shows.
inline constexpr const char* kWindow = "TimePieceWindow";
inline constexpr const char* kCloseBtn = "TimePieceCloseBtn";
inline constexpr const char* kLightStoneTxt = "TimePieceLightStoneTxt";
inline constexpr const char* kGaugeBar = "TimePieceGaugeBar";
inline constexpr const char* kGaugeTxt = "TimePieceGaugeTxt";
inline constexpr const char* kTimerTxt = "TimePieceTimerTxt";
inline constexpr const char* kConsumeTxt = "TimePieceConsumeTxt";
inline constexpr const char* kPotionCntTxt = "TimePiecePotionCntTxt";
inline constexpr const char* kUsePotionBtn = "TimePieceUsePotionBtn";
inline constexpr const char* kChargePtc = "TimePieceChargePtc";
inline constexpr const char* kAutoBtn = "TimePieceAutoBtn";
inline constexpr const char* kAutoTxt = "TimePieceAutoTxt";
inline constexpr const char* kRows = "TimePieceRows";
inline constexpr const char* kFillValRow = "TimePieceFillValRow";
inline constexpr const char* kIncStorageRow = "TimePieceIncStorageRow";
inline constexpr const char* kIncTimeScaleRow = "TimePieceIncTimeScaleRow";
// The menu entry and its dot (full storage, piece off).
inline constexpr const char* kMenuBtn = "MenuTimePieceBtn";
inline constexpr const char* kAlertRedDot = "TimePieceAlertRedDot";
// The switch on the run's HUD, under the pause button, with its icon, gauge and speed.
inline constexpr const char* kRunHud = "PlayHUD";
inline constexpr const char* kActiveBtn = "TimePieceActiveBtn";
inline constexpr const char* kIconRing = "TimePieceIconRing";
inline constexpr const char* kIcon = "TimePieceIcon";
inline constexpr const char* kIconBar = "TimePieceIconBar";
inline constexpr const char* kTimeScaleTxt = "TimePieceTimeScaleTxt";

inline constexpr double kWindowTweenSeconds = 0.3;
inline constexpr double kChargePtcSeconds = 0.6;
}  // namespace time_piece_ui

// A looping tween of an icon while the piece is on, on game time: a pulse of its size, or a
// turn (its width through a cosine, as an hourglass turning over). Paused, it rests at size 1.
class IconLoopTween : public platform::Component {
 public:
  enum class Kind : int { Pulse = 0, Turn = 1 };
  Kind kind = Kind::Pulse;
  double period = 1.0;

  void Restart();
  void Pause();
  bool Playing() const { return playing_; }

 protected:
  void Update() override;

 private:
  void Write(float v);
  bool playing_ = false;
  double phase_ = 0.0;
};

// The widgets only: the window (hidden), the menu entry with its dot, and the HUD switch
// (hidden until a run starts).
void BuildTimePieceWidgets(platform::World& world);
// The widgets, then the manager object TimePieceManager.
void BuildTimePieces(platform::World& world);
// Hands the hub its time-piece manager and joins it to the core's events: runs starting,
// pausing, continuing and ending, the game-time clock (after automatic mining), the copy of the
// live storage before every save, and a scene reload.
void AttachTimePieces(GM& gm);

}  // namespace dd::game
