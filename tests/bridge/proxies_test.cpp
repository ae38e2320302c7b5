// The in-process proxies: ad callbacks and counters, documents, switches, jumps, defaults.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "bridge/sdk_const.h"
#include "platform/open_url.h"
#include "tests/bridge/bridge_support.h"

using namespace dd::bridge;
using namespace dd::bridge::testing;
using nlohmann::json;

namespace {

struct Seen {
  std::string key;
  int id;
};

// The listener keeps a reference to `seen` and is never removed, so the vector has to live until
// the last callback fired on that bridge.
void Record(IBridge& bridge, std::vector<Seen>& seen) {
  bridge.addAction(OnAction{[&seen](const std::string& k, int id, const std::string&) { seen.push_back({k, id}); }});
}

std::vector<std::string> Keys(const std::vector<Seen>& seen) {
  std::vector<std::string> out;
  for (const auto& s : seen) out.push_back(s.key);
  return out;
}

// Each test gets new proxies, so ad counters start at zero and a replaced switch document does not
// carry over to the next test.
struct ProxyKinds : ::testing::Test {
  FixedAndroidProxy fixed{SampleFacts(), LoadSettings()};
  DefaultProxy def{LoadSettings()};
  EmptyProxy empty;
};

}  // namespace

TEST_F(ProxyKinds, RewardedShowFiresFiveCallbacksInOrderAndCounts) {
  std::vector<Seen> seen;
  Record(fixed, seen);
  // The callbacks fire inside this call; no frame has to run before `seen` is complete.
  EXPECT_TRUE(fixed.Is(SdkConst::AD_SHOW_REWARD_AD, 7, ""));
  EXPECT_EQ(Keys(seen), (std::vector<std::string>{"ad_onAdShow", "ad_onAdVideoStarted", "ad_onAdVideoComplete",
                                                  "ad_onAdRewardVerify", "ad_onAdClosed"}));
  for (const auto& s : seen) EXPECT_EQ(s.id, 7);

  fixed.Do(SdkConst::AD_LOAD_2_SHOW_REWARD, 3, false, "{}");
  // The direct show and the load-then-show request feed the same counter, one each. Each also
  // fires five callbacks, hence the ten below.
  EXPECT_EQ(fixed.GetInt(SdkConst::AD_REWARD_AD_TIMES, 0, ""), 2);
  EXPECT_EQ(seen.size(), 10u);
}

TEST_F(ProxyKinds, FullscreenShowsCountAndAnswerByProxy) {
  struct Case {
    ProxyBase* proxy;
    bool answer;
  };
  // The answer is independent of the rest: the empty proxy answers false to the full-screen show,
  // yet it counts the show and fires the same pair as the others.
  for (auto [proxy, answer] : {Case{&fixed, true}, Case{&def, true}, Case{&empty, false}}) {
    std::vector<Seen> seen;
    Record(*proxy, seen);
    EXPECT_EQ(proxy->Is(SdkConst::AD_SHOW_OR_LOAD_AD, 2, ""), answer) << proxy->TypeName();
    EXPECT_EQ(proxy->GetInt(SdkConst::AD_FULL_AD_TIMES, 0, ""), 1) << proxy->TypeName();
    EXPECT_EQ(Keys(seen), (std::vector<std::string>{"ad_onAdShow", "ad_onAdClosed"})) << proxy->TypeName();
    // Open and plain shows fire the same pair without counting.
    EXPECT_TRUE(proxy->Is(SdkConst::AD_SHOW_OPEN_AD, 2, ""));
    EXPECT_EQ(proxy->GetInt(SdkConst::AD_FULL_AD_TIMES, 0, ""), 1);
    // Two callbacks from the first show and two from the open show make four.
    EXPECT_EQ(seen.size(), 4u);
  }
}

TEST_F(ProxyKinds, ListenersMayChangeTheListWhileBeingCalled) {
  // Each callback walks a copy: a listener removed during a callback still gets that callback,
  // one added during it first hears the next one; nothing deadlocks on the list's lock.
  std::vector<std::string> heard;
  // Declared ahead of the listeners because the first one captures both ids by reference. They are
  // assigned before anything fires, so the removals inside the callback see the real ids.
  ListenerId a, b;
  a = fixed.addAction(OnAction{[&](const std::string& k, int, const std::string&) {
    heard.push_back("a:" + k);
    fixed.removeAction(a);
    fixed.removeAction(b);
    // Added just once, because the first listener has already removed itself when the close
    // arrives.
    fixed.addAction(OnAction{[&](const std::string& k2, int, const std::string&) { heard.push_back("c:" + k2); }});
  }});
  b = fixed.addAction(OnAction{[&](const std::string& k, int, const std::string&) { heard.push_back("b:" + k); }});
  fixed.Is(SdkConst::AD_SHOW_AD, 1, "");
  EXPECT_EQ(heard, (std::vector<std::string>{"a:ad_onAdShow", "b:ad_onAdShow", "c:ad_onAdClosed"}));
}

