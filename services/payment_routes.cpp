// The payment routes. Plain envelope: the remote configuration ("get": the versioned catalogue
// and the guide switches; "set" is refused, the operator edits the data files), the paid
// orders waiting for a claim, the claim and the history. Encrypted form envelope: the payment
// configuration (the payment applications of the player's country with their icons) and the
// pay link, which makes an order for a good of the catalogue and answers its page address.
// The log gets route, code and answer length only.
#include <cmath>

#include "services/credentials.h"
#include "services/routes.h"
#include "services/validation.h"

namespace dd::services {

using nlohmann::json;

namespace {

constexpr int kMaxListed = 100;
constexpr std::size_t kMaxClaimIds = 100;
constexpr std::size_t kMaxOrderIdBytes = 64;

// "diamonds" is what the reward screens call gems.
json RewardRecord(const Order& o) {
  return json{{"amount", static_cast<double>(o.usdCents) / 100.0},
              {"itemType", o.itemType},
              {"itemCount", o.itemCount},
              {"orderId", o.id},
              {"createTime", std::to_string(o.createdAt)},
              {"customize", "diamonds"},
              {"iconUrl", o.iconUrl}};
}

json RewardRecords(const std::vector<Order>& orders) {
  json out = json::array();
  for (const auto& o : orders) out.push_back(RewardRecord(o));
  return out;
}

// The text of a field given as text or as a JSON number ("4.99" or 4.99); nothing otherwise.
std::optional<std::string> AmountText(const json& record, const char* name) {
  auto it = record.find(name);
  if (it == record.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer() || it->is_number_float()) return it->dump();
  return std::nullopt;
}

class PaymentRoutes {
 public:
  explicit PaymentRoutes(ServiceContext& c) : c_(c) {}

  Reply ConfigGet(const json& r) {
    auto key = TextField(r, "configKey");
    if (!key || key->empty() || key->size() > 64) return Reply::Error(ResultCode::InvalidInput);
    std::int64_t version = -1;
    if (r.contains("configVersion") && !r["configVersion"].is_null()) {
      auto v = IntegerField(r, "configVersion");
      if (!v) return Reply::Error(ResultCode::InvalidInput);
      version = *v;
    }
    auto entry = c_.payment.Config(*key);
    if (!entry) return Reply::Error(ResultCode::UnknownConfig);
    // The client keeps its cached document when the answer's version is -1.
    bool current = version == entry->version;
    Reply reply;
    reply.data = json{{"configKey", *key},
                      {"configVersion", current ? -1 : entry->version},
                      {"configVal", current ? std::string() : entry->value},
                      {"id", entry->id},
                      {"merchantAppId", MerchantAppId(r)}};
    return reply;
  }

  Reply ConfigSet(const json&) { return Reply::Error(ResultCode::NotPublishable); }

  Reply PayConfig(const json& p) {
    auto country = TextField(p, "country");
    if (!country || country->size() > 8) return Reply::Error(ResultCode::InvalidInput);
    std::string host = IconHost();
    json attributions = json::array();
    std::string payList;
    int n = 0;
    // One channel per application: the client pairs the i-th channel with the i-th icon.
    for (const auto& app : c_.payment.AppsFor(*country)) {
      ++n;
      json channel{{"channel_code", app.name},
                   {"channel_function", app.inputType},
                   {"initialize_key", {{"h5_host", host}, {"host", c_.publicUrl}}},
                   {"attribution_code", n}};
      attributions.push_back(json{{"attribution", n},
                                  {"icon", std::string(paths::kPayIcon) + app.name + ".png"},
                                  {"channel_infos", json::array({channel})},
                                  {"desc", app.name},
                                  {"sort", n}});
      payList += (payList.empty() ? "" : ",") + app.name;
    }
    Reply reply;
    reply.data = json{{"pay_list", payList},
                      {"original_pay_list", payList},
                      {"h5_version", "1"},
                      {"attributions", attributions},
                      {"interface_version", "1"}};
    return reply;
  }

  Reply PayLink(const json& p) {
    auto info = p.find("account_info");
    if (info == p.end() || !info->is_object()) return Reply::Error(ResultCode::InvalidInput);
    auto id = AccountIdField(*info, "user_id");
    if (!id || !c_.store->FindById(*id)) return Reply::Error(ResultCode::UnknownAccount);
    if (!c_.store->HasLiveSession(*id, c_.NowSeconds())) return Reply::Error(ResultCode::NotSignedIn);
    auto amountText = AmountText(p, "amount");
    auto currencyText = TextField(p, "currency");
    auto channel = TextField(p, "channel");
    auto itemType = IntegerField(p, "item_type");
    auto itemCount = IntegerField(p, "item_count");
    if (!amountText || !currencyText || !channel || !itemType || !itemCount) return Reply::Error(ResultCode::InvalidInput);
    auto amount = ParseAmountMinor(*amountText);
    auto currency = ParseCurrency(*currencyText);
    if (!amount || !c_.payment.IsPayApp(*channel) || *itemType < 0 || *itemType > 1000)
      return Reply::Error(ResultCode::InvalidInput);
    // The amount stays in the currency the client names: 199 in dollars is not the rouble
    // price of a 1.99 dollar good.
    const CatalogueRow* good =
        currency ? c_.payment.FindGood(static_cast<int>(*itemType), *itemCount, *amount, *currency) : nullptr;
    if (!good) return Reply::Error(ResultCode::NoSuchGood);

    std::string token = NewToken();
    Order order;
    order.account = *id;
    order.goodId = good->productId;
    order.itemType = good->itemType;
    order.itemCount = good->gems;
    order.amountMinor = *amount;
    order.currency = CurrencyCode(*currency);
    order.usdCents = UsdCents(good->price);
    order.channel = *channel;
    order.title = good->title;
    order.iconUrl = "ui://UserLogin/" + good->iconName;
    order.tokenHash = Sha256Hex(token);
    order.createdAt = c_.NowMillis();
    for (int attempt = 0; attempt < 4 && order.id.empty(); ++attempt) {
      std::string candidate = "ord_" + NewToken().substr(0, 24);
      order.id = candidate;
      if (!c_.store->CreateOrder(order)) order.id.clear();
    }
    if (order.id.empty()) return Reply::Error(ResultCode::InternalError);
    Reply reply;
    reply.data = json{{"ks", order.id}, {"link", c_.publicUrl + paths::kPayPage + order.id + "/" + token}};
    return reply;
  }

