// The commerce dialogs.
#include "commerce/commerce_dialogs.h"

#include "commerce/shop_icons.h"

#include <cstdio>

#include "account/game_config.h"
#include "account/login_ui_manager.h"
#include "account/net/request_sender.h"
#include "framework/dialog_widgets.h"
#include "framework/player.h"
#include "framework/util.h"
#include "platform/open_url.h"
#include "platform/ui/image_decoder.h"
#include "platform/ui/sprites.h"
#include "platform/ui/widgets.h"

namespace dd::commerce {

using framework::Util;

namespace {
// A count of -1 stands for an unlimited reward and shows as "+∞"; any other count gets a plus sign
// before its grouped digits.
std::string CountText(std::int32_t count) { return count == -1 ? "+∞" : "+" + Util::ToThousandsString(count); }
}  // namespace

// ---- Icons ----------------------------------------------------------------------------------

void PayMono::LoadPayIcon(const std::string& url, std::function<void(std::optional<std::string>)> done) {
  // The address is checked before a request exists, so a refused one never reaches the network. In
  // that case `done` runs inside this call, before it returns.
  if (!platform::IsOpenableUrl(url)) {
    Util::LogWarning("PayMono", "an icon address that is neither https nor loopback was refused");
    if (done) done(std::nullopt);
    return;
  }
  platform::HttpRequest req;
  req.url = url;
  req.timeoutSeconds = 15;
  // The limit is given to the request and tested again on the answer. A body of exactly 262144
  // bytes passes; one byte more counts as a failed load.
  req.maxBodyBytes = kMaxIconBytes;
  account::net::RequestSender::Send(std::move(req), [done = std::move(done)](account::net::SendOutcome out) {
    if (!out.body || out.body->size() > kMaxIconBytes) {
      Util::LogWarning("PayMono", "Error: the icon could not be loaded");
      if (done) done(std::nullopt);
      return;
    }
    if (done) done(std::move(out.body));
  });
}

// Returns nothing for input over the byte limit without handing it to the decoder, which gets
// kMaxIconSide as its own limit.
std::optional<platform::ui::SpriteImage> PayMono::DecodeIcon(std::string_view bytes) {
  if (bytes.size() > kMaxIconBytes) return std::nullopt;
  return platform::ui::DecodeImage(bytes, kMaxIconSide);
}

// Chains LoadPayIcon, DecodeIcon and the sprite library. The sprite name is "pay-icon " plus the
// address, so rows with the same address share one sprite. `done` runs before the call returns
// when the sprite is already there or the address is refused, so a caller must have its own state
// ready first.
void PayMono::LoadPayIconSprite(const std::string& url, std::function<void(std::optional<std::string>)> done) {
  const std::string name = SpriteNameFor(url);
  // Fetched and decoded once per process.
  if (platform::ui::SpriteLibrary::Shared().Has(name)) {
    if (done) done(name);
    return;
  }
  LoadPayIcon(url, [name, done = std::move(done)](std::optional<std::string> bytes) {
    // Missing bytes skip the decoding, and only bytes that fail to decode are logged here, since
    // LoadPayIcon has already logged a failed download.
    std::optional<platform::ui::SpriteImage> image = bytes ? DecodeIcon(*bytes) : std::nullopt;
    if (bytes && !image) Util::LogWarning("PayMono", "Error: the icon is not an image this game reads");
    const bool added = image && platform::ui::SpriteLibrary::Shared().Add(name, std::move(*image));
    if (done) done(added ? std::optional<std::string>(name) : std::nullopt);
  });
}

// ---- Payment page dialog ----------------------------------------------------------------------

void PaymentComponentDialog::OnInit() { SetContentWith(kCommercePackage, "paymentComponent"); }

// Accepts the payment data either as an optional or as a plain value. The plain form counts as
// given only if its price text is not empty, because the default value used for a missing argument
// has none. Without data, OnEnter and GetLink do nothing.
void PaymentComponentDialog::InitData(const framework::DialogArgs& args) {
  curData_ = TryGetArgs<std::optional<PaymentComponentData>>(args, 0, std::nullopt);
  if (!curData_) {
    auto d = TryGetArgs<PaymentComponentData>(args, 0, PaymentComponentData{});
    if (!d.priceTxt.empty()) curData_ = d;
  }
  payStatue_ = 0;
}

// Fills the dialog from curData_ and turns the nested applications into one flat list of rows.
// channelInfos_, icons_, iconStates_ and iconSprites_ are parallel: index i means the same row in
// each, so they must be rebuilt together.
void PaymentComponentDialog::OnEnter() {
  if (!curData_) return;
  auto& view = names()["view"];
  // What will be charged, in the currency it is charged in.
  view["price"]["cash"].text(curData_->currencySymbol + curData_->priceTxt);
  view["goods"]["cash"].text(std::to_string(curData_->goods));
  if (!curData_->goodsSprite.empty()) view["goods"]["icon"].icon(curData_->goodsSprite);
  channelInfos_.clear();
  icons_.clear();
  for (const Attributions& a : curData_->payList.attributions)
    for (const ChannelInfo& c : a.channel_infos) {
      // Each channel repeats the icon of its application. An application with icon A and two
      // channels, then one with icon B and one channel, give icons_ = A, A, B for rows 0 to 2.
      channelInfos_.push_back(c);
      icons_.push_back(a.icon);
    }
  // Icon requests remember the generation they were started in. Raising it here makes answers for
  // the former rows be dropped, where they could otherwise land on a different application with
  // the same index.
  ++iconGeneration_;
  iconStates_.assign(channelInfos_.size(), IconState::NotLoaded);
  iconSprites_.assign(channelInfos_.size(), std::string());
  platform::ui::List* list = view["list"].asList();
  if (list == nullptr) return;
  list->itemRenderer = [this](int i, platform::GameObject& item) { RenderItem(i, item); };
  // Handlers add up on the list, so without the clearing a second entry would make one click ask
  // for two pay links.
  list->onClickItem.Clear();
  list->onClickItem.Add([this](int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= channelInfos_.size()) return;
    const std::string channel = channelInfos_[static_cast<std::size_t>(i)].channel_code;
    // The link is requested before closing, because OnClose clears curData_ and GetLink returns at
    // once without it.
    GetLink(channel);
    Close();
  });
  // The count is set last, once the row vectors and the renderer that reads them are in place.
  list->SetNumItems(static_cast<int>(channelInfos_.size()));
}

