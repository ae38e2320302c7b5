// The payment routes as the payment client uses them: the remote configuration, the reward
// list, claim and history in the plain envelope, the payment configuration and the pay link
// through the real form client, and the hosted page over plain HTTP like a browser.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "tests/services/service_fixture.h"

namespace dd::services::testing {

// A pay link split into what the page needs.
struct PageAddress {
  std::string orderId;
  std::string token;
  std::string path;  // "/hpay/pay/<id>/<token>"
};

class PaymentTest : public ServiceTest {
 protected:
  Response ConfigGet(const std::string& key, std::int64_t version) {
    return Plain(paths::kConfigGet, json{{"configKey", key}, {"configVersion", version}});
  }

  // The base parameters of the payment configuration request.
  std::optional<json> PayConfig(const std::string& id, const std::string& country = "US") {
    return Form(paths::kPayConfig, json{{"order_type", "RECHARGE"}, {"platform", "APPROVAL"}, {"user_id", id},
                                        {"country", country}, {"media_source", "approval"}, {"version_code", 1},
                                        {"os_type", ""}, {"email", ""}, {"phone", ""}, {"product_id", kProductId},
                                        {"uuid", kDevice}, {"idfa", kDevice}});
  }

  // The pay link parameters of the client, for a good of `count` gems at `amount`.
  std::optional<json> PayLink(const std::string& id, const std::string& amount, std::int64_t count,
                              const std::string& currency = "USD", const std::string& channel = "PayPal") {
    return Form(paths::kPayLink,
                json{{"platform", "approval"}, {"product_id", kProductId}, {"amount", amount},
                     {"order_type", "RECHARGE"}, {"currency", currency}, {"channel", channel},
                     {"pay_list", "PayPal"}, {"original_pay_list", "PayPal"}, {"h5_version", "1"},
                     {"interface_version", "1"},
                     {"connection_info", {{"user_agent", "postman"}, {"device_id", ""}, {"iP", "192.0.2.1"},
                                          {"country", "US"}, {"media_source", "approval"}}},
                     {"account_info", {{"user_id", id}, {"create_time", "1698740928"}, {"role", "PRIVATE"},
                                       {"birthday", "1980-12-23"}}},
                     {"extend_param", {{"uniwebview", 0}, {"theme", "approval_def"}, {"language", "en-US"},
                                       {"balance_money", amount}, {"bonus_money", 0}, {"unity_webgl", 1}}},
                     {"item_type", 1}, {"item_count", count}});
  }

  PageAddress Address(const json& link) {
    PageAddress a;
    std::string url = link.value("link", "");
    EXPECT_EQ(url.rfind(Base() + paths::kPayPage, 0), 0u) << url;
    a.path = url.substr(Base().size());
    std::string rest = a.path.substr(std::string(paths::kPayPage).size());
    a.orderId = rest.substr(0, rest.find('/'));
    a.token = rest.substr(rest.find('/') + 1);
    return a;
  }

  // A signed-in account's order for the first good (200 gems for 2 dollars).
  PageAddress NewOrder(const std::string& id, const std::string& amount = "2.00", std::int64_t count = 200) {
    auto link = PayLink(id, amount, count);
    EXPECT_TRUE(link);
    return link ? Address(*link) : PageAddress{};
  }

  httplib::Client Browser() {
    httplib::Client c(Base());
    c.set_read_timeout(5, 0);
    return c;
  }
  httplib::Result GetPage(const std::string& path) { return Browser().Get(path); }
  httplib::Result PostPage(const std::string& orderId, const std::string& token, const std::string& action) {
    httplib::Params form{{"token", token}, {"action", action}};
    return Browser().Post(std::string(paths::kPayPage) + orderId, form);
  }
  // Pays through the page's own form; true on the redirect back to the page.
  bool Pay(const PageAddress& a) {
    auto r = PostPage(a.orderId, a.token, "pay");
    return r && r->status == 303;
  }

  Response RewardList(const std::string& id) { return Plain(paths::kRewardList, json{{"uuid", kDevice}, {"userId", Number(id)}}); }
  Response History(const std::string& id) { return Plain(paths::kHistory, json{{"uuid", kDevice}, {"userId", Number(id)}}); }
  Response Claim(const std::string& id, const std::vector<std::string>& orders) {
    return Plain(paths::kClaim, json{{"rewardOrderIds", orders}, {"userId", Number(id)}});
  }
  std::int64_t Gems(const std::string& id) {
    auto wallet = LoadWallet(id);
    return wallet ? (*wallet)["clientData"]["wallet"]["gem"].get<std::int64_t>() : -1;
  }

  static std::int64_t Number(const std::string& id) { return ParseId(id).value_or(0); }
  static std::vector<std::string> OrderIds(const json& rewards) {
    std::vector<std::string> out;
    for (const auto& r : rewards) out.push_back(r.value("orderId", ""));
    return out;
  }

  static constexpr const char* kDevice = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
};

}  // namespace dd::services::testing
