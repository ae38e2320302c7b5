// The route table: every route is a handler from the request's input (the plain envelope's
// record, or the decrypted parameters of the encrypted form envelope) to a reply; the table
// wraps it in the envelope's answer (always HTTP 200: the outcome is the answer's code, with a
// message the client can show), turns storage failures into an internal error and logs
// one line per request (route, code, account id, answer length, duration; never the input).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/codes.h"
#include "services/context.h"
#include "services/http_server.h"
#include "services/rate_limits.h"

namespace dd::services {

namespace paths {
inline constexpr const char* kRegister = "/hpay/sys/register";
inline constexpr const char* kLogin = "/hpay/sys/login";
inline constexpr const char* kLogout = "/hpay/sys/logout";
inline constexpr const char* kRefreshToken = "/hpay/sys/token/refresh";
inline constexpr const char* kResetPwd = "/hpay/sys/password/reset";
inline constexpr const char* kGetSecureCode = "/hpay/sys/password/find";
inline constexpr const char* kVisitorLogin = "/hpay/sys/vistorLogin";
inline constexpr const char* kGetCoin = "/ss-apis/acct/v1.0/extra_user/get_coin";
inline constexpr const char* kAddCoin = "/ss-apis/acct/v1.0/extra_user/add_coin";
inline constexpr const char* kDeleteAccount = "/hpay/sys/del";
inline constexpr const char* kUpLoadData = "/hpay/sys/sync/data/upload";
inline constexpr const char* kLoadData = "/hpay/sys/sync/data/load";
inline constexpr const char* kConfigGet = "/hpay/app/config/get";
inline constexpr const char* kConfigSet = "/hpay/app/config/set";
inline constexpr const char* kPayConfig = "/hpay/config";
inline constexpr const char* kPayLink = "/hpay/link";
inline constexpr const char* kRewardList = "/hpay/reward/list";
inline constexpr const char* kClaim = "/hpay/reward/claim";
inline constexpr const char* kHistory = "/hpay/reward/list_history";
// The history under the account client's address table.
inline constexpr const char* kAccountHistory = "/hpay/sys/hpay/web/reward/list_history";
inline constexpr const char* kSandboxPurchase = "/hpay/sandbox/store/purchase";
inline constexpr const char* kSandboxConsume = "/hpay/sandbox/store/consume";
inline constexpr const char* kSandboxUnconsumed = "/hpay/sandbox/store/unconsumed";
// The hosted pay page: GET kPayPage + "<order id>/<token>", POST kPayPage + "<order id>".
inline constexpr const char* kPayPage = "/hpay/pay/";
// Payment application icons: kPayIcon + "<name>.png".
inline constexpr const char* kPayIcon = "/hpay/icon/";
}  // namespace paths

struct Reply {
  ResultCode code = ResultCode::Ok;
  nlohmann::json data = nlohmann::json::object();
  std::optional<std::int64_t> goldCoin;  // the balance, on routes that report it
  std::int64_t account = 0;              // for the log line only

  static Reply Error(ResultCode code, std::int64_t account = 0) {
    Reply r;
    r.code = code;
    r.data = nullptr;
    r.account = account;
    return r;
  }
};

using Handler = std::function<Reply(const nlohmann::json& input)>;

// How a route runs: on which worker lane, and under which limit of tries. The limit is taken
// per client address, and per account from the first of `accountFields` the record fills.
struct RouteOptions {
  Lane lane = Lane::General;
  LimitKind limit = LimitKind::None;
  std::vector<std::string> accountFields;
};

class RouteTable {
 public:
  RouteTable(HttpServer& server, ServiceContext& context) : server_(server), context_(context) {}

  // Plain envelope: {"requestData": record, ...}; answers {"code", "data", "message",
  // "description", "timestamp"} and "goldCoin" when the reply has one.
  void Plain(const std::string& path, Handler handler, RouteOptions options = {});
  // Encrypted form envelope ("request_data" as a form field or a JSON member, with the four
  // envelope headers); answers {"code", "data": the sealed payload JSON, "message",
  // "description", "timestamp"}.
  void Sealed(const std::string& path, Handler handler);

  HttpServer& Server() { return server_; }

 private:
  HttpServer& server_;
  ServiceContext& context_;
};

// The plain envelope's answer text for a reply (never throws: a reply whose data cannot be
// written becomes an internal error).
std::string PlainAnswer(ServiceContext& context, const std::string& path, Reply& reply);

void AddAccountRoutes(RouteTable& table, ServiceContext& context);
void AddWalletRoutes(RouteTable& table, ServiceContext& context);
void AddPaymentRoutes(RouteTable& table, ServiceContext& context);
void AddPayPageRoutes(RouteTable& table, ServiceContext& context);
void AddSandboxStoreRoutes(RouteTable& table, ServiceContext& context);

}  // namespace dd::services
