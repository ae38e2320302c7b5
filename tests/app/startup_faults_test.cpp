// The game executable against bad surroundings: a second game on the same data folder, a data
// folder that is a file, read-only or on a full disk, a damaged settings file, a game data file
// with a number beyond the reader, a layout with a reference loop, and the envelope settings of
// the data folder given. Each ends with a message in the player's words, never a crash, a hang
// or a good save overwritten.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <string>

#include "tests/app/game_process.h"

using namespace dd::app::test;

namespace {

struct Outcome {
  int exitCode = -1;  // -1: killed or still running at the limit
  std::string out, err;
};

Outcome RunGame(const TempDir& dir, std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
  args.insert(args.begin(), GameBinary());
  env.emplace("ASAN_OPTIONS", "detect_leaks=0");
  env.emplace("DD_ENVELOPE_SETTINGS", "");
  Process p(args, env, dir.path / "out.txt", dir.path / "err.txt");
  std::optional<int> st = p.Wait(std::chrono::seconds(60));
  Outcome o;
  if (st && WIFEXITED(*st)) o.exitCode = WEXITSTATUS(*st);
  o.out = ReadText(dir.path / "out.txt");
  o.err = ReadText(dir.path / "err.txt");
  return o;
}

// A tmpfs of `kib` KiB; not mounted where the system refuses (not root).
struct SmallDisk {
  explicit SmallDisk(int kib) {
    mounted = mount("tmpfs", dir.path.c_str(), "tmpfs", 0, ("size=" + std::to_string(kib) + "k").c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted) umount2(dir.path.c_str(), MNT_DETACH);
  }
  TempDir dir;
  bool mounted = false;
};

}  // namespace

TEST(StartupFaults, ASecondGameOnTheSameFolderIsRefused) {
  TempDir dir;
  const fs::path data = dir.path / "data";
  Process first({GameBinary(), "--headless", "--autoplay", "100000", "--data-dir", data.string()},
                {{"ASAN_OPTIONS", "detect_leaks=0"}}, dir.path / "first-out.txt", dir.path / "first-err.txt");
  // The first one holds the folder once its settings file exists.
  for (int i = 0; i < 600 && !fs::exists(data / "settings.sqlite3"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(data / "settings.sqlite3"));
  Outcome second = RunGame(dir, {"--headless", "--frames", "10", "--data-dir", data.string()});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_NE(second.err.find("another copy of the game (process"), std::string::npos) << second.err;
  EXPECT_FALSE(first.Wait(std::chrono::milliseconds(0)).has_value()) << "the first one plays on";
  first.Kill();
  first.Wait(std::chrono::seconds(10));
  // Its lock goes with it, however it ended.
  EXPECT_EQ(RunGame(dir, {"--headless", "--frames", "10", "--data-dir", data.string()}).exitCode, 0);
}

TEST(StartupFaults, UnusableDataFoldersAndFilesStopTheStartWithTheReason) {
  TempDir dir;
  const fs::path file = dir.path / "a-file";
  std::ofstream(file) << "not a folder";
  Outcome o = RunGame(dir, {"--headless", "--frames", "10", "--data-dir", file.string()});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("is a file, not a folder"), std::string::npos) << o.err;

  const fs::path damaged = dir.path / "damaged";
  fs::create_directories(damaged);
  const std::string junk(4096, '\x5a');
  std::ofstream(damaged / "settings.sqlite3", std::ios::binary) << junk;
  o = RunGame(dir, {"--headless", "--frames", "10", "--data-dir", damaged.string()});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("is damaged or is not a save file"), std::string::npos) << o.err;
  EXPECT_EQ(ReadText(damaged / "settings.sqlite3"), junk) << "left as it is";
}