  Reply RewardList(const json& r) {
    auto id = AccountOf(r);
    if (!id) return Reply::Error(id.error);
    Reply reply;
    reply.data = json{{"rewards", RewardRecords(c_.store->UnclaimedOrders(*id.account, kMaxListed))}};
    return reply;
  }

  Reply History(const json& r) {
    auto id = AccountOf(r);
    if (!id) return Reply::Error(id.error);
    Reply reply;
    reply.data = json{{"rewards", RewardRecords(c_.store->PaidOrders(*id.account, kMaxListed))}};
    return reply;
  }

  Reply Claim(const json& r) {
    auto id = AccountOf(r);
    if (!id) return Reply::Error(id.error);
    auto list = r.find("rewardOrderIds");
    if (list == r.end() || !list->is_array() || list->size() > kMaxClaimIds) return Reply::Error(ResultCode::InvalidInput);
    std::vector<std::string> ids;
    for (const auto& item : *list) {
      if (!item.is_string() || item.get<std::string>().empty() || item.get<std::string>().size() > kMaxOrderIdBytes)
        return Reply::Error(ResultCode::InvalidInput);
      ids.push_back(item.get<std::string>());
    }
    if (!c_.store->HasLiveSession(*id.account, c_.NowSeconds())) return Reply::Error(ResultCode::NotSignedIn);
    auto result = c_.store->Claim(*id.account, ids, c_.NowMillis(), kMaxGems);
    switch (result.outcome) {
      case ClaimOutcome::Done: break;
      case ClaimOutcome::NoSuchOrder: return Reply::Error(ResultCode::NoSuchOrder);
      case ClaimOutcome::NotYours: return Reply::Error(ResultCode::NotYourOrder);
      case ClaimOutcome::NotPaid: return Reply::Error(ResultCode::OrderNotPaid);
    }
    std::int64_t cents = 0;
    for (const auto& o : result.granted) cents += o.usdCents;
    Reply reply;
    reply.data = json{{"claim_rewards", RewardRecords(result.granted)}, {"rewardTotal", static_cast<double>(cents) / 100.0}};
    return reply;
  }

 private:
  struct Lookup {
    std::optional<std::int64_t> account;
    ResultCode error = ResultCode::UnknownAccount;
    explicit operator bool() const { return account.has_value(); }
  };
  // The account a reward record names by "userId"; "user_id", when the envelope set it, must
  // name the same one.
  Lookup AccountOf(const json& r) {
    Lookup out;
    auto id = AccountIdField(r, "userId");
    auto envelopeText = TextField(r, "user_id");
    if (!id || !envelopeText) {
      out.error = ResultCode::InvalidInput;
      return out;
    }
    if (!envelopeText->empty() && ParseAccountId(*envelopeText) != id) {
      out.error = ResultCode::InvalidInput;
      return out;
    }
    if (auto uuid = TextField(r, "uuid"); !uuid || uuid->size() > 128) {
      out.error = ResultCode::InvalidInput;
      return out;
    }
    if (!c_.store->FindById(*id)) return out;
    out.account = *id;
    return out;
  }

  static std::string MerchantAppId(const json& r) {
    auto basic = r.find("basic");
    if (basic == r.end() || !basic->is_object()) return "";
    auto product = basic->find("product_id");
    if (product == basic->end()) return "";
    if (product->is_string()) return CutUtf8(product->get<std::string>(), 32);
    if (product->is_number_integer()) return product->dump();
    return "";
  }

  // The icon's address is "https://" + h5_host + icon at the client: behind TLS the host
  // alone; a loopback service answers its whole http address (the client keeps a scheme it
  // is given).
  std::string IconHost() const {
    constexpr std::string_view kHttps = "https://";
    if (c_.publicUrl.rfind(kHttps, 0) == 0) return c_.publicUrl.substr(kHttps.size());
    return c_.publicUrl;
  }

  ServiceContext& c_;
};

}  // namespace

void AddPaymentRoutes(RouteTable& table, ServiceContext& context) {
  auto routes = std::make_shared<PaymentRoutes>(context);
  auto bind = [routes](Reply (PaymentRoutes::*method)(const json&)) {
    return [routes, method](const json& r) { return ((*routes).*method)(r); };
  };
  table.Plain(paths::kConfigGet, bind(&PaymentRoutes::ConfigGet));
  table.Plain(paths::kConfigSet, bind(&PaymentRoutes::ConfigSet));
  table.Plain(paths::kRewardList, bind(&PaymentRoutes::RewardList));
  table.Plain(paths::kClaim, bind(&PaymentRoutes::Claim));
  table.Plain(paths::kHistory, bind(&PaymentRoutes::History));
  table.Plain(paths::kAccountHistory, bind(&PaymentRoutes::History));
  table.Sealed(paths::kPayConfig, bind(&PaymentRoutes::PayConfig));
  table.Sealed(paths::kPayLink, bind(&PaymentRoutes::PayLink));
}

}  // namespace dd::services
