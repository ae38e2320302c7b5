// Sums of the registered bonus providers.
#include "game/bonus.h"

#include "game/numeric.h"

namespace dd::game {

float BonusRegistry::Sum(Bonus bonus) const {
  float total = 0.0f;
  lists_[Index(bonus)].Walk([&](const Provider& p) { total += p(); });
  return total;
}

int BonusRegistry::SumTruncated(Bonus bonus) const {
  std::int64_t total = 0;
  // Truncation comes before the addition: providers giving 1.6 and 1.7 add up to 2, while
  // truncating their sum would give 3.
  lists_[Index(bonus)].Walk([&](const Provider& p) { total += TruncToInt(p()); });
  return SaturateToInt(total);
}

}  // namespace dd::game
