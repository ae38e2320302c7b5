// libFuzzer target for the services' request handling: one service on loopback, and each input
// sent to it as raw HTTP bytes, as a plain envelope's record to one of the plain routes, or as
// correctly encrypted parameters to one of the encrypted routes (the first byte picks the form,
// the second the route). Nothing may crash, leak or trip the sanitizers, and every route answer
// must be HTTP 200 with a JSON body carrying a code.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "account/net/envelope.h"
#include "account/net/envelope_settings.h"
#include "fuzz/fuzz_support.h"
#include "services/routes.h"
#include "services/service.h"

namespace {

using nlohmann::json;
using namespace dd::services;

const char* const kPlainRoutes[] = {
    paths::kRegister,   paths::kLogin,     paths::kLogout,     paths::kRefreshToken,  paths::kResetPwd,
    paths::kGetSecureCode, paths::kVisitorLogin, paths::kGetCoin, paths::kAddCoin, paths::kDeleteAccount,
    paths::kConfigGet,  paths::kConfigSet, paths::kRewardList, paths::kClaim,         paths::kHistory,
    paths::kAccountHistory, paths::kSandboxPurchase, paths::kSandboxConsume};
const char* const kSealedRoutes[] = {paths::kUpLoadData, paths::kLoadData, paths::kPayConfig, paths::kPayLink};

struct Fixture {
  std::unique_ptr<Service> service;
  dd::account::net::EnvelopeSettings settings;
  std::string dir;
};

Fixture& Get() {
  static Fixture* f = [] {
    auto* fx = new Fixture;
    char tmpl[] = "/tmp/dd-fuzz-services-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    fx->dir = tmpl;
    ServiceOptions o;
    o.dataDir = fx->dir + "/data";
    o.pbkdf2Iterations = 1000;
    o.rsaBits = 1024;
    o.threads = 2;
    o.hashingThreads = 1;
    o.logToFile = false;
    o.requestDeadline = std::chrono::milliseconds(2000);
    o.paymentDataDir = std::string(DD_SOURCE_DIR) + "/services/data";
    LimitRules none;
    for (LimitRule* r : {&none.signUpAddress, &none.signInAddress, &none.visitorAddress, &none.resetMailAddress,
                         &none.resetCodeAddress, &none.refreshAddress, &none.signInAccount, &none.resetMailAccount,
                         &none.resetCodeAccount, &none.refreshAccount})
      *r = LimitRule{};
    o.limits = none;
    std::string error;
    fx->service = Service::Start(o, error);
    if (!fx->service) {
      std::fprintf(stderr, "services fuzz: %s\n", error.c_str());
      std::abort();
    }
    auto s = dd::account::net::EnvelopeSettings::Load(fx->service->Layout().EnvelopeSettings().string(), error);
    if (!s) std::abort();
    fx->settings = *s;
    return fx;
  }();
  return *f;
}

// Whether `text` holds a whole answer with a declared length (the service may keep the
// connection open a little after it).
bool Complete(const std::string& text) {
  std::size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::string head = text.substr(0, end);
  for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t at = head.find("content-length:");
  if (at == std::string::npos) return false;
  return text.size() >= end + 4 + std::strtoul(head.c_str() + at + 15, nullptr, 10);
}

// Sends the bytes and reads the answer until it is whole or the service
// closes.
std::string Exchange(int port, const std::string& bytes, bool halfClose = false) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string out;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    // Raw bytes may be no whole request: ending the sending side lets the service see the end.
    if (halfClose) ::shutdown(fd, SHUT_WR);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[8192];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
      if (Complete(out)) break;
    }
  }
  ::close(fd);
  return out;
}

std::string Post(const std::string& path, const std::string& body,
                 const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  std::string r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/json\r\n";
  for (const auto& [k, v] : headers) r += k + ": " + v + "\r\n";
  return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A route's answer: HTTP 200 and a JSON object with a code.
void CheckRouteAnswer(const std::string& answer) {
  std::size_t end = answer.find("\r\n\r\n");
  auto body = end == std::string::npos ? json() : json::parse(answer.substr(end + 4), nullptr, false);
  if (answer.rfind("HTTP/1.1 200", 0) != 0 || !body.is_object() || !body.contains("code") ||
      !body["code"].is_number_integer()) {
    std::fprintf(stderr, "not a route answer: [%s]\n", answer.substr(0, 400).c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dd::fuzz::Quiet();
  Fixture& f = Get();
  if (size < 2) return 0;
  const std::string rest = dd::fuzz::Text(data + 2, size - 2);
  int port = f.service->Port();
  switch (data[0] % 3) {
    case 0:
      Exchange(port, dd::fuzz::Text(data + 1, size - 1), true);
      break;
    case 1: {
      auto record = json::parse(rest, nullptr, false);
      std::string body = record.is_discarded() ? rest : json{{"requestData", record}}.dump();
      const char* route = kPlainRoutes[data[1] % std::size(kPlainRoutes)];
      std::string answer = Exchange(port, Post(route, body));
      if (body.size() <= 64 * 1024) CheckRouteAnswer(answer);
      break;
    }
    default: {
      auto parameters = json::parse(rest, nullptr, false);
      if (parameters.is_discarded()) parameters = json{{"userId", rest}};
      auto sealed = dd::account::net::EncryptedEnvelope(parameters, "{}", f.settings,
                                                        std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            std::chrono::system_clock::now().time_since_epoch())
                                                            .count());
      if (!sealed) break;
      const char* route = kSealedRoutes[data[1] % std::size(kSealedRoutes)];
      std::string answer =
          Exchange(port, Post(route, sealed->strData,
                              {{dd::account::net::kEnvelopeVersionHeader, dd::account::net::kEnvelopeVersion},
                               {dd::account::net::kEnvelopeRsaHeader, sealed->rsaEncKey},
                               {dd::account::net::kEnvelopeSignHeader, sealed->sign},
                               {dd::account::net::kEnvelopeTimestampHeader, sealed->strStamp}}));
      if (sealed->strData.size() <= 64 * 1024) CheckRouteAnswer(answer);
      break;
    }
  }
  return 0;
}
