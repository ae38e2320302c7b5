// The bonus drop: a small random item whenever a block breaks in an ore mine, announced by a
// message bar.
#pragma once

#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class DropItemManager : public platform::Component {
 public:
  // Seconds of game time a message bar stays on screen.
  static constexpr double MSG_BAR_SEC = 2.0;

  // Called by every block that breaks. Rolls the drop table on the current floor and grants one
  // unit of one winner; nothing drops in the challenge mine or outside a run.
  void DropBonusItem();
  // The same roll on floor `floor` of an ore mine. Returns the reward granted, or NONE.
  Enum::RWD DropBonusItemOnFloor(int floor);

  // One candidate roll: a uniform draw in [0, maxRandom) wins when it is at most the threshold,
  // which is 0 when `isFixPercent` and else the current floor. A winner is appended to rwdList.
  void ItemGacha(std::vector<Enum::RWD>& rwdList, Enum::RWD rwd, int maxRandom, bool isFixPercent);

  // The message bars: idle ones wait in inActiveGroup, bars on screen sit in activeGroup in the
  // order they were shown (the first child is the oldest).
  struct MsgBar {
    platform::Handle<platform::GameObject> obj;
    platform::Handle<platform::ui::Text> txt;
    platform::RoutineHandle routine;
  };
  platform::Handle<platform::GameObject> inActiveGroup;
  platform::Handle<platform::GameObject> activeGroup;
  const std::vector<MsgBar>& Bars() const { return bars_; }

 protected:
  void Awake() override;

 private:
  void Gacha(std::vector<Enum::RWD>& rwdList, Enum::RWD rwd, int maxRandom, int winPer);
  // An idle bar, or the oldest bar on screen taken back for reuse; -1 when there are no bars.
  int TakeMsgBar();
  // Hides a bar and returns it to the idle group, stopping the routine that still shows it.
  void ReturnMsgBar(int barIdx);
  void ShowDropMsgBar(Enum::RWD rwd, int barIdx);
  platform::Routine CoShowDropMsgBar(Enum::RWD rwd, int barIdx);
  int BarIndexOf(const platform::GameObject* obj) const;
  // Grants one unit of a won reward, with its sound.
  static void Grant(Enum::RWD rwd);

  std::vector<MsgBar> bars_;
};

}  // namespace dd::game
