// The account routes over loopback HTTP: registration and sign-in, visitor sign-in, reset by
// code, token refresh, sign-out, deletion, the coin top-up and what one account cannot do to
// another.
#include "tests/services/service_fixture.h"

namespace dd::services::testing {
namespace {

using AccountRoutesTest = ServiceTest;

// Both sign-in names are brought to one form before they are compared: e-mail without regard to
// letter case, and phone numbers with or without a leading plus.
TEST_F(AccountRoutesTest, RegisterThenSignInByEmailOrPhone) {
  auto reg = Plain(paths::kRegister, Login("Ann@Example.com", "secret-1"));
  EXPECT_EQ(reg.code, 200);
  EXPECT_EQ(reg.message, "");
  // Letter case and password both differ from the first registration, so the refusal can come from
  // nothing but the address.
  auto again = Plain(paths::kRegister, Login("ann@example.com", "other-pw"));
  EXPECT_EQ(again.code, Code(ResultCode::AccountExists));
  EXPECT_FALSE(again.message.empty());

  auto login = Plain(paths::kLogin, Login("ann@example.COM", "secret-1"));
  ASSERT_EQ(login.code, 200);
  ASSERT_TRUE(login.dataObject);
  // Kept so that the phone account further down can be shown to be a separate one.
  std::string id = login.dataObject->value("id", "");
  EXPECT_TRUE(ParseId(id));
  EXPECT_TRUE(ParseId(login.dataObject->value("liveUserId", "")));
  EXPECT_EQ(login.goldCoin, 0);

  // A phone account, signed in with the phone alone (the automatic sign-in without e-mail).
  EXPECT_EQ(Plain(paths::kRegister, Login("", "phone-pw", "15550001")).code, 200);
  auto byPhone = Plain(paths::kLogin, Login("", "phone-pw", "15550001"));
  ASSERT_EQ(byPhone.code, 200);
  EXPECT_NE(byPhone.dataObject->value("id", ""), id);
  // "15550001" and "+15550001" count as one number: the second spelling cannot register again, yet
  // it signs in to the existing account.
  EXPECT_EQ(Plain(paths::kRegister, Login("", "phone-pw", "+15550001")).code, Code(ResultCode::AccountExists));
  EXPECT_EQ(Plain(paths::kLogin, Login("", "phone-pw", "+15550001")).code, 200);
}

TEST_F(AccountRoutesTest, WrongPasswordAndUnknownAccountAnswerTheSame) {
  SignedIn("bob@example.com");
  // A known address with a wrong password, an unknown address and an unknown phone number. One
  // shared code keeps the sign-in answer from telling whether the account exists.
  for (auto record : {Login("bob@example.com", "wrong-pw"), Login("nobody@example.com", "secret-1"),
                      Login("", "secret-1", "1999999")}) {
    auto r = Plain(paths::kLogin, record);
    EXPECT_EQ(r.code, Code(ResultCode::WrongCredentials)) << record.dump();
    EXPECT_TRUE(r.isEmailOrPwdError());
    EXPECT_FALSE(r.dataObject);
  }
}

TEST_F(AccountRoutesTest, InvalidInputIsRefused) {
  struct Case {
    const char* path;
    json record;
  };
  // Nearly every record is well formed except for one field, so a failure points at one check. The
  // coin amounts are negative, fractional and a number sent as text. The test creates no account,
  // so the sign-in and reset records must be turned down for their shape before any lookup, which
  // would answer with a different code.
  const Case cases[] = {
      {paths::kRegister, Login("not-an-address", "secret-1")},
      {paths::kRegister, Login("a b@example.com", "secret-1")},
      {paths::kRegister, Login("ann@example", "secret-1")},
      {paths::kRegister, Login("ann@example.com", "short")},
      {paths::kRegister, Login("", "secret-1", "")},
      {paths::kRegister, Login("", "secret-1", "12ab")},
      {paths::kRegister, json{{"email", 5}, {"password", "secret-1"}}},
      {paths::kLogin, json{{"email", "ann@example.com"}}},
      {paths::kVisitorLogin, json{{"uuid", std::string(200, 'a')}}},
      {paths::kGetSecureCode, Login("nope", "")},
      {paths::kResetPwd, json{{"email", "ann@example.com"}, {"captcha", "123456"}, {"newPassword", "x"}}},
      {paths::kAddCoin, json{{"goldCoin", -5}, {"userId", "1"}}},
      {paths::kAddCoin, json{{"goldCoin", 2.5}, {"userId", "1"}}},
      {paths::kAddCoin, json{{"goldCoin", "5"}, {"userId", "1"}}},
  };
  for (const auto& c : cases) {
    auto r = Plain(c.path, c.record);
    // The path and record are printed because a failure inside the loop would otherwise not show
    // which case it was.
    EXPECT_EQ(r.code, Code(ResultCode::InvalidInput)) << c.path << " " << c.record.dump();
    EXPECT_FALSE(r.message.empty());
  }
  // A body that is no envelope at all.
  platform::HttpRequest bare{platform::HttpRequest::Method::Post, Url(paths::kLogin),
                             {{"Content-Type", "application/json"}}, "[1,2]", 5.0};
  // Sent with the bare client because Plain wraps its record in an envelope. The transport status
  // stays 200 even for a refused request; the result code travels in the body.
  auto answer = platform::HttpClient().Perform(bare);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(json::parse(answer.body).value("code", 0), Code(ResultCode::InvalidInput));
}

TEST_F(AccountRoutesTest, VisitorSignInKeepsTheAccountOfItsDevice) {
  // Signs in as a visitor and returns the account id. EXPECT does not stop the test, so value_or
  // supplies an empty object when the answer carries no data; the token check then fails and the
  // id comes back empty instead of an empty optional being read.
  auto visit = [&](const std::string& uuid, const std::string& userId) {
    auto r = Plain(paths::kVisitorLogin, json{{"uuid", uuid}, {"userId", userId}, {"timeZone", "+1"}});
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.dataObject.value_or(json::object()).value("token", "").size(), 64u);
    return r.dataObject.value_or(json::object()).value("id", "");
  };
  std::string first = visit("device-a", "");
  EXPECT_TRUE(ParseId(first));
  // The device finds its account again whether it sends the id or, as on the next line, leaves it
  // empty.
  EXPECT_EQ(visit("device-a", first), first);
  EXPECT_EQ(visit("device-a", ""), first);
  // Another device naming the first visitor's id gets an account of its own.
  std::string other = visit("device-b", first);
  EXPECT_NE(other, first);
  // Devices without an id share nothing; each keeps its account through its last id.
  std::string anonymous = visit("00000000-0000-0000-0000-000000000000", "");
  EXPECT_NE(visit("00000000-0000-0000-0000-000000000000", ""), anonymous);
  EXPECT_EQ(visit("00000000-0000-0000-0000-000000000000", anonymous), anonymous);
  // A registered account's id does not open it as a visitor.
  std::string registered = SignedIn("reg@example.com");
  // The sign-in itself still succeeds, as visit checks for 200, but it lands on a different
  // account.
  EXPECT_NE(visit("device-c", registered), registered);
}

TEST_F(AccountRoutesTest, ResetByCodeFromTheMailOutbox) {
  SignedIn("cat@example.com", "old-password");
  EXPECT_EQ(Plain(paths::kGetSecureCode, json{{"email", "nobody@example.com"}}).code,
            Code(ResultCode::UnknownAccount));
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", "cat@example.com"}}).code, 200);
  // The code is read from the outbox, since the answer to the request is checked for nothing but
  // its result code.
  std::string code = LastResetCode("cat@example.com");
  ASSERT_EQ(code.size(), 6u);
  // Picks a guess that differs from the real code whatever that is: for "000000" it sends
  // "111111", otherwise "000000".
  std::string wrong = code == "000000" ? "111111" : "000000";
  // The address can be replaced so that a valid code can also be tried against an account it was
  // not issued for.
  auto reset = [&](const std::string& captcha, const std::string& email = "cat@example.com") {
    return Plain(paths::kResetPwd, json{{"email", email}, {"captcha", captcha}, {"newPassword", "new-password"}});
  };
  auto bad = reset(wrong);
  EXPECT_EQ(bad.code, Code(ResultCode::WrongCode));
  EXPECT_FALSE(bad.message.empty());
  EXPECT_EQ(reset(code, "nobody@example.com").code, Code(ResultCode::UnknownAccount));
  // The same code still works here, so neither one wrong guess nor its use with another address
  // has spent it. This call must come after those two, because success consumes the code.
  EXPECT_EQ(reset(code).code, 200);
  EXPECT_EQ(Plain(paths::kLogin, Login("cat@example.com", "old-password")).code, Code(ResultCode::WrongCredentials));
  EXPECT_EQ(Plain(paths::kLogin, Login("cat@example.com", "new-password")).code, 200);
  // A used code is gone.
  EXPECT_EQ(reset(code).code, Code(ResultCode::WrongCode));
}

TEST_F(AccountRoutesTest, ResetCodesRunOutOfTimeAndAttempts) {
  SignedIn("dan@example.com");
  auto reset = [&](const std::string& captcha) {
    return Plain(paths::kResetPwd,
                 json{{"email", "dan@example.com"}, {"captcha", captcha}, {"newPassword", "new-password"}})
        .code;
  };
  // Expired.
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", "dan@example.com"}}).code, 200);
  std::string code = LastResetCode("dan@example.com");
  // Moves the service's clock on by 960 seconds instead of waiting. The code sent next is the
  // right one, so its age alone explains the refusal.
  Advance(16 * 60);
  EXPECT_EQ(reset(code), Code(ResultCode::WrongCode));
  // Five wrong tries void even the right code.
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", "dan@example.com"}}).code, 200);
  // Read again because the second request issued a new code; the variable still holds the expired
  // one.
  code = LastResetCode("dan@example.com");
  std::string wrong = code == "999999" ? "888888" : "999999";
  // Each of the five tries gets the plain wrong-code answer. The sixth, with the right code, gets
  // the same answer, so the caller is not told that the code has been voided.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(reset(wrong), Code(ResultCode::WrongCode));
  EXPECT_EQ(reset(code), Code(ResultCode::WrongCode));
  // A new code works.
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", "dan@example.com"}}).code, 200);
  // A fresh request also clears the effect of the used-up tries, so the account is not locked out
  // of resetting.
  EXPECT_EQ(reset(LastResetCode("dan@example.com")), 200);
}

TEST_F(AccountRoutesTest, RefreshNeedsALiveSignIn) {
  std::string id = SignedIn("eve@example.com");
  // The last argument names the calling account; the record itself is empty.
  auto refresh = Plain(paths::kRefreshToken, json::object(), id);
  ASSERT_EQ(refresh.code, 200);
  ASSERT_TRUE(refresh.dataObject);
  std::string token = refresh.dataObject->value("token", "");
  EXPECT_EQ(token.size(), 64u);
  // The test clock counts milliseconds and expireTime counts seconds, hence the division:
  // 1,700,000,000,000 becomes 1,700,000,000. A missing field defaults to 0 and fails the
  // comparison.
  EXPECT_GT(refresh.dataObject->value("expireTime", std::int64_t{0}), now.load() / 1000);
  auto second = Plain(paths::kRefreshToken, json::object(), id);
  EXPECT_NE(second.dataObject.value_or(json::object()).value("token", ""), token);

  // Sessions expire.
  Advance(31LL * 24 * 3600);
  // The account outlives its session, so the answer is NotSignedIn here, while an id with no
  // account, or no id at all, gives UnknownAccount below.
  EXPECT_EQ(Plain(paths::kRefreshToken, json::object(), id).code, Code(ResultCode::NotSignedIn));
  // Signing in again and out again.
  ASSERT_EQ(Plain(paths::kLogin, Login("eve@example.com", "secret-1")).code, 200);
  EXPECT_EQ(Plain(paths::kRefreshToken, json::object(), id).code, 200);
  EXPECT_EQ(Plain(paths::kLogout, json::object(), id).code, 200);
  EXPECT_EQ(Plain(paths::kRefreshToken, json::object(), id).code, Code(ResultCode::NotSignedIn));
  EXPECT_EQ(Plain(paths::kRefreshToken, json::object(), "987654321").code, Code(ResultCode::UnknownAccount));
  EXPECT_EQ(Plain(paths::kRefreshToken, json::object()).code, Code(ResultCode::UnknownAccount));
}

TEST_F(AccountRoutesTest, DeletionRemovesTheAccountForGood) {
  std::string id = SignedIn("fay@example.com");
  // Gives the account a balance first, so that the zero read at the end shows that nothing passed
  // to its successor.
  ASSERT_EQ(Plain(paths::kAddCoin, json{{"goldCoin", 50}, {"userId", id}}, id).code, 200);
  EXPECT_EQ(Plain(paths::kDeleteAccount, json::object(), id).code, 200);
  EXPECT_EQ(Plain(paths::kLogin, Login("fay@example.com", "secret-1")).code, Code(ResultCode::WrongCredentials));
  // The account is looked up before its session: once it is gone the answer is UnknownAccount, not
  // NotSignedIn.
  EXPECT_EQ(Plain(paths::kDeleteAccount, json::object(), id).code, Code(ResultCode::UnknownAccount));
  EXPECT_EQ(Plain(paths::kGetCoin, json{{"userId", id}}, id).code, Code(ResultCode::UnknownAccount));
  // The address is free again, under a new id: ids are never reused.
  std::string again = SignedIn("fay@example.com");
  EXPECT_NE(*ParseId(again), *ParseId(id));
  EXPECT_EQ(Plain(paths::kGetCoin, json{{"userId", again}}, again).goldCoin, 0);
}

TEST_F(AccountRoutesTest, CoinTopUpAddsAndSaturates) {
  std::string id = SignedIn("gus@example.com");
  // The record's userId and the caller are the same id, because the route refuses a record that
  // names another account.
  auto add = [&](std::int64_t gold) { return Plain(paths::kAddCoin, json{{"goldCoin", gold}, {"userId", id}}, id); };
  auto r = add(120);
  EXPECT_EQ(r.code, 200);
  EXPECT_EQ(r.goldCoin, 120);
  EXPECT_EQ(add(30).goldCoin, 150);
  // The balance is 150, so adding kMaxGems would overshoot by 150; the sum is capped at kMaxGems
  // and the excess is dropped.
  EXPECT_EQ(add(kMaxGems).goldCoin, kMaxGems);
  // The cap applies to the sum, not to the request: a single amount above kMaxGems is refused
  // outright, and the read below shows the balance unchanged.
  EXPECT_EQ(add(kMaxGems + 1).code, Code(ResultCode::InvalidInput));
  auto get = Plain(paths::kGetCoin, json{{"userId", id}}, id);
  EXPECT_EQ(get.goldCoin, kMaxGems);
  // The balance is reported both in the envelope and inside its data object, and the two must
  // agree.
  EXPECT_EQ(get.dataObject.value_or(json::object()).value("goldCoin", std::int64_t{0}), kMaxGems);
  auto login = Plain(paths::kLogin, Login("gus@example.com", "secret-1"));
  EXPECT_EQ(login.goldCoin, kMaxGems);
}

TEST_F(AccountRoutesTest, OneAccountCannotActOnAnother) {
  std::string a = SignedIn("hal@example.com");
  std::string b = SignedIn("ivy@example.com");
  // A signed-in caller naming another account in the coin record.
  EXPECT_EQ(Plain(paths::kAddCoin, json{{"goldCoin", 99}, {"userId", b}}, a).code, Code(ResultCode::InvalidInput));
  // Read as the second account itself, to show that the refused top-up left no trace there.
  EXPECT_EQ(Plain(paths::kGetCoin, json{{"userId", b}}, b).goldCoin, 0);
  // An account that is signed out cannot be deleted, refreshed, topped up or written to.
  ASSERT_EQ(Plain(paths::kLogout, json::object(), a).code, 200);
  EXPECT_EQ(Plain(paths::kDeleteAccount, json::object(), a).code, Code(ResultCode::NotSignedIn));
  EXPECT_EQ(Plain(paths::kAddCoin, json{{"goldCoin", 5}, {"userId", a}}, a).code, Code(ResultCode::NotSignedIn));
  EXPECT_EQ(Plain(paths::kRefreshToken, json::object(), a).code, Code(ResultCode::NotSignedIn));
  EXPECT_FALSE(UploadWallet(a, 1000));
  // Loading still works after sign-out, and the refused upload of 1000 did not reach the save. If
  // no save came back, the lookup would yield null, which is not equal to 0, so the check would
  // fail.
  EXPECT_EQ(LoadWallet(a).value_or(json::object())["clientData"]["wallet"]["gem"], 0);
  // Proves that the refused deletion left the account in place, and signs it in again for the last
  // step, which needs a live session.
  EXPECT_EQ(Plain(paths::kLogin, Login("hal@example.com", "secret-1")).code, 200);
  // B signing out leaves A signed in.
  ASSERT_EQ(Plain(paths::kLogout, json::object(), b).code, 200);
  EXPECT_EQ(Plain(paths::kRefreshToken, json::object(), a).code, 200);
}

}  // namespace
}  // namespace dd::services::testing
