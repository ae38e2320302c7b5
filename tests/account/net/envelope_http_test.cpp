// Both envelopes and the form client over real loopback HTTP against the test peer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "account/net/crypto_helpers.h"
#include "account/net/envelope.h"
#include "account/net/net_client.h"
#include "account/net/request_sender.h"
#include "account/net/response_reader.h"
#include "bridge/sdk_test.h"
#include "framework/util.h"
#include "platform/log.h"
#include "tests/account/net/test_peer.h"
#include "tests/bridge/bridge_support.h"

using namespace dd::account::net;
using namespace dd::account::net::testing;
using dd::bridge::testing::HeadlessWorld;
using nlohmann::json;

namespace {

// Drives the request code end to end: an envelope is built, sent over loopback HTTP to a peer that
// checks it, and the answer bytes are decoded into a typed record. The fixture installs fresh keys
// for each test and shares them with the peer, so both sides can seal and open the same texts.
// Requests run as routines that advance only while the test steps frames, which is why each send
// is followed by a wait. The peer's answer mode is set before a send, and what it received is read
// afterwards.
struct PayLink {
  std::string url;
  json echo;
};
// The generated reader needs both members to be present: a payload without url or echo does not
// convert, and the record then has no data object.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PayLink, url, echo)

const char* kHeader = R"({"product_id":"4242","os":"android","uuid":"u-1"})";

// A component to run the sender routine on.
struct Client : dd::platform::Component {};

struct EnvelopeHttp : ::testing::Test {
  // The members are built before this body runs, so the peer already holds the same keys that are
  // installed here. The form client reads the installed settings, while the two envelope functions
  // get theirs passed in or need none.
  EnvelopeHttp() : keys(TestKeys::Make()), peer(keys) { EnvelopeSettings::Install(keys.settings); }
  ~EnvelopeHttp() override { EnvelopeSettings::Uninstall(); }

  // Sends through the sender routine and steps frames until it ends; the answer's bytes.
  std::optional<std::string> Send(const std::string& url, const EncryptionData& data, double timeout = 5.0) {
    // The callback writes to these locals by reference, so the function has to keep stepping
    // frames until the answer has arrived.
    bool done = false;
    std::optional<std::string> body;
    auto& client = world.world.CreateObject("Client").AddComponent<Client>();
    client.StartRoutine(RequestSender::DoSendRequest(
        url, data,
        [&](std::optional<std::string> b) {
          body = std::move(b);
          done = true;
          onMainThread = std::this_thread::get_id() == mainThread;
        },
        status, false, timeout));
    // Checked before any frame is stepped: starting the routine must raise the flag by itself, and
    // the end of the request must lower it again.
    EXPECT_TRUE(status->isRequesting);
    EXPECT_TRUE(world.StepUntil([&] { return done; }, 20.0));
    EXPECT_FALSE(status->isRequesting);
    return body;
  }

  EncryptionData Sealed(const json& parameters, std::int64_t nowMillis = dd::framework::Util::localTimeStampMill()) {
    // The envelope is taken out of its optional unchecked, so callers must pass parameters that
    // can be written as UTF-8 JSON.
    return *EncryptedEnvelope(parameters, kHeader, keys.settings, nowMillis);
  }

  // The keys must stay declared before the peer, which is constructed from them. Members are
  // destroyed in reverse order, so the world with its routines goes before the peer does.
  TestKeys keys;
  TestPeer peer;
  HeadlessWorld world;
  std::shared_ptr<RequestStatus> status = std::make_shared<RequestStatus>();
  // Taken while the fixture is built, on the thread that later steps the frames; callbacks compare
  // their own thread with it.
  std::thread::id mainThread = std::this_thread::get_id();
  bool onMainThread = false;
};

bool HasEnvelopeHeader(const TestPeer::Seen& seen) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // Both spellings are tried because the names are compared with their case.
  for (const auto& [name, value] : seen.headers)
    if (name.rfind("s-encode-", 0) == 0 || name.rfind("S-Encode-", 0) == 0) return true;
  return false;
}

}  // namespace

