// The wallet routes through the client's form client, and the checks of the encrypted
// envelope: signature, time window, replays, version tag.
#include "account/net/crypto_helpers.h"
#include "tests/services/service_fixture.h"

namespace dd::services::testing {
namespace {

using WalletRoutesTest = ServiceTest;

json Gem(std::int64_t n) { return json{{"clientData", {{"wallet", {{"gem", n}}}}}}; }

TEST_F(WalletRoutesTest, LoadAndUploadWithinBounds) {
  std::string id = SignedIn("jo@example.com");
  EXPECT_EQ(LoadWallet(id), Gem(0));
  EXPECT_TRUE(UploadWallet(id, 1234));
  EXPECT_EQ(LoadWallet(id), Gem(1234));
  // Out of bounds or not a whole number: refused, the balance stays.
  for (const json& gem : {json(-1), json(kMaxGems + 1), json(12.5), json("77"), json(nullptr)})
    EXPECT_FALSE(UploadWallet(id, gem)) << gem.dump();
  EXPECT_FALSE(Form(paths::kUpLoadData, json{{"userId", id}, {"data", {{"wallet", 5}}}}));
  EXPECT_EQ(LoadWallet(id), Gem(1234));
  EXPECT_TRUE(UploadWallet(id, kMaxGems));
  EXPECT_EQ(LoadWallet(id), Gem(kMaxGems));
  EXPECT_TRUE(UploadWallet(id, 0));
  EXPECT_EQ(LoadWallet(id), Gem(0));
  // The coin routes read the same balance.
  EXPECT_TRUE(UploadWallet(id, 40));
  EXPECT_EQ(Plain(paths::kGetCoin, json{{"userId", id}}, id).goldCoin, 40);
}

TEST_F(WalletRoutesTest, UnknownOrMissingAccountsAreRefused) {
  EXPECT_FALSE(LoadWallet("123456789"));
  EXPECT_FALSE(LoadWallet(""));
  EXPECT_FALSE(LoadWallet("-4"));
  EXPECT_FALSE(UploadWallet("123456789", 5));
  EXPECT_FALSE(Form(paths::kLoadData, json{{"basic", json::object()}}));
}

// Sends a sealed form request with the given headers changed; the answer's code.
class EnvelopeChecksTest : public ServiceTest {
 protected:
  struct Sealed {
    std::string ciphertext, rsaKey, sign, stamp, version = "s0514";
  };
  Sealed Seal(const json& parameters, std::int64_t stamp) {
    auto s = *account::net::SealParameters(parameters, envelope, stamp);
    return Sealed{s.ciphertext, s.rsaKey, s.sign, s.timestamp};
  }
  int Send(const Sealed& s) {
    platform::HttpRequest request{platform::HttpRequest::Method::Post,
                                  Url(paths::kLoadData),
                                  {{"Content-Type", "application/x-www-form-urlencoded"},
                                   {"s-encode-v1", s.version},
                                   {"s-encode-rsa", s.rsaKey},
                                   {"s-encode-sign", s.sign},
                                   {"s-encode-timestamp", s.stamp},
                                   {"REQ_POST_ID", "0"}},
                                  "request_data=" + platform::UrlEncode(s.ciphertext),
                                  5.0};
    auto answer = platform::HttpClient().Perform(request);
    auto j = json::parse(answer.body, nullptr, false);
    return j.is_object() ? j.value("code", 0) : -1;
  }
};

TEST_F(EnvelopeChecksTest, TamperedStaleReplayedOrForeignEnvelopesAreRefused) {
  std::string id = SignedIn("kim@example.com");
  json p{{"userId", id}};
  const int refused = Code(ResultCode::BadEnvelope);

  auto good = Seal(p, now.load());
  EXPECT_EQ(Send(good), 200);
  EXPECT_EQ(Send(good), refused) << "a replay";

  auto badSign = Seal(p, now.load());
  badSign.sign[0] = badSign.sign[0] == 'A' ? 'B' : 'A';
  EXPECT_EQ(Send(badSign), refused);

  auto badVersion = Seal(p, now.load());
  badVersion.version = "s0000";
  EXPECT_EQ(Send(badVersion), refused);

  EXPECT_EQ(Send(Seal(p, now.load() - 6 * 60 * 1000)), refused);
  EXPECT_EQ(Send(Seal(p, now.load() + 6 * 60 * 1000)), refused);
  EXPECT_EQ(Send(Seal(p, now.load() - 4 * 60 * 1000)), 200);

  // Another key pair's wrapped IV, correctly signed: the salt alone does not open it.
  auto foreign = account::net::RSAEncryption::GenrateKeyPair(1024);
  ASSERT_TRUE(foreign);
  auto other = envelope;
  other.publicKeyXml = foreign->first;
  auto s = *account::net::SealParameters(p, other, now.load());
  EXPECT_EQ(Send(Sealed{s.ciphertext, s.rsaKey, s.sign, s.timestamp}), refused);

  // A different AES key, correctly signed and wrapped.
  other = envelope;
  other.aesKey = "0123456789abcdef";
  s = *account::net::SealParameters(p, other, now.load());
  EXPECT_EQ(Send(Sealed{s.ciphertext, s.rsaKey, s.sign, s.timestamp}), refused);

  // The encrypted JSON envelope of the payment client is read too.
  auto data = account::net::EncryptedEnvelope(p, "{}", envelope, now.load());
  ASSERT_TRUE(data);
  auto answer = platform::HttpClient().Perform(account::net::RequestSender::BuildRequest(Url(paths::kLoadData), *data));
  auto payload = account::net::NetClient::ReadFormAnswer(Url(paths::kLoadData), answer.body, envelope);
  ASSERT_TRUE(payload);
  EXPECT_EQ(json::parse(*payload), Gem(0));
}

TEST_F(EnvelopeChecksTest, AReplayIsRefusedAfterARestart) {
  std::string id = SignedIn("lee@example.com");
  ASSERT_TRUE(UploadWallet(id, 3));
  auto captured = Seal(json{{"userId", id}}, now.load());
  EXPECT_EQ(Send(captured), 200);
  Restart();
  EXPECT_EQ(Send(captured), Code(ResultCode::BadEnvelope));
  // Once its time stamp has left the window the signature is forgotten; the stamp alone
  // refuses it then.
  Advance(6 * 60);
  EXPECT_EQ(Send(captured), Code(ResultCode::BadEnvelope));
  EXPECT_EQ(Send(Seal(json{{"userId", id}}, now.load())), 200);
}

}  // namespace
}  // namespace dd::services::testing
