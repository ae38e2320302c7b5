// The limits of tries with their codes and messages, the health and metrics pages, answers that
// stay HTTP 200 with a code whatever a value holds, the checked configuration and the log's
// rotation.
#include <httplib.h>

#include "services/metrics.h"
#include "services/options.h"
#include "services/service_log.h"
#include "tests/services/service_fixture.h"

namespace dd::services::testing {
namespace {

// With the limits the service ships with.
class OperatorTest : public ServiceTest {
 protected:
  void SetUp() override {
    auto o = Options();
    o.limits = LimitRules{};
    Restart(o);
  }
};

TEST_F(OperatorTest, TriesPastALimitAreRefusedWithAMessageAndCounted) {
  SignedIn("limit@example.com");
  struct Case {
    const char* path;
    json record;
    int allowed;  // tries answered before the limit
  };
  auto wrong = Login("limit@example.com", "wrong-pw");
  for (const auto& c : {Case{paths::kLogin, wrong, 9},  // the sign-in above took one of ten
                        Case{paths::kGetSecureCode, json{{"email", "limit@example.com"}}, 3},
                        Case{paths::kResetPwd, json{{"email", "limit@example.com"}, {"captcha", "000000"},
                                                    {"newPassword", "secret-2"}}, 10}}) {
    for (int i = 0; i < c.allowed; ++i) EXPECT_NE(Plain(c.path, c.record).code, 1002208) << c.path << " try " << i;
    auto refused = Plain(c.path, c.record);
    EXPECT_EQ(refused.code, Code(ResultCode::TooManyAttempts)) << c.path;
    EXPECT_FALSE(refused.message.empty());
  }
  // Another account is not held back by this one's tries.
  EXPECT_EQ(Plain(paths::kLogin, Login("other@example.com", "x-secret")).code, Code(ResultCode::WrongCredentials));
  httplib::Client http("127.0.0.1", service->Port());
  auto metrics = http.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_NE(metrics->body.find("deepdelve_refusals_total{reason=\"limit_sign_in_account\"} 1"), std::string::npos);
}

TEST_F(OperatorTest, AddressLimitsHoldAcrossAccounts) {
  int refused = 0;
  for (int i = 0; i < 25; ++i) {
    auto r = Plain(paths::kRegister, Login("many" + std::to_string(i) + "@example.com", "secret-1"));
    if (r.code == Code(ResultCode::TooManyAttempts)) ++refused;
  }
  EXPECT_EQ(refused, 5) << "twenty sign-ups from one address at once, then the limit";
}

// Ids guessed one after another are counted per client address and, past the limit, refused
// whatever id they name; a client naming its own signed-in account never counts.
TEST_F(OperatorTest, FailedAccountIdsAreCountedAndLimitedPerAddress) {
  auto rewards = [&](const std::string& id) {
    return Plain(paths::kRewardList, json{{"userId", id}, {"user_id", ""}, {"uuid", "enumeration"}});
  };
  auto own = SignedIn("own@example.com");
  ASSERT_FALSE(own.empty());
  for (int i = 0; i < 40; ++i) ASSERT_EQ(rewards(own).code, 200) << "own account, try " << i;
  ASSERT_TRUE(LoadWallet(own));
  httplib::Client http("127.0.0.1", service->Port());
  auto page = [&] {
    auto r = http.Get("/metrics");
    return r ? r->body : std::string();
  };
  EXPECT_EQ(page().find("deepdelve_account_id_failures_total{"), std::string::npos);

  // An account without a live sign-in (registered, never signed in) counts like an unknown id,
  // on the encrypted routes as on the plain ones.
  ASSERT_EQ(Plain(paths::kRegister, Login("idle@example.com", "secret-1")).code, 200);
  auto idle = Plain(paths::kLogin, Login("idle@example.com", "secret-1"));
  ASSERT_TRUE(idle.dataObject);
  std::string idleId = idle.dataObject->value("id", "");
  ASSERT_EQ(Plain(paths::kLogout, json{{"user_id", idleId}}).code, 200);
  EXPECT_FALSE(UploadWallet(idleId, 5));
  int allowed = static_cast<int>(LimitRules{}.accountIdAddress.burst);
  for (int i = 1; i < allowed; ++i)
    ASSERT_EQ(rewards(std::to_string(123456789 + i)).code, Code(ResultCode::UnknownAccount)) << "guess " << i;
  EXPECT_NE(page().find("deepdelve_account_id_failures_total{address=\"127.0.0.1\"} " + std::to_string(allowed)),
            std::string::npos);

  // Past the limit the address is refused for any id, its own included, so a refusal tells
  // nothing about which ids exist.
  for (const auto& id : {std::string("123456"), own}) {
    auto refused = rewards(id);
    EXPECT_EQ(refused.code, Code(ResultCode::TooManyAttempts)) << id;
    EXPECT_EQ(refused.message, MessageOf(ResultCode::TooManyAttempts));
  }
  EXPECT_FALSE(LoadWallet(own));
  EXPECT_NE(page().find("deepdelve_refusals_total{reason=\"limit_account_id_address\"} 3"), std::string::npos);

  // The bucket refills: a minute later the address's own account is answered again, and the
  // signed-in client's requests still take nothing from it.
  Advance(60);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(rewards(own).code, 200) << "after the refill, try " << i;
}

TEST_F(OperatorTest, HealthAndMetricsPages) {
  EXPECT_EQ(Plain(paths::kLogin, Login("nobody@example.com", "secret-1")).code, Code(ResultCode::WrongCredentials));
  httplib::Client http("127.0.0.1", service->Port());
  auto health = http.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, "ok\n");
  auto metrics = http.Get("/metrics");
  ASSERT_TRUE(metrics);
  for (const char* line : {"deepdelve_requests_total{route=\"/hpay/sys/login\",code=\"1002206\"} 1",
                           "deepdelve_request_seconds_bucket{route=\"/hpay/sys/login\",le=\"+Inf\"} 1",
                           "deepdelve_hashing_queue_depth ", "deepdelve_general_queue_depth ",
                           "deepdelve_open_connections "})
    EXPECT_NE(metrics->body.find(line), std::string::npos) << line;
}

TEST_F(OperatorTest, AValueCutInsideACharacterStillAnswersWithACode) {
  // 31 ASCII bytes and a two-byte character: a cut at byte 32 would split it.
  std::string product = std::string(31, 'p') + "\xc3\xa9";
  json body = {{"requestData", {{"configKey", "shop"}, {"configVersion", -1}, {"basic", {{"product_id", product}}}}}};
  httplib::Client http("127.0.0.1", service->Port());
  auto r = http.Post(paths::kConfigGet, body.dump(), "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  auto answer = json::parse(r->body, nullptr, false);
  ASSERT_TRUE(answer.is_object()) << r->body.substr(0, 200);
  EXPECT_EQ(answer.value("code", 0), 200);
  EXPECT_EQ(answer["data"].value("merchantAppId", ""), std::string(31, 'p'));
}

TEST(ServiceOptionsTest, UnknownConfigurationKeysStopTheStartNamingThem) {
  TempDir dir;
  auto file = dir.path / "services.json";
  std::ofstream(file) << R"({"port": 8080, "mail_comand": ["/bin/true"]})";
  ServiceOptions o;
  std::string error;
  EXPECT_FALSE(ApplyConfigFile(file, o, error));
  EXPECT_NE(error.find("\"mail_comand\""), std::string::npos) << error;
  std::ofstream(file) << R"({"port": 8080, "log_file": "/var/log/x.log", "request_deadline_seconds": 20})";
  EXPECT_TRUE(ApplyConfigFile(file, o, error)) << error;
  EXPECT_EQ(o.requestDeadline, std::chrono::milliseconds(20000));
  EXPECT_TRUE(o.logToFile);
}

TEST(ServiceLogTest, TheFileIsRotatedBySize) {
  TempDir dir;
  auto file = dir.path / "services.log";
  {
    ServiceLog log(file, false, 1000, 2);
    for (int i = 0; i < 100; ++i) log.Info("a line of about forty bytes, number " + std::to_string(i));
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::exists(dir.path / "services.log.1"));
  EXPECT_TRUE(std::filesystem::exists(dir.path / "services.log.2"));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "services.log.3"));
  EXPECT_LE(std::filesystem::file_size(file), 1100u);
  EXPECT_NE(ReadFile(file).find("number 99"), std::string::npos);
}

}  // namespace
}  // namespace dd::services::testing
