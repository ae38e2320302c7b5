// The remembered password with a secret store that fails the ways a desktop keyring does: a
// password it cannot keep or cannot remove is told to the player, a password the service refuses
// at the automatic sign-in is forgotten, and a quit while the store blocks (an unlock prompt
// waiting for its answer) ends the process at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "account/remembered_user.h"
#include "account/secret_store.h"
#include "tests/account/account_service_fixture.h"

namespace dd::account::testing {
namespace {

// A memory store that refuses to keep or to remove while told to.
class FaultySecretStore : public ISecretStore {
 public:
  bool Store(const std::string& key, const std::string& secret) override {
    return !failKeep && inner.Store(key, secret);
  }
  std::optional<std::string> Lookup(const std::string& key) override { return inner.Lookup(key); }
  bool Erase(const std::string& key) override { return !failErase && inner.Erase(key); }
  std::string Name() const override { return "faulty"; }

  std::atomic<bool> failKeep{false}, failErase{false};
  MemorySecretStore inner;
};

class RememberedPasswordTest : public AccountServiceTest {
 protected:
  RememberedPasswordTest() {
    SecretVault::Install(faulty);
    client->hooks.showTips = [this](const std::string& text) { tips.push_back(text); };
  }
  // Runs until the vault's answers reached the main thread.
  void Settle() {
    SecretVault::Flush();
    world.StepUntil([] { return false; }, 0.2);
  }
  bool Told(const std::string& words) {
    for (const std::string& t : tips)
      if (t.find(words) != std::string::npos) return true;
    return false;
  }
  std::shared_ptr<FaultySecretStore> faulty = std::make_shared<FaultySecretStore>();
  std::vector<std::string> tips;
};

TEST_F(RememberedPasswordTest, APasswordThatCannotBeKeptOrRemovedIsToldToThePlayer) {
  ASSERT_EQ(Register(*client, "kim@example.com", "secret-1").code, 200);
  faulty->failKeep = true;
  ASSERT_EQ(Login(*client, "kim@example.com", "secret-1").code, 200);
  Settle();
  EXPECT_TRUE(Told("could not be kept")) << "only the log heard of it";
  EXPECT_FALSE(faulty->inner.Lookup(prefs_keys::kLastPassword));

  faulty->failKeep = false;
  tips.clear();
  ASSERT_EQ(Login(*client, "kim@example.com", "secret-1").code, 200);
  Settle();
  EXPECT_TRUE(tips.empty());
  EXPECT_EQ(faulty->inner.Lookup(prefs_keys::kLastPassword), "secret-1");

  // The keyring refuses the removal at the sign-out: signed out all the same, and told.
  faulty->failErase = true;
  ASSERT_EQ(Await<LoginEmpty>([&](auto cb) { return client->SendLogout(cb); }).code, 200);
  Settle();
  EXPECT_FALSE(client->isLogin());
  EXPECT_TRUE(Told("could not be removed"));
}

TEST_F(RememberedPasswordTest, APasswordTheServiceRefusesIsForgottenAtTheAutomaticSignIn) {
  ASSERT_EQ(Register(*client, "lu@example.com", "secret-1").code, 200);
  ASSERT_EQ(Login(*client, "lu@example.com", "secret-1").code, 200);
  Settle();
  // Changed elsewhere: the remembered one is now wrong.
  faulty->inner.Store(prefs_keys::kLastPassword, "secret-old");
  int marked = 0;
  client->hooks.markLoginInputs = [&] { ++marked; };
  std::optional<bool> signedIn;
  client->QuiteLoginLastUser([&](bool ok) { signedIn = ok; });
  ASSERT_TRUE(world.StepUntil([&] { return signedIn.has_value(); }, 15.0));
  EXPECT_FALSE(*signedIn);
  Settle();
  EXPECT_FALSE(faulty->inner.Lookup(prefs_keys::kLastPassword)) << "forgotten, not sent again at every start";
  EXPECT_TRUE(Told("was not accepted"));
  EXPECT_EQ(marked, 0) << "no screen the player did not fill in is marked";
}

// Blocks every lookup until the process ends, as an unlock prompt nobody answers does.
class PromptingSecretStore : public ISecretStore {
 public:
  bool Store(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> Lookup(const std::string&) override {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [] { return false; });
    return std::nullopt;
  }
  bool Erase(const std::string&) override { return false; }
  std::string Name() const override { return "prompting"; }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
};

TEST(SecretVaultDeathTest, AQuitWhileTheStoreBlocksEndsTheProcessAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // A process that still waits after 10 s is stopped by the alarm, and the test fails.
        alarm(10);
        SecretVault::Install(std::make_shared<PromptingSecretStore>());
        SecretVault::Lookup(prefs_keys::kLastPassword, [](std::optional<std::string>) {});
        usleep(100 * 1000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dd::account::testing
