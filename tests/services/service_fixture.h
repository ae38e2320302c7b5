// A running service in a fresh data folder, on an ephemeral loopback port, with a steppable
// clock, and the client's own envelope code to talk to it: plain requests are built by the
// plain envelope builder and the sender's request builder, wallet requests go through the
// real form client on a headless main-thread queue.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "account/net/envelope.h"
#include "account/net/envelope_settings.h"
#include "account/net/net_client.h"
#include "account/net/request_sender.h"
#include "account/net/response_reader.h"
#include "framework/util.h"
#include "platform/net/http.h"
#include "services/codes.h"
#include "services/routes.h"
#include "services/service.h"
#include "services/validation.h"
#include "tests/bridge/bridge_support.h"
#include "tests/support/temp_dir.h"

namespace dd::services::testing {

using nlohmann::json;
using Response = account::net::LoginNetResponseData<json>;

constexpr int kProductId = 4242;

using testsupport::ReadFile;

// A data folder removed at the end of the test.
struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("dd-services") {}
};

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  ~ServiceTest() override {
    service.reset();
    account::net::EnvelopeSettings::Uninstall();
  }

  ServiceOptions Options() {
    ServiceOptions o;
    o.dataDir = dir.path / "data";
    o.pbkdf2Iterations = 1000;
    o.rsaBits = 1024;
    o.threads = 4;
    o.clock = [this] { return now.load(); };
    o.faultDelay = std::chrono::milliseconds(3000);
    return o;
  }

  // (Re)starts the service on the folder and installs the envelope settings it wrote.
  void Restart(std::optional<ServiceOptions> options = std::nullopt) {
    service.reset();
    std::string error;
    service = Service::Start(options ? *options : Options(), error);
    ASSERT_TRUE(service) << error;
    auto settings = account::net::EnvelopeSettings::Load(service->Layout().EnvelopeSettings().string(), error);
    ASSERT_TRUE(settings) << error;
    envelope = *settings;
    ASSERT_EQ(account::net::EnvelopeSettings::Install(envelope), "");
  }

  std::string Url(const char* path) const { return service->BaseUrl() + path; }

  // One plain-envelope request, as the account client sends it; the answer as it reads it.
  Response Plain(const char* path, json record, const std::string& loginId = "", double timeout = 5.0) {
    auto data = account::net::PlainEnvelope(std::move(record), kProductId, loginId);
    auto answer = platform::HttpClient().Perform(account::net::RequestSender::BuildRequest(Url(path), data, timeout));
    std::optional<std::string> body;
    if (answer.IsSuccess()) body = answer.body;
    lastHttpStatus = answer.status;
    return account::net::ByteToResponseData<json>(body, account::net::PayloadForm::JsonOrEncrypted, envelope);
  }

  // One form request through the client's form client; the payload on success.
  std::optional<json> Form(const char* path, const json& parameters, double timeout = 5.0) {
    bool done = false;
    std::optional<json> out;
    account::net::NetClient::PostWithUrl<json>(
        Url(path), parameters,
        [&](bool ok, json payload) {
          if (ok) out = std::move(payload);
          done = true;
        },
        timeout);
    EXPECT_TRUE(world.StepUntil([&] { return done; }, timeout + 5.0));
    return out;
  }

  static json Login(const std::string& email, const std::string& password, const std::string& phone = "") {
    return json{{"email", email}, {"password", password}, {"phone", phone}};
  }

  // Registers and signs in; the account id.
  std::string SignedIn(const std::string& email, const std::string& password = "secret-1") {
    EXPECT_EQ(Plain(paths::kRegister, Login(email, password)).code, 200);
    auto r = Plain(paths::kLogin, Login(email, password));
    EXPECT_EQ(r.code, 200);
    return r.dataObject ? r.dataObject->value("id", "") : "";
  }

  std::optional<json> LoadWallet(const std::string& id, double timeout = 5.0) {
    return Form(paths::kLoadData, json{{"userId", id}, {"basic", {{"product_id", kProductId}}}}, timeout);
  }
  std::optional<json> UploadWallet(const std::string& id, const json& gem) {
    return Form(paths::kUpLoadData,
                json{{"userId", id}, {"data", {{"wallet", {{"gem", gem}}}}}, {"basic", {{"product_id", kProductId}}}});
  }

  // The code of the last reset mail to `email` in the outbox.
  std::string LastResetCode(const std::string& email) {
    EXPECT_TRUE(service->DrainMail(std::chrono::seconds(10)));
    std::istringstream outbox(ReadFile(service->Layout().MailOutbox()));
    std::string line, code;
    bool forEmail = false;
    while (std::getline(outbox, line)) {
      if (line.rfind("To: ", 0) == 0) forEmail = line.substr(4) == email;
      auto at = line.find("password is ");
      if (forEmail && at != std::string::npos) code = line.substr(at + 12, 6);
    }
    return code;
  }

  void Advance(std::int64_t seconds) { now += seconds * 1000; }

  static std::optional<std::int64_t> ParseId(const std::string& text) { return ParseAccountId(text); }
  static int Code(ResultCode c) { return static_cast<int>(c); }

  TempDir dir;
  std::atomic<std::int64_t> now{framework::Util::localTimeStampMill()};
  bridge::testing::HeadlessWorld world;
  std::unique_ptr<Service> service;
  account::net::EnvelopeSettings envelope;
  long lastHttpStatus = 0;
};

}  // namespace dd::services::testing
