// The settings store and the data folder against bad files and bad disks: damaged, foreign,
// truncated and empty files, rows of kinds the store cannot read, a full disk and a read-only
// folder (on a small tmpfs, which needs root), and two processes on one folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/data_folder_lock.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "tests/support/temp_dir.h"

namespace dd::platform {
namespace {

namespace fs = std::filesystem;

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("dd-faults") {}
};

// A tmpfs of `kib` KiB on a fresh folder, unmounted at the end; Mounted() is false where the
// system refuses (not root).
struct SmallDisk {
  explicit SmallDisk(int kib) {
    const std::string options = "size=" + std::to_string(kib) + "k";
    mounted = mount("tmpfs", dir.path.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  // This body runs before `dir` is destroyed, so the mount is gone before its folder is.
  // MNT_DETACH detaches it even while a file on it is still open.
  ~SmallDisk() {
    if (mounted) umount2(dir.path.c_str(), MNT_DETACH);
  }
  // Remounts in place, so the files stay. Linux refuses this while a file on the mount is open for
  // writing.
  bool ReadOnly() { return mount(nullptr, dir.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }
  TempDir dir;
  bool mounted = false;
};

// Changes the file through plain SQLite, past the store. The message is copied before it is freed
// and the handle closed before the last assertion, which may return early. That return leaves only
// this helper, not the calling test.
void ExecRaw(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns.
void WriteFile(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A store file of many pages, with a save under "DB".
void MakeSave(const fs::path& file, int rows) {
  auto s = SqliteSettingsStore::Open(file);
  ASSERT_NE(s, nullptr);
  s->SetString("DB", R"({"rebornCnt": 3})");
  // 400 rows of 300 characters are 120000 bytes, about 30 pages of 4096: enough to cut short or to
  // overwrite in the middle.
  for (int i = 0; i < rows; ++i) s->SetString("row" + std::to_string(i), std::string(300, static_cast<char>('a' + i % 26)));
  ASSERT_TRUE(s->Save());
}

}  // namespace

TEST(SettingsStoreFaults, DamagedFilesAreRefusedWithWhatSqliteFoundAndLeftAsTheyAre) {
  TempDir dir;
  // A fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string noise(16384, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const fs::path random = dir.path / "random.db";
  WriteFile(random, noise);

  const fs::path truncated = dir.path / "truncated.db";
  MakeSave(truncated, 400);
  // The header at the start survives and still states the full page count, while two thirds of the
  // file are gone.
  fs::resize_file(truncated, fs::file_size(truncated) / 3);

  // Pages in the middle overwritten, the header intact: the integrity check has findings.
  const fs::path scribbled = dir.path / "scribbled.db";
  MakeSave(scribbled, 400);
  std::string bytes = ReadFile(scribbled);
  // Bytes 12288 to 24575: the fourth to sixth page at 4096 bytes a page.
  for (std::size_t i = 4096 * 3; i < 4096 * 6 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(rng());
  WriteFile(scribbled, bytes);

  for (const fs::path& file : {random, truncated, scribbled}) {
    SCOPED_TRACE(file.filename().string());
    const std::string before = ReadFile(file);
    std::string error;
    LogCapture capture;
    EXPECT_EQ(SqliteSettingsStore::Open(file, &error), nullptr);
    EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
    EXPECT_NE(error.find("SQLite"), std::string::npos) << error;
    // "not an error" is SQLite's text for SQLITE_OK; finding it would mean that the message was
    // built from a call that succeeded, not from the damage.
    EXPECT_EQ(error.find("not an error"), std::string::npos) << error;
    EXPECT_EQ(capture.AllText().find("not an error"), std::string::npos) << capture.AllText();
    EXPECT_NE(error.find("left as it is"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file), before) << "the damaged file is not touched";
  }

  // An empty file is an empty store: a first start.
  const fs::path empty = dir.path / "empty.db";
  WriteFile(empty, "");
  auto store = SqliteSettingsStore::Open(empty);
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->Keys().empty());
}

TEST(SettingsStoreFaults, RowsOfAnotherKindAreListedNotLoaded) {
  TempDir dir;
  const fs::path file = dir.path / "settings.db";
  MakeSave(file, 0);
  // Four ways to be unreadable: DB holds text under kind 0, 4294967296 is 2^32 and too wide for a
  // 32-bit int, 9 is a kind the store does not read, and a text row holds NULL.
  ExecRaw(file,
          "UPDATE settings SET kind = 0 WHERE key = 'DB';"
          "INSERT INTO settings(key, kind, int_value) VALUES('wide', 0, 4294967296);"
          "INSERT INTO settings(key, kind, text_value) VALUES('future', 9, 'later');"
          "INSERT INTO settings(key, kind, text_value) VALUES('nulltext', 2, NULL);");
  auto s = SqliteSettingsStore::Open(file);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->HasKey("DB"));
  const auto& odd = s->UnreadableValues();
  ASSERT_EQ(odd.size(), 4u);
  EXPECT_EQ(odd.at("DB"), R"({"rebornCnt": 3})") << "the text it still holds, for a backup";
  EXPECT_EQ(odd.at("wide"), "4294967296");
  EXPECT_EQ(odd.at("future"), "later");
  EXPECT_EQ(odd.at("nulltext"), "");
}

TEST(SettingsStoreFaults, AFullDiskFailsTheSaveWithTheReasonAndKeepsTheLastOne) {
  SmallDisk disk(192);
  if (!disk.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path file = disk.dir.path / "settings.sqlite3";
  auto s = SqliteSettingsStore::Open(file);
  ASSERT_NE(s, nullptr);
  s->SetString("DB", "good save");
  ASSERT_TRUE(s->Save());

  s->SetString("DB", "newer save");
  // 400 KiB cannot fit on the 192 KiB disk, so the save fails as a whole, the short DB value with
  // it.
  s->SetString("filler", std::string(400 * 1024, 'x'));
  EXPECT_FALSE(s->Save());
  // rfind from position 0 matches only at the start, so the reason must open the message.
  EXPECT_EQ(s->LastSaveError().rfind("the disk is full", 0), 0u) << s->LastSaveError();
  EXPECT_TRUE(s->HasPendingChanges());
  {
    // A second connection while `s` still holds its unsaved changes: it sees what the file has,
    // the last save that went through.
    auto reader = SqliteSettingsStore::Open(file);
    ASSERT_NE(reader, nullptr) << "the file stays whole";
    EXPECT_EQ(reader->GetString("DB"), "good save");
  }
  // Room again: the pending save goes through.
  s->DeleteKey("filler");
  ASSERT_TRUE(s->Save()) << s->LastSaveError();
  EXPECT_EQ(s->LastSaveError(), "");
  s.reset();
  EXPECT_EQ(SqliteSettingsStore::Open(file)->GetString("DB"), "newer save");
}

TEST(SettingsStoreFaults, AReadOnlyFolderFailsEverySaveWithTheReason) {
  SmallDisk disk(1024);
  if (!disk.mounted) GTEST_SKIP() << "mounting a small tmpfs needs root (and root ignores file permissions)";
  const fs::path file = disk.dir.path / "settings.sqlite3";
  {
    // The block closes this store before the remount, which needs no file open for writing.
    auto s = SqliteSettingsStore::Open(file);
    ASSERT_NE(s, nullptr);
    s->SetString("DB", "good save");
    ASSERT_TRUE(s->Save());
  }
  ASSERT_TRUE(disk.ReadOnly());
  std::string error;
  // Opening and reading still work in a read-only folder; the failure shows at Save.
  auto s = SqliteSettingsStore::Open(file, &error);
  ASSERT_NE(s, nullptr) << error;
  EXPECT_EQ(s->GetString("DB"), "good save");
  s->SetString("DB", "newer save");
  EXPECT_FALSE(s->Save());
  EXPECT_NE(s->LastSaveError().find("read-only"), std::string::npos) << s->LastSaveError();
}

// The lock is tied to the returned object, not to the process: a second Acquire in the same
// process is refused and names this very process as the holder, and destroying the object frees
// the folder.
TEST(DataFolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  TempDir dir;
  const fs::path folder = dir.path / "data";
  std::string error;
  auto first = DataFolderLock::Acquire(folder, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_TRUE(fs::is_directory(folder)) << "the folder is made";
  long holder = 0;
  auto second = DataFolderLock::Acquire(folder, error, &holder);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(holder, static_cast<long>(getpid()));
  EXPECT_NE(error.find("another copy of the game (process " + std::to_string(getpid()) + ") is using the data folder"),
            std::string::npos)
      << error;
  first.reset();
  // The lock gained here is a temporary, released again at the end of the statement.
  EXPECT_NE(DataFolderLock::Acquire(folder, error), nullptr) << error;

  const fs::path file = dir.path / "plain-file";
  WriteFile(file, "not a folder");
  EXPECT_EQ(DataFolderLock::Acquire(file, error), nullptr);
  EXPECT_NE(error.find("is a file, not a folder"), std::string::npos) << error;
  std::string storeError;
  // The store meets the same plain file as the parent in its path and must name that reason too.
  EXPECT_EQ(SqliteSettingsStore::Open(file / "settings.sqlite3", &storeError), nullptr);
  EXPECT_NE(storeError.find("is a file, not a folder"), std::string::npos) << storeError;
}

}  // namespace dd::platform