std::string PaymentComponentDialog::IconSpriteOf(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= iconStates_.size()) return PayMono::kPlaceholderSprite;
  const std::size_t k = static_cast<std::size_t>(i);
  return iconStates_[k] == IconState::Shown ? iconSprites_[k] : PayMono::kPlaceholderSprite;
}

void PaymentComponentDialog::RenderItem(int i, platform::GameObject& item) {
  if (i < 0 || static_cast<std::size_t>(i) >= channelInfos_.size()) return;
  const std::size_t k = static_cast<std::size_t>(i);
  const ChannelInfo& c = channelInfos_[k];
  // Icons are fetched when their row is first drawn. This comes before the state is read below,
  // since StartIcon may switch the row to Shown at once when the sprite is already in the library.
  if (iconStates_[k] == IconState::NotLoaded) StartIcon(k);
  framework::SNameTree t(&item);
  t["title"].text(c.channel_code);
  if (platform::ui::Image* icon = t["icon"].asImage()) {
    const bool shown = iconStates_[k] == IconState::Shown;
    icon->sprite = IconSpriteOf(i);
    icon->keepAspect = true;
    // The placeholder is a muted ring where the icon goes.
    icon->color = shown ? platform::ui::Color::White() : platform::ui::Color{0x8d / 255.f, 0x96 / 255.f, 0xa8 / 255.f, 1};
  }
}

// Moves a row out of NotLoaded: to Failed for a refused address, to Shown for a sprite already in
// the library, else to Loading. As RenderItem calls this only for NotLoaded, redrawing neither
// repeats a download nor retries a failed one until OnEnter resets the states.
void PaymentComponentDialog::StartIcon(std::size_t k) {
  // The icon address is checked before anything is fetched; a refused one keeps the placeholder.
  auto url = PayIconAddress(channelInfos_[k].initialize_key.h5_host, icons_[k]);
  if (!url) {
    Util::LogWarning("PaymentComponentDialog", "an icon address that is neither https nor loopback was refused");
    iconStates_[k] = IconState::Failed;
    return;
  }
  const std::string name = PayMono::SpriteNameFor(*url);
  if (platform::ui::SpriteLibrary::Shared().Has(name)) {
    iconStates_[k] = IconState::Shown;
    iconSprites_[k] = name;
    return;
  }
  // Must be set before the request starts: IconArrived ignores a row that is not Loading, and the
  // answer may come within the call.
  iconStates_[k] = IconState::Loading;
  auto self = HandleAs<PaymentComponentDialog>();
  // The list and its items may be rebuilt meanwhile: the answer goes to the dialog, by index,
  // unless the dialog has been filled anew since.
  PayMono::LoadPayIconSprite(*url, [self, k, generation = iconGeneration_](std::optional<std::string> sprite) {
    auto* d = self.Get();
    if (d != nullptr && d->iconGeneration_ == generation) d->IconArrived(k, std::move(sprite));
  });
}

