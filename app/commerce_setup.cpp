// The commerce side in the shell.
#include "app/commerce_setup.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <typeindex>

#include "account/account_dialogs.h"
#include "account/game_config.h"
#include "account/game_data_presenter.h"
#include "account/login_net_manager.h"
#include "account/login_ui_manager.h"
#include "account/user_login_obj.h"
#include "app/shell_components.h"
#include "commerce/commerce_dialogs.h"
#include "commerce/purchase_controller.h"
#include "commerce/sandbox_store.h"
#include "commerce/web_pay_manager.h"
#include "framework/dialog.h"
#include "framework/dialog_widgets.h"
#include "game/reward_ui_manager.h"
#include "game/save/data_manager.h"
#include "game/sound_manager.h"
#include "platform/clipboard.h"
#include "game/game_hub.h"
#include "game/ui_manager.h"
#include "platform/ui/widgets.h"
#include "progression/shop_manager.h"

namespace dd::app {

namespace ui = platform::ui;
using commerce::WebPayManager;

// Joins the payment manager, the purchase controller, the sandbox store and the sign-in client by
// filling in their hooks, so that they need not know each other. Purchased gems are paid out as
// gold coins through the reward pop-up, and changes of the coin count flow back to the payment
// manager. ConnectCommerce has to run before the shop is used, because several hooks use the
// manager's instance without a null check. The world is captured by reference and must outlive the
// hooks that commit.
void WebPayClientComponent::Awake() { WebPayManager::Instance(world()); }

namespace {

void Commit(platform::World& world) {
  // The data manager writes the save and commits the store with the shell's keys.
  if (game::DM::_ != nullptr && game::DM::_->DB() != nullptr) game::DM::_->Save();
  else world.settings().Save();
}

// A file that cannot be opened gives empty text, not an error, so the receipt key parser has to
// cope with empty input.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::shared_ptr<commerce::SandboxStore> ConnectStore(platform::World& world, const ShellServices& services) {
  // A launch starts the store afresh: a controller of an earlier world in this process (the
  // layout check plays many games in one) must not keep its store, settings or started state.
  commerce::PurchaseController::Reset();
  auto& pc = commerce::PurchaseController::Instance();
  pc.SetSettings(&world.settings());
  pc.SetReceiptKey(commerce::PurchaseController::ReceiptKeyFromJson(ReadFile(services.receiptPublicKey)));
  pc.hooks.catalogue = []() -> const commerce::ShopItemCfg& { return WebPayManager::Instance()->shopItemCfg(); };
  pc.hooks.loginId = [] {
    auto* m = account::LoginNetManager::Instance();
    return m ? m->loginId() : std::string();
  };
  pc.hooks.addGems = [](std::int32_t n) {
    if (game::SoundManager::_) game::SoundManager::_->PlaySfx(game::SoundManager::SFX::SummonMythSFX);
    game::GrantAndShowRewards({{game::Enum::RWD::GOLDCOIN, n}}, false);
  };
  pc.hooks.commit = [&world] { Commit(world); };
  auto sandbox = std::make_shared<commerce::SandboxStore>(&world.settings());
  const std::string base = services.baseUrl;
  sandbox->hooks.baseUrl = [base] { return base; };
  sandbox->hooks.loginId = pc.hooks.loginId;
  sandbox->hooks.priceText = [](const std::string& id) {
    for (const commerce::ShopRow* r : WebPayManager::Instance()->shopItemCfg().RowsInOrder())
      if (r->IapProductId == id) return "$" + framework::Util::NumberToString(r->Price, 2, true);
    return std::string();
  };
  sandbox->hooks.confirm = [](const std::string& productId, std::function<void(bool)> answer) {
    std::string what = "Buy " + productId + "?";
    for (const commerce::ShopRow* r : WebPayManager::Instance()->shopItemCfg().RowsInOrder())
      if (r->IapProductId == productId) {
        what = "Buy " + r->ProductTitle + " (" + std::to_string(r->propCount) + " gems) for $" +
               framework::Util::NumberToString(r->Price, 2, true) + "?";
        break;
      }
    commerce::SandboxPurchaseDialog::OpenDialog({what, std::move(answer)});
  };
  pc.SetStore(sandbox);
  commerce::ShopDialog::buyInStore = [](const commerce::ShopGoodItem& g) {
    if (!account::LoginUIManager::CheckValidBuy()) return;
    if (const commerce::ShopRow* r = WebPayManager::Instance()->shopItemCfg().FindByINDEX(g.id))
      commerce::PurchaseController::Instance().BuyProduct(r->IapProductId);
  };
  return sandbox;
}

void AddButton(platform::World& world, const char* name, const char* caption, const char* icon, float x, float y,
               std::function<void()> onClick) {
  platform::GameObject* group = world.FindAny("HomeUIGroup");
  if (group == nullptr || group->FindChild(name) != nullptr) return;
  auto& btn = ui::CreateWidget<ui::Button>(world, name, group);
  btn.sprite = icon;
  btn.rect.SetAnchors(ui::AnchorPreset::BottomRight);
  btn.rect.position = {x, y};
  btn.rect.size = {72, 72};
  btn.style.fill = ui::Color{0x2f / 255.f, 0x3b / 255.f, 0x57 / 255.f, 1};
  btn.style.gradient = ui::Color{0x22 / 255.f, 0x2b / 255.f, 0x40 / 255.f, 1};
  btn.style.border = ui::Color{0x5d / 255.f, 0x6e / 255.f, 0x94 / 255.f, 1};
  btn.style.borderWidth = 2;
  btn.style.radius = 18;
  // The home's shell buttons tap like the game's own buttons.
  btn.onClick.Add([] {
    if (game::SoundManager::_ != nullptr) game::SoundManager::_->PlaySfx(game::SoundManager::SFX::Tap1SFX);
  });
  btn.onClick.Add(std::move(onClick));
  auto& text = ui::CreateWidget<ui::Text>(world, std::string(name) + "Caption", group);
  text.SetText(caption);
  text.touchable = false;
  text.rect.SetAnchors(ui::AnchorPreset::BottomRight);
  text.rect.position = {x + 6, y + 24};
  text.rect.size = {84, 22};
  text.style.textColor = ui::Color::White();
  text.style.fontSize = 16;
  text.color = ui::Color::White();
  text.fontSize = 16;
  text.style.bold = true;
  text.style.wrap = false;
  text.style.shadow = ui::Color{0, 0, 0, 0.67f};
}

}  // namespace