TEST_F(ProxyKinds, PaymentSettingsCarryTheGameFacts) {
  auto doc = json::parse(fixed.GetString(SdkConst::JSON_NAME, 0, ""));
  EXPECT_EQ(doc["h5_currency"], "");
  EXPECT_EQ(doc["h5_tss_url"], SampleFacts().h5TssUrl);
  EXPECT_EQ(doc["productId"], 4242);
  EXPECT_EQ(doc["releaseProductId"], 4242);
  EXPECT_EQ(doc["privacy_url"], SampleFacts().privacyUrl);
  EXPECT_EQ(doc["trems_url"], SampleFacts().termUrl);
  // The member names come from ProxySettings itself, so a name added to that list is checked here
  // without a change to the test.
  for (const auto& m : ProxySettings::FixedPaymentMembers()) EXPECT_TRUE(doc.contains(m)) << m;

  auto header = json::parse(fixed.GetString(SdkConst::HEADER, 0, ""));
  // The header carries the product id as text, while the payment document above holds the same
  // 4242 as a number.
  EXPECT_EQ(header["product_id"], "4242");
  for (const auto& m : ProxySettings::HeaderMembers()) EXPECT_TRUE(header.contains(m)) << m;
  auto defHeader = json::parse(def.GetString(SdkConst::HEADER, 0, ""));
  // The default proxy takes its product id from the settings file, not from the game facts.
  EXPECT_EQ(defHeader["product_id"], std::to_string(LoadSettings().defaultProductId));
  EXPECT_TRUE(json::parse(def.GetString(SdkConst::JSON_NAME, 0, "")).is_object());
}

TEST_F(ProxyKinds, StringAnswersByProxy) {
  struct Case {
    const char* key;
    // One expected answer for each proxy. The value "(json)" is a marker and not an answer: it
    // asks only that the text parses to an object.
    std::string fixedAnswer, defaultAnswer, emptyAnswer;
  };
  const auto settings = LoadSettings();
  const std::vector<Case> cases = {
      {SdkConst::SYS_LANGUAGE_CODE, "en", "en", "en"},
      {SdkConst::SYS_COUNTRY_CODE, "US", "US", "US"},
      {SdkConst::AB_NTP_COUNTRY_CODE, "US", "US", "US"},
      {SdkConst::APP_NAME, "DelveTest", settings.appName, "Deepdelve"},
      {SdkConst::HOST, settings.host, settings.host, ""},
      {SdkConst::GA_ID, "", "", ""},
      {SdkConst::BUGLY_ID, "", "", ""},
      {SdkConst::MEDIA_SOURCE, "", "", ""},
      {"no_such_key", "", "", ""},
      {SdkConst::HEADER, "(json)", "(json)", ""},
      {SdkConst::JSON_NAME, "(json)", "(json)", ""},
  };
  for (const auto& c : cases) {
    auto check = [&](ProxyBase& p, const std::string& want) {
      std::string got = p.GetString(c.key, 0, "");
      if (want == "(json)") {
        // With exceptions switched off, text that does not parse gives a discarded value, which is
        // not an object, so a bad answer fails this check instead of ending the test with a throw.
        EXPECT_TRUE(json::parse(got, nullptr, false).is_object()) << p.TypeName() << " " << c.key;
      } else {
        EXPECT_EQ(got, want) << p.TypeName() << " " << c.key;
      }
    };
    check(fixed, c.fixedAnswer);
    check(def, c.defaultAnswer);
    check(empty, c.emptyAnswer);
  }
}

TEST_F(ProxyKinds, TestSettingsAndSwitches) {
  // Compared as parsed documents, so the order of members and the spacing in the text do not
  // matter.
  EXPECT_EQ(json::parse(fixed.GetString(SdkConst::TEST_CONFIG, 0, "")),
            (json{{"log", false}, {"testmode", false}, {"adtest", false}}));
  EXPECT_EQ(json::parse(def.GetString(SdkConst::TEST_CONFIG, 0, "")),
            (json{{"log", true}, {"testmode", true}, {"adtest", true}}));

  EXPECT_TRUE(fixed.Is(SdkConst::ALLOW_GAME_FUN, 0, ""));
  EXPECT_TRUE(def.Is(SdkConst::ALLOW_GAME_FUN, 0, ""));
  EXPECT_FALSE(empty.Is(SdkConst::ALLOW_GAME_FUN, 0, ""));
  // A switch reads as true only when its value is 1; a value of 2 and a missing name both read as
  // false.
  EXPECT_TRUE(fixed.Is(SdkConst::AB_BOOLEAN_VALUE, 0, "fun_rate_switch"));
  EXPECT_FALSE(fixed.Is(SdkConst::AB_BOOLEAN_VALUE, 0, "lucky_gold_switch"));  // 2 is not 1
  EXPECT_FALSE(fixed.Is(SdkConst::AB_BOOLEAN_VALUE, 0, "missing"));
  EXPECT_EQ(fixed.GetInt(SdkConst::AB_INT_VALUE, 0, "audit_mode_switch"), 2);
  EXPECT_EQ(fixed.GetInt(SdkConst::AB_INT_VALUE, 0, "missing"), SdkConst::DEFAULT_INT);
  EXPECT_EQ(fixed.GetString(SdkConst::AB_STRING_VALUE, 0, "lucky_gift_switch"), "1");
  EXPECT_EQ(fixed.GetFloat(SdkConst::AB_FLOAT_VALUE, 0, "missing"), SdkConst::DEFAULT_FLOAT);

  // The reward-features rule follows a replaced switch document.
  fixed.SetTestJson(R"({"value_state": 1})");
  EXPECT_TRUE(fixed.Is(SdkConst::ALLOW_GAME_FUN, 0, ""));
  // The new document replaces the old one whole. Were value_state still there, the feature would
  // stay allowed; with only the values 0 and 2 it is not.
  fixed.SetTestJson(R"({"lucky_gold_switch": 0, "game_gold_switch": 2})");
  EXPECT_FALSE(fixed.Is(SdkConst::ALLOW_GAME_FUN, 0, ""));
  EXPECT_EQ(json::parse(fixed.GetTestJson()), (json{{"lucky_gold_switch", 0}, {"game_gold_switch", 2}}));
  EXPECT_EQ(fixed.GetFloat(SdkConst::AB_FLOAT_VALUE, 0, "game_gold_switch"), 2.0f);
}

