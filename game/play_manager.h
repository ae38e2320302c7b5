// The run: its countdown, pause and give-up, the reward tally, and the end of the run with its
// records and rewards; closing the result screen goes back home.
#pragma once

#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class PlayManager : public platform::Component {
 public:
  // Run length of the challenge mine, in seconds.
  static constexpr int CHANLLENGE_PLAYTIME_SEC = 60;

  platform::Handle<platform::GameObject> pausePopUp;
  platform::Handle<platform::ui::Text> timerTxt;
  platform::RoutineHandle corTimerCowndownID;
  // The run's rewards, one cell per RWD number (made at stage start).
  std::vector<int> playResRwdArr;
  int timerMax = 0;
  // Set by the rebirth: closing the result screen then reloads the game scene.
  bool rebornTriggered = false;

  int TimerVal() const { return timerVal_; }
  // Sets the seconds left and writes them as "MM : SS".
  void SetTimerVal(int v);

  void StartCowndownTimer();
  void StopCorTimer();
  void OnClickPauseIconBtn();
  void OnClickContinueBtn();
  void OnClickGiveUpBtn();
  void Timeover(bool isGiveUp);
  // Clears the field away and refreshes the home top bar.
  void InitPlayData();
  // The result screen's close: back home.
  void OnResultClosed();

  // Adds to one cell of the run tally (no wrap).
  void AddTally(Enum::RWD cell, int n);
  int Tally(Enum::RWD cell) const;
  // Runs ended since the scene started.
  int RunsEnded() const { return runsEnded_; }

 protected:
  void Awake() override;

 private:
  platform::Routine CoTimer();
  int timerVal_ = 0;
  int runsEnded_ = 0;
};

}  // namespace dd::game
