// The commerce dialogs.
#include "commerce/commerce_dialogs.h"

#include <cstdio>

#include "account/game_config.h"
#include "account/login_ui_manager.h"
#include "account/net/request_sender.h"
#include "framework/dialog_widgets.h"
#include "framework/player.h"
#include "framework/util.h"
#include "platform/open_url.h"
#include "platform/ui/widgets.h"

namespace dd::commerce {

using framework::Util;

namespace {
// Builds the payment, shop, sandbox, reward and mail dialogs on top of WebPayManager, which
// supplies the goods, the payment requests and the mail history. A dialog takes its arguments in
// InitData, fills its widgets in OnEnter or a setter, and connects its buttons in
// InitTouchListener. Replies and timers can arrive after a dialog has closed, so their callbacks
// hold a handle or look the manager up again instead of keeping a raw pointer. Lists get their
// data and renderer first and their item count last, since rendering reads both.
std::string CountText(std::int32_t count) { return count == -1 ? "+∞" : "+" + Util::ToThousandsString(count); }
}  // namespace

// ---- Icons ----------------------------------------------------------------------------------

void PayMono::LoadPayIcon(const std::string& url, std::function<void(std::optional<std::string>)> done) {
  // A refused address answers through done before this call returns, so a caller must be ready for
  // the callback to run at once.
  if (!platform::IsOpenableUrl(url)) {
    Util::LogWarning("PayMono", "an icon address that is neither https nor loopback was refused");
    if (done) done(std::nullopt);
    return;
  }
  platform::HttpRequest req;
  req.url = url;
  req.timeoutSeconds = 15;
  account::net::RequestSender::Send(std::move(req), [done = std::move(done)](account::net::SendOutcome out) {
    // A missing body and one above kMaxIconBytes end the same way, with nullopt; a body of exactly
    // the limit is accepted.
    if (!out.body || out.body->size() > kMaxIconBytes) {
      Util::LogWarning("PayMono", "Error: the icon could not be loaded");
      if (done) done(std::nullopt);
      return;
    }
    if (done) done(std::move(out.body));
  });
}

// ---- Payment page dialog ----------------------------------------------------------------------

void PaymentComponentDialog::OnInit() { SetContentWith(kCommercePackage, "paymentComponent"); }

void PaymentComponentDialog::InitData(const framework::DialogArgs& args) {
  // The argument may come wrapped in an optional or as plain data. The plain form counts only with
  // a non-empty priceTxt, because a default-made value, which is also the fallback, has none.
  curData_ = TryGetArgs<std::optional<PaymentComponentData>>(args, 0, std::nullopt);
  if (!curData_) {
    auto d = TryGetArgs<PaymentComponentData>(args, 0, PaymentComponentData{});
    if (!d.priceTxt.empty()) curData_ = d;
  }
  // 0 means no result yet, 1 success and 2 failure; H5PayBack sets the latter two.
  payStatue_ = 0;
}

void PaymentComponentDialog::OnEnter() {
  if (!curData_) return;
  auto& view = names()["view"];
  // What will be charged, in the currency it is charged in.
  view["price"]["cash"].text(curData_->currencySymbol + curData_->priceTxt);
  view["goods"]["cash"].text(std::to_string(curData_->goods));
  // Both vectors are filled in step, so index i means the same row in each. An icon belongs to the
  // whole attribution and is repeated for its channels: attributions A with two channels and B
  // with one give three rows with icons A, A, B.
  channelInfos_.clear();
  icons_.clear();
  for (const Attributions& a : curData_->payList.attributions)
    for (const ChannelInfo& c : a.channel_infos) {
      channelInfos_.push_back(c);
      icons_.push_back(a.icon);
    }
  platform::ui::List* list = view["list"].asList();
  if (list == nullptr) return;
  list->itemRenderer = [this](int i, platform::GameObject& item) {
    const ChannelInfo& c = channelInfos_[static_cast<std::size_t>(i)];
    framework::SNameTree t(&item);
    t["title"].text(c.channel_code);
    // The icon address is checked before anything is fetched.
    if (auto url = PayIconAddress(c.initialize_key.h5_host, icons_[static_cast<std::size_t>(i)])) PayMono::LoadPayIcon(*url, {});
  };
  // Cleared first because OnEnter can run again on the same list; a second handler would request
  // two links for one click.
  list->onClickItem.Clear();
  list->onClickItem.Add([this](int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= channelInfos_.size()) return;
    // Copied out of the row so the name no longer depends on channelInfos_ while the link is
    // requested and the dialog closes.
    const std::string channel = channelInfos_[static_cast<std::size_t>(i)].channel_code;
    GetLink(channel);
    Close();
  });
  list->SetNumItems(static_cast<int>(channelInfos_.size()));
}

