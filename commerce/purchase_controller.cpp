// The store purchase controller and its receipt check.
#include "commerce/purchase_controller.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "account/game_config.h"
#include "account/net/crypto_helpers.h"
#include "framework/util.h"

namespace dd::commerce {

using nlohmann::json;
using framework::Util;

namespace {
constexpr const char* kTag = "PurchaseController";
// The static sits inside a function, so it is constructed at first use. It holds null until
// Instance fills it, and again after Reset.
std::unique_ptr<PurchaseController>& Slot() {
  static std::unique_ptr<PurchaseController> p;
  return p;
}
}  // namespace

PurchaseController& PurchaseController::Instance() {
  if (!Slot()) Slot() = std::make_unique<PurchaseController>();
  return *Slot();
}

// The next Instance call makes a new controller with empty hooks and no store, so no reference
// from an earlier Instance call may be used past this point.
void PurchaseController::Reset() { Slot().reset(); }

// Parsing runs with exceptions off: broken text gives a discarded value, which is not an object
// and so ends in nullopt like any wrong shape.
std::optional<platform::crypto::RsaPublicKey> PurchaseController::ReceiptKeyFromJson(const std::string& text) {
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("public_key_rsa_xml") || !doc["public_key_rsa_xml"].is_string()) return std::nullopt;
  return account::net::RSAEncryption::ParsePublicKeyXml(doc["public_key_rsa_xml"].get<std::string>());
}

void PurchaseController::Init() {
  if (!initialized_) InitializePurchasing();
}

void PurchaseController::InitializePurchasing() {
  // A run under way or finished is not started twice. Without a store no flag changes, so a call
  // after SetStore can still start.
  if (initialized_ || initializing_ || !store_) return;
  // Set before the store is called, because a store may answer inside Initialize, as SandboxStore
  // does. Set afterwards, it would overwrite the false written by OnInitialized.
  initializing_ = true;
  std::vector<std::string> ids;
  const account::GameConfig& cfg = account::GameConfig::Current();
  if (cfg.IapTest) ids.push_back(cfg.IapTestProductID());
  // Several rows may share one store product id. The search keeps each id once, the test product's
  // included.
  if (hooks.catalogue)
    for (const ShopRow* r : hooks.catalogue().RowsInOrder())
      if (std::find(ids.begin(), ids.end(), r->IapProductId) == ids.end()) ids.push_back(r->IapProductId);
  store_->Initialize(std::move(ids), this);
}

void PurchaseController::OnInitialized() {
  initializing_ = false;
  // Set before the refresh callbacks run: GetProductInfo answers nothing until then, so a list
  // refreshed earlier would read empty prices.
  initialized_ = true;
  Util::LogDebug(kTag, "OnInitialized");
  for (auto& refresh : lists_)
    if (refresh) refresh();
  RestorePurchases();
}

void PurchaseController::OnInitializeFailed(const std::string& reason) {
  // Cleared before the retry, or InitializePurchasing would return at its own guard.
  initializing_ = false;
  Util::LogWarning(kTag, "OnInitializeFailed InitializationFailureReason:" + reason);
  // initTime_ counts retries, not attempts: it goes 0, 1, 2, 3, so a store that keeps failing is
  // started four times in all. A later success does not set it back.
  if (initTime_ < kMaxInitRetries) {
    ++initTime_;
    InitializePurchasing();
  }
}

std::string PurchaseController::GetPrice(const std::string& productId) const {
  auto p = GetProductInfo(productId);
  return p ? p->localizedPriceString : std::string();
}

std::optional<platform::StoreProduct> PurchaseController::GetProductInfo(const std::string& id) const {
  if (!initialized_ || !store_) return std::nullopt;
  return store_->Product(id);
}

void PurchaseController::BuyProduct(const std::string& requested) {
  // In test mode every product is bought as the configured test product.
  const account::GameConfig& cfg = account::GameConfig::Current();
  const std::string productId = cfg.IapTest ? cfg.IapTestProductID() : requested;
  if (!initialized_) {
    Util::LogWarning(kTag, "BuyProductID FAIL. Not initialized.");
    return;
  }
  auto p = store_->Product(productId);
  if (!p || !p->availableToPurchase) {
    Util::LogWarning(kTag, "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase :" +
                               productId);
    return;
  }
  Util::LogDebug(kTag, "Purchasing product asychronously: '" + productId + "'");
  // Nothing is granted here. The outcome comes back through ProcessPurchase or OnPurchaseFailed.
  store_->Purchase(productId);
}

void PurchaseController::RestorePurchases() {
  if (!initialized_) {
    Util::LogWarning(kTag, "RestorePurchases FAIL. Not initialized.");
    return;
  }
  // Pending purchases come again through ProcessPurchase at every initialisation.
  Util::LogDebug(kTag, "RestorePurchases FAIL. Not supported on this platform. Current = desktop");
}

