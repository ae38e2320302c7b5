// The one place where gems bought or restored by the shell land in the game save: the gold
// coins of StatusDB, through its clamping setter so that screens watching the count hear it.
#pragma once

#include <cstdint>

#include "framework/player.h"

namespace dd::account {

class GameDataPresenter : public framework::Presenter<GameDataPresenter> {
 public:
  GameDataPresenter() { logTag = "GameDataPresenter"; }
  void OnInit() override {}
  // Gem count += num (saturating); nothing without a save.
  void AddGems(std::int64_t num);
  // Gem count := num (clamped to 0 .. the largest count).
  void SetGems(std::int64_t num);
  // The gem count, 0 without a save.
  std::int64_t Gems() const;
};

}  // namespace dd::account
