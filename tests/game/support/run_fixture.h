// A loaded game scene for the run's tests: taps through the screens by widget name, steps
// frames until something holds, and reaches the run's managers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/employ_manager.h"
#include "game/game_hub.h"
#include "game/mine_manager.h"
#include "game/mining_controller.h"
#include "game/ore.h"
#include "game/play_manager.h"
#include "game/select_stage_manager.h"
#include "game/stage_manager.h"
#include "game/challenge_manager.h"
#include "platform/ui/widgets.h"
#include "game/support/game_fixture.h"

namespace dd::game::test {

struct RunWorld : GameWorld {
  explicit RunWorld(std::uint64_t seed = 1) : GameWorld(GameSceneSettings{}, seed) {
    Load();
    Frames(1);  // managers start; the hub sees the save
  }

  DB& db() { return *DM::_->DB(); }
  StatusDB& stt() { return db().statusDB; }
  GameState state() const { return GM::_->gameState; }
  StageManager& stage() { return *GM::_->stgm.Get(); }
  PlayManager& play() { return *GM::_->pm.Get(); }
  MineManager& mine() { return *GM::_->mnm.Get(); }
  EmployManager& employ() { return *GM::_->epm.Get(); }
  SelectStageManager& select() { return *GM::_->ssm.Get(); }
  ChallengeManager& challenge() { return *GM::_->clm.Get(); }

  // A widget by name, or by "Parent/Child" path.
  template <typename W>
  W* Find(const std::string& path) {
    std::size_t slash = path.find('/');
    if (slash == std::string::npos) return platform::ui::FindWidget<W>(world, path);
    platform::GameObject* root = world.FindAny(path.substr(0, slash));
    platform::GameObject* o = root ? root->FindChild(path.substr(slash + 1)) : nullptr;
    return o ? o->GetComponent<W>() : nullptr;
  }
  std::string TextOf(const std::string& path) {
    auto* t = Find<platform::ui::Text>(path);
    return t ? t->GetText() : "<no text " + path + ">";
  }
  bool Visible(const std::string& name) {
    platform::GameObject* o = world.FindAny(name);
    return o != nullptr && o->ActiveInHierarchy();
  }
  // Taps a button as a player would; false when it is missing, hidden or disabled.
  bool Tap(const std::string& path) {
    auto* b = Find<platform::ui::Button>(path);
    bool taken = b != nullptr && b->Click();
    Frames(1);
    return taken;
  }
  // Steps frames until `done` holds; false when `maxFrames` pass first.
  bool RunUntil(const std::function<bool()>& done, std::int64_t maxFrames = 60 * 600) {
    for (std::int64_t i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  // Home → stage selection → mine `mineIdx` → summon → play.
  void StartOreRun(int mineIdx = 0) {
    ASSERT_TRUE(Tap("GameStartBtn"));
    ASSERT_TRUE(Tap("StgInfo" + std::to_string(mineIdx + 1) + "/EnterBtn"));
    ASSERT_TRUE(Tap("EmployPlayBtn"));
    ASSERT_TRUE(Tap("GachaPlayBtn"));
  }
  // Challenge window → summon → play.
  void StartChallengeRun() {
    challenge().ShowPopUp();
    ASSERT_TRUE(Tap("ChallengeEnterBtn"));
    ASSERT_TRUE(Tap("EmployPlayBtn"));
    ASSERT_TRUE(Tap("GachaPlayBtn"));
  }
};

}  // namespace dd::game::test
