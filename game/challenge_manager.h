// The challenge mine's entry: one floor at the player's challenge level, to clear within 60
// seconds; a clear raises the level by one.
#pragma once

#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class ChallengeManager : public platform::Component {
 public:
  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::GameObject> menuPopUp;
  platform::Handle<platform::ui::Text> redTicketCntTxt;
  platform::Handle<platform::ui::Text> bestFloorTxt;

  // The floor to play next in the challenge mine (starts at 1).
  int BestFloor() const;
  void SetBestFloor(int v);
  int CurRedTicketCnt() const;
  void SetCurRedTicketCnt(int v);

  void ShowPopUp();
  void UpdateUI();
  void OnClickEnterBtn();
  void OnClickCloseBtn();

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
};

}  // namespace dd::game
