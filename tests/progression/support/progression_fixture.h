// A loaded game scene with the progression screens: taps through them by widget name, reads
// their texts and the pop-ups, and reaches their managers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "game/game_hub.h"
#include "game/localize_hook.h"
#include "game/presentation_screens.h"
#include "game/save/data_manager.h"
#include "game/support/game_fixture.h"
#include "platform/ui/widgets.h"
#include "progression/auto_mining_manager.h"
#include "progression/progression_screens.h"
#include "progression/reborn_manager.h"
#include "progression/upgrade_manager.h"

namespace dd::game::test {

struct ProgressionWorld : GameWorld {
  // `loaded` false leaves the scene unloaded, so a test can prepare the store first.
  explicit ProgressionWorld(bool loaded = true, std::uint64_t seed = 1)
      : GameWorld(WithProgression(GameSceneSettings{}), seed) {
    if (loaded) Start();
  }
  // Loads the scene and runs its first frame (every Start, the hub sees the save).
  void Start() {
    Load();
    Frames(1);
  }
  // Runs past automatic mining's start wait, so that the time away is produced.
  void StartAndSettle() {
    Start();
    Seconds(1.5);
  }
  void Seconds(double s) { RealSeconds(s); }

  DB& db() { return *DM::_->DB(); }
  StatusDB& stt() { return db().statusDB; }
  UpgradeManager& ugm() { return *GM::_->ugm.Get(); }
  AutoMiningManager& amm() { return *GM::_->amm.Get(); }
  RebornManager& rbm() { return *GM::_->rbm.Get(); }

  // A widget by name, or by "Root/Name" (Name anywhere under the object Root).
  template <typename W>
  W* Find(const std::string& path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) return platform::ui::FindWidget<W>(world, path);
    return FindUnder<W>(world, path.substr(0, slash), path.substr(slash + 1));
  }
  std::string TextOf(const std::string& path) {
    auto* t = Find<platform::ui::Text>(path);
    return t ? t->GetText() : "<no text " + path + ">";
  }
  bool Shown(const std::string& path) {
    const std::size_t slash = path.find('/');
    platform::GameObject* o = slash == std::string::npos
                                  ? world.FindAny(path)
                                  : FindObjectUnder(world, path.substr(0, slash), path.substr(slash + 1));
    return o != nullptr && o->ActiveInHierarchy();
  }
  // The object's own flag, whether or not its parents show (alert dots inside a closed menu).
  bool On(const std::string& name) {
    platform::GameObject* o = world.FindAny(name);
    return o != nullptr && o->ActiveSelf();
  }
  // Taps a button as a player would; false when it is missing, hidden or disabled.
  bool Tap(const std::string& path) {
    auto* b = Find<platform::ui::Button>(path);
    const bool taken = b != nullptr && b->Click();
    Frames(1);
    return taken;
  }
  // The warning on screen ("" when none shows), and the notice.
  std::string Warning() {
    return Shown(presentation_ui::kWarningMsgPopUp) ? TextOf(presentation_ui::kWarningMsgTxt) : "";
  }
  std::string Notice() { return Shown(presentation_ui::kNoticeMsgPopUp) ? TextOf(presentation_ui::kNoticeMsgTxt) : ""; }
  void ClearPopUps() {
    for (const char* p : {presentation_ui::kWarningMsgPopUp, presentation_ui::kNoticeMsgPopUp})
      if (platform::GameObject* o = world.FindAny(p)) o->SetActive(false);
  }
  bool RunUntil(const std::function<bool()>& done, std::int64_t maxFrames = 60 * 600) {
    for (std::int64_t i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
};

}  // namespace dd::game::test
