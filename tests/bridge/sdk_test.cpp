// The facade: A/B value defaults, remote-switch notifications, test settings, start-up.
#include <gtest/gtest.h>

#include <optional>

#include "bridge/sdk_const.h"
#include "framework/util.h"
#include "platform/log.h"
#include "tests/bridge/bridge_support.h"

using namespace dd::bridge;
using namespace dd::bridge::testing;

namespace {

// A bridge whose answers the test sets; every other call gives the empty proxy's answer.
class ScriptedBridge : public ProxyBase {
 public:
  // Both documents are empty objects, so a query the test has not scripted finds no facts or
  // settings in the base class.
  ScriptedBridge() : ProxyBase(nlohmann::json::object(), nlohmann::json::object()) {}
  std::string TypeName() const override { return "ScriptedBridge"; }
  // Unset defers to the base class. A set value is returned for every key, and the optional lets 0
  // or an empty text count as a scripted answer.
  std::optional<int> intAnswer;
  std::optional<std::string> stringAnswer;
  // Answered ahead of stringAnswer, so scripting an A/B text does not change the test settings
  // document.
  std::string testConfig;
  // Counts every Is call, so a test can show that an answer came from remembered state and not
  // from the bridge.
  int isCalls = 0;
  int GetInt(const std::string& k, int n, const std::string& s) override {
    return intAnswer ? *intAnswer : ProxyBase::GetInt(k, n, s);
  }
  std::string GetString(const std::string& k, int n, const std::string& s) override {
    if (k == SdkConst::TEST_CONFIG) return testConfig;
    return stringAnswer ? *stringAnswer : ProxyBase::GetString(k, n, s);
  }
  bool Is(const std::string& k, int n, const std::string& s) override {
    ++isCalls;
    // The conditional binds more loosely than &&, so ALLOW_GAME_FUN returns the flag alone, while
    // other keys need the base's yes and must not be AB_HAS_INIT_NTP_TIME. That key is thus always
    // denied, and network time can become known only through a notification.
    return k == SdkConst::ALLOW_GAME_FUN ? allowGameFun : ProxyBase::Is(k, n, s) && k != SdkConst::AB_HAS_INIT_NTP_TIME;
  }
  bool allowGameFun = false;

 protected:
  bool FullscreenShowAnswer() const override { return false; }
  bool RewardFeaturesAllowed() const override { return false; }
  std::string AppName() const override { return {}; }
  std::string Email() const override { return {}; }
  std::string Host() const override { return {}; }
  std::string HeaderJson() const override { return {}; }
  std::string PaymentJson() const override { return {}; }
};

// Installs a new scripted bridge for each test and keeps a pointer to it, so the test can change
// answers after installation.
struct SdkFixture : ::testing::Test {
  SdkFixture() {
    bridge = std::make_shared<ScriptedBridge>();
    UseFreshBridge(bridge);
  }
  ~SdkFixture() override {
    UseFreshBridge(nullptr);
    // The log flag is process-wide and SdkTest::Init changes it, so it is put back for later
    // tests.
    dd::framework::Util::IsLog = true;
  }
  std::shared_ptr<ScriptedBridge> bridge;
};

}  // namespace

TEST_F(SdkFixture, AbValuesFallBackToTheirDefaultsOnlyForTheDefaultAnswer) {
  // -1 counts as no answer, so the caller's 5 comes back. The 0 below is a real value and is kept.
  bridge->intAnswer = -1;
  EXPECT_EQ(SdkAb::GetAbIntValue("k", 5), 5);
  bridge->intAnswer = 0;
  EXPECT_EQ(SdkAb::GetAbIntValue("k", 5), 0);
  // For texts the empty string plays the part of -1.
  bridge->stringAnswer = "";
  EXPECT_EQ(SdkAb::GetAbStringValue("k", "fallback"), "fallback");
  bridge->stringAnswer = "set";
  EXPECT_EQ(SdkAb::GetAbStringValue("k", "fallback"), "set");
  EXPECT_EQ(SdkAb::GetAbFloatValue("missing", 2.5f), 2.5f);
}

