// The sandbox store, for store-mode purchases where the platform has no store: a purchase of a
// store product id for a signed-in account answers a receipt signed with the service's
// receipt key; consuming it acknowledges the purchase once. The wallet is not touched: the
// client grants the product's gems itself, as after a store purchase, and uploads its balance.
//
//   purchase {"userId", "productId"} -> {"transactionId", "productId", "receipt": text,
//                                        "signature": base64, "signatureAlgorithm"}
//   consume  {"userId", "transactionId"} -> {"transactionId", "state": "consumed", "consumedTime"}
//   unconsumed {"userId"} -> {"purchases": [purchase answers]}: the account's purchases not
//              consumed yet, oldest first, each with its receipt signed again, so a purchase
//              whose answer never reached the game (or whose game stopped before it granted)
//              is delivered again, as a store does with unfinished transactions.
#include <algorithm>

#include "services/credentials.h"
#include "services/routes.h"
#include "services/validation.h"

namespace dd::services {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxIdBytes = 64;
// Purchases listed in one answer; more come once these are consumed.
constexpr int kMaxListed = 50;

class SandboxStore {
 public:
  explicit SandboxStore(ServiceContext& c) : c_(c) {}

  Reply Purchase(const json& r) {
    auto account = AccountOf(r);
    if (!account) return Reply::Error(account.error);
    auto product = TextField(r, "productId");
    if (!product || product->empty() || product->size() > kMaxIdBytes) return Reply::Error(ResultCode::InvalidInput);
    if (!Sells(*product)) return Reply::Error(ResultCode::UnknownProduct);
    StorePurchase p{"", *account.id, *product, c_.NowMillis(), std::nullopt};
    for (int attempt = 0; attempt < 4 && p.transactionId.empty(); ++attempt) {
      p.transactionId = "sbx_" + NewToken().substr(0, 32);
      if (!c_.store->CreatePurchase(p)) p.transactionId.clear();
    }
    if (p.transactionId.empty()) return Reply::Error(ResultCode::InternalError);
    auto answer = Answer(p);
    if (!answer) return Reply::Error(ResultCode::InternalError);
    Reply reply;
    reply.data = std::move(*answer);
    return reply;
  }

  Reply Unconsumed(const json& r) {
    auto account = AccountOf(r);
    if (!account) return Reply::Error(account.error);
    json list = json::array();
    for (const StorePurchase& p : c_.store->UnconsumedPurchases(*account.id, kMaxListed)) {
      auto answer = Answer(p);
      if (!answer) return Reply::Error(ResultCode::InternalError);
      list.push_back(std::move(*answer));
    }
    Reply reply;
    reply.account = *account.id;
    reply.data = json{{"purchases", std::move(list)}};
    return reply;
  }

  Reply Consume(const json& r) {
    auto account = AccountOf(r);
    if (!account) return Reply::Error(account.error);
    auto id = TextField(r, "transactionId");
    if (!id || id->empty() || id->size() > kMaxIdBytes) return Reply::Error(ResultCode::InvalidInput);
    auto purchase = c_.store->FindPurchase(*id);
    if (!purchase) return Reply::Error(ResultCode::NoSuchOrder);
    if (purchase->account != *account.id) return Reply::Error(ResultCode::NotYourOrder);
    auto at = c_.store->ConsumePurchase(*id, c_.NowMillis());
    if (!at) return Reply::Error(ResultCode::NoSuchOrder);
    Reply reply;
    reply.data = json{{"transactionId", *id}, {"state", "consumed"}, {"consumedTime", *at}};
    return reply;
  }

 private:
  struct Lookup {
    std::optional<std::int64_t> id;
    ResultCode error = ResultCode::UnknownAccount;
    explicit operator bool() const { return id.has_value(); }
  };
  // A signed-in account named by "userId" (and by "user_id" too when the envelope set it).
  Lookup AccountOf(const json& r) {
    Lookup out;
    auto id = AccountIdField(r, "userId");
    auto envelopeText = TextField(r, "user_id");
    if (!id || !envelopeText || (!envelopeText->empty() && ParseAccountId(*envelopeText) != id)) {
      out.error = ResultCode::InvalidInput;
      return out;
    }
    if (!c_.store->FindById(*id)) return out;
    if (!c_.store->HasLiveSession(*id, c_.NowSeconds())) {
      out.error = ResultCode::NotSignedIn;
      return out;
    }
    out.id = *id;
    return out;
  }

  // The purchase's answer with its signed receipt; the same text for the same purchase.
  std::optional<json> Answer(const StorePurchase& p) {
    // The members in a fixed order; the signature covers exactly these bytes.
    ordered_json receipt;
    receipt["kind"] = "deepdelve-sandbox-receipt";
    receipt["version"] = 1;
    receipt["transactionId"] = p.transactionId;
    receipt["productId"] = p.productId;
    receipt["userId"] = std::to_string(p.account);
    receipt["purchaseTime"] = p.purchasedAt;
    receipt["quantity"] = 1;
    receipt["environment"] = "sandbox";
    std::string text = receipt.dump();
    std::string signature = c_.receipts->Sign(text);
    if (signature.empty()) return std::nullopt;
    return json{{"transactionId", p.transactionId},
                {"productId", p.productId},
                {"receipt", text},
                {"signature", signature},
                {"signatureAlgorithm", kReceiptAlgorithm}};
  }

  bool Sells(const std::string& product) const {
    const auto& extra = c_.options.sandboxProductIds;
    return c_.payment.IsStoreProduct(product) || std::find(extra.begin(), extra.end(), product) != extra.end();
  }

  ServiceContext& c_;
};

}  // namespace

void AddSandboxStoreRoutes(RouteTable& table, ServiceContext& context) {
  auto store = std::make_shared<SandboxStore>(context);
  table.Plain(paths::kSandboxPurchase, [store](const json& r) { return store->Purchase(r); });
  table.Plain(paths::kSandboxConsume, [store](const json& r) { return store->Consume(r); });
  table.Plain(paths::kSandboxUnconsumed, [store](const json& r) { return store->Unconsumed(r); });
}

}  // namespace dd::services