// Settles a Loading row. The refresh draws the rows again with the new sprite; a failed row keeps
// the placeholder.
void PaymentComponentDialog::IconArrived(std::size_t i, std::optional<std::string> sprite) {
  if (i >= iconStates_.size() || iconStates_[i] != IconState::Loading) return;
  iconStates_[i] = sprite ? IconState::Shown : IconState::Failed;
  if (sprite) iconSprites_[i] = std::move(*sprite);
  if (platform::ui::List* list = names()["view"]["list"].asList()) list->Refresh();
}

void PaymentComponentDialog::InitTouchListener() { AddButtonClick("view.closeBtn", [this] { Close(); }, 0.5); }

void PaymentComponentDialog::GetLink(const std::string& chooseChannel) {
  if (!curData_) return;
  // A copy, so the request's data does not depend on curData_, which is cleared on closing.
  const PaymentComponentData data = *curData_;
  WebPayManager* pay = WebPayManager::Instance();
  if (pay && pay->hooks.showLoading) pay->hooks.showLoading();
  // The callback captures nothing of the dialog, which the click handler closes right after the
  // request. It looks up the manager again instead of keeping the pointer from above.
  PayManager::GetPayLink(data, data.priceTxt, "RECHARGE", chooseChannel, data.payList, [](bool ok, PayLinkResp resp) {
    WebPayManager* p = WebPayManager::Instance();
    // Hidden before the result is tested, so the loading display also goes away when the request
    // failed.
    if (p && p->hooks.hideLoading) p->hooks.hideLoading();
    if (!ok) return;
    Util::LogDebug("PaymentComponentDialog", "PayMethodDialog--- 成功获取H5链接");
    auto page = PayPageAddress(resp.link);
    if (!page) {
      Util::LogWarning("PaymentComponentDialog", "the service answered a pay page address that is neither https nor loopback");
      return;
    }
    OpenPayPage(*page);
  });
}

void PaymentComponentDialog::OpenPayPage(const std::string& page) {
  // An installed openUrl replaces the platform's opener entirely; its result decides whether
  // browserFailed gets the address.
  const bool opened = openUrl ? openUrl(page) : platform::OpenUrl(page);
  if (opened) return;
  Util::LogWarning("PaymentComponentDialog", "no browser could be opened on the pay page");
  if (WebPayManager* p = WebPayManager::Instance(); p != nullptr && p->hooks.browserFailed) p->hooks.browserFailed(page);
}

// Takes the pay page's result words in two steps. "pay_failed" and "pay_success" only store 2 or
// 1; "pay_confirm" acts on the stored value. So "pay_success" followed by "pay_confirm" requests
// the reward list, while a confirm with the state still 0 requests nothing. Other words are
// ignored.
void PaymentComponentDialog::H5PayBack(const std::string& result) {
  if (result == "pay_failed") payStatue_ = 2;
  else if (result == "pay_success") payStatue_ = 1;
  else if (result == "pay_confirm") {
    if (payStatue_ == 2) Util::LogDebug("PaymentComponentDialog", "Pay Failed");
    if (payStatue_ == 1)
      if (WebPayManager* p = WebPayManager::Instance()) p->RequestRewardList();
    curData_.reset();
  }
}

// ---- Shop -----------------------------------------------------------------------------------

void ShopDialog::OnInit() { SetContentWith(kCommercePackage, "商店页面"); }

void ShopDialog::InitTouchListener() { AddButtonClick("closeBtn", [this] { Close(); }); }