void PaymentComponentDialog::InitTouchListener() { AddButtonClick("view.closeBtn", [this] { Close(); }, 0.5); }

void PaymentComponentDialog::GetLink(const std::string& chooseChannel) {
  if (!curData_) return;
  const PaymentComponentData data = *curData_;
  WebPayManager* pay = WebPayManager::Instance();
  if (pay && pay->hooks.showLoading) pay->hooks.showLoading();
  // The callback captures nothing from the dialog, which the row click closes right after this
  // call, so the reply can come later without touching it.
  PayManager::GetPayLink(data, data.priceTxt, "RECHARGE", chooseChannel, data.payList, [](bool ok, PayLinkResp resp) {
    WebPayManager* p = WebPayManager::Instance();
    // Runs before the check of ok, so the loading display goes away after a failed request too.
    if (p && p->hooks.hideLoading) p->hooks.hideLoading();
    if (!ok) return;
    Util::LogDebug("PaymentComponentDialog", "PayMethodDialog--- 成功获取H5链接");
    auto page = PayPageAddress(resp.link);
    if (!page) {
      Util::LogWarning("PaymentComponentDialog", "the service answered a pay page address that is neither https nor loopback");
      return;
    }
    if (openUrl) openUrl(*page);
    else platform::OpenUrl(*page);
  });
}

// Works as a small state machine: "pay_failed" and "pay_success" only record the result, and
// "pay_confirm" acts on the last one recorded. Success then confirm requests the reward list;
// failure then confirm only logs; confirm with no earlier result just drops the payment data.
// Other texts are ignored.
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
  list->itemRenderer = [](int i, platform::GameObject& item) {
    WebPayManager* p = WebPayManager::Instance();
    // The goods are read afresh for each row and may have shrunk since the count was set. A
    // negative index turns into a huge unsigned value and is rejected by the same test.
    if (p == nullptr || static_cast<std::size_t>(i) >= p->goodItems().size()) return;
    const ShopGoodItem& g = p->goodItems()[static_cast<std::size_t>(i)];
    framework::SNameTree t(&item);
    t["count"].text(CountText(g.rewardCount));
    t["btnBuy"].text(p->CurrencySymbol() + Util::NumberToString(g.price, 2, true));
    if (auto* b = t["btnBuy"].asButton()) {
      // Item objects can be rendered more than once; without this, a button would keep the
      // handlers of goods it showed before.
      b->onClick.Clear();
      // The handler keeps the id, not the reference g, which would dangle if the goods list were
      // replaced. At click time the id is resolved again and the open dialog is looked up through
      // the manager.
      const std::int32_t id = g.id;
      b->onClick.Add([id] {
        WebPayManager* pm = WebPayManager::Instance();
        if (pm == nullptr) return;
        if (const ShopGoodItem* good = pm->GetGoodsItem(id))
          if (auto* d = ShopDialog::isShowing() ? framework::SDialogManager::instance().GetDialog(typeid(ShopDialog)) : nullptr)
            static_cast<ShopDialog*>(d)->ClickShopItem(*good);
      });
    }
  };
  list->SetNumItems(static_cast<int>(pay->goodItems().size()));
}

void ShopDialog::ClickShopItem(const ShopGoodItem& item) {
  // The store route needs both the hook and IapModel, and takes goods of any type. Otherwise the
  // web route applies, where only types 0 and 1 start a payment and other types do nothing.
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
  names()["text"].text(TryGetArgs<std::string>(args, 0, "") + "\nSandbox store: no real money moves.");
  answer_ = TryGetArgs<std::function<void(bool)>>(args, 1, {});
}