TEST_F(EnvelopeHttp, PlainEnvelopeCarriesTheRecordAndNoEnvelopeHeaders) {
  auto data = PlainEnvelope(json{{"email", "a@example.com"}}, 4242, "login-7");
  EXPECT_FALSE(data.IsEncrypted());
  auto body = json::parse(data.strData);
  EXPECT_EQ(body["requestData"]["basic"], (json{{"product_id", 4242}}));
  EXPECT_EQ(body["requestData"]["user_id"], "login-7");
  // The fields of the encrypted form stay in the body with blank values, so both envelopes have
  // the same outer shape.
  EXPECT_EQ(body["request_data"], "");
  EXPECT_EQ(body["sign"], "");
  EXPECT_EQ(body["timestamp"], 0);

  auto answer = Send(peer.Url("/plain"), data);
  ASSERT_TRUE(answer);
  EXPECT_TRUE(onMainThread);
  auto seen = peer.Last();
  EXPECT_FALSE(HasEnvelopeHeader(seen));
  EXPECT_EQ(seen.headers.find("Content-Type")->second, "application/json");
  auto r = ByteToResponseData<PayLink>(answer, PayloadForm::JsonOrEncrypted, keys.settings);
  ASSERT_TRUE(r.isSuccess());
  ASSERT_TRUE(r.dataObject);
  // The peer echoes the requestData it parsed, so finding the email here proves the whole way
  // there and back. The 75 coins come from its clear JSON answer.
  EXPECT_EQ(r.dataObject->echo["email"], "a@example.com");
  EXPECT_EQ(r.goldCoin, 75);
}

TEST_F(EnvelopeHttp, SealedEnvelopeIsAcceptedAndBothAnswerFormsDecode) {
  for (auto form : {TestPeer::Answer::ClearJson, TestPeer::Answer::Encrypted}) {
    peer.answer = form;
    auto answer = Send(peer.Url("/sealed"), Sealed(json{{"channel", "web"}}));
    auto seen = peer.Last();
    // The peer clears its record at the start of each request, so an empty reason belongs to this
    // send and not to the previous round.
    ASSERT_EQ(seen.rejection, "");
    // A missing "basic" entry is the native request header.
    EXPECT_EQ(seen.parameters["basic"], json::parse(kHeader));
    EXPECT_EQ(seen.parameters["channel"], "web");
    // This form also takes a payload that is a plain JSON object; only a text payload has to be
    // decrypted. That is why both answers decode with the same call.
    auto r = ByteToResponseData<PayLink>(answer, PayloadForm::EncryptedOnly, keys.settings);
    ASSERT_TRUE(r.isSuccess());
    ASSERT_TRUE(r.dataObject) << static_cast<int>(form);
    EXPECT_EQ(r.dataObject->url, "https://pay.example.com/page");
    EXPECT_EQ(r.dataObject->echo["channel"], "web");
  }
}

TEST_F(EnvelopeHttp, TamperedEnvelopesAreRefused) {
  // Replaces only the ciphertext in the body. The signature and the stamp stay as they were, so a
  // case that wants to get past the signature check must sign again.
  auto recipher = [](EncryptionData& d, const std::string& c) {
    auto body = json::parse(d.strData);
    body["request_data"] = c;
    d.strData = body.dump();
  };
  struct Case {
    const char* name;
    std::function<void(EncryptionData&, const TestKeys&)> tamper;
    const char* reason;
  };
  const Case cases[] = {
      {"ciphertext", [&](EncryptionData& d, const TestKeys&) {
         std::string c = json::parse(d.strData)["request_data"];
         // Swapping A and B guarantees a real change that is still a base64 character. The peer
         // compares signatures before it decrypts, so the reason is the signature.
         c[5] = c[5] == 'A' ? 'B' : 'A';
         recipher(d, c);
       }, "signature"},
      {"ciphertext re-signed", [&](EncryptionData& d, const TestKeys& k) {
         // Someone who knows the salt but not the key: the body no longer decrypts.
         std::string c = *AESHelper::Encrypt("{\"channel\":\"web\"}", "0000000000000000", "1111111111111111");
         recipher(d, c);
         d.sign = SignEnvelope(k.settings.signKey, c, d.strStamp);
       }, "ciphertext"},
      {"signature", [](EncryptionData& d, const TestKeys&) { d.sign[0] = d.sign[0] == '0' ? '1' : '0'; }, "signature"},
      {"timestamp", [](EncryptionData& d, const TestKeys&) { d.strStamp = std::to_string(std::stoll(d.strStamp) + 1); },
       "signature"},
      {"stale timestamp re-signed", [](EncryptionData& d, const TestKeys& k) {
         // One hour is 3,600,000 ms, well outside the peer's window of 300,000 ms. The new
         // signature is needed to reach the timestamp check, which comes after the signature
         // check.
         d.strStamp = std::to_string(std::stoll(d.strStamp) - 3600 * 1000);
         d.sign = SignEnvelope(k.settings.signKey, json::parse(d.strData)["request_data"], d.strStamp);
       }, "timestamp"},
      {"wrapped IV", [](EncryptionData& d, const TestKeys& k) {
         // The wrapped IV is not among the signed parts, so the signature still matches. The
         // replacement has 16 characters and passes the size check, and the failure appears only
         // when the text is opened with it.
         d.rsaEncKey = *RSAEncryption::Encrypt("ZZZZZZZZZZZZZZZZ", k.settings.publicKeyXml);
       }, "ciphertext"},
  };
  for (const auto& c : cases) {
    EncryptionData data = Sealed(json{{"channel", "web"}});
    c.tamper(data, keys);
    auto answer = Send(peer.Url("/sealed"), data);
    EXPECT_EQ(peer.Last().rejection, c.reason) << c.name;
    auto r = ByteToResponseData<PayLink>(answer, PayloadForm::EncryptedOnly, keys.settings);
    EXPECT_FALSE(r.isSuccess()) << c.name;
    // The peer sends its reason back as the message of a record with code 4001 and no data, so the
    // reason is visible on both sides.
    EXPECT_EQ(r.message, c.reason) << c.name;
    EXPECT_FALSE(r.dataObject) << c.name;
  }
}

