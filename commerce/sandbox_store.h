// The desktop's store: the sandbox store of the payment service. A purchase is confirmed by
// the player first (a dialog), then bought at the service, which answers a signed receipt;
// the listener checks it and grants, and a purchase it completed is consumed at the service.
// Purchases not yet completed are kept in a settings key and delivered again at the next
// initialisation, so a restart between buying and granting loses nothing. The service keeps
// every purchase until it is consumed and lists them: the store asks for that list at its
// start, at every sign-in and after a purchase whose answer was lost, so a purchase the game
// never heard of (killed, or the answer lost, before it was kept) is delivered too. The
// listener grants each transaction once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/settings_store.h"
#include "platform/store_purchasing.h"

namespace dd::commerce {

class SandboxStore : public platform::IStorePurchasing, public std::enable_shared_from_this<SandboxStore> {
 public:
  static constexpr const char* kPendingKey = "sandbox_store_pending";

  struct Hooks {
    std::function<std::string()> baseUrl;
    std::function<std::string()> loginId;
    // The price text of a product (from the catalogue).
    std::function<std::string(const std::string&)> priceText;
    // Asks the player to confirm; `answer(true)` buys.
    std::function<void(const std::string& productId, std::function<void(bool)> answer)> confirm;
  };
  Hooks hooks;
  explicit SandboxStore(platform::SettingsStore* settings) : settings_(settings) {}

  void Initialize(std::vector<std::string> productIds, platform::IStoreListener* listener) override;
  std::optional<platform::StoreProduct> Product(const std::string& id) const override;
  void Purchase(const std::string& productId) override;
  int pendingCount() const;
  // Asks the service for the signed-in buyer's purchases not consumed yet and delivers them.
  void DeliverUnconsumed();
  // A request for that list is on its way.
  bool listing() const { return listing_ > 0; }

 private:
  void Deliver(const platform::StorePurchase& p);
  void Consume(const std::string& transactionId);
  void Keep(const platform::StorePurchase& p);
  void Forget(const std::string& transactionId);
  bool IsPending(const std::string& transactionId) const;
  platform::SettingsStore* settings_;
  platform::IStoreListener* listener_ = nullptr;
  std::vector<std::string> ids_;
  int listing_ = 0;
};

}  // namespace dd::commerce