TEST(StartupFaults, AFullDiskEndsHeadlessRunsWithAMessageAndKeepsTheLastGoodSave) {
  SmallDisk disk(2048);
  if (!disk.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  const fs::path data = disk.dir.path / "data";
  ASSERT_EQ(RunGame(dir, {"--headless", "--autoplay", "1", "--seed", "3", "--data-dir", data.string()}).exitCode, 0);
  const StoreSnapshot good = ReadStore(data / "settings.sqlite3");
  ASSERT_TRUE(good.texts.count("DB"));
  // Fill the disk to the last byte.
  {
    std::ofstream filler(disk.dir.path / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    for (int i = 0; i < 1024 && filler.write(block.data(), block.size()); ++i) {
    }
  }
  Outcome full = RunGame(dir, {"--headless", "--autoplay", "2", "--seed", "4", "--data-dir", data.string()});
  EXPECT_EQ(full.exitCode, 3);
  EXPECT_NE(full.out.find("run 2:"), std::string::npos) << "the session plays to its end";
  EXPECT_NE(full.err.find("the game could not be saved: the disk is full"), std::string::npos) << full.err;
  const StoreSnapshot after = ReadStore(data / "settings.sqlite3");
  EXPECT_EQ(after.integrity, "ok");
  EXPECT_EQ(after.texts.at("DB"), good.texts.at("DB")) << "the last good save is still there";

  // Room again: the next session loads and saves it.
  fs::remove(disk.dir.path / "filler");
  EXPECT_EQ(RunGame(dir, {"--headless", "--frames", "10", "--data-dir", data.string()}).exitCode, 0);

  // A read-only folder: nothing could be saved, so the start stops.
  ASSERT_EQ(mount(nullptr, disk.dir.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  Outcome ro = RunGame(dir, {"--headless", "--frames", "10", "--data-dir", data.string()});
  EXPECT_EQ(ro.exitCode, 1);
  EXPECT_NE(ro.err.find("is read-only"), std::string::npos) << ro.err;
}

TEST(StartupFaults, BadShippedFilesStopTheStartWithTheFileAndPlace) {
  TempDir dir;
  const fs::path assets = dir.path / "assets";
  fs::copy(fs::path(DD_TEST_DATA_DIR) / "../assets", assets, fs::copy_options::recursive);
  const fs::path data = dir.path / "data";

  // A layout with a loop: the start stops at once instead of hanging.
  std::string home = ReadText(assets / "ui/Home.json");
  const std::string components = "\"components\": {";
  home.insert(home.find(components) + components.size(), R"("Loop": {"type": "panel", "children": [{"ref": "Loop"}, {"ref": "Loop"}]}, )");
  std::ofstream(assets / "ui/Home.json") << home;
  Outcome o = RunGame(dir, {"--headless", "--frames", "10", "--data-dir", data.string()}, {{"DEEPDELVE_ASSETS", assets.string()}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("Home.json: components.Loop.children[0]: a reference loop"), std::string::npos) << o.err;
  fs::copy_file(fs::path(DD_TEST_DATA_DIR) / "../assets/ui/Home.json", assets / "ui/Home.json",
                fs::copy_options::overwrite_existing);

  // A number beyond the reader: the game's own error, not an escaped exception (exit 134).
  std::string miners = ReadText(assets / "data/miners.json");
  const std::size_t at = miners.find("\"attackVal\": ");
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = miners.find_first_of(",}", at);
  miners.replace(at, end - at, "\"attackVal\": 1e400");
  std::ofstream(assets / "data/miners.json") << miners;
  o = RunGame(dir, {"--headless", "--frames", "10", "--data-dir", data.string()}, {{"DEEPDELVE_ASSETS", assets.string()}});
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.err.find("game data"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("miners.json: .miners[0].attackVal is a number out of range"), std::string::npos) << o.err;
}

TEST(StartupFaults, EnvelopeSettingsAreReadFromTheDataFolderGiven) {
  TempDir dir;
  const fs::path data = dir.path / "data";
  // Services of their own (nothing answers there): their envelope settings are looked for in the
  // data folder given, not in the user's (the embedded services write theirs under services/).
  Outcome o = RunGame(dir, {"--headless", "--frames", "10", "--data-dir", data.string(), "--services", "http://127.0.0.1:9"});
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.err.find((data / "envelope.json").string()), std::string::npos) << o.err;
}