TEST_F(SdkFixture, NotificationsRunListenersOnTheMainThreadAndInitRegistersOnce) {
  HeadlessWorld w;
  SdkAb::Init();
  // A second Init must not add another OnAction; with two registered, one notification would be
  // handled twice.
  SdkAb::Init();
  EXPECT_EQ(bridge->Listeners().Count<OnAction>(), 1u);

  int abRuns = 0, ntpRuns = 0;
  SdkAb::AddAbListener([&] { ++abRuns; });
  SdkAb::AddNtpListener([&] { ++ntpRuns; });
  EXPECT_FALSE(SdkAb::HadInitNtpTime());

  // Set before the thread starts, so the thread cannot race with this write.
  bridge->allowGameFun = true;
  // A native thread announces both; nothing runs until a frame does.
  std::thread native([&] {
    // Three events go out, one of them with its key in upper case, yet each counter ends at 1:
    // success and failure together give a single A/B run.
    bridge->Listeners().FireOn("AB_ONSUCCESS", 0, "");
    bridge->Listeners().FireOn(SdkConst::AB_ON_CURRENT_SERVER_TIME, 0, "");
    bridge->Listeners().FireOn(SdkConst::AB_ON_FAILED, 0, "");
  });
  // Joining first means the zero below is not a matter of timing: the events have been fired and
  // are waiting for a frame.
  native.join();
  EXPECT_EQ(abRuns, 0);
  // The bridge already says true, but the facade keeps its earlier value until the frame handles
  // the notification.
  EXPECT_FALSE(SdkAb::AllowGameFun());
  w.loop.RunFrames(1);
  EXPECT_EQ(abRuns, 1);
  EXPECT_EQ(ntpRuns, 1);
  EXPECT_TRUE(SdkAb::AllowGameFun());
  int before = bridge->isCalls;
  // The scripted bridge still denies this key, so true can come only from what the notification
  // left behind.
  EXPECT_TRUE(SdkAb::HadInitNtpTime());
  EXPECT_EQ(bridge->isCalls, before) << "known network time needs no bridge call";
}

TEST_F(SdkFixture, TestSettingsDecideLoggingAndTestMode) {
  struct Case {
    const char* document;
    bool needLog, testMode, utilLog;
  };
  // Either "log" or "unitylog" turns needLog on, and key case does not matter. utilLog is on when
  // needLog or testMode is: the third row has needLog false and testMode true, giving true.
  // "adtest" moves none of the three, and empty or unreadable text leaves them off.
  const Case cases[] = {
      {R"({"log": true})", true, false, true},
      {R"({"unitylog": true, "TestMode": false})", true, false, true},
      {R"({"testmode": true})", false, true, true},
      {R"({"log": false, "testmode": false, "adtest": true})", false, false, false},
      {R"({"log": 1})", false, false, false},  // not a boolean
      {"", false, false, false},
      {"not json", false, false, false},
  };
  for (const auto& c : cases) {
    // Flags stay on once set, so without this reset the first row's needLog would leak into the
    // rows that expect false. The document must also be in place before Init reads it.
    SdkTest::Reset();
    bridge->testConfig = c.document;
    SdkTest::Init();
    EXPECT_EQ(SdkTest::IsNeedLog(), c.needLog) << c.document;
    EXPECT_EQ(SdkTest::IsTestMode(), c.testMode) << c.document;
    EXPECT_EQ(dd::framework::Util::IsLog.load(), c.utilLog) << c.document;
  }
  // A flag already on stays on.
  SdkTest::SetUnityLog(true);
  bridge->testConfig = R"({"log": false})";
  SdkTest::Init();
  EXPECT_TRUE(SdkTest::IsNeedLog());
  EXPECT_EQ(SdkTest::GetTest<int>("missing", 7), 7);
}

TEST_F(SdkFixture, FacadeRequestsNameTheirKeys) {
  // Replaces the fixture's scripted bridge, so these answers come from the fixed proxy's sample
  // facts and settings.
  auto fixed = std::make_shared<FixedAndroidProxy>(SampleFacts(), LoadSettings());
  UseFreshBridge(fixed);
  EXPECT_EQ(Sdk::GetAppName(), "DelveTest");
  EXPECT_EQ(Sdk::GetSysLanguageCode(), "en");
  EXPECT_EQ(Sdk::GetNetCountryCode(), "US");
  EXPECT_TRUE(Sdk::IsNetworkOk());
  EXPECT_FALSE(Sdk::IsUpdateUser());
  EXPECT_FALSE(Sdk::HasAmazon());
  EXPECT_EQ(Sdk::GetNotchScreen(), SdkConst::DEFAULT_INT);
  EXPECT_TRUE(SdkAb::IsRateOpen());
  EXPECT_GT(SdkAb::GetCurrentNtpTime(), 0);
}

TEST_F(SdkFixture, GameInitChoosesTheFixedProxyWithLoggingOff) {
  // With the scripted bridge gone, OnGameInit has to choose a proxy from the configuration, which
  // must therefore be given first.
  UseFreshBridge(nullptr);
  Mgr::Configure(BridgeConfig{SampleFacts(), ShippedProxySettings()});
  dd::platform::LogCapture log;
  Sdk::OnGameInit();
  // The repeated start must leave one OnAction registered, as the count at the end checks.
  Sdk::OnGameInit();
  EXPECT_EQ(Mgr::GetBridge()->TypeName(), "FixedAndroidProxy");
  EXPECT_FALSE(SdkTest::IsNeedLog());
  EXPECT_FALSE(SdkTest::IsTestMode());
  EXPECT_FALSE(dd::framework::Util::IsLog.load());
  EXPECT_TRUE(SdkAb::AllowGameFun());
  auto fixed = std::dynamic_pointer_cast<ProxyBase>(Mgr::GetBridge());
  // Stops here if the bridge is not a ProxyBase, since the next line dereferences the pointer.
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->Listeners().Count<OnAction>(), 1u);
}