void ConnectBootRequests() {
  // The payment client is made by the player object's component as the bootstrap object's
  // start-up runs, before these are asked.
  account::UserLoginObj::requestShopConfig = [](std::function<void()> done) {
    if (auto* p = WebPayManager::Instance()) p->GetShopConfigData(std::move(done));
    else if (done) done();
  };
  account::UserLoginObj::requestGuideOpenData = [](account::GuideConfigKey key) {
    if (auto* p = WebPayManager::Instance()) p->GetGuideOpenData(static_cast<int>(key));
  };
}

void ConnectCommerce(platform::World& world, const ShellServices& services) {
  WebPayManager& pay = WebPayManager::Instance(world);
  pay.SetStore(&world.settings());
  pay.hooks.grantGems = [](std::int32_t n) {
    if (game::SoundManager::_) game::SoundManager::_->PlaySfx(game::SoundManager::SFX::SummonMythSFX);
    // The reward pop-up adds the gems to the gold coins through their setter.
    game::GrantAndShowRewards({{game::Enum::RWD::GOLDCOIN, n}}, false);
  };
  pay.hooks.commit = [&world] { Commit(world); };
  pay.hooks.currentGems = [] { return account::GameDataPresenter::Instance().Gems(); };
  pay.hooks.setGems = [](std::int64_t g) { account::GameDataPresenter::Instance().SetGems(g); };
  pay.hooks.checkValidBuy = [] { return account::LoginUIManager::CheckValidBuy(); };
  pay.hooks.showLoading = [] { account::NetLoadingDialog::OpenDialog(); };
  pay.hooks.hideLoading = [] { framework::SDialogManager::instance().CloseDialog<account::NetLoadingDialog>(); };
  pay.hooks.openPaymentDialog = [](const commerce::PaymentComponentData& d) {
    commerce::PaymentComponentDialog::OpenDialog({std::optional<commerce::PaymentComponentData>(d)});
  };
  pay.hooks.startStore = [] { commerce::PurchaseController::Instance().Init(); };
  pay.hooks.browserFailed = [](const std::string& link) {
    game::UIManager* ui = game::GM::_ != nullptr ? game::GM::_->ui.Get() : nullptr;
    if (ui == nullptr) return;
    ui->ShowConfirmPopUp("No browser opened",
                         "The pay page could not be opened in a browser. Copy its address, to open it in your "
                         "browser yourself?",
                         false);
    ui->OnClickConfirmBtnAction = [link] {
      const bool copied = platform::CurrentClipboard().SetText(link);
      if (game::UIManager* u = game::GM::_ != nullptr ? game::GM::_->ui.Get() : nullptr)
        u->ShowNoticeMsgPopUp(copied ? "Pay link copied" : "The clipboard cannot be used here");
    };
  };
  commerce::MailDialog::marks = &world.settings();
  std::weak_ptr<commerce::SandboxStore> store = ConnectStore(world, services);

  account::LoginNetManager& client = account::LoginNetManager::Instance(world);
  client.hooks.startRechargeChecks = [store] {
    if (auto* p = WebPayManager::Instance()) p->StartCheckWebRecharge(true);
    // A started store delivers what this buyer bought and never received.
    if (auto s = store.lock()) s->DeliverUnconsumed();
  };
  client.hooks.stopRechargeChecks = [] {
    if (auto* p = WebPayManager::Instance()) p->StopCheckWebRecharge();
  };
  client.hooks.loadWallet = [](std::int64_t, std::function<void(std::optional<std::int64_t>)> done) {
    if (auto* p = WebPayManager::Instance()) p->LoadBalanceAfterSignIn(std::move(done));
    else if (done) done(std::nullopt);
  };
  account::LoginUIManager::openShop = [] { commerce::ShopDialog::OpenDialog(); };
  account::LoginUIManager::openRefundPage = [] {
    if (auto* p = WebPayManager::Instance()) p->Jump2Refund();
  };
  // The in-game shop's gem tab sells through the gem shop of the home screen's button: the
  // hosted pay page in web mode, the store in store mode (the dialog hands its purchases to
  // whichever the configuration chose).
  game::ShopManager::SetGemShopOpener([](int) {
    if (account::LoginUIManager::CheckValidBuy()) commerce::ShopDialog::OpenDialog();
  });
}

void AddCommerceButtons(platform::World& world) {
  // A column above the menu button, clear of the home window's start and crew buttons.
  AddButton(world, "GemShopBtn", "GEMS", "gem", -16, -200, [] {
    if (account::LoginUIManager::CheckValidBuy()) commerce::ShopDialog::OpenDialog();
  });
  AddButton(world, "MailBtn", "MAIL", "letter", -16, -300, [] { commerce::OpenMail::Open(); });
}

void AttachCommerce(game::GM& gm) {
  // Gems and gold coins are one number here, so each reported coin value is passed on as the gem
  // count; without a manager the change is dropped.
  gm.events.goldCoinChanged.Subscribe(gm, [](int value) {
    if (auto* p = WebPayManager::Instance()) p->SaveGemNum(value);
  });
}

}  // namespace dd::app
