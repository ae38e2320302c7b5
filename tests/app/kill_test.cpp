// The kill test: the game plays headless on one data folder and is killed with SIGKILL again and
// again, at random moments and (through strace's fault injection) at the store's own fdatasync
// inside a commit. After every kill the store passes SQLite's integrity check, the save under
// "DB" is the last one committed (never older, never half), and the next start loads it.
// DD_KILLS sets the number of kills (tools/killtest runs many), DD_KILL_SEED the random seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>

#include "game/save/db_json.h"
#include "tests/app/game_process.h"

using namespace dd;
using namespace dd::app::test;

namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// What one process's commit trace says about the "DB" text.
struct TraceFacts {
  std::optional<std::uint64_t> committed;  // the last DB text whose commit completed
  std::optional<std::uint64_t> pending;    // a DB text whose commit began and did not end
  int commits = 0;
  bool diedInCommit = false;  // the trace ends inside a commit
};

TraceFacts ReadTrace(const fs::path& file) {
  const std::string dbKey = std::to_string(Fingerprint("DB")) + ":";
  TraceFacts facts;
  std::optional<std::uint64_t> open;
  bool inCommit = false;
  std::istringstream lines(ReadText(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("begin", 0) == 0) {
      inCommit = true;
      open.reset();
      if (auto at = line.find(" " + dbKey); at != std::string::npos)
        open = std::stoull(line.substr(at + 1 + dbKey.size()));
    } else if (line == "commit") {
      inCommit = false;
      ++facts.commits;
      if (open) facts.committed = open;
    } else if (line == "rollback") {
      inCommit = false;
    }
  }
  facts.diedInCommit = inCommit;
  if (inCommit) facts.pending = open;
  return facts;
}

struct Save {
  std::optional<std::uint64_t> fingerprint;
  int bestTotalFloor = 0;
};

}  // namespace

TEST(KillTest, NoKillLosesOrBreaksACommittedSave) {
  const int kills = EnvInt("DD_KILLS", 24);
  const unsigned seed = static_cast<unsigned>(EnvInt("DD_KILL_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
  std::mt19937 rng(seed);
  const bool strace = HaveStrace();
  if (!strace) std::printf("kill test: strace is missing; every kill is at a random moment\n");
  TempDir dir;
  const fs::path data = dir.path / "data";
  const fs::path store = data / "settings.sqlite3";
  Save last;
  int inCommit = 0, commits = 0, committedKills = 0;

  for (int i = 0; i < kills; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i + 1) + " of " + std::to_string(kills) + ", seed " + std::to_string(seed));
    const fs::path trace = dir.path / ("trace-" + std::to_string(i));
    std::vector<std::string> argv;
    // Every third kill lands on a random fdatasync of the store: inside a commit.
    const bool atSync = strace && i % 3 == 2;
    if (atSync) {
      const int n = std::uniform_int_distribution<int>(1, 16)(rng);
      argv = {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fdatasync,fsync",
              "-e", "inject=fdatasync,fsync:signal=KILL:when=" + std::to_string(n)};
    }
    for (const char* a : {GameBinary(), "--headless", "--autoplay", "100000", "--data-dir"}) argv.emplace_back(a);
    argv.push_back(data.string());
    argv.insert(argv.end(), {"--seed", std::to_string(rng() % 100000)});
    Process game(argv, {{"DD_STORE_TRACE", trace.string()}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                 dir.path / "out.txt", dir.path / "err.txt");
    ASSERT_TRUE(game.Started());
    std::optional<int> status;
    if (atSync) {
      status = game.Wait(std::chrono::seconds(30));
    } else {
      status = game.Wait(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 1500)(rng)));
    }
    if (!status) {
      game.Kill();
      status = game.Wait(std::chrono::seconds(10));
    }
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
        << "the game ended by itself before the kill: " << ReadText(dir.path / "err.txt");

    const TraceFacts facts = ReadTrace(trace);
    commits += facts.commits;
    inCommit += facts.diedInCommit ? 1 : 0;
    const StoreSnapshot snap = ReadStore(store);
    if (!fs::exists(store)) {
      EXPECT_EQ(facts.commits, 0) << "commits were made, yet there is no file";
      continue;
    }
    ASSERT_EQ(snap.integrity, "ok");
    for (const std::string& key : snap.keys) EXPECT_EQ(key.rfind("DB.", 0), std::string::npos) << "a backup: " << key;
    Save now;
    if (auto it = snap.texts.find("DB"); it != snap.texts.end()) {
      now.fingerprint = Fingerprint(it->second);
      game::DbParseResult parsed = game::ParseDbJson(it->second);
      ASSERT_TRUE(parsed.ok) << parsed.error;
      EXPECT_EQ(parsed.ignoredMembers, 0);
      now.bestTotalFloor = parsed.db.bestTotalFloor;
    }
    // The last committed text, or the one whose commit was cut short once its data was on disk;
    // with no commit in this process, the previous one's.
    const std::optional<std::uint64_t> committed = facts.committed ? facts.committed : last.fingerprint;
    EXPECT_TRUE(now.fingerprint == committed || (facts.pending && now.fingerprint == facts.pending))
        << "the save is not the last one committed";
    EXPECT_GE(now.bestTotalFloor, last.bestTotalFloor) << "the start before this kill did not load the save";
    committedKills += facts.committed ? 1 : 0;
    last = now;
  }

  // A last start loads the save and ends cleanly.
  Process restart({GameBinary(), "--headless", "--frames", "60", "--data-dir", data.string()},
                  {{"ASAN_OPTIONS", "detect_leaks=0"}}, dir.path / "out.txt", dir.path / "err.txt");
  std::optional<int> status = restart.Wait(std::chrono::seconds(60));
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ReadText(dir.path / "err.txt");
  const StoreSnapshot snap = ReadStore(store);
  EXPECT_EQ(snap.integrity, "ok");
  ASSERT_TRUE(snap.texts.count("DB"));
  game::DbParseResult parsed = game::ParseDbJson(snap.texts.at("DB"));
  ASSERT_TRUE(parsed.ok);
  EXPECT_GE(parsed.db.bestTotalFloor, last.bestTotalFloor);
  for (const std::string& key : snap.keys) EXPECT_EQ(key.rfind("DB.", 0), std::string::npos) << "a backup: " << key;
  std::printf("kill test: %d kills (%d inside a commit, %d after a commit of their own), %d commits, best floor %d, "
              "seed %u, nothing lost\n",
              kills, inCommit, committedKills, commits, parsed.db.bestTotalFloor, seed);
}
