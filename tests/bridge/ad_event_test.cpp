// Ad events and tracking events: key order, value conversion, missing values, duplicate keys,
// and the one bridge call of a tracking event.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bridge/ad_event.h"
#include "bridge/sdk_track.h"
#include "platform/log.h"
#include "tests/bridge/ad_support.h"

using namespace dd::bridge;
using namespace dd::bridge::testing;
using dd::platform::LogCapture;

// Put returns the event itself, so calls chain, and the keys come out in the order they were put.
// Numbers and flags are sent as JSON strings, true as "True" with a capital, and quotes inside a
// text are escaped.
TEST(AdEvent, KeepsInsertionOrderAndTurnsValuesIntoText) {
  AdEvent e;
  // The long is 2^53 + 1, the first whole number a double cannot hold. A conversion through double
  // would print 9007199254740992 and fail here.
  e.Put("zeta", "z").Put("int", 3).Put("long", std::int64_t{9'007'199'254'740'993}).Put("yes", true).Put("no", false);
  e.Put("neg", -12).Put("text", std::string("a \"quoted\" text"));
  EXPECT_EQ(e.ToString(),
            R"({"zeta":"z","int":"3","long":"9007199254740993","yes":"True","no":"False","neg":"-12",)"
            R"("text":"a \"quoted\" text"})");

  // Put12 fills ext_key1 and ext_key2 by position, turning the 7 into text like Put does, and a
  // later key follows after them.
  AdEvent numbered;
  numbered.Put12(7, "second").Put("later", "x");
  EXPECT_EQ(numbered.ToString(), R"({"ext_key1":"7","ext_key2":"second","later":"x"})");
}

// A missing value given to Put or Put1 erases what the key held, while Put12 leaves the key alone:
// with "one" already under ext_key1, Put12(nullopt, "two") keeps "one" and adds ext_key2.
TEST(AdEvent, MissingValuesRemoveKeysButPut12SkipsThem) {
  struct Case {
    const char* what;
    // Takes the event by reference so that one case can run several puts on the event the loop
    // checks.
    std::function<void(AdEvent&)> put;
    std::string json;
  };
  // In the first case a and b are put and a is then erased, which leaves only b. An erased key
  // counts as absent, so putting it again is no duplicate. The two map cases differ only in the
  // container: EventMap keeps m2 before m1, std::map sorts them.
  const Case cases[] = {
      {"missing text removes", [](AdEvent& e) { e.Put("a", "1").Put("b", "2").Put("a", std::nullopt); },
       R"({"b":"2"})"},
      {"null pointer removes", [](AdEvent& e) { e.Put("a", "1").Put("a", static_cast<const char*>(nullptr)); }, "{}"},
      {"removed key may come back", [](AdEvent& e) { e.Put("a", "1").Put("a", std::nullopt).Put("a", "2"); },
       R"({"a":"2"})"},
      {"empty key ignored", [](AdEvent& e) { e.Put("", "1").Put("", 2); }, "{}"},
      {"empty text kept", [](AdEvent& e) { e.Put("a", ""); }, R"({"a":""})"},
      {"Put12 skips missing", [](AdEvent& e) { e.Put1("one").Put12(std::nullopt, "two"); },
       R"({"ext_key1":"one","ext_key2":"two"})"},
      {"Put1 missing removes", [](AdEvent& e) { e.Put1("one").Put1(std::nullopt); }, "{}"},
      {"map in its order", [](AdEvent& e) { e.Put(EventMap{{"m2", "b"}, {"m1", "a"}}); }, R"({"m2":"b","m1":"a"})"},
      {"std::map in key order", [](AdEvent& e) { e.Put(std::map<std::string, std::string>{{"m2", "b"}, {"m1", "a"}}); },
       R"({"m1":"a","m2":"b"})"},
  };
  for (const auto& c : cases) {
    // Each case needs a new event, as keys left by an earlier one would turn its puts into
    // duplicates.
    AdEvent e;
    c.put(e);
    EXPECT_EQ(e.ToString(), c.json) << c.what;
  }
}

// The second put of a present key is dropped even when its type differs: n stays "1" after true is
// put. The log line names the key alone, so event values do not end up in the log.
TEST(AdEvent, ADuplicateKeyKeepsTheFirstValueAndLogsOnlyTheKey) {
  // The capture has to exist before the puts whose lines it is asked for.
  LogCapture log;
  AdEvent e;
  e.Put("ext_key1", "first-secret").Put("ext_key1", "second-secret").Put("n", 1).Put("n", true);
  EXPECT_EQ(e.ToString(), R"({"ext_key1":"first-secret","n":"1"})");
  EXPECT_TRUE(log.Contains("ext_key1 is already present"));
  EXPECT_TRUE(log.Contains("n is already present"));
  // Neither the refused value nor the kept one may appear.
  EXPECT_FALSE(log.Contains("second-secret"));
  EXPECT_FALSE(log.Contains("first-secret"));
}

// A null pointer, an empty optional and an event without keys give the same text, so a caller can
// pass on an event it may not have.
TEST(AdEvent, CheckToJsonAnswersTheEmptyObjectForNoEvent) {
  EXPECT_EQ(Expand::CheckToJson(static_cast<const AdEvent*>(nullptr)), "{}");
  EXPECT_EQ(Expand::CheckToJson(std::optional<AdEvent>{}), "{}");
  AdEvent e;
  EXPECT_EQ(Expand::CheckToJson(&e), "{}");
  e.Put("k", 1);
  EXPECT_EQ(Expand::CheckToJson(&e), R"({"k":"1"})");
}

struct SdkTrackTest : AdFixture {
  SdkTrackTest() { UseBehind(std::make_shared<EmptyProxy>()); }
};

// The numbered keys go by position, so a missing value leaves a gap instead of moving the next one
// up: nothing and 5 give only eb_key2. The map's pairs come last.
TEST_F(SdkTrackTest, ShortcutsSendTheNameFirstThenTheNumberedValuesAndTheMap) {
  struct Case {
    std::function<SdkTrack()> send;
    int src;
    std::string json;
  };
  // Deliberately not in alphabetical order, so a sorted map would put ab before lvl and fail.
  const EventMap map{{"lvl", "4"}, {"ab", "b"}};
  const Case cases[] = {
      {[] { return SdkTrack::Track512Commit("N", 3, "W"); }, 512, R"({"eventName":"N","eb_key1":"3","eb_key2":"W"})"},
      {[] { return SdkTrack::Track512Commit("N", "W", 3); }, 512, R"({"eventName":"N","eb_key1":"W","eb_key2":"3"})"},
      {[] { return SdkTrack::Track513Commit("N", 1, 2); }, 513, R"({"eventName":"N","eb_key1":"1","eb_key2":"2"})"},
      {[&] { return SdkTrack::Track513Commit("N", std::string("a"), std::string("b"), map); }, 513,
       R"({"eventName":"N","eb_key1":"a","eb_key2":"b","lvl":"4","ab":"b"})"},
      {[] { return SdkTrack::Track512Commit("N", std::optional<std::string>{}, 5); }, 512,
       R"({"eventName":"N","eb_key2":"5"})"},
      {[] { return SdkTrack::Track512Commit("N", 4, static_cast<const char*>(nullptr)); }, 512,
       R"({"eventName":"N","eb_key1":"4"})"},
  };
  for (const auto& c : cases) {
    // The calls of the case before must go first, as exactly one call is expected from each.
    recorder->ClearCalls();
    SdkTrack t = c.send();
    ASSERT_EQ(recorder->AdCalls().size(), 1u) << c.json;
    EXPECT_EQ(recorder->AdCalls()[0], (Call{"Do", "track", c.src, false, c.json}));
    // Sending does not empty the event: the returned object still gives the JSON that went over
    // the bridge.
    EXPECT_EQ(t.ToJsonText(), c.json);
  }
  // The forms without Commit send nothing.
  recorder->ClearCalls();
  // Without Commit the event is only built, and the bridge hears of it at the explicit Commit
  // below.
  SdkTrack built = SdkTrack::Track512("N", 1, 2);
  EXPECT_TRUE(recorder->AdCalls().empty());
  built.Commit();
  EXPECT_EQ(recorder->AdCalls().size(), 1u);
}

// The name is the one key a later put overrides. "renamed" replaces "open" and stays in front,
// while the second a is dropped with a log line and gone is erased by its missing value.
TEST_F(SdkTrackTest, APairNamedEventNameTakesTheNamesPlaceAndDuplicatesKeepTheFirst) {
  LogCapture log;
  SdkTrack t(7, "open");
  t.Put("a", "1").Put("eventName", "renamed").Put("a", "2").Put("flag", true).Put("gone", 5).Put("gone", std::nullopt);
  t.Commit();
  ASSERT_EQ(recorder->AdCalls().size(), 1u);
  // The source number travels as the call's int value, outside the JSON.
  EXPECT_EQ(recorder->AdCalls()[0].intValue, 7);
  EXPECT_EQ(recorder->AdCalls()[0].strValue, R"({"eventName":"renamed","a":"1","flag":"True"})");
  EXPECT_TRUE(log.Contains("a is already present"));
}
