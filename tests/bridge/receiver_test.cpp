// The callback receiver's dispatch, the bridge manager's call log and the key table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bridge/android_call.h"
#include "bridge/sdk_const.h"
#include "bridge/sdk_log.h"
#include "platform/log.h"
#include "tests/bridge/bridge_support.h"

using namespace dd::bridge;
using namespace dd::bridge::testing;
using dd::platform::LogCapture;
using Args = std::vector<AnyObject>;

namespace {

// Drives the callback receiver by method name with type-erased arguments, and the bridge manager
// through its static calls, reading results from return values and captured log lines. This helper
// supplies the JSON description that maps each role to a class or method name; AndroidCall looks
// incoming names up there and passes the arguments to the listeners registered for that kind. The
// manager test depends on process-wide state, namely the installed bridge and the log switch, so
// it sets both first and puts them back at the end. A LogCapture has to exist before the call
// whose line it should catch.
AndroidClass Description() {
  return AndroidClass::build(R"({
    "bridge": {"clazz": "game.Bridge", "instance": "INSTANCE", "on": "on", "do": "doIt"},
    "ILane": {"clazz": "game.ILane", "on": "on", "do": "do", "is": "is", "jump": "jump", "set": "set",
              "getInt": "getInt", "getString": "getString", "getLong": "getLong", "getFloat": "getFloat",
              "getDouble": "getDouble", "getObject": "getObject"}})");
}

}  // namespace

TEST(KeyTable, HasDistinctKeysAndTheNamedExceptions) {
  // A set drops duplicates, so equal sizes prove that no two entries of ALL share the same text.
  std::set<std::string> keys(SdkConst::ALL.begin(), SdkConst::ALL.end());
  EXPECT_EQ(keys.size(), SdkConst::ALL.size());
  // These texts cannot be derived from the constant names, so they are pinned literally.
  EXPECT_STREQ(SdkConst::AD_LOAD_2_SHOW_BANNER, "ad_load2ShowBanner");
  EXPECT_STREQ(SdkConst::JSON_NAME, "util_getConfigJson");
  EXPECT_STREQ(SdkConst::BUGLY_ID, "bugLyId");
  EXPECT_STREQ(SdkConst::AD_AD_PAGE_CLICK, "ad_adPageClick");
}

TEST(AndroidDescription, NamesComeFromTheDocumentAndBadTextStaysRaw) {
  auto d = Description();
  EXPECT_TRUE(d.Parsed());
  EXPECT_EQ(d._BridgeClass, "game.Bridge");
  EXPECT_EQ(d._BridgeInstance, "INSTANCE");
  // The value "doIt" differs from its role "do", which proves that the value is read and not the
  // role name.
  EXPECT_EQ(d._BridgeDoMethod, "doIt");
  EXPECT_EQ(d._ILaneClass, "game.ILane");
  EXPECT_EQ(d._ILaneGetObjectMethod, "getObject");

  // The text "null" is valid JSON but holds no object, so parsing counts as failed: the text is
  // kept and the method names stay empty.
  auto none = AndroidClass::build("null");
  EXPECT_FALSE(none.Parsed());
  EXPECT_EQ(none.RawText(), "null");
  EXPECT_TRUE(none._ILaneOnMethod.empty());
  LogCapture log;
  none.Log();
  EXPECT_TRUE(log.Contains("UBridge:clazz: null"));
}

TEST(AndroidReceiver, MethodNamesMatchIgnoringCaseAndAnswersAreTyped) {
  AndroidCall receiver(Description());
  std::vector<std::string> ons;
  receiver.addAction(OnAction{[&](const std::string& k, int n, const std::string& s) {
    ons.push_back(k + "/" + std::to_string(n) + "/" + s);
  }});
  // An empty optional means "no answer", so the search goes on to the next listener, which says
  // true. Registered the other way round, the fall-through would not be exercised.
  receiver.addAction(IsAction{[](const std::string&, int, const std::string&) { return std::optional<bool>{}; }});
  receiver.addAction(IsAction{[](const std::string&, int, const std::string&) { return std::optional<bool>{true}; }});
  receiver.addAction(GetDoubleAction{[](const std::string&, int, const std::string&) { return std::optional<float>{1.5f}; }});
  // Jump takes its text before the number, the reverse of the other kinds here.
  receiver.addAction(JumpAction{[](const std::string& k, const std::string& s, int n) {
    return std::optional<bool>{k == "url" && s == "x" && n == 3};
  }});

  // On has no result, so even a handled call returns an empty any.
  EXPECT_FALSE(receiver.Invoke("ON", Args{std::string("ab_onSuccess"), 4, std::string("v")}).has_value());
  receiver.Invoke("oN", Args{std::string("k2"), 0});  // a missing text reads as empty
  EXPECT_EQ(ons, (std::vector<std::string>{"ab_onSuccess/4/v", "k2/0/"}));

  // The first listener that answers wins; nobody answering gives the kind's empty result.
  EXPECT_EQ(std::any_cast<bool>(receiver.Invoke("is", Args{std::string("k"), 0, std::string()})), true);
  // any_cast needs the exact type held, so this also proves that the listener's float is widened
  // to double before it is returned. 1.5 is exact in both types, so plain equality works.
  EXPECT_EQ(std::any_cast<double>(receiver.Invoke("GETDOUBLE", Args{std::string("k"), 0, std::string()})), 1.5);
  EXPECT_EQ(std::any_cast<bool>(receiver.Invoke("jump", Args{std::string("url"), std::string("x"), 3})), true);
  // No listener is registered for the three getters from here on, yet each result keeps its own
  // type: an int returned for getLong would make the int64 cast throw.
  EXPECT_EQ(std::any_cast<std::string>(receiver.Invoke("getString", Args{std::string("k"), 0, std::string()})), "");
  EXPECT_EQ(std::any_cast<int>(receiver.Invoke("getInt", Args{std::string("k"), 0, std::string()})), 0);
  EXPECT_EQ(std::any_cast<std::int64_t>(receiver.Invoke("getLong", Args{std::string("k"), 0, std::string()})), 0);
  EXPECT_FALSE(receiver.Invoke("getObject", Args{std::string("k"), 0, std::string()}).has_value());
  // An empty name, or one the description does not list, gives an empty any instead of an
  // exception.
  EXPECT_FALSE(receiver.Invoke("", Args{}).has_value());
  EXPECT_FALSE(receiver.Invoke("toString", Args{}).has_value());
}

