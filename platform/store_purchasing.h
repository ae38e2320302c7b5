// The store purchasing service for consumable products, as the shop sees it: initialise with
// product ids, look a product up, buy, and acknowledge (consume) a delivered purchase. A
// delivered purchase carries the store's signed receipt, which the buyer checks before it
// grants anything. Every callback runs on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dd::platform {

struct StoreProduct {
  std::string id;
  bool availableToPurchase = false;
  std::string localizedPriceString;
};

struct StorePurchase {
  std::string productId;
  std::string transactionId;
  std::string receipt;    // the receipt text exactly as the store signed it
  std::string signature;  // base64
};

class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitialized() = 0;
  virtual void OnInitializeFailed(const std::string& reason) = 0;
  // One call per delivered purchase; answer true ("complete") to consume it, false to keep it
  // pending (it is delivered again at the next initialisation).
  virtual bool ProcessPurchase(const StorePurchase& purchase) = 0;
  virtual void OnPurchaseFailed(const std::string& productId, const std::string& reason) = 0;
};

class IStorePurchasing {
 public:
  virtual ~IStorePurchasing() = default;
  virtual void Initialize(std::vector<std::string> productIds, IStoreListener* listener) = 0;
  virtual std::optional<StoreProduct> Product(const std::string& id) const = 0;
  virtual void Purchase(const std::string& productId) = 0;
};

}  // namespace dd::platform
