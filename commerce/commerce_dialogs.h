// The commerce dialogs: the web shop, the payment page dialog (the good, its price and the
// offered payment applications; a choice opens the pay link in the browser), the sandbox
// store's confirmation, the purchase reward, and the mail screen with its receipts and read
// marks. Contents come from the "Commerce" UI package.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commerce/pay_manager.h"
#include "commerce/web_pay_manager.h"
#include "framework/dialog.h"
#include "platform/ui/sprites.h"

namespace dd::commerce {

inline constexpr const char* kCommercePackage = "Commerce";

// Icon downloads of the payment applications: https, or http to a loopback host, at most
// kMaxIconBytes (a longer answer is cut off and fails); `done` gets the bytes, or nothing.
// The sprite form decodes them through the platform's image decoder, at most kMaxIconSide
// pixels a side, into the sprite library.
struct PayMono {
  static constexpr std::size_t kMaxIconBytes = 256 * 1024;
  static constexpr int kMaxIconSide = 256;
  static void LoadPayIcon(const std::string& url, std::function<void(std::optional<std::string>)> done);
  // `done` gets the name of the icon's sprite, or nothing when the download or the decoding
  // failed (or the address was refused).
  static void LoadPayIconSprite(const std::string& url, std::function<void(std::optional<std::string>)> done);
  static std::optional<platform::ui::SpriteImage> DecodeIcon(std::string_view bytes);
  // The sprite an icon address is kept under.
  static std::string SpriteNameFor(const std::string& url) { return "pay-icon " + url; }
  // What an item shows while its icon loads, or when it could not be loaded.
  static constexpr const char* kPlaceholderSprite = "ring";
};

class PaymentComponentDialog : public framework::SDialogX<PaymentComponentDialog> {
 public:
  void GetLink(const std::string& chooseChannel);
  void H5PayBack(const std::string& result);
  int payStatue() const { return payStatue_; }
  const std::vector<ChannelInfo>& channelInfos() const { return channelInfos_; }
  // The sprite item i shows: its application's icon once loaded, else the placeholder.
  std::string IconSpriteOf(int i) const;
  // The browser opener (the platform's safe opener by default).
  static inline std::function<bool(const std::string&)> openUrl;
  // Opens the pay page in the desktop's browser; when none opens, the client's browserFailed
  // hook tells the player and offers the address.
  static void OpenPayPage(const std::string& page);

 protected:
  void OnInit() override;
  void InitData(const framework::DialogArgs& args) override;
  void OnEnter() override;
  void InitTouchListener() override;
  void OnClose() override { curData_.reset(); }

 private:
  std::optional<PaymentComponentData> curData_;
  enum class IconState : int { NotLoaded = 0, Loading = 1, Shown = 2, Failed = 3 };
  void RenderItem(int i, platform::GameObject& item);
  void StartIcon(std::size_t i);
  void IconArrived(std::size_t i, std::optional<std::string> sprite);
  std::vector<ChannelInfo> channelInfos_;
  std::vector<std::string> icons_;
  std::vector<IconState> iconStates_;
  std::vector<std::string> iconSprites_;
  int iconGeneration_ = 0;
  int payStatue_ = 0;
};

class ShopDialog : public framework::SDialogX<ShopDialog> {
 public:
  void InitItemList();
  void ClickShopItem(const ShopGoodItem& item);
  // In store mode (the configuration's IapModel) packs are bought through this instead.
  static inline std::function<void(const ShopGoodItem&)> buyInStore;

 protected:
  void OnInit() override;
  void OnEnter() override { InitItemList(); }
  void InitTouchListener() override;
};

class SandboxPurchaseDialog : public framework::SDialogX<SandboxPurchaseDialog> {
 protected:
  void OnInit() override;
  void InitData(const framework::DialogArgs& args) override;
  void OnEnter() override;
  void InitTouchListener() override;

 private:
  void Answer(bool yes);
  std::string text_;
  std::function<void(bool)> answer_;
};

class WebPayRewardDialog : public framework::SDialogX<WebPayRewardDialog> {
 public:
  void RewardItem();

 protected:
  void OnInit() override;
  void InitData(const framework::DialogArgs& args) override;
  void OnEnter() override;
  void InitTouchListener() override;

 private:
  std::int32_t goodsId_ = 0;
  bool isRewarded_ = false;
};

class MailDialog : public framework::SDialogX<MailDialog> {
 public:
  static constexpr const char* kReadPrefix = "mail_";
  void ListInit(std::vector<PayNetReward> rewards);
  // The page of the list state: 0 loading, 1 empty, 2 the list.
  int page() const { return page_; }
  static inline platform::SettingsStore* marks = nullptr;

 protected:
  void OnInit() override;
  void OnEnter() override;
  void InitTouchListener() override;

 private:
  void SetPage(int page);
  void ItemRenderer(int index, platform::GameObject& item);
  std::vector<PayNetReward> rewards_;
  int page_ = 0;
};

class MailDataView : public framework::SDialogX<MailDataView> {
 public:
  void SetData(const PayNetReward& reward);
  void SetCallBack(std::function<void()> action) { onCallBack_ = std::move(action); }
  static std::string ReceiptText(const PayNetReward& reward);

 protected:
  void OnInit() override;
  void OnEnter() override {}
  void InitTouchListener() override;
  void OnClose() override {
    if (auto cb = std::move(onCallBack_)) cb();
  }

 private:
  std::function<void()> onCallBack_;
};

class RewardView : public framework::SDialogX<RewardView> {
 public:
  void SetData(const PayNetReward& reward);

 protected:
  void OnInit() override;
  void OnEnter() override {}
  void InitTouchListener() override;
};

// The shop's and the mail's buttons: open when buying is allowed, else the login screens.
struct OpenMail {
  static void Open();
};

}  // namespace dd::commerce
