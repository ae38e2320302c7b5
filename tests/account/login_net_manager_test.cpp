// The account client against the real service on loopback, through the real envelope: every
// sender, the remembered user, the slot bookkeeping, the automatic sign-in, the service's
// faults and two clients side by side.
#include "account/login_net_manager.h"

#include <gtest/gtest.h>

#include "account/player_prefs_mgr.h"
#include "account/remembered_user.h"
#include "framework/util.h"
#include "platform/log.h"
#include "tests/account/account_service_fixture.h"

namespace dd::account::testing {
namespace {

using Resp = LoginNetManager::Response<LoginEmpty>;

// Follows one address from registration through a refused sign-in to an accepted one, checking
// after each step what the client, the settings store and the secret store hold.
TEST_F(AccountServiceTest, RegisterSignInAndWrongPassword) {
  EXPECT_EQ(Register(*client, "ann@example.com", "secret-1").code, 200);
  // The address alone decides that this is a duplicate, although the password differs. The first
  // password stays in force, as the sign-in below shows.
  EXPECT_EQ(Register(*client, "ann@example.com", "secret-2").code, 1002205);

  // A wrong password: signed out, nothing remembered, the inputs marked.
  int marked = 0;
  client->hooks.markLoginInputs = [&] { ++marked; };
  auto wrong = Login(*client, "ann@example.com", "secret-9");
  EXPECT_EQ(wrong.code, 1002206);
  EXPECT_FALSE(wrong.message.empty());
  EXPECT_FALSE(client->isLogin());
  EXPECT_EQ(marked, 1);
  // The helper flushes the vault before it looks, so a write still in the queue cannot be missed.
  EXPECT_FALSE(RememberedPassword());

  // One request at a time.
  LoginNetSendLogin d{{}, "ann@example.com", "secret-1", ""};
  bool done = false;
  EXPECT_TRUE(client->SendLogin(d, [&](const auto&) { done = true; }, false));
  // A sender that refuses returns false and never runs its callback; FAIL would expose a call. The
  // limit spans different senders, since a visitor sign-in is turned away as well.
  EXPECT_FALSE(client->SendLogin(d, [](const auto&) { FAIL(); }, false));
  EXPECT_FALSE(client->SendVisitorLogin([](const auto&) { FAIL(); }));
  // The refused calls must not disturb the first request, which still completes.
  ASSERT_TRUE(world.StepUntil([&] { return done; }));

  ASSERT_TRUE(client->isLogin());
  auto id = ParseLoginId(client->loginId());
  ASSERT_TRUE(id);
  EXPECT_EQ(client->account(), "ann@example.com");
  // First account on this device: slot 1, current; the last user is remembered, the password
  // only in the secret store.
  EXPECT_EQ(store.GetInt(std::to_string(*id)), 1);
  EXPECT_EQ(store.GetInt("cur_login_index"), 1);
  EXPECT_EQ(store.GetString("cur_login_id"), client->loginId());
  EXPECT_EQ(RememberedUser::Account(), "ann@example.com");
  EXPECT_EQ(RememberedUser::Id(), id);
  EXPECT_FALSE(store.HasKey("user_last_password"));
  EXPECT_EQ(RememberedPassword(), "secret-1");
}

// Follows the slots through a change of accounts: the phone account takes slot 1, signing out
// moves the index to 2, the visitor takes slot 2, and the phone account then returns to slot 1.
TEST_F(AccountServiceTest, PhoneSignInVisitorSignInAndSlots) {
  EXPECT_EQ(Register(*client, "", "secret-1", "+15550100").code, 200);
  // Registered with a leading plus and signed in without it: both spellings must reach the same
  // account, while the device remembers the number as it was typed here.
  EXPECT_EQ(Login(*client, "", "secret-1", "15550100").code, 200);
  const std::string first = client->loginId();
  EXPECT_EQ(RememberedUser::Phone(), "15550100");

  auto out = Await<LoginEmpty>([&](auto cb) { return client->SendLogout(cb); });
  EXPECT_EQ(out.code, 200);
  EXPECT_FALSE(client->isLogin());
  // The next account new to this device will take this slot; the current index moves with it
  // although nobody is signed in.
  EXPECT_EQ(store.GetInt("user_index"), 2);
  EXPECT_EQ(store.GetInt("cur_login_index"), 2);
  EXPECT_EQ(RememberedUser::Phone(), "");
  EXPECT_FALSE(RememberedUser::Id());
  EXPECT_FALSE(RememberedPassword());
  // `gems` is an optional, so this also proves that the hook was called with 0 and not merely left
  // unset.
  EXPECT_EQ(gems, 0);
  // With nobody signed in there is nothing to end, so the sender refuses and its callback stays
  // silent.
  EXPECT_FALSE(client->SendLogout([](const Resp&) { FAIL(); }));

  // The visitor of this device keeps its account between sign-ins.
  auto v1 = Await<LoginNetBackVisitorLogin>([&](auto cb) { return client->SendVisitorLogin(cb); });
  ASSERT_EQ(v1.code, 200);
  const std::string visitor = client->loginId();
  EXPECT_EQ(RememberedUser::VisitorId(), ParseLoginId(visitor));
  EXPECT_EQ(store.GetInt(visitor), 2);
  // Sent while the visitor is still signed in. It must return the same account and not create a
  // second one.
  auto v2 = Await<LoginNetBackVisitorLogin>([&](auto cb) { return client->SendVisitorLogin(cb); });
  ASSERT_EQ(v2.code, 200);
  EXPECT_EQ(client->loginId(), visitor);

  // Back to the first account: its slot is current again.
  EXPECT_EQ(Login(*client, "", "secret-1", "15550100").code, 200);
  // The visitor never signed out: signing in to another account replaces the current one directly.
  EXPECT_EQ(client->loginId(), first);
  EXPECT_EQ(store.GetInt("cur_login_index"), 1);
}

// The code travels by mail, so the test reads it from the service's outbox as a user would read
// the message.
TEST_F(AccountServiceTest, ResetByMailedCodeAndTokenRefresh) {
  ASSERT_EQ(Register(*client, "bo@example.com", "old-pass").code, 200);
  auto sent = Await<LoginEmpty>([&](auto cb) { return client->SendGetSecureCode({{}, "bo@example.com"}, cb); });
  ASSERT_EQ(sent.code, 200);
  const std::string code = LastResetCode("bo@example.com");
  ASSERT_EQ(code.size(), 6u);

  // The wrong code must differ from the real one even if that happens to be 000000, in which case
  // 111111 is sent.
  auto wrong = Await<LoginNetBackResetPwd>(
      [&](auto cb) { return client->SendResetPwd({{}, code == "000000" ? "111111" : "000000", "bo@example.com", "new-pass"}, cb); });
  EXPECT_EQ(wrong.code, 1002201);
  auto reset =
      Await<LoginNetBackResetPwd>([&](auto cb) { return client->SendResetPwd({{}, code, "bo@example.com", "new-pass"}, cb); });
  // The earlier wrong try did not use up the mailed code.
  EXPECT_EQ(reset.code, 200);
  EXPECT_EQ(Login(*client, "bo@example.com", "old-pass").code, 1002206);
  ASSERT_EQ(Login(*client, "bo@example.com", "new-pass").code, 200);

  auto refreshed = Await<LoginNetBackRefreshToken>([&](auto cb) { return client->SendRefreshToken(cb); });
  ASSERT_EQ(refreshed.code, 200);
  ASSERT_TRUE(refreshed.dataObject);
  // Both values are on the same time scale, so a fresh token must expire later than the current
  // local time.
  EXPECT_GT(refreshed.dataObject->expireTime, framework::Util::localTimeStamp());
  EXPECT_EQ(client->tokenExpireTime(), refreshed.dataObject->expireTime);
  EXPECT_EQ(refreshed.dataObject->token.size(), 64u);
}

// Without a sign-in both deletion senders refuse. With one, the account is erased at the service
// and this device is left as after a sign-out.
TEST_F(AccountServiceTest, DeletionNeedsASignInAndReallyDeletes) {
  EXPECT_FALSE(client->SendDeleteAccount([](const Resp&) { FAIL(); }));
  EXPECT_FALSE(client->SendAccountDeletion([](const Resp&) { FAIL(); }));
  ASSERT_EQ(Register(*client, "cy@example.com", "secret-1").code, 200);
  ASSERT_EQ(Login(*client, "cy@example.com", "secret-1").code, 200);
  auto del = Await<LoginEmpty>([&](auto cb) { return client->SendDeleteAccount(cb); });
  EXPECT_EQ(del.code, 200);
  EXPECT_FALSE(client->isLogin());
  EXPECT_EQ(store.GetInt("user_index"), 2);
  EXPECT_FALSE(RememberedPassword());
  // The service no longer knows the account.
  EXPECT_EQ(Login(*client, "cy@example.com", "secret-1").code, 1002206);
  // Code 200 and not 1002205 shows that the address is free again.
  EXPECT_EQ(Register(*client, "cy@example.com", "secret-1").code, 200);
}

// Imitates app launches by adding new clients to the same world: each starts with empty memory and
// can know only what the settings store and the secret store kept.
TEST_F(AccountServiceTest, AutomaticSignInWithPasswordOrByRenewingTheSession) {
  ASSERT_EQ(Register(*client, "di@example.com", "secret-1").code, 200);
  ASSERT_EQ(Login(*client, "di@example.com", "secret-1").code, 200);
  const std::string id = client->loginId();
  client->hooks.loadWallet = [](std::int64_t, std::function<void(std::optional<std::int64_t>)> done) { done(42); };

  // A new launch: a fresh client, the same settings and secret store.
  auto restart = [&](const std::string& name) {
    auto& c = NewClient(name);
    // Hooks belong to a single client, so each launch needs its own wallet answer.
    c.hooks.loadWallet = [](std::int64_t, std::function<void(std::optional<std::int64_t>)> done) { done(42); };
    std::optional<bool> ok;
    // The callback also has to run when no sign-in is possible, or the wait below would time out.
    c.QuiteLoginLastUser([&](bool b) { ok = b; });
    EXPECT_TRUE(world.StepUntil([&] { return ok.has_value(); }));
    return std::make_pair(&c, ok.value_or(false));
  };
  auto [second, ok2] = restart("Launch2");
  EXPECT_TRUE(ok2);
  EXPECT_EQ(second->loginId(), id);
  // The 42 comes from the wallet hook and arrives through the gem hook, so an automatic sign-in
  // loads the wallet too.
  EXPECT_EQ(gems, 42);

  // Without a secret store no password is remembered; the last session is renewed instead.
  secrets->Erase("user_last_password");
  auto [third, ok3] = restart("Launch3");
  EXPECT_TRUE(ok3);
  EXPECT_EQ(third->loginId(), id);
  // No password was typed or stored, so the address must come from the remembered user.
  EXPECT_EQ(third->account(), "di@example.com");

  // Once signed out, nothing signs in by itself and the gems are 0.
  ASSERT_EQ(Await<LoginEmpty>([&](auto cb) { return third->SendLogout(cb); }).code, 200);
  // The sign-out has already set the gems to 0. Putting 7 there makes sure the 0 checked below was
  // written by the new launch.
  gems = 7;
  auto [fourth, ok4] = restart("Launch4");
  EXPECT_FALSE(ok4);
  EXPECT_FALSE(fourth->isLogin());
  EXPECT_EQ(gems, 0);
}

// Uses the deletion as the request under test because it would lose the most if a failure were
// taken for success.
TEST_F(AccountServiceTest, EveryFaultGivesAClearFailureAndLosesNothing) {
  ASSERT_EQ(Register(*client, "ed@example.com", "secret-1").code, 200);
  ASSERT_EQ(Login(*client, "ed@example.com", "secret-1").code, 200);
  // The sign-in loads the wallet; a fault injected while that load is unanswered would hit it
  // and not the request under test.
  ASSERT_TRUE(world.StepUntil([&] { return gems.has_value(); }, 15.0));
  const std::string id = client->loginId();
  for (services::Fault fault : {services::Fault::Timeout, services::Fault::ServerError, services::Fault::Garbage,
                                services::Fault::EmptyAnswer}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // Hits one request only. The session has to survive it, since the next round sends with the
    // same sign-in.
    service->InjectFault(fault, 1);
    // A failure without a message: the screens read it as no network.
    auto del = Await<LoginEmpty>([&](auto cb) { return client->SendDeleteAccount(cb); });
    // The service's own refusals carry codes such as 1002206 with a message; -1 stands for an
    // answer that never arrived or could not be used.
    EXPECT_EQ(del.code, -1);
    EXPECT_TRUE(del.message.empty());
    EXPECT_TRUE(client->isLogin());
    EXPECT_EQ(client->loginId(), id);
    EXPECT_EQ(RememberedPassword(), "secret-1");
  }
  // The account survived every fault.
  EXPECT_EQ(Await<LoginNetBackRefreshToken>([&](auto cb) { return client->SendRefreshToken(cb); }).code, 200);
  // A sign-out needs no service: with none reachable it is done here at once.
  client->SetBaseUrl("http://127.0.0.1:1");
  auto out = Await<LoginEmpty>([&](auto cb) { return client->SendLogout(cb); });
  // Success is reported although the address cannot be reached, and everything remembered on the
  // device is cleared all the same.
  EXPECT_EQ(out.code, 200);
  EXPECT_FALSE(client->isLogin());
  EXPECT_FALSE(RememberedUser::Id());
  EXPECT_FALSE(RememberedPassword());
  EXPECT_EQ(gems, 0);
  client->SetBaseUrl(service->BaseUrl());
  service->InjectFault(services::Fault::ServerError, 1);
  // The single fault is spent on this attempt, so the same call succeeds right after it.
  EXPECT_EQ(Login(*client, "ed@example.com", "secret-1").code, -1);
  EXPECT_FALSE(client->isLogin());
  EXPECT_EQ(Login(*client, "ed@example.com", "secret-1").code, 200);

  // A local sign-out is not a deletion: the account signs in again afterwards.
  EXPECT_EQ(Await<LoginEmpty>([&](auto cb) { return client->SendAccountDeletion(cb); }).code, 200);
  // This sender differs from SendDeleteAccount: it only signs out here and leaves the account at
  // the service, which is why the last sign-in works.
  EXPECT_FALSE(client->isLogin());
  EXPECT_FALSE(client->SendAccountDeletion([](const Resp&) { FAIL(); }));
  EXPECT_EQ(Login(*client, "ed@example.com", "secret-1").code, 200);
}

// Both clients share one settings store and one secret store, so what keeps their accounts apart
// here is the id and session each one holds and the service's own checks.
TEST_F(AccountServiceTest, TwoClientsCannotActOnEachOthersAccounts) {
  LoginNetManager& other = NewClient("OtherDevice");
  ASSERT_EQ(Register(*client, "fa@example.com", "secret-a").code, 200);
  ASSERT_EQ(Register(other, "gu@example.com", "secret-b").code, 200);
  ASSERT_EQ(Login(*client, "fa@example.com", "secret-a").code, 200);
  // A valid address with the password of another existing account is still refused.
  EXPECT_EQ(Login(other, "fa@example.com", "secret-b").code, 1002206);
  ASSERT_EQ(Login(other, "gu@example.com", "secret-b").code, 200);
  EXPECT_NE(client->loginId(), other.loginId());

  // The other device deletes its own account only.
  ASSERT_EQ(Await<LoginEmpty>([&](auto cb) { return other.SendDeleteAccount(cb); }).code, 200);
  // The first client's session is untouched by the deletion of the other account.
  EXPECT_EQ(Await<LoginNetBackRefreshToken>([&](auto cb) { return client->SendRefreshToken(cb); }).code, 200);
  EXPECT_EQ(Login(other, "fa@example.com", "secret-a").code, 200);
  // Both clients now act for the same account, which sets up the shared sign-out below.
  EXPECT_EQ(other.loginId(), client->loginId());
  // Signing out on one device ends the session the other one shares.
  ASSERT_EQ(Await<LoginEmpty>([&](auto cb) { return other.SendLogout(cb); }).code, 200);
  // The service hears of it shortly after.
  ASSERT_TRUE(world.StepUntil([&] { return ReadFile(service->Layout().Log()).find("logout code 200") != std::string::npos; }, 15.0));
  // The client still believes it is signed in, so it sends; the service answers with the code for
  // an ended session, not the one for wrong credentials.
  EXPECT_EQ(Await<LoginNetBackRefreshToken>([&](auto cb) { return client->SendRefreshToken(cb); }).code, 1002207);
}

TEST_F(AccountServiceTest, NoSecretReachesEitherLog) {
  // Has to exist before the first request, or earlier log lines would escape the search.
  platform::LogCapture capture;
  ASSERT_EQ(Register(*client, "hi@example.com", "pw-Secret-77").code, 200);
  ASSERT_EQ(Login(*client, "hi@example.com", "pw-Secret-77").code, 200);
  auto refreshed = Await<LoginNetBackRefreshToken>([&](auto cb) { return client->SendRefreshToken(cb); });
  // The token is one of the strings searched for, so the test cannot go on without it.
  ASSERT_TRUE(refreshed.dataObject);
  ASSERT_EQ(Await<LoginEmpty>([&](auto cb) { return client->SendGetSecureCode({{}, "hi@example.com"}, cb); }).code, 200);
  const std::string code = LastResetCode("hi@example.com");
  ASSERT_EQ(Await<LoginNetBackResetPwd>([&](auto cb) {
              return client->SendResetPwd({{}, code, "hi@example.com", "pw-Newer-88"}, cb);
            }).code,
            200);
  // The reset ended the session.
  ASSERT_EQ(Login(*client, "hi@example.com", "pw-Newer-88").code, 200);
  ASSERT_EQ(Await<LoginEmpty>([&](auto cb) { return client->SendDeleteAccount(cb); }).code, 200);
  // Stops the service before its log is read, so that the searched text is complete.
  service->Stop();

  const std::string clientLog = capture.AllText();
  const std::string serviceLog = ReadFile(service->Layout().Log());
  // An empty log would pass every search below without proving anything.
  EXPECT_FALSE(serviceLog.empty());
  for (const std::string& secret :
       {std::string("pw-Secret-77"), std::string("pw-Newer-88"), refreshed.dataObject->token, code,
        std::string("hi@example.com"), std::string("requestData")}) {
    EXPECT_EQ(clientLog.find(secret), std::string::npos) << secret;
    EXPECT_EQ(serviceLog.find(secret), std::string::npos) << secret;
  }
}

// Needs no service: it only builds addresses and formats time zones.
TEST(LoginNetTable, EndpointsAndTimeZones) {
  bridge::testing::HeadlessWorld w;
  auto& c = w.world.CreateObject("C").AddComponent<LoginNetManager>();
  // The base ends in a slash and the results below have a single one at the join, so the two parts
  // must not double it.
  c.SetBaseUrl("https://tss.example/");
  EXPECT_EQ(c.Url(LoginNetType::Login), "https://tss.example/hpay/sys/login");
  EXPECT_EQ(c.Url(LoginNetType::AddCoin), "https://tss.example/ss-apis/acct/v1.0/extra_user/add_coin");
  EXPECT_EQ(c.Url(LoginNetType::Claim), "https://tss.example/hpay/reward/claim");
  EXPECT_EQ(c.Url(LoginNetType::LoadData), "https://tss.example/hpay/sys/sync/data/load");
  EXPECT_EQ(c.Url(LoginNetType::List_History), "https://tss.example/hpay/sys/hpay/web/reward/list_history");

  // POSIX rules count hours west of Greenwich as positive, so the sign flips: EST5 gives -5 and
  // IST-5:30 gives +5, with the half hour dropped. Zero carries no sign.
  for (auto [rule, want] : {std::pair{"EST5", "-5"}, std::pair{"UTC0", "0"}, std::pair{"IST-5:30", "+5"}}) {
    auto zone = platform::PosixTimeZone::Parse(rule);
    ASSERT_TRUE(zone) << rule;
    framework::Util::SetTimeZone(std::make_shared<platform::PosixTimeZone>(*zone));
    EXPECT_EQ(LoginNetManager::GetTimeZone(), want) << rule;
  }
  // The zone is set for the whole process, so it is cleared here to keep later tests unaffected.
  framework::Util::SetTimeZone(nullptr);
}

TEST(LoginIds, OnlyPositive64BitDecimalsAreIds) {
  // The largest signed 64-bit value is accepted, while one more, in the list below, is refused and
  // does not wrap round to a negative id.
  EXPECT_EQ(ParseLoginId("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(ParseLoginId("42"), 42);
  // The whole text must be plain digits: a sign, a leading space, an exponent or trailing letters
  // each spoil it. Ids also serve as keys in the settings store, so loose spellings must not get
  // through.
  for (const char* bad : {"", "0", "-1", "9223372036854775808", "12a", "../x", " 1", "1e3", "+5"})
    EXPECT_FALSE(ParseLoginId(bad)) << bad;
}

}  // namespace
}  // namespace dd::account::testing
