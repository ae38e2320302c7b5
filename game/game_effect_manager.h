// Pooled visual effects: a break effect per ore kind (and the treasure chest) and floating damage
// numbers, each shown for one second of game time and then returned to its pool.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/object_pool.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

// The damage number on its effect object: its text and its rising tween.
class DmgTextEF : public platform::Component {
 public:
  platform::Handle<platform::GameObject> obj;
  platform::Handle<platform::ui::Text> txt;
  // Starts the rise-and-fade animation over; the renderer plays it.
  void RestartTween() { ++tweenRestarts; }
  int tweenRestarts = 0;

 protected:
  void Awake() override;
};

class GameEffectManager : public platform::Component {
 public:
  enum class EFIDX : int {
    NULL_ = -1,  // "NULL" in the game's vocabulary; NULL is a macro in C++
    OreBrokenEF1 = 0, OreBrokenEF2, OreBrokenEF3, OreBrokenEF4, OreBrokenEF5, OreBrokenEF6, OreBrokenEF7,
    OreBrokenEF8 = 7,
    TreasureBrokenEF = 8,
    DmgTxtEF = 9,
  };
  static constexpr int kPoolCnt = 10;
  // Kept objects per pool: break effects and damage numbers.
  static constexpr std::size_t kBreakEffectMaxKept = 5;
  static constexpr std::size_t kDmgTxtMaxKept = 50;
  // How long an effect stays out, in game time.
  static constexpr double kEffectSeconds = 1.0;

  // Shows the effect at (pos.x, pos.y, 0) and returns it to its pool after kEffectSeconds.
  // NULL_ and numbers outside the pools show nothing.
  void ShowEF(EFIDX efIdx, platform::Vec3 pos);
  // Shows `dmg` as "{0}" at `pos`, restarting its tween, and returns it after kEffectSeconds.
  void ShowDmgTxtEF(platform::Vec3 pos, int dmg);

  // Sends every effect on show back to its pool at once: a run that ends (given up, paused)
  // leaves no break effect or damage number standing over the result.
  void ReturnAll();

  // The pool of an index (0..9), or null.
  platform::ObjectPool* Pool(EFIDX efIdx) const;

 protected:
  void Awake() override;

 private:
  platform::Routine CoShowEF(EFIDX efIdx, platform::Vec3 pos);
  platform::Routine CoShowDmgTxtEF(platform::Vec3 pos, int dmg);

  // Returns an effect taken in `round`, unless ReturnAll has sent it back since.
  void Return(EFIDX efIdx, const platform::Handle<platform::GameObject>& ef, std::uint64_t round);
  std::array<std::unique_ptr<platform::ObjectPool>, kPoolCnt> pool;
  // Counts the ReturnAll calls: an effect taken before the last one is back in its pool already
  // (and its object may be out again for another effect).
  std::uint64_t round_ = 0;
};

}  // namespace dd::game