void SandboxPurchaseDialog::Answer(bool yes) {
  // The callback is moved to a local before Close, so it outlives the dialog's own state and a
  // second click finds nothing to call. The member is then emptied explicitly, because a
  // moved-from std::function has an unspecified value. Calling it last lets it open another dialog
  // after this one has closed.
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

void WebPayRewardDialog::OnEnter() {
  WebPayManager* pay = WebPayManager::Instance();
  const ShopGoodItem* g = pay ? pay->GetGoodsItem(goodsId_) : nullptr;
  // Goods the manager does not know show "+0", while a rewardCount of -1 shows "+∞".
  const std::string count = g ? CountText(g->rewardCount) : "+0";
  names()["reward1"].text(count);
  names()["reward2"].text(count);
  names()["btnClaim"].visible(false);
  // The timer can fire after the player has already closed the dialog; the handle then yields null
  // and nothing happens.
  auto self = HandleAs<WebPayRewardDialog>();
  framework::SPlayer::instance().timer.SetTimer(2.0, [self] {
    if (auto* d = self.Get()) d->RewardItem();
  }, {}, 1);
}

void WebPayRewardDialog::InitTouchListener() { AddButtonClick("closeBtn", [this] { RewardItem(); }); }

void WebPayRewardDialog::RewardItem() {
  // Both the timer and the close button lead here, and the flag lets only the first of them close
  // the dialog.
  if (isRewarded_) return;
  isRewarded_ = true;
  Close();
}

// ---- Mail -----------------------------------------------------------------------------------

void MailDialog::OnInit() { SetContentFullWith(kCommercePackage, "HistoryList"); }

void MailDialog::InitTouchListener() { AddButtonClick("Close", [this] { Close(); }); }

// Exactly one of the three widgets shows for pages 0 (loading), 1 (empty) and 2 (list); any other
// number hides them all.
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
      // A copy, so the detail view gets the clicked mail even if rewards_ is replaced meanwhile.
      // The read mark is stored before Refresh, because ItemRenderer checks it to hide the unread
      // sign.
      const PayNetReward r = rewards_[static_cast<std::size_t>(i)];
      if (marks) marks->SetInt(kReadPrefix + r.orderId, 1);
      if (auto* l = names()["list"].asList()) l->Refresh();
      if (auto* v = MailDataView::OpenDialog()) v->SetData(r);
    });
  }
  // Must come before the request: if the history were answered at once, a later call would cover
  // the list with the loading page.
  SetPage(0);
  auto self = HandleAs<MailDialog>();
  if (WebPayManager* pay = WebPayManager::Instance())
    pay->GetMailHistory([self](std::vector<PayNetReward> rewards) {
      if (auto* d = self.Get()) d->ListInit(std::move(rewards));
    });
}

void MailDialog::ListInit(std::vector<PayNetReward> rewards) {
  // Stored before SetNumItems, since ItemRenderer indexes rewards_ without a range check.
  rewards_ = std::move(rewards);
  SetPage(rewards_.empty() ? 1 : 2);
  if (auto* list = names()["list"].asList()) list->SetNumItems(static_cast<int>(rewards_.size()));
}

void MailDialog::ItemRenderer(int index, platform::GameObject& item) {
  const PayNetReward& r = rewards_[static_cast<std::size_t>(index)];
  framework::SNameTree t(&item);
  std::int64_t ms = 0;
  try {
    // stoll throws on text without leading digits and on values out of range; ms then stays 0 and
    // the row shows the start of the epoch instead of failing. A good value is in milliseconds:
    // "1700000000000" is passed on as 1700000000 seconds.
    ms = std::stoll(r.createTime);
  } catch (const std::exception&) {
  }
  t["time"].text(Util::ConvertTimestampToDateTime(ms / 1000));
  // Without a mark store every mail counts as unread.
  t["unread"].visible(marks == nullptr || !marks->HasKey(kReadPrefix + r.orderId));
}

void MailDataView::OnInit() { SetContentWith(kCommercePackage, "MailDataView"); }

// The item name comes from customize: itemCount 100 with "coins" reads "contains 100 coins".
std::string MailDataView::ReceiptText(const PayNetReward& reward) {
  return "Your " + Util::NumberToString(reward.amount, 2, true) + "USD recharge contains " + std::to_string(reward.itemCount) + " " +
         reward.customize +
         ", which have been successfully sent to your corresponding game account. Please check it in time.Have a great gaming "
         "experience!";
}

void MailDataView::SetData(const PayNetReward& reward) { names()["com"]["contentTxt"].text(ReceiptText(reward)); }

void MailDataView::InitTouchListener() {
  AddButtonClick("com.Close", [this] { Close(); });
  AddButtonClick("com.CloseBack", [this] { Close(); });
}

void RewardView::OnInit() { SetContentWith(kCommercePackage, "RewardView"); }
void RewardView::SetData(const PayNetReward& reward) { names()["com"]["num"].text(std::to_string(reward.itemCount)); }
void RewardView::InitTouchListener() { AddButtonClick("com.Close", [this] { Close(); }); }

void OpenMail::Open() {
  // When the check fails, this method opens nothing and reports nothing to its caller.
  if (account::LoginUIManager::CheckValidBuy()) MailDialog::OpenDialog();
}

}  // namespace dd::commerce
