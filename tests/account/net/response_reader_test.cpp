// Reading answers: the record, and the payload in each of its forms.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "account/net/crypto_helpers.h"
#include "account/net/response_reader.h"
#include "tests/account/net/test_peer.h"

using namespace dd::account::net;
using dd::account::net::testing::TestKeys;
using nlohmann::json;

namespace {

// Feeds answer bytes straight to the reader, without any network, and checks the record and its
// payload separately. A broken record gives code -1, while a payload that cannot be read leaves
// the code and message intact and only the data object empty. Payloads come as JSON values, as
// JSON inside a text or as encrypted text, and the requested form decides which of these are
// tried. Encrypted samples are made with the same keys that the reader is given.
struct Item {
  std::string name;
  int count = 0;
};
// Both members are required when reading, and a wrong type in either one means there is no item.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Item, name, count)

const TestKeys& Keys() {
  // Made once and kept, because each call of Make draws new random keys and a text encrypted with
  // one set would not open with another.
  static TestKeys k = TestKeys::Make();
  return k;
}

std::string Encrypted(const std::string& text) {
  // Answers use the fixed response IV from the settings, unlike requests, which carry their own
  // wrapped IV.
  return *AESHelper::Encrypt(text, Keys().settings.aesKey, Keys().settings.responseIv);
}

}  // namespace

TEST(ResponseReader, UnreadableAnswersGiveMinusOne) {
  // In order: no answer, no bytes, no JSON, no object at the top, a code that is text, a
  // fractional code, a message that is a number, and a code above 2147483647, the largest 32-bit
  // int. None of them is rounded, cut or converted.
  const std::optional<std::string> cases[] = {
      std::nullopt, std::string(""), std::string("<html>"), std::string("[1,2]"), std::string(R"({"code":"200"})"),
      std::string(R"({"code":200.5})"), std::string(R"({"code":200,"message":7})"),
      std::string(R"({"code":99999999999})")};
  for (const auto& bytes : cases)
    EXPECT_EQ(ByteToResponseData<Item>(bytes, PayloadForm::JsonOrEncrypted, Keys().settings).code, -1)
        << bytes.value_or("(none)");
}

TEST(ResponseReader, PayloadForms) {
  const std::string itemJson = R"({"name":"gem","count":3})";
  struct Case {
    std::string data;  // the "data" member as JSON
    PayloadForm form;
    bool hasItem;
  };
  // Dumping a JSON text again adds quotes and escapes, which turns the object into a string
  // member. The item with name 5 fails on its type, and the number, the list and null are valid
  // JSON but not objects.
  const Case cases[] = {
      {itemJson, PayloadForm::JsonOrEncrypted, true},
      {itemJson, PayloadForm::EncryptedOnly, true},
      {json(itemJson).dump(), PayloadForm::JsonOrEncrypted, true},   // JSON inside a text
      {json(itemJson).dump(), PayloadForm::EncryptedOnly, false},    // the payment form always decrypts
      {json(Encrypted(itemJson)).dump(), PayloadForm::JsonOrEncrypted, true},
      {json(Encrypted(itemJson)).dump(), PayloadForm::EncryptedOnly, true},
      {json(Encrypted("not json")).dump(), PayloadForm::JsonOrEncrypted, false},
      {R"({"name":5})", PayloadForm::JsonOrEncrypted, false},
      {R"("")", PayloadForm::JsonOrEncrypted, false},
      {"42", PayloadForm::JsonOrEncrypted, false},
      {"[1]", PayloadForm::JsonOrEncrypted, false},
      {"null", PayloadForm::JsonOrEncrypted, false},
  };
  for (const auto& c : cases) {
    // The sample is pasted in unquoted, so it must itself be valid JSON; otherwise the record
    // would fail instead of the payload.
    std::string body = R"({"code":200,"message":"m","goldCoin":12,"data":)" + c.data + "}";
    auto r = ByteToResponseData<Item>(body, c.form, Keys().settings);
    EXPECT_EQ(r.code, 200) << c.data;
    EXPECT_EQ(r.message, "m");
    EXPECT_EQ(r.goldCoin, 12);
    EXPECT_EQ(r.dataObject.has_value(), c.hasItem) << c.data;
    if (r.dataObject) {
      EXPECT_EQ(r.dataObject->name, "gem");
      EXPECT_EQ(r.dataObject->count, 3);
    }
  }
  // Without settings an encrypted payload is simply unreadable.
  auto noKeys = ByteToResponseData<Item>(R"({"code":200,"data":)" + json(Encrypted(itemJson)).dump() + "}",
                                         PayloadForm::EncryptedOnly, std::nullopt);
  // The same encrypted item decodes in the table above, so the missing settings are what makes the
  // difference.
  EXPECT_FALSE(noKeys.dataObject);
}

