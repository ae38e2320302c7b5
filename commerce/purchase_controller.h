// Store purchases of gem packs: the controller starts the store purchasing service with the
// catalogue's store product ids once the catalogue has loaded, buys, and turns a delivered
// purchase into gems only after its receipt checks out: the signature (RSASSA-PKCS1-v1_5,
// SHA-256, under the store's receipt key) over the receipt text as received, then its product,
// its buyer (the signed-in account) and a transaction id not granted before. The granted
// transaction ids are kept in a settings key, committed with the gems. A purchase that
// matches no catalogue row, or whose receipt fails, stays pending and grants nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commerce/shop_item_cfg.h"
#include "platform/net/crypto.h"
#include "platform/settings_store.h"
#include "platform/store_purchasing.h"

namespace dd::commerce {

class PurchaseController : public platform::IStoreListener {
 public:
  static constexpr const char* kGrantedKey = "store_granted_transactions";
  static constexpr int kMaxInitRetries = 3;

  // The gems a purchase grants in the configuration's store test mode.
  static constexpr std::int32_t kTestModeGems = 10000;
  struct Hooks {
    std::function<const ShopItemCfg&()> catalogue;
    std::function<std::string()> loginId;
    std::function<void(std::int32_t gems)> addGems;
    std::function<void()> commit;
    std::function<void()> setRemoveAds;
  };

  static PurchaseController& Instance();
  // Forgets the store and the state (tests, and the app's shut-down).
  static void Reset();

  Hooks hooks;
  void SetStore(std::shared_ptr<platform::IStorePurchasing> store) { store_ = std::move(store); }
  void SetSettings(platform::SettingsStore* settings) { settings_ = settings; }
  // The store's receipt key; without one no purchase is granted.
  void SetReceiptKey(std::optional<platform::crypto::RsaPublicKey> key) { receiptKey_ = std::move(key); }
  // Reads {"public_key_rsa_xml": ...} (the service's receipt_public_key.json).
  static std::optional<platform::crypto::RsaPublicKey> ReceiptKeyFromJson(const std::string& text);

  void Init();
  void InitializePurchasing();
  bool IsInitialized() const { return initialized_; }
  std::string GetPrice(const std::string& productId) const;
  std::optional<platform::StoreProduct> GetProductInfo(const std::string& id) const;
  void BuyProduct(const std::string& productId);
  void RestorePurchases();
  void AddList(std::function<void()> refresh) { lists_.push_back(std::move(refresh)); }
  int initTime() const { return initTime_; }

  // What a receipt check found.
  enum class ReceiptCheck : int { Ok = 0, NoKey = 1, BadSignature = 2, Malformed = 3, WrongProduct = 4, WrongBuyer = 5, Granted = 6 };
  ReceiptCheck CheckReceipt(const platform::StorePurchase& p) const;

  // IStoreListener
  void OnInitialized() override;
  void OnInitializeFailed(const std::string& reason) override;
  bool ProcessPurchase(const platform::StorePurchase& purchase) override;
  void OnPurchaseFailed(const std::string& productId, const std::string& reason) override;

 private:
  std::vector<std::string> GrantedTransactions() const;
  std::shared_ptr<platform::IStorePurchasing> store_;
  platform::SettingsStore* settings_ = nullptr;
  std::optional<platform::crypto::RsaPublicKey> receiptKey_;
  bool initialized_ = false, initializing_ = false;
  int initTime_ = 0;
  std::vector<std::function<void()>> lists_;
};

}  // namespace dd::commerce
