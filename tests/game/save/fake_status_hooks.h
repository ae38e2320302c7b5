// A StatusHooks for tests: settable bonuses and game state, and a record of the refreshes asked
// for. Installs itself for its lifetime.
#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "game/save/status_hooks.h"

namespace dd::game::fakes {

// The getters return the public fields, and the On... calls only record, never changing what the
// getters return. Keep one instance alive at a time: the destructor provides nullptr, not
// whichever hooks were installed before it.
class FakeStatusHooks final : public StatusHooks {
 public:
  struct RscText {
    int idx;
    int value;
    bool overCap;
  };

  FakeStatusHooks() { StatusHooks::Provide(this); }
  ~FakeStatusHooks() override { StatusHooks::Provide(nullptr); }
  // The constructor hands out this object's address, so a copy would not be the installed one, yet
  // its destructor would uninstall the original.
  FakeStatusHooks(const FakeStatusHooks&) = delete;
  FakeStatusHooks& operator=(const FakeStatusHooks&) = delete;

  // at() throws for an index outside 0 to 7; a negative one becomes a huge size_t and throws too.
  float OreBlessRewardBonus(int oreIdx) const override { return blessByOre.at(static_cast<std::size_t>(oreIdx)); }
  float RebornOreBonus() const override { return rebornOre; }
  int ExtraIncCristal() const override { return extraCristal; }
  GameState CurrentGameState() const override { return state; }

  void OnOreTicketChanged(int value) override { oreTicketTexts.push_back(value); }
  void OnChestOrBoxChanged() override { ++redDotRefreshes; }
  void OnGoldCoinChanged(int value) override { goldCoinReports.push_back(value); }
  void OnRscChanged(int idx, int value, bool overCap) override { rscTexts.push_back({idx, value, overCap}); }
  void OnMushChanged(int idx, int value) override { mushTexts.push_back({idx, value}); }
  void OnInventorySlotsChanged() override { ++slotRefreshes; }

  std::array<float, 8> blessByOre{};
  float rebornOre = 0.0f;
  int extraCristal = 0;
  GameState state = GameState::HOME;

  // Each call appends, so order and repeated values can be checked.
  std::vector<int> oreTicketTexts;
  int redDotRefreshes = 0;
  std::vector<int> goldCoinReports;
  std::vector<RscText> rscTexts;
  std::vector<std::pair<int, int>> mushTexts;
  int slotRefreshes = 0;
};

}  // namespace dd::game::fakes