TEST_F(EnvelopeHttp, AnAnswerThatIsNotJsonGivesMinusOne) {
  peer.answer = TestPeer::Answer::NotJson;
  auto answer = Send(peer.Url("/plain"), PlainEnvelope(json::object(), 1, ""));
  ASSERT_TRUE(answer);
  EXPECT_EQ(ByteToResponseData<PayLink>(answer, PayloadForm::JsonOrEncrypted, keys.settings).code, -1);
  // This route ignores the answer mode, so it still returns a boolean while the peer is set to
  // send HTML elsewhere.
  auto boolean = Send(peer.Url("/true"), PlainEnvelope(json::object(), 1, ""));
  EXPECT_EQ(ByteToResponseData<bool>(boolean, PayloadForm::JsonOrEncrypted, keys.settings).dataObject, true);
}

TEST_F(EnvelopeHttp, APeerThatIsDownOrSilentGivesMinusOneWithinTheTimeoutWhileFramesRun) {
  // This peer listens but does not answer, so the request ends by its timeout. A port without a
  // listener fails at connecting instead.
  SilentPeer silent;
  for (const std::string& url : {DownUrl(), silent.Url()}) {
    int framesBefore = world.framesRun;
    auto answer = Send(url, PlainEnvelope(json::object(), 1, ""), 0.5);
    EXPECT_FALSE(answer) << url;
    EXPECT_EQ(ByteToResponseData<PayLink>(answer, PayloadForm::JsonOrEncrypted, keys.settings).code, -1);
    // No HTTP status was received in either case, so there is no response code to record.
    EXPECT_EQ(status->lastErrorResponseCode, 0);
    EXPECT_TRUE(onMainThread);
    // The frame count is checked only here because a refused connection can end within a few
    // frames, while the silent peer uses up the half second.
    if (url == silent.Url()) {
      EXPECT_GT(world.framesRun - framesBefore, 10) << "frames kept running while waiting";
    }
  }
}

TEST_F(EnvelopeHttp, FormClientEndsInExactlyOneAnswerOnEveryPath) {
  struct Case {
    const char* name;
    // A function instead of a text, so that the address is made when its case runs.
    std::function<std::string()> url;
    TestPeer::Answer answer;
    bool installed;
    bool ok;
  };
  SilentPeer silent;
  // A form posted to the sealed route is refused because its body is not JSON: the peer finds no
  // ciphertext there, and the signature of an empty text does not match. With clear JSON the form
  // route sends a text that cannot be decrypted.
  const Case cases[] = {
      {"accepted", [&] { return peer.Url("/form"); }, TestPeer::Answer::Encrypted, true, true},
      {"payload not encrypted", [&] { return peer.Url("/form"); }, TestPeer::Answer::ClearJson, true, false},
      {"answer not JSON", [&] { return peer.Url("/form"); }, TestPeer::Answer::NotJson, true, false},
      {"refused by the peer", [&] { return peer.Url("/sealed"); }, TestPeer::Answer::Encrypted, true, false},
      {"no settings", [&] { return peer.Url("/form"); }, TestPeer::Answer::Encrypted, false, false},
      {"peer down", [] { return DownUrl(); }, TestPeer::Answer::Encrypted, true, false},
      {"peer silent", [&] { return silent.Url(); }, TestPeer::Answer::Encrypted, true, false},
      {"address refused", [] { return std::string("http://example.com/form"); }, TestPeer::Answer::Encrypted, true,
       false},
  };
  for (const auto& c : cases) {
    peer.answer = c.answer;
    // Set anew in every round, since the case without settings would otherwise make the ones after
    // it fail for the wrong reason.
    if (c.installed) EnvelopeSettings::Install(keys.settings);
    else EnvelopeSettings::Uninstall();
    int calls = 0;
    bool ok = false;
    PayLink result;
    NetClient::PostWithUrl<PayLink>(
        c.url(), json{{"amount", 5}},
        [&](bool success, PayLink r) {
          ++calls;
          ok = success;
          result = std::move(r);
        },
        0.5);
    ASSERT_TRUE(world.StepUntil([&] { return calls > 0; }, 20.0)) << c.name;
    // The wait stops at the first call. These extra frames give a second call the chance to show
    // up before the count is checked.
    world.loop.RunFrames(3);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(ok, c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(result.url, "https://pay.example.com/page");
      EXPECT_EQ(result.echo, (json{{"amount", 5}})) << "the form client adds no basic entry";
    } else {
      // A failure hands over a default record, not a partly filled one.
      EXPECT_EQ(result.url, "") << c.name;
    }
  }
}

