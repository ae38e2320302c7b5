// Shell start-up: everything the account and payment shell needs before its first frame.
#include "app/shell_startup.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "account/account_dialogs.h"
#include "account/game_config.h"
#include "account/game_data_presenter.h"
#include "account/login_dialogs.h"
#include "account/login_net_manager.h"
#include "account/login_tips.h"
#include "account/login_ui_manager.h"
#include "account/net/envelope_settings.h"
#include "account/net/shell_setup.h"
#include "account/player_prefs_mgr.h"
#include "account/remembered_user.h"
#include "account/secret_store.h"
#include "account/user_login_obj.h"
#include "app/commerce_setup.h"
#include "app/desktop_secret_store.h"
#include "app/shell_components.h"
#include "bridge/ad_position.h"
#include "bridge/loom.h"
#include "bridge/sdk.h"
#include "framework/dialog.h"
#include "framework/dialog_sample.h"
#include "framework/dialog_widgets.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "game/assets.h"
#include "game/game_hub.h"
#include "game/localization.h"
#include "game/presentation_screens.h"
#include "game/sound_manager.h"
#include "platform/log.h"
#include "platform/sdl/png.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widgets.h"

namespace dd::app {

namespace ui = platform::ui;

namespace {

// Texts of dialog content that are keys of the string table read as their text.
void LocalizeContent(platform::GameObject& content) {
  const game::StringTable& table = game::EnglishTable();
  auto visit = [&](auto&& self, platform::GameObject& o) -> void {
    if (auto* t = o.GetComponent<ui::Text>())
      if (const std::string* s = table.Find(t->GetText())) t->SetText(*s);
    if (auto* b = o.GetComponent<ui::Button>())
      if (const std::string* s = table.Find(b->label)) b->label = *s;
    for (const auto& c : o.Children()) self(self, *c);
  };
  visit(visit, content);
}

void ConnectAccountClient(platform::World& world) {
  account::LoginNetManager& client = account::LoginNetManager::Instance(world);
  client.hooks.showWaiting = [] { account::LoginUIManager::ShowRequestingTips(); };
  client.hooks.hideWaiting = [] { account::LoginUIManager::HideRequestingTips(); };
  client.hooks.setGems = [](std::int64_t gems) { account::GameDataPresenter::Instance().SetGems(gems); };
  client.hooks.showTips = [](const std::string& text) { account::LoginBigTips::ShowTips(text); };
  client.hooks.markLoginInputs = [] {
    if (auto* d = account::LoginDialog::OpenDialog()) d->MarkInputs();
  };
}

void ShowShellButtons(platform::World& world, bool shown) {
  platform::GameObject* group = world.FindAny("HomeUIGroup");
  if (group == nullptr) return;
  for (const char* name : {"AccountBtn", "AccountBtnCaption", "GemShopBtn", "GemShopBtnCaption", "MailBtn",
                           "MailBtnCaption"})
    if (platform::GameObject* o = group->FindChild(name)) o->SetActive(shown);
}

void AddAccountButton(platform::World& world) {
  platform::GameObject* group = world.FindAny("HomeUIGroup");
  if (group == nullptr || group->FindChild("AccountBtn") != nullptr) return;
  auto& btn = ui::CreateWidget<ui::Button>(world, "AccountBtn", group);
  btn.sprite = "heart";
  btn.rect.SetAnchors(ui::AnchorPreset::BottomLeft);
  btn.rect.position = {16, -200};  // above the bag button, clear of the start and crew buttons
  btn.rect.size = {72, 72};
  btn.style.fill = ui::Color{0x2f / 255.f, 0x3b / 255.f, 0x57 / 255.f, 1};
  btn.style.gradient = ui::Color{0x22 / 255.f, 0x2b / 255.f, 0x40 / 255.f, 1};
  btn.style.border = ui::Color{0x5d / 255.f, 0x6e / 255.f, 0x94 / 255.f, 1};
  btn.style.borderWidth = 2;
  btn.style.radius = 18;
  btn.gameObject().AddComponent<account::AccountButton>();
  // The account dialogs know nothing of the game's sounds: the button taps like the game's own.
  btn.onClick.Add([] {
    if (game::SoundManager::_ != nullptr) game::SoundManager::_->PlaySfx(game::SoundManager::SFX::Tap1SFX);
  });
  auto& caption = ui::CreateWidget<ui::Text>(world, "AccountBtnCaption", group);
  caption.SetText("ACCOUNT");
  caption.touchable = false;
  caption.rect.SetAnchors(ui::AnchorPreset::BottomLeft);
  // Centred under the button, with room for the word at any window size.
  caption.rect.position = {4, -176};
  caption.rect.size = {96, 22};
  caption.style.textColor = ui::Color::White();
  caption.style.fontSize = 16;
  caption.color = ui::Color::White();
  caption.fontSize = 16;
  caption.style.bold = true;
  caption.style.wrap = false;
  caption.style.fit = true;  // the caption shrinks rather than spill past the button on small screens
  caption.style.shadow = ui::Color{0, 0, 0, 0.67f};
}

}  // namespace

ShellServices StartShell(platform::World& world, const ShellStart& start) {
  account::GameConfig config = account::GameConfig::LoadFile(account::GameConfig::DefaultPath());
  if (start.iapModel) config.IapModel = *start.iapModel;
  std::string error;
  const std::string configured = !start.servicesUrl.empty() ? start.servicesUrl : config.H5TssUrl();
  ShellServices services = StartShellServices(configured, start.dataDir, error, start.logDir);
  // The bridge hands the clients this address as the payment settings' service address.
  if (config.H5TestMode) config.testh5TssUrl = services.baseUrl;
  else config.h5TssUrl = services.baseUrl;
  account::GameConfig::SetCurrent(config);
  account::PlayerPrefsMgr::Bind(world.settings(), [&world] { world.RequestQuit(); });

  // The keyring item belongs to the data folder by its canonical path, however it was typed.
  std::error_code pathError;
  std::filesystem::path profile = std::filesystem::weakly_canonical(std::filesystem::absolute(start.dataDir, pathError), pathError);
  if (pathError) profile = start.dataDir;
  account::SecretVault::Install(app::MakeDesktopSecretStore(start.allowSecretStore, profile.string()));
  account::RememberedUser::MigrateClearPassword();

  // Without envelope settings the game still runs; only the encrypted requests fail (code -1).
  account::net::ConfigureShellNetwork(account::GameConfig::Current(), account::net::DefaultProxySettingsPath(),
                                      services.envelopeSettings);

  framework::LoadManager::instance().SetAssetRoot(game::AssetDir());
  framework::LoadManager::instance().ConnectToolkit();
  // Icons downloaded from the services (the payment applications') are PNG files.
  platform::sdl::InstallPngDecoder();

  framework::SPlayer& player = framework::SPlayer::instance();
  player.SetPrefs(&account::PlayerPrefsMgr::Gateway());
  player.SetPresenterCatalog([](framework::TypeRegistry<framework::SPresenter>& registry) {
    registry.Register<account::GameDataPresenter>("GameDataPresenter");
  });
  player.hooks.nativeGameInit = [] { bridge::Sdk::OnGameInit(); };
  player.hooks.createMainThreadQueue = [&world] { bridge::Loom::Initialize(world); };
  // The window never lets the screen saver in while it is shown; the frame rate is 60.
  player.hooks.keepScreenAwake = [&world] { world.SetTargetFrameRate(60); };
  player.hooks.configureUi = [] { framework::SDialog::localizeContent = LocalizeContent; };
  player.hooks.populatePlayerObject = [](platform::GameObject& obj) {
    obj.AddComponent<SAudioManager>();
    obj.AddComponent<WebPayClientComponent>();
  };
  // Trusted time comes only from the native side's network clock, never from the device clock.
  player.hooks.nativeNetworkTimeMillis = []() -> std::optional<std::int64_t> {
    if (!bridge::SdkAb::HadInitNtpTime()) return std::nullopt;
    return bridge::SdkAb::GetCurrentNtpTime();
  };

  // The bootstrap object runs SPlayer.CheckInit as it wakes and signs the last user in on its
  // first frame, once the game scene (and with it the dialogs' root) exists.
  ConnectBootRequests();
  platform::GameObject& boot = world.CreateObject("UserLoginObj");
  boot.AddComponent<account::UserLoginObj>();
  ConnectAccountClient(world);
  ConnectCommerce(world, services);

  // The ad placements start each day with fresh counts.
  static const int adDayKey = 0;
  player.listener.OnNewDay(&adDayKey, [] { bridge::OnAdNewDay(); });
  return services;
}

game::GameSceneExtension ShellDialogs() {
  game::GameSceneExtension ext;
  ext.name = "shell dialogs";
  ext.build = [](platform::World& world) {
    platform::GameObject* root = world.FindAny(game::kUiRootName);
    if (root == nullptr) return;
    framework::SDialogManager::instance().SetRoot(*root);
    AddAccountButton(world);
    AddCommerceButtons(world);
    // Esc is the game's: it presses the close control of the topmost window, whichever kind
    // it is, so the account dialogs mark theirs as closing controls.
    if (auto* uiRoot = root->GetComponent<platform::ui::UiRoot>()) {
      uiRoot->onKey.Add([&world](platform::ui::Key key) {
        if (key == platform::ui::Key::F9) framework::OpenSampleDialog(world, game::kUiRootName);
      });
    }
  };
  ext.attach = [](game::GM& gm) {
    AttachCommerce(gm);
    // The shell's home buttons stand over the field during a run; they come back with the home.
    platform::World* world = &gm.world();
    gm.events.runStarted.Subscribe(gm, [world](const game::RunStart&) { ShowShellButtons(*world, false); });
    gm.events.resultClosed.Subscribe(gm, [world] { ShowShellButtons(*world, true); });
    gm.events.homeShown.Subscribe(gm, [world] { ShowShellButtons(*world, true); });
    // The level guide is asked for when the result of a run that ended by time is closed.
    auto lastEnd = std::make_shared<game::RunEndReason>(game::RunEndReason::GaveUp);
    gm.events.runEnded.Subscribe(gm, [lastEnd](const game::RunEnd& end) { *lastEnd = end.reason; });
    gm.events.resultClosed.Subscribe(gm, [lastEnd] {
      if (*lastEnd != game::RunEndReason::TimeOver) return;
      if (account::UserLoginObj* boot = account::UserLoginObj::Instance())
        boot->OpenGuide(account::GuideConfigKey::LevelGuideOpen, false);
    });
  };
  return ext;
}

}  // namespace dd::app
