// The wallet across sign-ins with the poll started at every sign-in, as the shell does: the
// sign-in's wallet load waits for the poll's own, a failed load changes nothing, and an account
// switched while a poll or a claim is on its way gets none of the other account's gems.
#include <gtest/gtest.h>

#include "tests/commerce/payment_client_fixture.h"

namespace dd::commerce::testing {
namespace {

using services::Fault;

class WalletSignInTest : public PaymentClientTest {
 protected:
  WalletSignInTest() {
    // The shell's wiring: the poll starts at every sign-in and stops at the sign-out.
    login->hooks.startRechargeChecks = [this] {
      if (failNextLoad) service->InjectFault(Fault::ServerError, 1);
      failNextLoad = false;
      pay->StartCheckWebRecharge(true);
    };
    login->hooks.stopRechargeChecks = [this] { pay->StopCheckWebRecharge(); };
    LoadCatalogue();
    miner = login->loginId();
  }

  void SignOut() {
    ASSERT_EQ(Await<account::LoginEmpty>([&](auto cb) { return login->SendLogout(cb); }).code, 200);
  }
  void SignIn(const std::string& email) {
    ASSERT_EQ(Login(*login, email, "secret-1").code, 200);
    ASSERT_TRUE(world.StepUntil([&] { return pay->balanceLoaded() && !pay->busy(); }, 20));
  }
  // The wallet of the account signed in now, read with its own session.
  std::int64_t Wallet() { return ServiceWallet().value_or(-1); }
  // Stores a balance as another device of the account would.
  bool UploadWallet(std::int64_t gems) {
    bool done = false, ok = false;
    PayManager::SaveData(gems, [&](bool r) {
      ok = r;
      done = true;
    });
    EXPECT_TRUE(world.StepUntil([&] { return done; }, 20));
    return ok;
  }

  std::string miner;
  // The wallet load of the next sign-in gets a failed answer.
  bool failNextLoad = false;
};

TEST_F(WalletSignInTest, SignInTakesTheWalletAndUploadsNothingOverIt) {
  // Bought elsewhere: the wallet holds 500 while this save holds 0.
  SignOut();
  EXPECT_EQ(SaveGems(), 0);
  ASSERT_EQ(Register(*login, "other@example.com", "secret-1").code, 200);
  SignIn("other@example.com");
  ASSERT_TRUE(UploadWallet(500));
  SignOut();

  // Both wallet loads at the sign-in (the poll's and the account client's) take 500.
  SignIn("other@example.com");
  EXPECT_EQ(SaveGems(), 500);
  EXPECT_FALSE(pay->uploadPending());
  EXPECT_EQ(Wallet(), 500);

  // A sign-in whose wallet load fails leaves the wallet alone; the next poll takes it.
  SignOut();
  failNextLoad = true;
  ASSERT_EQ(Login(*login, "other@example.com", "secret-1").code, 200);
  world.StepUntil([&] { return !pay->busy(); }, 20);
  EXPECT_FALSE(pay->uploadPending()) << "nothing read: nothing to send";
  Poll();
  EXPECT_TRUE(pay->balanceLoaded());
  EXPECT_EQ(SaveGems(), 500);
  EXPECT_EQ(Wallet(), 500);
}

TEST_F(WalletSignInTest, AnAccountSwitchedDuringAPollOrAClaimGetsNoneOfTheOthersGems) {
  ASSERT_EQ(Register(*login, "other@example.com", "secret-1").code, 200);
  // The miner's order is paid; a poll is on its way when the player switches accounts.
  ASSERT_TRUE(PressOnPage(NewLink(0), "pay"));
  pay->RequestRewardList();
  ASSERT_TRUE(pay->pollInFlight());
  SignOut();
  SignIn("other@example.com");
  world.StepUntil([&] { return !pay->busy(); }, 20);
  EXPECT_EQ(grants, 0);
  EXPECT_EQ(SaveGems(), 0);
  EXPECT_EQ(Wallet(), 0);

  // Back to the miner: the order is granted to it, once; this time the switch comes while its
  // claim is on its way.
  SignOut();
  SignIn("miner@example.com");
  pay->RequestRewardList();
  ASSERT_TRUE(world.StepUntil([&] { return grants == 1; }, 20));
  ASSERT_TRUE(pay->pollInFlight()) << "the claim is on its way";
  EXPECT_EQ(SaveGems(), 200);
  SignOut();
  SignIn("other@example.com");
  Poll();
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(SaveGems(), 0);
  EXPECT_EQ(Wallet(), 0);

  SignOut();
  SignIn("miner@example.com");
  Poll();
  EXPECT_EQ(grants, 1);
  EXPECT_EQ(SaveGems(), 200);
  EXPECT_EQ(Wallet(), 200);
  EXPECT_FALSE(pay->uploadPending());
}

}  // namespace
}  // namespace dd::commerce::testing
