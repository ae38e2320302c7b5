// Start-up, the automatic sign-in and the rating guides.
#include "account/user_login_obj.h"

#include "account/account_dialogs.h"
#include "account/game_config.h"
#include "account/login_net_manager.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "framework/util.h"
#include "platform/log.h"
#include "platform/open_url.h"
#include "platform/routine.h"

namespace dd::account {

namespace {

// Points at the one start-up object that counts: the first to wake claims the handle, and a later
// one leaves it alone. Awake asks for the guide switches, and the first Update asks for the
// catalogue and signs in the last user. The guides then go through OpenGuide, which checks their
// limits and schedules the rating screen, while the duration guide also starts its own next timer.
platform::Handle<UserLoginObj> gInstance;

}  // namespace

UserLoginObj* UserLoginObj::Instance() { return gInstance.Get(); }

void UserLoginObj::Awake() {
  if (gInstance.Get() != nullptr && gInstance.Get() != this) return;
  gInstance = HandleAs<UserLoginObj>();
  world().DontDestroyOnLoad(gameObject());
  framework::SPlayer::instance().CheckInit(world());
  // The hook is empty when there is no payment client; it has to be set before this object wakes
  // to have an effect.
  if (requestGuideOpenData) {
    requestGuideOpenData(GuideConfigKey::LevelGuideOpen);
    requestGuideOpenData(GuideConfigKey::GameDurationOpen);
  }
}

void UserLoginObj::OnDestroy() {
  // A duplicate being destroyed must not clear the handle of the object in charge.
  if (gInstance.Get() == this) gInstance.Reset();
}

void UserLoginObj::Start() { framework::SPlayer::instance().OnEnterMainScene(); }

void UserLoginObj::Update() {
  // A duplicate that did not claim the handle stops here on each frame and never signs in.
  if (!firstFrame_ || gInstance.Get() != this) return;
  firstFrame_ = false;
  isEnterMainScene = true;
  // The loading screen stays until the catalogue's answer (or failure) arrives.
  if (requestShopConfig) {
    // Opened before the request, so that an answer given during the call already finds a dialog to
    // close.
    NetLoadingDialog::OpenDialog();
    requestShopConfig([] { framework::SDialogManager::instance().CloseDialog<NetLoadingDialog>(); });
  }
  LoginNetManager& client = LoginNetManager::Instance(world());
  // Captures a handle instead of `this`, because the object may be gone when the sign-in answers.
  client.QuiteLoginLastUser([h = HandleAs<UserLoginObj>()](bool ok) {
    UserLoginObj* self = h.Get();
    if (self == nullptr) return;
    if (!ok && framework::Util::IsIOS()) AccountDialog::OpenDialog();
    if (self->onAutoLogin) self->onAutoLogin(ok);
  });
}

void UserLoginObj::OpenGuide(GuideConfigKey key, bool firstLevelOpen) {
  curGuideConfigKey_ = key;
  platform::SettingsStore& store = world().settings();
  const bool jumpedLevel = !framework::Util::GetLevelJumpToClose(store);
  const bool jumpedDuration = !framework::Util::GetGameDurationJumpToClose(store);
  if (key == GuideConfigKey::LevelGuideOpen) {
    // Counts before the checks, so runs finished while the guide is off or its data is absent
    // still add up. With IntervalLevel 3 the third call gets past the interval check, and showing
    // the guide starts again from 0.
    ++guideIntervalLevel_;
    if (!framework::Util::LevelGuideOpen || !levelGuide) return;
    const LevelGuideConfigData& d = *levelGuide;
    if (firstLevelOpen && d.FirstLevelOpen != 1) return;
    if (guideIntervalLevel_ < d.IntervalLevel) return;
    // A `num` of -1 means no limit; with 2, the guide passes at counts 0 and 1 and is refused from
    // then on.
    if (d.num != -1 && openLevelGuideNum_ >= d.num) return;
    if (jumpedLevel && d.JumpToClose == 2) return;
    if (!jumpedDuration && (d.JumpToClose == 1 || d.JumpToClose == 2)) return;
    framework::Util::UpdateLevelFirstGuide(store);
    guideIntervalLevel_ = 0;
    ++openLevelGuideNum_;
    OpenRatingLater();
    return;
  }
  if (key != GuideConfigKey::GameDurationOpen || !durationGuide) return;
  const GameDurationGuideConfigData& d = *durationGuide;
  if (jumpedDuration && d.JumpToClose == 2) return;
  if (jumpedLevel && (d.JumpToClose == 1 || d.JumpToClose == 2)) return;
  if (d.num != -1 && guideIntervalGameDurationGuide_ >= d.num) return;
  ++guideIntervalGameDurationGuide_;
  // Starts the next wait before this guide shows. With `num` 2 the second showing still starts a
  // timer, whose call is refused by the limit above, and the chain ends there.
  OpenGameDurationGuideConTime();
  framework::Util::UpdateGameDurationFirstGuide(store);
  OpenRatingLater();
}

void UserLoginObj::OpenGameDurationGuideConTime() {
  // Intervals under 10 seconds start no timer. Each call that passes starts a timer of its own,
  // and running ones are not cancelled.
  if (!framework::Util::GameDurationOpen || !durationGuide || durationGuide->IntervalDuration < 10) return;
  const int seconds = durationGuide->IntervalDuration;
  // The handle and the seconds are parameters, not captures: a coroutine copies its parameters
  // into its frame, while captures would die with this temporary lambda at the end of the
  // statement.
  StartRoutine([](platform::Handle<UserLoginObj> self, int left) -> platform::Routine {
    // One-second waits of game time: the clock stops while the game is paused.
    while (left > 0) {
      co_await platform::WaitForSeconds(1.0);
      --left;
    }
    if (UserLoginObj* o = self.Get()) o->OpenGuide(GuideConfigKey::GameDurationOpen, false);
  }(HandleAs<UserLoginObj>(), seconds));
}

void UserLoginObj::OpenRatingLater() {
  ++scheduledGuides;
  StartRoutine([]() -> platform::Routine {
    co_await platform::WaitForSeconds(1.0);
    co_await platform::WaitForSeconds(1.0);
    GuideView::OpenDialog();
  }());
}

void UserLoginObj::OnStoreButton() {
  platform::SettingsStore& store = world().settings();
  // curGuideConfigKey_ is the key of the latest OpenGuide call and picks which guide's flag is
  // updated, even when no store page is configured.
  if (curGuideConfigKey_ == GuideConfigKey::GameDurationOpen) framework::Util::UpdateGameDurationJumpToClose(store);
  else framework::Util::UpdateLevelJumpToClose(store);
  const GameConfig& config = GameConfig::Current();
  if (config.storeWebUrl.empty()) {
    platform::Logger::Get().Warning("guide", "no store page is configured");
    return;
  }
  platform::OpenUrl(config.storeWebUrl + "/store/apps/details?id=" + config.PackageName);
}

}  // namespace dd::account
