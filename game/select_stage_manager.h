// The stage selection pop-up: one entry per ore mine (enter, or unlock with the previous
// mine's ore), the ore-ticket counter and the countdown to the next free ticket.
#pragma once

#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

// One ore mine of the selection pop-up.
class StgInfo : public platform::Component {
 public:
  std::string name;
  int id = 0;  // the mine's RSC
  int unlockPrice = 0;

  platform::Handle<platform::GameObject> lockedPanel;
  platform::Handle<platform::ui::Text> nameTxt;
  platform::Handle<platform::ui::Text> BestFloorTxt;
  platform::Handle<platform::ui::Button> EnterBtn;
  platform::Handle<platform::ui::Button> UnlockPriceBtn;
  platform::Handle<platform::ui::Text> unlockPriceTxt;

  // Finds the entry's widgets among its children (the pop-up may still be hidden, so this does
  // not wait for the entry to wake).
  void FindWidgets();

  bool IsUnlocked() const;
  void SetIsUnlocked(bool v);
  // The price after the rebirth discount on upgrade prices.
  int UnlockPrice() const;
  void InitUI();
  void OnClickEnterBtn();
  void OnClickUnlockPriceBtn();

 protected:
  void Awake() override;
};

class SelectStageManager : public platform::Component {
 public:
  static constexpr int ONE_MINUTE = 60;
  static constexpr int ORE_TICKET_MAX = 10;

  platform::Handle<platform::GameObject> popUp;
  platform::Handle<platform::ui::Text> stageTicketCntTxt;
  platform::Handle<platform::ui::Text> timerTxt;
  std::vector<platform::Handle<StgInfo>> stgInfoArr;
  // Seconds left until the next ticket.
  int time = ONE_MINUTE;

  void ShowPopUp();
  void UpdateUI();
  // One second of game time of the ticket countdown.
  void SetOreTicketTimer();
  void OnClickCloseBtn();

  // Tickets the offline time added when the manager started.
  int OfflineTicketsAdded() const { return offlineTickets_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
  // Registers the entries' buttons, applies the time away and fills the pop-up.
  void Begin();
  int offlineTickets_ = 0;
};

}  // namespace dd::game