TEST_F(ProxyKinds, DefaultsForOtherKeysAndKinds) {
  for (ProxyBase* p : std::vector<ProxyBase*>{&fixed, &def, &empty}) {
    for (const char* key : {SdkConst::AD_HAD_CACHE, SdkConst::NETWORK_OK, SdkConst::SDK_READY, SdkConst::AB_HAS_INIT_NTP_TIME})
      EXPECT_TRUE(p->Is(key, 0, "")) << key;
    EXPECT_FALSE(p->Is(SdkConst::UPDATE_USER, 0, ""));
    EXPECT_FALSE(p->Is("no_such_key", 0, ""));
    EXPECT_EQ(p->GetInt(SdkConst::NOTCH_SCREEN, 0, ""), SdkConst::DEFAULT_INT);
    EXPECT_EQ(p->GetLong("no_such_key", 0, ""), SdkConst::DEFAULT_LONG);
    // A Unix time in seconds would be about a thousand times too small to pass, so the answer has
    // to be in milliseconds.
    EXPECT_GT(p->GetLong(SdkConst::AB_NTP_TIME, 0, ""), 1'600'000'000'000);
    EXPECT_EQ(p->GetDouble(SdkConst::CONFIG_DOUBLE_VALUE, 0, "x"), SdkConst::DEFAULT_DOUBLE);
    EXPECT_FALSE(p->GetObject("anything", 0, "").has_value());
    EXPECT_TRUE(p->Jump(SdkConst::MARKET, "", 0));
  }
}

TEST_F(ProxyKinds, TermsJumpOpensTheSettingsPageWhateverTheCallerPasses) {
  std::vector<std::string> opened;
  // Catches the addresses so that no browser opens. The opener refers to a local vector, so it has
  // to be uninstalled before the test returns.
  dd::platform::SetUrlOpener([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_TRUE(fixed.Jump(SdkConst::TERMS_USE, "https://elsewhere.example/", 0));
  EXPECT_TRUE(fixed.Jump(SdkConst::PRIVACY_CENTER, "", 0));
  EXPECT_TRUE(def.Jump(SdkConst::TERMS_USE, "https://elsewhere.example/", 0));
  dd::platform::SetUrlOpener({});
  // Three jumps answered true but only two pages are listed: the default proxy accepts the jump
  // without opening anything. The caller's own address does not appear either.
  EXPECT_EQ(opened, (std::vector<std::string>{SampleFacts().termUrl, SampleFacts().privacyUrl}));
}

TEST(ProxySettingsFile, MissingFileFallsBackToTheEmptyProxy) {
  UseFreshBridge(nullptr);
  Mgr::Configure(BridgeConfig{SampleFacts(), "/nonexistent/native_proxy.json"});
  EXPECT_TRUE(Mgr::IsEmptyPackage());
  EXPECT_EQ(Mgr::GetString(SdkConst::JSON_NAME, 0, ""), "");

  // The bridge is shared by the whole process, so the empty one from the first half has to be
  // cleared before the second configuration can be judged.
  UseFreshBridge(nullptr);
  Mgr::Configure(BridgeConfig{SampleFacts(), ShippedProxySettings()});
  EXPECT_FALSE(Mgr::IsEmptyPackage());
  EXPECT_EQ(Mgr::GetBridge()->TypeName(), "FixedAndroidProxy");
  // Leaves no configured bridge behind for the tests that run next.
  UseFreshBridge(nullptr);
}

TEST(ProxySettingsFile, IncompleteSettingsAreRefusedWithTheReason) {
  // Valid JSON with three members but no header, so the refusal comes from the missing member and
  // the error has to name it.
  auto full = json::parse(R"({"appName":"a","email":"e","host":"h"})");
  std::string error;
  EXPECT_FALSE(ProxySettings::Parse(full.dump(), error));
  EXPECT_NE(error.find("header"), std::string::npos);
  // Text that is not JSON at all is also reported through a false result, not by an exception
  // reaching the caller.
  EXPECT_FALSE(ProxySettings::Parse("not json", error));
}