TEST_F(EnvelopeHttp, LogsOfFullRequestsHoldNoBodiesKeysOrSecrets) {
  dd::platform::LogCapture log;
  // Both switches are turned on so that the search below runs over the fullest log output.
  dd::framework::Util::IsLog = true;
  dd::bridge::SdkTest::SetUnityLog(true);
  const std::string password = "pw-Hunter2-secret";
  auto plain = PlainEnvelope(json{{"password", password}, {"email", "who@example.com"}}, 4242, "login-9");
  auto plainAnswer = Send(peer.Url("/plain"), plain);
  peer.answer = TestPeer::Answer::Encrypted;
  auto sealed = Sealed(json{{"password", password}});
  auto sealedAnswer = Send(peer.Url("/sealed"), sealed);
  ByteToResponseData<PayLink>(sealedAnswer, PayloadForm::EncryptedOnly, keys.settings);
  ByteToResponseData<int>(plainAnswer, PayloadForm::JsonOrEncrypted, keys.settings);  // payload not an int: logged
  bool formDone = false;
  NetClient::PostWithUrl<PayLink>(peer.Url("/form"), json{{"password", password}}, [&](bool, PayLink) { formDone = true; });
  ASSERT_TRUE(world.StepUntil([&] { return formDone; }));
  dd::bridge::SdkTest::SetUnityLog(false);

  std::string text = log.AllText();
  // This shows that the capture works; with an empty log, the searches for secrets below would
  // pass without proving anything.
  EXPECT_NE(text.find(peer.Url("/sealed")), std::string::npos) << "addresses are logged";
  // Searched for on its own as well, because a log line could hold the ciphertext without the
  // complete body.
  std::string ciphertext = json::parse(sealed.strData)["request_data"];
  for (const std::string& secret : {password, std::string("who@example.com"), plain.strData, sealed.strData,
                                    ciphertext, sealed.rsaEncKey, sealed.sign, keys.settings.aesKey,
                                    keys.settings.signKey, keys.settings.responseIv, *plainAnswer, *sealedAnswer})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(EnvelopeHttp, TextsThatAreNotUtf8EndAsFailedRequestsNotExceptions) {
  // The bytes ff and fe do not occur in UTF-8, and c3 opens a two-byte character that the text
  // ends without finishing. The JSON library throws when it has to write such a text.
  const std::string bad = "pw-\xff\xfe-\xc3";
  // The plain envelope: no body, and the sender ends it as a request without an answer.
  EncryptionData plain;
  ASSERT_NO_THROW(plain = PlainEnvelope(json{{"password", bad}}, 4242, "login-1"));
  EXPECT_EQ(plain.strData, "");
  ASSERT_NO_THROW(plain = PlainEnvelope(json{{"email", "a@example.com"}}, 4242, bad)) << "the login id too";
  EXPECT_EQ(plain.strData, "");
  // An empty body still goes through the normal ending: the callback runs on the main thread, with
  // no answer in it.
  auto answer = Send(peer.Url("/plain"), plain);
  EXPECT_FALSE(answer.has_value());
  EXPECT_TRUE(onMainThread);
  // The encrypted envelope: none at all.
  std::optional<EncryptionData> sealed;
  ASSERT_NO_THROW(sealed = EncryptedEnvelope(json{{"password", bad}}, kHeader, keys.settings, 1));
  EXPECT_FALSE(sealed.has_value());
  // A bad header costs only the header, while bad parameters cost the whole envelope.
  ASSERT_NO_THROW(sealed = EncryptedEnvelope(json::object(), bad, keys.settings, 1)) << "an unreadable header is dropped";
  EXPECT_TRUE(sealed.has_value());
  // The form client: exactly one failure answer, on the main thread.
  int calls = 0;
  // Both start at the opposite of what is expected, so the checks pass only if the callback has
  // set them.
  bool ok = true, mainThreadAnswer = false;
  ASSERT_NO_THROW(NetClient::PostWithUrl<PayLink>(peer.Url("/form"), json{{"note", bad}}, [&](bool success, PayLink) {
    ++calls;
    ok = success;
    mainThreadAnswer = std::this_thread::get_id() == mainThread;
  }));
  ASSERT_TRUE(world.StepUntil([&] { return calls > 0; }, 20.0));
  world.loop.RunFrames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(mainThreadAnswer);
}