void ShopDialog::InitItemList() {
  WebPayManager* pay = WebPayManager::Instance();
  platform::ui::List* list = names()["itemList"].asList();
  if (pay == nullptr || list == nullptr) return;
  // The renderer holds a handle instead of `this` and reads the goods from the manager on each
  // draw, so it keeps no pointer to a dialog or list that may have been replaced.
  list->itemRenderer = [self = HandleAs<ShopDialog>()](int i, platform::GameObject& item) {
    WebPayManager* p = WebPayManager::Instance();
    if (p == nullptr || static_cast<std::size_t>(i) >= p->goodItems().size()) return;
    const ShopGoodItem& g = p->goodItems()[static_cast<std::size_t>(i)];
    framework::SNameTree t(&item);
    t["count"].text(CountText(g.rewardCount));
    if (!g.iconSprite.empty()) t["icon"].icon(g.iconSprite);
    t["btnBuy"].text(p->CurrencySymbol() + Util::NumberToString(g.price, 2, true));
    if (auto* b = t["btnBuy"].asButton()) {
      // Rows are drawn repeatedly on the same button; without the clearing each draw would add
      // another purchase handler.
      b->onClick.Clear();
      // The click keeps only the id and looks the good up again when pressed. A good no longer in
      // the manager's list then starts no purchase.
      const std::int32_t id = g.id;
      ShopDialog* d = self.Get();
      if (d == nullptr) return;
      // One purchase start per second: a double click opens one payment, not two.
      d->AddButtonClick(
          &b->gameObject(),
          [id, h = d->HandleAs<ShopDialog>()] {
            WebPayManager* pm = WebPayManager::Instance();
            ShopDialog* shop = h.Get();
            if (pm == nullptr || shop == nullptr) return;
            if (const ShopGoodItem* good = pm->GetGoodsItem(id)) shop->ClickShopItem(*good);
          },
          1.0);
    }
  };
  list->SetNumItems(static_cast<int>(pay->goodItems().size()));
}

// Store mode needs both the installed buyInStore and the IapModel setting, and then takes goods of
// every type. Otherwise only types 0 and 1 go to the web payment, and a good of another type does
// nothing.
void ShopDialog::ClickShopItem(const ShopGoodItem& item) {
  if (buyInStore && account::GameConfig::Current().IapModel) {
    buyInStore(item);
    return;
  }
  if (item.type == 0 || item.type == 1)
    if (WebPayManager* p = WebPayManager::Instance()) p->RequestPay(item.id);
}

// ---- Sandbox store confirmation ---------------------------------------------------------------

void SandboxPurchaseDialog::OnInit() { SetContentWith(kCommercePackage, "SandboxPurchase"); }

void SandboxPurchaseDialog::InitData(const framework::DialogArgs& args) {
  // The content is made after the arguments arrive: the text goes in when the dialog enters.
  text_ = TryGetArgs<std::string>(args, 0, "") + "\nSandbox store: no real money moves.";
  answer_ = TryGetArgs<std::function<void(bool)>>(args, 1, {});
}

void SandboxPurchaseDialog::OnEnter() { names()["text"].text(text_); }

// Gives the answer at most once. The callback is moved to a local and the member emptied, so a
// second press finds nothing to call. It runs after Close and touches no member, so it may open
// other dialogs.
void SandboxPurchaseDialog::Answer(bool yes) {
  auto a = std::move(answer_);
  answer_ = {};
  Close();
  if (a) a(yes);
}

void SandboxPurchaseDialog::InitTouchListener() {
  AddButtonClick("buy", [this] { Answer(true); }, 1.0);
  AddButtonClick("cancel", [this] { Answer(false); });
  AddButtonClick("closeButton", [this] { Answer(false); });
}

// ---- Reward ---------------------------------------------------------------------------------

void WebPayRewardDialog::OnInit() { SetContentWith(kCommercePackage, "内购奖励"); }

void WebPayRewardDialog::InitData(const framework::DialogArgs& args) {
  goodsId_ = TryGetArgs<std::int32_t>(args, 0, 0);
  isRewarded_ = false;
}

// Shows the bought good and closes by itself after two seconds. A good the manager does not know
// shows "+0" and leaves the icon as it is.
void WebPayRewardDialog::OnEnter() {
  WebPayManager* pay = WebPayManager::Instance();
  const ShopGoodItem* g = pay ? pay->GetGoodsItem(goodsId_) : nullptr;
  const std::string count = g ? CountText(g->rewardCount) : "+0";
  if (g && !g->iconSprite.empty()) names()["icon"].icon(g->iconSprite);
  names()["reward1"].text(count);
  names()["reward2"].text(count);
  names()["btnClaim"].visible(false);
  // The timer may fire after the player has closed the dialog, so it goes through a handle that
  // then yields null.
  auto self = HandleAs<WebPayRewardDialog>();
  framework::SPlayer::instance().timer.SetTimer(2.0, [self] {
    if (auto* d = self.Get()) d->RewardItem();
  }, {}, 1);
}

void WebPayRewardDialog::InitTouchListener() { AddButtonClick("closeBtn", [this] { RewardItem(); }); }

// Reached from both the close button and the timer; the flag lets only the first one close the
// dialog. Nothing is granted here.
void WebPayRewardDialog::RewardItem() {
  if (isRewarded_) return;
  isRewarded_ = true;
  Close();
}

// ---- Mail -----------------------------------------------------------------------------------

