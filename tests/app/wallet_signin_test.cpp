// The gem wallet across sign-ins, as the game ships: the deepdelve executable in an offscreen
// window runs a UI script against its embedded services on a data folder of the test's own.
// Between the runs the test reads and sets the wallet in the services' own database file. A
// sign-in through the screen, the next start's automatic sign-in and a registration each keep
// what the wallet holds, and none of them sends a balance the wallet did not give.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/embedded_services.h"
#include "game/save/db_json.h"
#include "services/credentials.h"
#include "services/service.h"
#include "services/sqlite_store.h"
#include "tests/app/game_process.h"

using namespace dd;
using namespace dd::app::test;

namespace {

constexpr const char* kEmail = "wallet@example.com";
constexpr const char* kPassword = "secret-pass";

struct GameRun {
  int exitCode = -1;
  std::string err;
};

// Runs the script on the data folder; the services' log afterwards.
GameRun RunScript(const fs::path& work, const fs::path& data, const std::string& name, const std::string& script) {
  const fs::path file = work / (name + ".script");
  std::ofstream(file) << script;
  Process p({GameBinary(), "--offscreen", "--script", file.string(), "--data-dir", data.string(),
             "--screenshot-dir", work.string(), "--seed", "3"},
            {{"ASAN_OPTIONS", "detect_leaks=0"}, {"DD_ENVELOPE_SETTINGS", ""}}, work / (name + "-out.txt"),
            work / (name + "-err.txt"));
  GameRun r;
  std::optional<int> st = p.Wait(std::chrono::seconds(240));
  if (st && WIFEXITED(*st)) r.exitCode = WEXITSTATUS(*st);
  r.err = ReadText(work / (name + "-err.txt"));
  return r;
}

fs::path ServicesDb(const fs::path& data) {
  services::DataLayout layout{app::EmbeddedServicesDir(data)};
  return layout.Database();
}

std::unique_ptr<services::Store> OpenStore(const fs::path& data) {
  std::string error;
  fs::create_directories(app::EmbeddedServicesDir(data));
  auto store = services::SqliteStore::Open(ServicesDb(data), error);
  EXPECT_TRUE(store) << error;
  return store;
}

// The account, registered straight into the services' database with its wallet.
std::int64_t MakeAccount(const fs::path& data, std::int64_t gems) {
  auto store = OpenStore(data);
  auto id = store->CreateRegistered(kEmail, "", services::HashPassword(kPassword, 1000), 1'750'000'000);
  EXPECT_TRUE(id);
  EXPECT_TRUE(store->SetGems(*id, gems));
  return *id;
}

std::optional<std::int64_t> WalletOf(const fs::path& data, std::int64_t id) { return OpenStore(data)->Gems(id); }

// How many balance uploads the services' log lists for the account.
int Uploads(const fs::path& data, std::int64_t id) {
  services::DataLayout layout{app::EmbeddedServicesDir(data)};
  std::istringstream lines(ReadText(layout.Log()));
  int n = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find("sync/data/upload") != std::string::npos &&
        line.find("account " + std::to_string(id) + " ") != std::string::npos)
      ++n;
  return n;
}

// The gem count of the game's save as the last run left it.
std::optional<int> SavedGems(const fs::path& data) {
  StoreSnapshot snap = ReadStore(data / "settings.sqlite3");
  auto it = snap.texts.find("DB");
  if (it == snap.texts.end()) return std::nullopt;
  game::DbParseResult parsed = game::ParseDbJson(it->second);
  if (!parsed.ok) return std::nullopt;
  return parsed.db.statusDB.GoldCoin();
}

// How many times the services' log names the route.
int Requests(const fs::path& data, const std::string& route) {
  services::DataLayout layout{app::EmbeddedServicesDir(data)};
  const std::string log = ReadText(layout.Log());
  int n = 0;
  for (std::size_t at = log.find(route + " code"); at != std::string::npos; at = log.find(route + " code", at + 1)) ++n;
  return n;
}
int Loads(const fs::path& data) { return Requests(data, "sync/data/load"); }

// Signs in through the sign-in screen and lets the recharge poll run a few rounds.
const char* kSignInScript = R"(frames 30
wait 5
click AccountBtn
wait 1
click signIn
wait 1
expect loginBtn
click emailInput
type wallet@example.com
click pwdInput
type secret-pass
click titleText
wait 0.5
click loginBtn
wait 90
click AccountBtn
wait 1
expect logout
key esc
wait 60
)";

// A start on the same folder: the last user is signed in again without asking.
const char* kRestartScript = R"(frames 30
wait 90
click AccountBtn
wait 1
expect logout
key esc
wait 60
)";

const char* kRegisterScript = R"(frames 30
wait 5
click AccountBtn
wait 1
click regist
wait 1
click emailInput
type fresh@example.com
click pwdInput
type secret-pass
click pwdConfirmInput
type secret-pass
click privateText
wait 0.5
click signUpBtn
wait 1
expect confirm
click confirm
wait 90
click AccountBtn
wait 1
expect logout
key esc
wait 60
)";

}  // namespace

TEST(WalletSignIn, SignInAndTheNextStartsAutomaticSignInKeepTheWallet) {
  TempDir dir;
  const fs::path data = dir.path / "data";
  const std::int64_t id = MakeAccount(data, 500);

  GameRun first = RunScript(dir.path, data, "signin", kSignInScript);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_GE(Loads(data), 1) << "the sign-in reads the wallet";
  EXPECT_EQ(WalletOf(data, id), 500);
  EXPECT_EQ(SavedGems(data), 500) << "the save takes the wallet's count";
  EXPECT_EQ(Uploads(data, id), 0) << "nothing was spent or granted: nothing goes up";

  // Bought elsewhere meanwhile: the next start's automatic sign-in takes the new count.
  OpenStore(data)->SetGems(id, 700);
  const int configsBefore = Requests(data, "/hpay/app/config/get");
  GameRun second = RunScript(dir.path, data, "restart", kRestartScript);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // Every start asks for the catalogue and for both rating-guide switches.
  EXPECT_GE(Requests(data, "/hpay/app/config/get") - configsBefore, 3);
  EXPECT_EQ(WalletOf(data, id), 700);
  EXPECT_EQ(SavedGems(data), 700);
  EXPECT_EQ(Uploads(data, id), 0);
}

TEST(WalletSignIn, RegistrationUploadsNothingOverTheNewWallet) {
  TempDir dir;
  const fs::path data = dir.path / "data";
  GameRun r = RunScript(dir.path, data, "register", kRegisterScript);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto account = OpenStore(data)->FindByEmail("fresh@example.com");
  ASSERT_TRUE(account);
  EXPECT_EQ(WalletOf(data, account->id), 0);
  EXPECT_EQ(Uploads(data, account->id), 0);
}