TEST(ResponseReader, BooleanAndTextPayloads) {
  auto t = ByteToResponseData<bool>(std::string(R"({"code":200,"data":true})"), PayloadForm::JsonOrEncrypted,
                                    Keys().settings);
  ASSERT_TRUE(t.dataObject);
  EXPECT_TRUE(*t.dataObject);
  EXPECT_TRUE(t.isSuccess());
  auto item = ByteToResponseData<Item>(std::string(R"({"code":200,"data":true})"), PayloadForm::JsonOrEncrypted,
                                       Keys().settings);
  // The answer that is a valid bool for the first call is no item for this one: the type asked for
  // decides, and a mismatch is not an error of the record.
  EXPECT_FALSE(item.dataObject);

  // A text payload that is neither JSON nor encrypted is taken as it is.
  auto text = ByteToResponseData<std::string>(std::string(R"({"code":200,"data":"plain words"})"),
                                              PayloadForm::JsonOrEncrypted, Keys().settings);
  EXPECT_EQ(text.dataObject, "plain words");
  // The token is written as JSON before encryption, so decrypting gives it with quotes, and a
  // second parse takes them off.
  auto secret = ByteToResponseData<std::string>(
      std::string(R"({"code":200,"data":)") + json(Encrypted(json("token-123").dump())).dump() + "}",
      PayloadForm::EncryptedOnly, Keys().settings);
  EXPECT_EQ(secret.dataObject, "token-123");
}

TEST(ResponseReader, CodeFlags) {
  struct Case {
    int code;
    std::string message;
    bool reject, force, emailOrPwd;
  };
  // Each failing code raises exactly one flag and 200 raises none. The first code comes with an
  // empty message, so rejection does not depend on there being a text.
  const Case cases[] = {{1002501, "", true, false, false}, {1002503, "x", true, false, false},
                        {1002203, "x", false, true, false}, {1002100, "wrong password", false, false, true},
                        {200, "", false, false, false}};
  for (const auto& c : cases) {
    LoginNetResponseData<Item> r;
    r.code = c.code;
    r.message = c.message;
    EXPECT_EQ(r.isRejectLogin(), c.reject) << c.code;
    EXPECT_EQ(r.isForceLogin(), c.force) << c.code;
    EXPECT_EQ(r.isEmailOrPwdError(), c.emailOrPwd) << c.code;
  }
}

TEST(ResponseReader, NumbersNoIntegerMemberCanHoldLeaveNoPayload) {
  // Found by the fuzzer: the JSON library casts 8.9e50 into the int member, which is undefined.
  for (const char* data : {R"({"name":"gem","count":8.9e50})", R"({"name":"gem","count":-3e9})",
                           R"({"name":"gem","count":3,"extra":[1e300]})"}) {
    const std::string answer = std::string(R"({"code":200,"data":)") + data + "}";
    auto r = ByteToResponseData<Item>(answer, PayloadForm::JsonOrEncrypted, Keys().settings);
    EXPECT_EQ(r.code, 200) << data;
    EXPECT_FALSE(r.dataObject.has_value()) << data;
    // The same payload as JSON inside a text, which takes another path through the reader and must
    // meet the same limit.
    auto inText = ByteToResponseData<Item>(std::string(R"({"code":200,"data":)") + json(std::string(data)).dump() + "}",
                                           PayloadForm::JsonOrEncrypted, Keys().settings);
    EXPECT_FALSE(inText.dataObject.has_value()) << data;
  }
  // Written with a fraction but exactly the largest int, so it is accepted: the limit is about the
  // value, not about how it is written.
  auto fine = ByteToResponseData<Item>(std::string(R"({"code":200,"data":{"name":"gem","count":2147483647.0}})"),
                                       PayloadForm::JsonOrEncrypted, Keys().settings);
  ASSERT_TRUE(fine.dataObject.has_value());
  EXPECT_EQ(fine.dataObject->count, 2147483647);
}