void MailDialog::OnInit() { SetContentFullWith(kCommercePackage, "HistoryList"); }

void MailDialog::InitTouchListener() { AddButtonClick("Close", [this] { Close(); }); }

// Shows one of three parts and hides the other two, so loading text, empty text and list are not
// seen together.
void MailDialog::SetPage(int page) {
  page_ = page;
  names()["loadingText"].visible(page == 0);
  names()["emptyText"].visible(page == 1);
  names()["list"].visible(page == 2);
}

void MailDialog::OnEnter() {
  if (auto* list = names()["list"].asList()) {
    list->itemRenderer = [this](int i, platform::GameObject& item) { ItemRenderer(i, item); };
    list->onClickItem.Clear();
    list->onClickItem.Add([this](int i) {
      if (i < 0 || static_cast<std::size_t>(i) >= rewards_.size()) return;
      // A copy, because rewards_ may be replaced by ListInit while the receipt is being opened.
      const PayNetReward r = rewards_[static_cast<std::size_t>(i)];
      // The mark is stored per order: order "A1" is kept under "mail_A1". The refresh after it
      // makes ItemRenderer find the key and hide the unread sign. With no store installed, every
      // mail stays unread.
      if (marks) marks->SetInt(kReadPrefix + r.orderId, 1);
      if (auto* l = names()["list"].asList()) l->Refresh();
      if (auto* v = MailDataView::OpenDialog()) v->SetData(r);
    });
  }
  // The loading page is set before the history is requested, so an answer that comes at once is
  // not covered by it again.
  SetPage(0);
  auto self = HandleAs<MailDialog>();
  if (WebPayManager* pay = WebPayManager::Instance())
    pay->GetMailHistory([self](std::vector<PayNetReward> rewards) {
      if (auto* d = self.Get()) d->ListInit(std::move(rewards));
    });
}

// Stores the records before setting the item count, since ItemRenderer indexes rewards_ directly
// and relies on the index being within it. An empty history shows page 1, anything else page 2.
void MailDialog::ListInit(std::vector<PayNetReward> rewards) {
  rewards_ = std::move(rewards);
  SetPage(rewards_.empty() ? 1 : 2);
  if (auto* list = names()["list"].asList()) list->SetNumItems(static_cast<int>(rewards_.size()));
}

void MailDialog::ItemRenderer(int index, platform::GameObject& item) {
  const PayNetReward& r = rewards_[static_cast<std::size_t>(index)];
  framework::SNameTree t(&item);
  std::int64_t ms = 0;
  try {
    // The creation time is text in milliseconds, while the conversion below takes seconds:
    // "1698740928000" becomes 1698740928. Text that is not a number, or is too large, leaves 0
    // instead of throwing out of the renderer.
    ms = std::stoll(r.createTime);
  } catch (const std::exception&) {
  }
  t["time"].text(Util::ConvertTimestampToDateTime(ms / 1000));
  t["unread"].visible(marks == nullptr || !marks->HasKey(kReadPrefix + r.orderId));
}

void MailDataView::OnInit() { SetContentWith(kCommercePackage, "MailDataView"); }

std::string MailDataView::ReceiptText(const PayNetReward& reward) {
  return "Your " + Util::NumberToString(reward.amount, 2, true) + "USD recharge contains " + std::to_string(reward.itemCount) + " " +
         reward.customize +
         ", which have been successfully sent to your corresponding game account. Please check it in time.Have a great gaming "
         "experience!";
}

// Writes straight into the dialog's content, so it is called after OpenDialog, as the mail list
// does.
void MailDataView::SetData(const PayNetReward& reward) { names()["com"]["contentTxt"].text(ReceiptText(reward)); }

void MailDataView::InitTouchListener() {
  AddButtonClick("com.Close", [this] { Close(); });
  AddButtonClick("com.CloseBack", [this] { Close(); });
}

void RewardView::OnInit() { SetContentWith(kCommercePackage, "RewardView"); }
void RewardView::SetData(const PayNetReward& reward) {
  names()["com"]["num"].text(std::to_string(reward.itemCount));
  // The record's icon ("ui://<package>/<name>") is one of the shop's own icons; an unknown one
  // shows the default icon.
  const std::string& url = reward.iconUrl;
  const std::string name = url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
  names()["com"]["icon"].icon(ShopIconTable::Shared().Resolve(name).sprite);
}
void RewardView::InitTouchListener() { AddButtonClick("com.Close", [this] { Close(); }); }

void OpenMail::Open() {
  if (account::LoginUIManager::CheckValidBuy()) MailDialog::OpenDialog();
}

}  // namespace dd::commerce
