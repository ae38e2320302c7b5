// The sandbox store client over the service's plain envelope.
#include "commerce/sandbox_store.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "account/game_config.h"
#include "account/net/envelope.h"
#include "account/net/envelope_settings.h"
#include "account/net/request_sender.h"
#include "account/net/response_reader.h"

namespace dd::commerce {

using nlohmann::json;

namespace {

// Calls `done` with data only when the response reports success, but with the code either way, so
// callers can tell a refusal from an answer that never came.
void Post(const std::string& url, json record, const std::string& loginId, std::function<void(std::optional<json>, int)> done) {
  auto data = account::net::PlainEnvelope(std::move(record), account::GameConfig::Current().ProductId(), loginId);
  account::net::RequestSender::Send(account::net::RequestSender::BuildRequest(url, data),
                                    [done = std::move(done)](account::net::SendOutcome out) {
                                      auto r = account::net::ByteToResponseData<json>(
                                          out.body, account::net::PayloadForm::JsonOrEncrypted,
                                          account::net::EnvelopeSettings::Current());
                                      done(r.isSuccess() ? r.dataObject : std::nullopt, r.code);
                                    });
}

// Initialize reads these same key names back, with "" for an absent one, so a key renamed here
// alone would empty that field in purchases delivered again.
json ToJson(const platform::StorePurchase& p) {
  return json{{"productId", p.productId}, {"transactionId", p.transactionId}, {"receipt", p.receipt}, {"signature", p.signature}};
}

}  // namespace

void SandboxStore::Initialize(std::vector<std::string> productIds, platform::IStoreListener* listener) {
  ids_ = std::move(productIds);
  listener_ = listener;
  if (listener_ == nullptr) return;
  // The listener hears that the store is ready before it gets the first purchase. The controller's
  // list refreshes run inside this call, so ids_ must be set by now.
  listener_->OnInitialized();
  // Purchases bought but not completed are delivered again.
  if (settings_ == nullptr) return;
  // A parsed copy, so the loop is not disturbed when a finished purchase is taken out of the
  // settings key.
  json pending = json::parse(settings_->GetString(kPendingKey, "[]"), nullptr, false);
  if (!pending.is_array()) return;
  for (const json& p : pending) {
    if (!p.is_object()) continue;
    Deliver(platform::StorePurchase{p.value("productId", ""), p.value("transactionId", ""), p.value("receipt", ""),
                                    p.value("signature", "")});
  }
  // A purchase may come both from the kept list and from the service. The second delivery finds
  // its transaction granted already and only leads to another consume.
  DeliverUnconsumed();
}

void SandboxStore::DeliverUnconsumed() {
  const std::string user = hooks.loginId ? hooks.loginId() : std::string();
  if (user.empty() || listener_ == nullptr) return;
  const std::string base = hooks.baseUrl ? hooks.baseUrl() : std::string();
  // The weak pointer lets an answer that arrives after the store is gone do nothing. It works only
  // while a shared_ptr owns the store.
  auto self = weak_from_this();
  // A counter, not a flag, because requests can overlap, for example after two lost purchase
  // answers. listing() stays true until the last one is answered.
  ++listing_;
  Post(base + "/hpay/sandbox/store/unconsumed", json{{"userId", user}}, user, [self, user](std::optional<json> data, int) {
    auto s = self.lock();
    if (!s) return;
    // Counted down before the early returns below, or a failed answer would leave listing() true
    // for good.
    --s->listing_;
    if (!s->listener_ || !data) return;
    // Signed out (or in as another account) meanwhile: the list is not this buyer's.
    if ((s->hooks.loginId ? s->hooks.loginId() : std::string()) != user) return;
    auto list = data->find("purchases");
    if (list == data->end() || !list->is_array()) return;
    for (const json& p : *list) {
      if (!p.is_object()) continue;
      platform::StorePurchase purchase{p.value("productId", ""), p.value("transactionId", ""), p.value("receipt", ""),
                                       p.value("signature", "")};
      // Without an id the purchase could be neither consumed nor found again in the kept list.
      if (purchase.transactionId.empty()) continue;
      // Kept first, as a fresh purchase is, so a stop before the grant delivers it again.
      if (!s->IsPending(purchase.transactionId)) s->Keep(purchase);
      s->Deliver(purchase);
    }
  });
}

bool SandboxStore::IsPending(const std::string& transactionId) const {
  if (settings_ == nullptr) return false;
  json pending = json::parse(settings_->GetString(kPendingKey, "[]"), nullptr, false);
  if (!pending.is_array()) return false;
  for (const json& p : pending)
    if (p.is_object() && p.value("transactionId", "") == transactionId) return true;
  return false;
}

// Knows only the ids handed to Initialize, so before that call every product is unknown. A known
// one is always available to purchase.
std::optional<platform::StoreProduct> SandboxStore::Product(const std::string& id) const {
  if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) return std::nullopt;
  return platform::StoreProduct{id, true, hooks.priceText ? hooks.priceText(id) : std::string()};
}

