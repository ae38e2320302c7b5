// The reward pop-up: the common way to grant a set of rewards and show them, and the tally of a
// finished run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/enums.h"
#include "game/inventory_ui_manager.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

struct StatusDB;

// The value's own name ("ORE1", "CRISTAL", "FAME", ...), which is also its icon's sprite name;
// "" for NONE and for numbers outside RWD.
std::string_view RewardEnumName(Enum::RWD reward);

// Grants `n` of one reward to the record and returns the count to show: for ores the amount
// actually added (the gain bonus applies unless `isAutoMine`), for fame n plus the fame bonus,
// else n. Tickets, chests, boxes, potions, light stones and gems go through their property
// setters (floor 0) and stop at MAX_ITEM_CNT. Rewards past GOLDCOIN other than FAME grant
// nothing; n <= 0 and rewards without a count grant nothing and show 0.
int GrantReward(StatusDB& stt, Enum::RWD reward, int n, bool isAutoMine);

class RewardUIManager : public platform::Component {
 public:
  // Rewards in insertion order; the same kind may appear twice.
  using RewardList = std::vector<std::pair<Enum::RWD, int>>;

  // One slot per reward number 0..37, then a slot for NONE that never shows.
  static constexpr int SLOT_CNT = Enum::RWD_CNT;

  // Every slot's count reads "0" and the slot hides.
  void ResetAllSlotUI();
  // Sprite of a reward's icon, or "" for a reward without a slot.
  std::string GetRewardItemSprite(Enum::RWD reward) const;
  // Grants every entry with an amount above 0 and shows it. While the pop-up is open the new
  // amounts add to the counts already on screen.
  void ShowReward(const RewardList& rwdDic, bool isAutoMine);
  // The tally of a finished run: every cell above 0 shown in its slot. Grants nothing.
  void ShowGameoverReward(const std::vector<int>& gameoverRwdArr);
  // Closes the pop-up; after a run this leads back home.
  void OnClickDimScreenBtn();
  bool IsOpen() const;

  // The slot of a reward, or null for NONE and numbers without a slot.
  const RewardSlotUI* Slot(Enum::RWD reward) const;
  // Count shown in a reward's slot (0 when hidden or without a slot).
  std::int64_t ShownCount(Enum::RWD reward) const;

  platform::Handle<platform::GameObject> rewardUIPopUp;
  platform::Handle<platform::ui::Text> newBestFloorMsgTxt;
  platform::Handle<platform::GameObject> contentTf;
  std::vector<RewardSlotUI> rewardSlotUIArr;

 protected:
  void Awake() override;

 private:
  // Shows a slot with its count, restarting its pop.
  void ShowSlot(std::size_t idx, std::int64_t count);
  static int SlotIndex(Enum::RWD reward);
  // Draws the pop-up above any modal window open on its root (a shell dialog), else at its
  // designed place.
  void RaiseAboveOpenWindows();

  std::vector<std::int64_t> shownCnt_;
  int designedOrder_ = -1;
};

// Grants the rewards and shows them on the reward pop-up, or grants them without a screen when
// the scene has no reward pop-up.
void GrantAndShowRewards(const RewardUIManager::RewardList& rewards, bool isAutoMine);

}  // namespace dd::game
