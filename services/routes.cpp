// Envelope handling, limits and logging around the route handlers.
#include "services/routes.h"

#include <algorithm>
#include <chrono>

#include "services/metrics.h"

namespace dd::services {

using nlohmann::json;

namespace {

// Registers POST routes that unpack a request envelope, call the route's handler and wrap its
// reply in a JSON answer. Plain takes the handler's input straight from the body, while Sealed has
// OpenSealed check and decrypt it first and seals the data of a successful reply. In both, an
// envelope that is refused never reaches the handler, and Run turns a handler's exception into an
// error reply. Each request ends with HTTP 200 and one log line, whatever its result code.
json AnswerFields(ResultCode code, std::int64_t nowSeconds) {
  return json{{"code", static_cast<int>(code)},
              {"message", std::string(MessageOf(code))},
              {"description", code == ResultCode::Ok ? "" : "error"},
              {"timestamp", nowSeconds}};
}

void LogLine(ServiceContext& context, const std::string& path, const Reply& reply, std::size_t bytes,
             std::chrono::steady_clock::time_point start) {
  auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  std::string line = path + " code " + std::to_string(static_cast<int>(reply.code));
  // Account 0 means that the reply names no account, so the field is left out.
  if (reply.account) line += " account " + std::to_string(reply.account);
  line += " " + std::to_string(bytes) + " bytes";
  // Milliseconds with one decimal, cut off rather than rounded: 12345 microseconds give 12 and 345
  // / 100 = 3, so "12.3 ms".
  line += " " + std::to_string(micros / 1000) + "." + std::to_string(micros % 1000 / 100) + " ms";
  context.log->Info(line);
}

// Runs the handler; a storage or other failure becomes an internal error.
Reply Run(ServiceContext& context, const std::string& path, const Handler& handler, const json& input) {
  try {
    return handler(input);
  } catch (const std::exception& e) {
    // The exception text goes to the log only; the client gets just the code and its message. JSON
    // type errors thrown by a handler land here as well.
    context.log->Warning(path + " failed: " + e.what());
    return Reply::Error(ResultCode::InternalError);
  }
}

const char* KindName(LimitKind kind) {
  switch (kind) {
    case LimitKind::None: return "none";
    case LimitKind::SignUp: return "sign_up";
    case LimitKind::SignIn: return "sign_in";
    case LimitKind::VisitorSignIn: return "visitor_sign_in";
    case LimitKind::ResetMail: return "reset_mail";
    case LimitKind::ResetCode: return "reset_code";
    case LimitKind::Refresh: return "refresh";
  }
  return "other";
}

// The account a limited request tries: the first filled field, in lower case.
std::string AccountKey(const json& record, const std::vector<std::string>& fields) {
  for (const auto& f : fields) {
    auto it = record.find(f);
    if (it == record.end()) continue;
    std::string key;
    if (it->is_string()) key = it->get<std::string>();
    else if (it->is_number_integer()) key = std::to_string(it->get<std::int64_t>());
    key.erase(std::remove_if(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); }), key.end());
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!key.empty()) return f + ":" + key.substr(0, 256);
  }
  return "";
}

// False, counted, when the address or the account has used up its tries.
bool WithinLimits(ServiceContext& context, const RouteOptions& options, const std::string& address,
                  const json& record) {
  if (options.limit == LimitKind::None) return true;
  std::int64_t now = context.NowMillis();
  std::string kind = KindName(options.limit);
  if (!context.limiter.Take(kind + "@" + address, context.limits.For(options.limit, false), now)) {
    if (context.metrics) context.metrics->Refusal("limit_" + kind + "_address");
    return false;
  }
  std::string account = AccountKey(record, options.accountFields);
  if (!account.empty() && !context.limiter.Take(kind + "#" + account, context.limits.For(options.limit, true), now)) {
    if (context.metrics) context.metrics->Refusal("limit_" + kind + "_account");
    return false;
  }
  return true;
}

// Routes that name the account by e-mail or phone, under limits of their own; every other
// route names it by id.
bool NamesAccountById(LimitKind kind) {
  switch (kind) {
    case LimitKind::SignUp:
    case LimitKind::SignIn:
    case LimitKind::VisitorSignIn:
    case LimitKind::ResetMail:
    case LimitKind::ResetCode: return false;
    case LimitKind::None:
    case LimitKind::Refresh: return true;
  }
  return true;
}

std::string AccountIdKey(const std::string& address) { return "account_id@" + address; }

// True, counted, when the address has used up its failed account ids: it is then refused
// whatever the id it names, so the refusal tells nothing about whether that id exists.
bool AccountIdsRefused(ServiceContext& context, const std::string& address) {
  if (!context.limiter.Empty(AccountIdKey(address), context.limits.accountIdAddress, context.NowMillis())) return false;
  if (context.metrics) context.metrics->Refusal("limit_account_id_address");
  return true;
}

