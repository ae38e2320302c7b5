// Envelope handling and logging around the route handlers.
#include "services/routes.h"

#include <httplib.h>

#include <chrono>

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

}  // namespace

void RouteTable::Plain(const std::string& path, Handler handler) {
  // The table itself lives only while routes are added: the handlers hold the context.
  ServiceContext& context = context_;
  // The closure keeps its own path and handler but only a reference to the context, which must
  // therefore outlive the server. Pool threads can run the same closure at once, so state shared
  // through a handler must allow that.
  server_.Post(path, [&context, path, handler = std::move(handler)](const httplib::Request& req,
                                                                    httplib::Response& res) {
    auto start = std::chrono::steady_clock::now();
    // With exceptions turned off, bad JSON yields a discarded value, which fails the is_object
    // test below.
    auto body = json::parse(req.body, nullptr, false);
    Reply reply;
    if (!body.is_object() || !body.contains("requestData") || !body["requestData"].is_object())
      reply = Reply::Error(ResultCode::InvalidInput);
    else
      reply = Run(context, path, handler, body["requestData"]);
    json answer = AnswerFields(reply.code, context.NowSeconds());
    // Error replies made by Reply::Error carry null here, while a sealed route answers an empty
    // string.
    answer["data"] = reply.data;
    if (reply.goldCoin) answer["goldCoin"] = *reply.goldCoin;
    res.status = 200;
    res.set_content(answer.dump(), "application/json");
    LogLine(context, path, reply, res.body.size(), start);
  });
}

void RouteTable::Sealed(const std::string& path, Handler handler) {
  // The table itself lives only while routes are added: the handlers hold the context.
  ServiceContext& context = context_;
  server_.Post(path, [&context, path, handler = std::move(handler)](const httplib::Request& req,
                                                                    httplib::Response& res) {
    auto start = std::chrono::steady_clock::now();
    SealedRequest sealed;
    // The form field wins over a JSON body. When neither is present the ciphertext stays empty and
    // OpenSealed is left to refuse the request.
    if (req.has_param("request_data")) {
      sealed.ciphertext = req.get_param_value("request_data");
    } else if (auto body = json::parse(req.body, nullptr, false);
               body.is_object() && body.contains("request_data") && body["request_data"].is_string()) {
      sealed.ciphertext = body["request_data"].get<std::string>();
    }
    // A missing header reads as an empty string, so an absent version tag fails the first check in
    // OpenSealed.
    sealed.rsaKey = req.get_header_value("s-encode-rsa");
    sealed.sign = req.get_header_value("s-encode-sign");
    sealed.timestamp = req.get_header_value("s-encode-timestamp");
    sealed.version = req.get_header_value("s-encode-v1");
    std::string why;
    auto parameters =
        OpenSealed(context.keys, sealed, context.NowMillis(), context.options.envelopeWindowMillis, context.replay, why);
    Reply reply;
    if (!parameters) {
      // The reason is logged, but the client sees the same BadEnvelope code for every refusal.
      context.log->Warning(path + " refused an envelope: " + why);
      reply = Reply::Error(ResultCode::BadEnvelope);
    } else {
      reply = Run(context, path, handler, *parameters);
    }
    json answer = AnswerFields(reply.code, context.NowSeconds());
    answer["data"] = "";
    // Only a successful reply is sealed. For other codes data stays an empty string and the
    // outcome is read from the unencrypted fields.
    if (reply.code == ResultCode::Ok) {
      // Sealing happens outside Run, so it needs its own handler: SealAnswer throws when
      // encryption fails, and dump throws on text that is not valid UTF-8.
      try {
        answer["data"] = SealAnswer(context.keys, reply.data.dump());
      } catch (const std::exception& e) {
        context.log->Warning(path + " failed: " + e.what());
        // The account is carried over so that the log line still names it. The answer is rebuilt
        // from the new reply to keep code and message in step; the handler has already run by now.
        reply = Reply::Error(ResultCode::InternalError, reply.account);
        answer = AnswerFields(reply.code, context.NowSeconds());
        answer["data"] = "";
      }
    }
    res.status = 200;
    res.set_content(answer.dump(), "application/json");
    LogLine(context, path, reply, res.body.size(), start);
  });
}

}  // namespace dd::services
