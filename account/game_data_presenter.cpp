// Gems into the save's gold coins.
#include "account/game_data_presenter.h"

#include <algorithm>
#include <limits>

#include "game/save/data_manager.h"

namespace dd::account {

namespace {

game::StatusDB* Status() {
  if (game::DM::_ == nullptr || game::DM::_->DB() == nullptr) return nullptr;
  return &game::DM::_->DB()->statusDB;
}

int Clamp(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<int>::max()));
}

}  // namespace

void GameDataPresenter::AddGems(std::int64_t num) {
  if (game::StatusDB* s = Status()) {
    // Both parts fit in 64 bits, so the sum cannot wrap before the clamp.
    s->SetGoldCoin(Clamp(static_cast<std::int64_t>(s->GoldCoin()) + std::clamp<std::int64_t>(num, INT32_MIN, INT32_MAX)));
  }
}

void GameDataPresenter::SetGems(std::int64_t num) {
  if (game::StatusDB* s = Status()) s->SetGoldCoin(Clamp(num));
}

std::int64_t GameDataPresenter::Gems() const {
  const game::StatusDB* s = Status();
  return s ? s->GoldCoin() : 0;
}

}  // namespace dd::account