// Counts an answer that found no such account, or no live sign-in for it, against the address.
void CountAccountIdFailure(ServiceContext& context, const std::string& address, ResultCode code) {
  if (code != ResultCode::UnknownAccount && code != ResultCode::NotSignedIn) return;
  if (context.metrics) context.metrics->AccountIdFailure(address);
  context.limiter.Take(AccountIdKey(address), context.limits.accountIdAddress, context.NowMillis());
}

std::string Dump(const json& answer) { return answer.dump(); }

}  // namespace

std::string PlainAnswer(ServiceContext& context, const std::string& path, Reply& reply) {
  try {
    json answer = AnswerFields(reply.code, context.NowSeconds());
    answer["data"] = reply.data;
    if (reply.goldCoin) answer["goldCoin"] = *reply.goldCoin;
    return Dump(answer);
  } catch (const std::exception& e) {
    context.log->Warning(path + " failed to write its answer: " + e.what());
    reply = Reply::Error(ResultCode::InternalError, reply.account);
    json answer = AnswerFields(reply.code, context.NowSeconds());
    answer["data"] = nullptr;
    return Dump(answer);
  }
}

void RouteTable::Plain(const std::string& path, Handler handler, RouteOptions options) {
  // The table itself lives only while routes are added: the handlers hold the context.
  ServiceContext& context = context_;
  auto answer = [&context, path](const HttpRequest&, HttpResponse& res, Reply reply,
                                 std::chrono::steady_clock::time_point start) {
    res.status = 200;
    res.SetContent(PlainAnswer(context, path, reply), "application/json");
    res.resultCode = static_cast<int>(reply.code);
    LogLine(context, path, reply, res.body.size(), start);
  };
  auto busy = [answer](const HttpRequest& req, HttpResponse& res) {
    answer(req, res, Reply::Error(ResultCode::Busy), std::chrono::steady_clock::now());
  };
  server_.Route(
      "POST", path, options.lane,
      [&context, path, answer, options, handler = std::move(handler)](const HttpRequest& req, HttpResponse& res) {
        auto start = std::chrono::steady_clock::now();
        auto body = json::parse(req.body, nullptr, false);
        Reply reply;
        if (!body.is_object() || !body.contains("requestData") || !body["requestData"].is_object())
          reply = Reply::Error(ResultCode::InvalidInput);
        else if (!WithinLimits(context, options, req.clientAddress, body["requestData"]))
          reply = Reply::Error(ResultCode::TooManyAttempts);
        else if (NamesAccountById(options.limit) && AccountIdsRefused(context, req.clientAddress))
          reply = Reply::Error(ResultCode::TooManyAttempts);
        else
          reply = Run(context, path, handler, body["requestData"]);
        if (NamesAccountById(options.limit)) CountAccountIdFailure(context, req.clientAddress, reply.code);
        answer(req, res, std::move(reply), start);
      },
      busy);
}

void RouteTable::Sealed(const std::string& path, Handler handler) {
  // The table itself lives only while routes are added: the handlers hold the context.
  ServiceContext& context = context_;
  server_.Route("POST", path, Lane::General, [&context, path, handler = std::move(handler)](const HttpRequest& req,
                                                                                         HttpResponse& res) {
    auto start = std::chrono::steady_clock::now();
    SealedRequest sealed;
    if (req.HasParam("request_data")) {
      sealed.ciphertext = req.Param("request_data");
    } else if (auto body = json::parse(req.body, nullptr, false);
               body.is_object() && body.contains("request_data") && body["request_data"].is_string()) {
      sealed.ciphertext = body["request_data"].get<std::string>();
    }
    sealed.rsaKey = req.Header("s-encode-rsa");
    sealed.sign = req.Header("s-encode-sign");
    sealed.timestamp = req.Header("s-encode-timestamp");
    sealed.version = req.Header("s-encode-v1");
    std::string why;
    auto parameters =
        OpenSealed(context.keys, sealed, context.NowMillis(), context.options.envelopeWindowMillis, context.replay, why);
    Reply reply;
    if (!parameters) {
      context.log->Warning(path + " refused an envelope: " + why);
      reply = Reply::Error(ResultCode::BadEnvelope);
    } else if (AccountIdsRefused(context, req.clientAddress)) {
      reply = Reply::Error(ResultCode::TooManyAttempts);
    } else {
      reply = Run(context, path, handler, *parameters);
      CountAccountIdFailure(context, req.clientAddress, reply.code);
    }
    std::string text;
    try {
      json answer = AnswerFields(reply.code, context.NowSeconds());
      answer["data"] = reply.code == ResultCode::Ok ? SealAnswer(context.keys, reply.data.dump()) : "";
      text = Dump(answer);
    } catch (const std::exception& e) {
      context.log->Warning(path + " failed to write its answer: " + e.what());
      reply = Reply::Error(ResultCode::InternalError, reply.account);
      json answer = AnswerFields(reply.code, context.NowSeconds());
      answer["data"] = "";
      text = Dump(answer);
    }
    res.status = 200;
    res.SetContent(std::move(text), "application/json");
    res.resultCode = static_cast<int>(reply.code);
    LogLine(context, path, reply, res.body.size(), start);
  });
}

}  // namespace dd::services