TEST(AndroidReceiver, InvalidArgumentsAreLoggedAndAnsweredWithTheDefault) {
  AndroidCall receiver(Description());
  int ons = 0;
  receiver.addAction(OnAction{[&](const std::string&, int, const std::string&) { ++ons; }});
  // This listener says true on purpose: if the malformed "is" call reached it, the false expected
  // in the loop would not come back.
  receiver.addAction(IsAction{[](const std::string&, int, const std::string&) { return std::optional<bool>{true}; }});
  LogCapture log;
  struct Case {
    const char* method;
    Args args;
    const char* operation;
  };
  // The rows break the signatures in different ways: "on" has a text where the int belongs, "is"
  // has one argument of three, and "jump" has a number where its text belongs.
  const std::vector<Case> cases = {
      {"on", Args{std::string("k"), std::string("not an int"), std::string()}, ".On("},
      {"do", Args{std::string("k"), 1, 5, std::string()}, ".Do("},
      {"is", Args{std::string("k")}, ".Is("},
      {"jump", Args{std::string("k"), 3, 3}, ".Jump("},
  };
  for (const auto& c : cases) {
    auto answer = receiver.Invoke(c.method, c.args);
    // Kinds without a result return an empty any, and casting that would throw, so the default
    // false is checked only when a value is present.
    if (answer.has_value()) {
      EXPECT_FALSE(std::any_cast<bool>(answer)) << c.method;
    }
    EXPECT_TRUE(log.Contains(std::string("AndroidCall") + c.operation)) << c.method;
  }
  EXPECT_TRUE(log.Contains("parameter is invalid :"));
  EXPECT_EQ(ons, 0);
  // An empty key does nothing.
  receiver.Invoke("on", Args{std::string(), 1, std::string()});
  // The arguments were well formed this time, so the refusal rests on the key alone.
  EXPECT_EQ(ons, 0);
}

TEST(BridgeManager, LogsCallsButNotPrintLogAndNotSensitiveTexts) {
  UseFreshBridge(std::make_shared<FixedAndroidProxy>(SampleFacts(), LoadSettings()));
  SdkTest::SetUnityLog(true);
  LogCapture log;
  // This has to come before the TEST_MODE call, which adds a "[Set]--" line to the same capture.
  Mgr::Set(SdkConst::PRINT_LOG, 0, false, "line", {});
  EXPECT_FALSE(log.Contains("[Set]--"));
  Mgr::Set(SdkConst::TEST_MODE, 0, true, "", AnyObject{5});
  // The fields are joined by "--": the key, 0, true, the empty text, then the object 5. The empty
  // text is why four dashes stand before the 5.
  EXPECT_TRUE(log.Contains("UBridge:[Set]--testMode--0--true----5"));
  EXPECT_TRUE(Mgr::Is(SdkConst::NETWORK_OK, 0, ""));
  EXPECT_TRUE(log.Contains("UBridge:[Is]--networkOk--0--=>true"));

  // Answers for these two keys are logged by length, as in "<N chars>", so field names from inside
  // them must not show up in the capture.
  std::string payment = Mgr::GetString(SdkConst::JSON_NAME, 0, "");
  std::string header = Mgr::GetString(SdkConst::HEADER, 0, "");
  EXPECT_FALSE(log.Contains("h5_tss_url"));
  EXPECT_FALSE(log.Contains("android_id"));
  EXPECT_TRUE(log.Contains("[GetString]--util_getConfigJson--0--=><" + std::to_string(payment.size()) + " chars>"));
  EXPECT_TRUE(log.Contains("[GetString]--header--0--=><" + std::to_string(header.size()) + " chars>"));

  SdkTest::SetUnityLog(false);
  // The capture still holds the earlier lines, so this uses a key the test has not called before;
  // otherwise the absence check would prove nothing.
  Mgr::Is(SdkConst::SDK_READY, 0, "");
  EXPECT_FALSE(log.Contains("sdkReady"));
  UseFreshBridge(nullptr);
}