// A missing key reads as an empty list, and entries that are not strings are skipped.
std::vector<std::string> PurchaseController::GrantedTransactions() const {
  std::vector<std::string> out;
  if (settings_ == nullptr) return out;
  json doc = json::parse(settings_->GetString(kGrantedKey, "[]"), nullptr, false);
  if (doc.is_array())
    for (const json& id : doc)
      if (id.is_string()) out.push_back(id.get<std::string>());
  return out;
}

// The order of the tests matters. The signature comes first, so fields are read only from text it
// covers. Granted comes last, so that answer also means the signature, product and buyer were
// right, and ProcessPurchase can complete the purchase on it.
PurchaseController::ReceiptCheck PurchaseController::CheckReceipt(const platform::StorePurchase& p) const {
  if (!receiptKey_) return ReceiptCheck::NoKey;
  auto sig = platform::crypto::Base64Decode(p.signature);
  // Verified over the text exactly as received, since writing the parsed JSON out again could
  // change spacing or key order and break the signature.
  if (!sig || !platform::crypto::RsaSha256Verify(*receiptKey_, platform::crypto::ToBytes(p.receipt), *sig))
    return ReceiptCheck::BadSignature;
  json r = json::parse(p.receipt, nullptr, false);
  // The type tests must come before the reads below, as get<std::string> throws on any other JSON
  // type.
  if (!r.is_object() || !r.contains("productId") || !r.contains("userId") || !r.contains("transactionId") ||
      !r["productId"].is_string() || !r["userId"].is_string() || !r["transactionId"].is_string())
    return ReceiptCheck::Malformed;
  // The product and transaction id beside the receipt are not covered by the signature.
  // ProcessPurchase picks rows and records the grant by them, so they must equal the signed ones.
  if (r["productId"].get<std::string>() != p.productId || r["transactionId"].get<std::string>() != p.transactionId)
    return ReceiptCheck::WrongProduct;
  const std::string buyer = hooks.loginId ? hooks.loginId() : std::string();
  // The empty test keeps a receipt with an empty userId from matching while nobody is signed in.
  if (buyer.empty() || r["userId"].get<std::string>() != buyer) return ReceiptCheck::WrongBuyer;
  auto granted = GrantedTransactions();
  if (std::find(granted.begin(), granted.end(), p.transactionId) != granted.end()) return ReceiptCheck::Granted;
  return ReceiptCheck::Ok;
}

// The answer tells the store whether the purchase is finished: on true SandboxStore consumes it,
// on false it stays pending and can be delivered again.
bool PurchaseController::ProcessPurchase(const platform::StorePurchase& purchase) {
  Util::LogDebug(kTag, "IAP ProcessPurchase:" + purchase.productId);
  const ReceiptCheck check = CheckReceipt(purchase);
  // A purchase granted before is consumed again without a second grant.
  if (check == ReceiptCheck::Granted) return true;
  if (check != ReceiptCheck::Ok) {
    Util::LogWarning(kTag, "the receipt of a purchase failed its check (" + std::to_string(static_cast<int>(check)) + ")");
    return false;
  }
  // These point into the catalogue's own rows, so the catalogue must not be reloaded before the
  // grant loop below is done.
  std::vector<const ShopRow*> rows;
  if (hooks.catalogue)
    for (const ShopRow* r : hooks.catalogue().RowsInOrder())
      if (r->IapProductId == purchase.productId) rows.push_back(r);
  const bool testMode = account::GameConfig::Current().IapTest;
  // Nothing has been recorded yet, so a later delivery can still be granted once the catalogue has
  // a matching row.
  if (rows.empty() && !testMode) {
    Util::LogWarning(kTag, "no catalogue row sells " + purchase.productId + "; the purchase stays pending");
    return false;
  }
  // The id is recorded before the gems are added, and the single commit at the end follows both.
  auto granted = GrantedTransactions();
  granted.push_back(purchase.transactionId);
  if (settings_ != nullptr) settings_->SetString(kGrantedKey, json(granted).dump());
  // Test mode (a configuration switch, off in every shipped configuration) grants a fixed
  // amount for any purchase, beside the rows of the product bought.
  if (testMode && hooks.addGems) hooks.addGems(kTestModeGems);
  // Every matching row grants. Two rows of itemType 1 with propCount 100 and 500 under one product
  // id add 600 gems, or 10600 in test mode.
  for (const ShopRow* r : rows) {
    if (r->itemType == 1 && hooks.addGems) hooks.addGems(r->propCount);
    if (r->itemType == 2 && hooks.setRemoveAds) hooks.setRemoveAds();
  }
  if (hooks.commit) hooks.commit();
  else if (settings_ != nullptr) settings_->Save();
  return true;
}

void PurchaseController::OnPurchaseFailed(const std::string& productId, const std::string& reason) {
  Util::LogWarning(kTag, "OnPurchaseFailed: FAIL. Product: '" + productId + "', PurchaseFailureReason: " + reason);
}

}  // namespace dd::commerce
