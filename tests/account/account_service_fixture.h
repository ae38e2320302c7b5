// The account client against the real service: a service in a fresh data folder on an ephemeral
// loopback port (cheap password hashing), its envelope settings installed, a headless world
// with the main-thread queue, an in-memory settings store behind the gateway and an in-memory
// secret store, and helpers that send through a client and step frames until it answers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "account/login_net_manager.h"
#include "account/net/envelope_settings.h"
#include "account/player_prefs_mgr.h"
#include "account/secret_store.h"
#include "platform/settings_store.h"
#include "services/service.h"
#include "tests/bridge/bridge_support.h"
#include "tests/support/temp_dir.h"

namespace dd::account::testing {

using testsupport::ReadFile;

// A data folder removed at the end of the test.
struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("dd-account") {}
};

class AccountServiceTest : public ::testing::Test {
 protected:
  AccountServiceTest() {
    PlayerPrefsMgr::Bind(store, [this] { ++quits; });
    SecretVault::Install(secrets);
    services::ServiceOptions o;
    o.dataDir = dir.path / "services";
    o.pbkdf2Iterations = 1000;
    o.rsaBits = 1024;
    o.threads = 2;
    o.faultDelay = std::chrono::milliseconds(2500);
    std::string error;
    service = services::Service::Start(o, error);
    EXPECT_TRUE(service) << error;
    auto settings = net::EnvelopeSettings::Load(service->Layout().EnvelopeSettings().string(), error);
    EXPECT_TRUE(settings) << error;
    if (settings) net::EnvelopeSettings::Install(*settings);
    client = &NewClient("WebPayObject");
  }
  ~AccountServiceTest() override {
    SecretVault::Flush();
    SecretVault::Install(nullptr);
    service.reset();
    net::EnvelopeSettings::Uninstall();
    PlayerPrefsMgr::Unbind();
  }

  // A client of its own on an object of its own, pointed at the service, counting gem writes.
  LoginNetManager& NewClient(const std::string& name) {
    auto& c = world.world.CreateObject(name).AddComponent<LoginNetManager>();
    c.SetBaseUrl(service->BaseUrl());
    c.hooks.setGems = [this](std::int64_t g) { gems = g; };
    c.hooks.advertisingId = [] { return std::string("device-1"); };
    return c;
  }

  // Runs a sender and steps frames until its callback ran; the response.
  template <typename T, typename Send>
  LoginNetManager::Response<T> Await(Send send, double seconds = 15.0) {
    std::optional<LoginNetManager::Response<T>> out;
    bool started = send([&out](const LoginNetManager::Response<T>& r) { out = r; });
    EXPECT_TRUE(started);
    if (!started) return {};
    EXPECT_TRUE(world.StepUntil([&] { return out.has_value(); }, seconds));
    return out.value_or(LoginNetManager::Response<T>{});
  }

  LoginNetManager::Response<nlohmann::json> Register(LoginNetManager& c, const std::string& email,
                                                     const std::string& password, const std::string& phone = "") {
    LoginNetSendRegister d;
    d.email = email;
    d.password = password;
    d.phone = phone;
    return Await<nlohmann::json>([&](auto cb) { return c.SendRegisterAccount(d, cb); });
  }
  LoginNetManager::Response<LoginNetBackLogin> Login(LoginNetManager& c, const std::string& email,
                                                     const std::string& password, const std::string& phone = "") {
    LoginNetSendLogin d;
    d.email = email;
    d.password = password;
    d.phone = phone;
    return Await<LoginNetBackLogin>([&](auto cb) { return c.SendLogin(d, cb, true); });
  }

  // The code of the last reset mail to `email` in the mail hook's outbox.
  std::string LastResetCode(const std::string& email) {
    // Mail leaves through the outbox on its own thread: wait until it has gone.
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

  std::optional<std::string> RememberedPassword() {
    SecretVault::Flush();
    return secrets->Lookup("user_last_password");
  }

  TempDir dir;
  platform::MemorySettingsStore store;
  int quits = 0;
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  bridge::testing::HeadlessWorld world;
  std::unique_ptr<services::Service> service;
  LoginNetManager* client = nullptr;
  std::optional<std::int64_t> gems;
};

}  // namespace dd::account::testing
