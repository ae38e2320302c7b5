// The time pieces' counting rules: refills, the offline catch-up, potions and the drain, all
// computed wide and saturated.
#include <algorithm>

#include "game/numeric.h"
#include "progression/time_piece_manager.h"

namespace dd::game {

// Pure arithmetic on the time pieces' counters: nothing here reads the manager's state, and
// results go back by return value or through a reference. A fill of zero or less leaves the count
// as it was.
int TimePieceManager::Refill(int cur, int fill) { return fill > 0 ? SaturatingAdd(cur, fill) : cur; }

int TimePieceManager::OfflineFill(int cur, int fill, std::int64_t passedSec, int cap) {
  const std::int64_t cycles = passedSec > 0 ? passedSec / WAIT_TIME : 0;
  if (fill <= 0 || cycles <= 0 || cur >= cap) return cur;
  const std::int64_t room = std::int64_t{cap} - cur;
  // The left side is a ceiling division, the cycles needed to reach cap: with cur 90, cap 100 and
  // fill 3, (10 + 2) / 3 = 4. Returning here also bounds the product below, however long the
  // absence was.
  if (cycles >= (room + fill - 1) / fill) return cap;
  return SaturateToInt(cur + std::int64_t{fill} * cycles);
}

int TimePieceManager::AddPotion(int cur) { return SaturatingAdd(cur, TIMEPOTION_FILL_VAL); }

int TimePieceManager::SpeedMilli(float speed) { return std::max(0, RoundProduct(speed, 1000.0f)); }

int TimePieceManager::DrainStep(int speedMilli, int& carryMilli) {
  if (speedMilli <= 0) return 0;
  int points = speedMilli / 1000;
  // The fraction is carried between calls: at 1500 with an empty carry, the first call returns 1
  // and leaves 500, the second returns 2 and leaves 0.
  carryMilli += speedMilli % 1000;
  if (carryMilli >= 1000) {
    ++points;
    carryMilli -= 1000;
  }
  return points;
}

void TimePieceManager::RepairTimeScaleLevels(UpgradeFormatFloat& upg) {
  if (upg.MaxLv > kTimeScaleMaxLv - 1) upg.MaxLv = kTimeScaleMaxLv;
  if (upg.Lv > kTimeScaleMaxLv - 1) upg.Lv = kTimeScaleMaxLv;
}

}  // namespace dd::game