void SandboxStore::Purchase(const std::string& productId) {
  auto self = weak_from_this();
  // Runs when the player answers, which may be much later, so the store is locked anew and the
  // buyer is read at that moment.
  auto buy = [self, productId](bool yes) {
    auto s = self.lock();
    if (!s) return;
    if (!yes) {
      if (s->listener_) s->listener_->OnPurchaseFailed(productId, "UserCancelled");
      return;
    }
    const std::string user = s->hooks.loginId ? s->hooks.loginId() : std::string();
    const std::string base = s->hooks.baseUrl ? s->hooks.baseUrl() : std::string();
    Post(base + "/hpay/sandbox/store/purchase", json{{"userId", user}, {"productId", productId}}, user,
         [self, productId](std::optional<json> data, int code) {
           auto s2 = self.lock();
           if (!s2 || !s2->listener_) return;
           // The object test protects the value() calls below, which throw on other JSON types.
           if (!data || !data->is_object()) {
             // The failure is reported first. If the service did record the purchase, the listener
             // may still get it afterwards through ProcessPurchase.
             s2->listener_->OnPurchaseFailed(productId, code == -1 ? "PurchasingUnavailable" : "Unknown");
             // The service may have recorded the purchase and its answer got lost on the way:
             // what it holds unconsumed is delivered.
             if (code == -1 || code == 500) s2->DeliverUnconsumed();
             return;
           }
           platform::StorePurchase p{data->value("productId", ""), data->value("transactionId", ""),
                                     data->value("receipt", ""), data->value("signature", "")};
           // Kept before it is delivered: a stop in between, or a listener that answers false,
           // leaves it for the next Initialize. Consuming takes it out again.
           s2->Keep(p);
           s2->Deliver(p);
         });
  };
  // With no confirm hook the purchase counts as cancelled, so nothing is bought without a yes.
  if (hooks.confirm) hooks.confirm(productId, buy);
  else buy(false);
}

// A purchase the listener does not complete is not consumed and stays in the kept list.
void SandboxStore::Deliver(const platform::StorePurchase& p) {
  if (listener_ && listener_->ProcessPurchase(p)) Consume(p.transactionId);
}

void SandboxStore::Consume(const std::string& transactionId) {
  const std::string user = hooks.loginId ? hooks.loginId() : std::string();
  const std::string base = hooks.baseUrl ? hooks.baseUrl() : std::string();
  auto self = weak_from_this();
  Post(base + "/hpay/sandbox/store/consume", json{{"userId", user}, {"transactionId", transactionId}}, user,
       [self, transactionId](std::optional<json> data, int code) {
         // Codes -1 and 500 settle nothing, so the entry stays; at the next start the listener
         // finds it granted and the consume is tried again. A 404, say, removes it.
         auto s = self.lock();
         // Consumed, or refused for good (another buyer, no such purchase): no longer pending.
         if (s && (data || (code != -1 && code != 500))) s->Forget(transactionId);
       });
}

// Saved at once, so the purchase is on record before it is delivered. Duplicates are not looked
// for here, which is why DeliverUnconsumed asks IsPending first. An unreadable list is replaced by
// a new one.
void SandboxStore::Keep(const platform::StorePurchase& p) {
  if (settings_ == nullptr) return;
  json pending = json::parse(settings_->GetString(kPendingKey, "[]"), nullptr, false);
  if (!pending.is_array()) pending = json::array();
  pending.push_back(ToJson(p));
  settings_->SetString(kPendingKey, pending.dump());
  settings_->Save();
}

// Removes every entry with this id and keeps entries that are not objects. An emptied list deletes
// the key, which reads back the same as "[]".
void SandboxStore::Forget(const std::string& transactionId) {
  if (settings_ == nullptr) return;
  json pending = json::parse(settings_->GetString(kPendingKey, "[]"), nullptr, false);
  if (!pending.is_array()) return;
  json kept = json::array();
  for (const json& p : pending)
    if (!p.is_object() || p.value("transactionId", "") != transactionId) kept.push_back(p);
  if (kept.empty()) settings_->DeleteKey(kPendingKey);
  else settings_->SetString(kPendingKey, kept.dump());
  settings_->Save();
}

int SandboxStore::pendingCount() const {
  if (settings_ == nullptr) return 0;
  json pending = json::parse(settings_->GetString(kPendingKey, "[]"), nullptr, false);
  return pending.is_array() ? static_cast<int>(pending.size()) : 0;
}

}  // namespace dd::commerce
