/*
 * Exercises the in-memory and SQLite settings stores and the functions that choose the data and
 * state folders. Most SQLite tests follow one path: open a store on a path in a temporary folder,
 * change values, call Save(), then read through a second store, so that what is checked comes from
 * disk and not from the first store's memory. Scopes and reset() decide when a store closes, and
 * the order matters because closing also removes the log beside the file. Raw SQLite connections
 * set up faults and inspect the file independently of the store.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/log.h"
#include "tests/support/temp_dir.h"

namespace dd::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("dd-settings") {}
};

// Runs SQL on the file through a connection of its own, as another program would.
void ExecRaw(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // SQLite allocates the error text, so it is copied into a string and then released with
  // sqlite3_free. The connection is closed before the result is asserted, because a failing
  // ASSERT_EQ returns from the function at once.
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  std::string message = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Binary mode keeps the bytes as they are, so the result can be compared with what was written. A
// file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// ASSERT_ macros work only in functions returning void, so this helper records a failed open with
// EXPECT_NE and still hands the null pointer back to its caller.
std::unique_ptr<SqliteSettingsStore> MustOpen(const fs::path& file) {
  auto store = SqliteSettingsStore::Open(file);
  EXPECT_NE(store, nullptr);
  return store;
}

TEST(SettingsStoreView, KeyHoldsOneTypeAndOtherTypesReadAsFallback) {
  MemorySettingsStore s;
  s.SetInt("k", 7);
  EXPECT_EQ(s.GetInt("k", -1), 7);
  // There is no conversion between types: the stored 7 comes back as the fallback 2.5, not as 7.0.
  EXPECT_EQ(s.GetFloat("k", 2.5f), 2.5f);
  EXPECT_EQ(s.GetString("k", "fb"), "fb");

  s.SetString("k", "text");  // replaces the int
  EXPECT_EQ(s.GetInt("k", -1), -1);
  EXPECT_EQ(s.GetString("k"), "text");

  s.SetFloat("k", 0.5f);
  EXPECT_EQ(s.GetString("k", "fb"), "fb");
  EXPECT_EQ(s.GetFloat("k"), 0.5f);
  EXPECT_EQ(s.Keys(), std::set<std::string>{"k"});

  EXPECT_FALSE(s.HasKey("missing"));
  EXPECT_EQ(s.GetInt("missing"), 0);
  EXPECT_EQ(s.GetFloat("missing"), 0.0f);
  EXPECT_EQ(s.GetString("missing"), "");
}

TEST(SettingsStoreView, FailedSaveKeepsChangesPendingUntilASaveSucceeds) {
  MemorySettingsStore s;
  s.SetInt("a", 1);
  // Deleting a key that was never set is still accepted as part of the change set that the saves
  // below try to write.
  s.DeleteKey("b");
  s.SetFailSaves(true);
  EXPECT_FALSE(s.Save());
  EXPECT_FALSE(s.Save());
  EXPECT_TRUE(s.HasPendingChanges());
  EXPECT_EQ(s.GetInt("a"), 1);  // the in-memory view is unaffected
  // Only successful saves are counted: two refused attempts leave 0, and the later good one makes
  // it 1.
  EXPECT_EQ(s.SaveCount(), 0);

  s.SetFailSaves(false);
  EXPECT_TRUE(s.Save());
  EXPECT_FALSE(s.HasPendingChanges());
  EXPECT_EQ(s.SaveCount(), 1);
}

TEST(SqliteSettingsStore, ValuesRoundTripExactlyThroughAReopenedFile) {
  TempDir dir;
  // Nothing in the test creates these two folders, so opening the store has to.
  const fs::path file = dir.Path() / "nested" / "folders" / "settings.db";
  // These values expose a lossy path: a denormal or a third is easily damaged by short decimal
  // text, and negative zero, the infinities and NaN need their exact bit patterns kept.
  const std::vector<float> floats = {0.1f,
                                     -0.0f,
                                     1.0f / 3.0f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN()};
  // The s suffix keeps the embedded nul, giving 8 bytes; built from a plain literal, the string
  // would stop after "with". The last entry is 1 << 20 = 1,048,576 bytes long.
  const std::vector<std::string> texts = {"", "plain", "with\0nul"s, "\xff\xfe not utf-8", "ünïcødé ✓",
                                          std::string(1 << 20, 'x')};
  {
    auto s = MustOpen(file);
    ASSERT_NE(s, nullptr);
    s->SetInt("int.min", std::numeric_limits<std::int32_t>::min());
    s->SetInt("int.max", std::numeric_limits<std::int32_t>::max());
    for (std::size_t i = 0; i < floats.size(); ++i) s->SetFloat("float." + std::to_string(i), floats[i]);
    for (std::size_t i = 0; i < texts.size(); ++i) s->SetString("text." + std::to_string(i), texts[i]);
    ASSERT_TRUE(s->Save());
    s->SetInt("unsaved", 1);  // dropped: never saved
  }
  auto s = MustOpen(file);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetInt("int.min"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(s->GetInt("int.max"), std::numeric_limits<std::int32_t>::max());
  for (std::size_t i = 0; i < floats.size(); ++i) {
    // The fallback 12345 is not among the stored floats, so a missing key or a wrong type cannot
    // pass as a match.
    float got = s->GetFloat("float." + std::to_string(i), 12345.0f);
    // Bits are compared because == would hide or invent differences: -0.0f equals 0.0f although
    // their bits differ, and NaN never equals itself.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[i])) << "float #" << i;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(s->GetString("text." + std::to_string(i)), texts[i]);
  EXPECT_FALSE(s->HasKey("unsaved"));
  EXPECT_FALSE(s->HasPendingChanges());
}

TEST(SqliteSettingsStore, DeletesClearsAndTypeChangesPersist) {
  TempDir dir;
  const fs::path file = dir.Path() / "settings.db";
  {
    auto s = MustOpen(file);
    s->SetInt("a", 1);
    s->SetInt("b", 2);
    s->SetInt("c", 3);
    ASSERT_TRUE(s->Save());
    s->DeleteKey("b");
    // A delete with no matching row must not make the save fail.
    s->DeleteKey("never-stored");
    s->SetString("c", "three");  // same key, new type
    ASSERT_TRUE(s->Save());
  }
  {
    auto s = MustOpen(file);
    EXPECT_EQ(s->Keys(), (std::set<std::string>{"a", "c"}));
    EXPECT_EQ(s->GetString("c"), "three");
    EXPECT_EQ(s->GetInt("c", -1), -1);

    // Clear, then write and delete again inside the same save.
    s->DeleteAll();
    // Order inside one save counts: the clear removes "a" and "c", "d" is written, "e" is written
    // and deleted again, and "a" is deleted although already cleared. Only "d" may remain.
    s->SetFloat("d", 4.5f);
    s->SetInt("e", 5);
    s->DeleteKey("e");
    s->DeleteKey("a");
    ASSERT_TRUE(s->Save());
  }
  auto s = MustOpen(file);
  EXPECT_EQ(s->Keys(), std::set<std::string>{"d"});
  EXPECT_EQ(s->GetFloat("d"), 4.5f);
}

TEST(SqliteSettingsStore, KeysAreStoredAsDataNeverAsSql) {
  TempDir dir;
  const fs::path file = dir.Path() / "settings.db";
  // Each key is stored with its index as the value, so two keys that were merged or cut short
  // would show up as a wrong number. The nul case would shrink to "key" if it were handled as a C
  // string.
  const std::vector<std::string> keys = {
      "",
      "it's",
      "\"double\"",
      "x'); DROP TABLE settings; --",
      "k' OR '1'='1",
      "%_*?",
      "key\0with nul"s,
      "ключ",
  };
  {
    auto s = MustOpen(file);
    for (std::size_t i = 0; i < keys.size(); ++i) s->SetInt(keys[i], static_cast<int>(i));
    s->SetString("value", "'); DELETE FROM settings; --");
    ASSERT_TRUE(s->Save());
  }
  auto s = MustOpen(file);
  ASSERT_NE(s, nullptr);
  // Eight keys plus "value" make nine; a lower count means that two keys collided.
  EXPECT_EQ(s->Keys().size(), keys.size() + 1);
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(s->GetInt(keys[i], -1), static_cast<int>(i)) << i;
  EXPECT_EQ(s->GetString("value"), "'); DELETE FROM settings; --");
}

TEST(SqliteSettingsStore, SaveFailingMidwayLeavesThePreviousSaveWholeAndStaysPending) {
  TempDir dir;
  const fs::path file = dir.Path() / "settings.db";
  auto s = MustOpen(file);
  s->SetInt("a", 1);
  s->SetInt("b", 2);
  s->SetString("secret", "hunter2");
  ASSERT_TRUE(s->Save());

  // The write of key "z" fails after the clear and the earlier writes have run.
  ExecRaw(file,
          "CREATE TRIGGER refuse_z BEFORE INSERT ON settings WHEN NEW.key = 'z' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  s->DeleteAll();
  s->SetInt("a", 10);
  s->SetString("secret", "new-secret-value");
  s->SetInt("z", 26);
  {
    LogCapture capture;
    // RAISE(ABORT) undoes just the statement that failed and leaves the surrounding transaction
    // open, so the earlier clear and writes disappear only if the store rolls the transaction back
    // itself.
    EXPECT_FALSE(s->Save());
    EXPECT_GE(capture.Count(LogLevel::Error), 1);
    // The failure has to be logged without the stored strings, neither the new value nor the one
    // it would have replaced.
    EXPECT_EQ(capture.AllText().find("new-secret-value"), std::string::npos);
    EXPECT_EQ(capture.AllText().find("hunter2"), std::string::npos);
  }
  EXPECT_TRUE(s->HasPendingChanges());
  {
    // A second store reads the file while the first still holds its unsaved changes, so "a" is 1
    // here although the first store already has 10 pending.
    auto before = MustOpen(file);
    EXPECT_EQ(before->Keys(), (std::set<std::string>{"a", "b", "secret"}));
    EXPECT_EQ(before->GetInt("a"), 1);
    EXPECT_EQ(before->GetString("secret"), "hunter2");
  }

  // Once the cause is gone the same pending change set goes through whole.
  ExecRaw(file, "DROP TRIGGER refuse_z");
  // No value is set again before this save. The result below, with "b" gone, "a" at 10 and "z" at
  // 26, therefore comes from the changes kept after the failure.
  ASSERT_TRUE(s->Save());
  s.reset();
  auto after = MustOpen(file);
  EXPECT_EQ(after->Keys(), (std::set<std::string>{"a", "secret", "z"}));
  EXPECT_EQ(after->GetInt("a"), 10);
  EXPECT_EQ(after->GetInt("z"), 26);
}

std::string JournalModeOf(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string mode;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return mode;
}

// Saves go through the write-ahead log beside the file while the store is open; a save is in
// the file once Save() returns, even when the process then ends without closing the store; and
// between sessions the file rests in rollback journal mode, with no log beside it.
TEST(SqliteSettingsStore, SavesGoThroughTheLogAndTheFileRestsWithoutOne) {
  TempDir dir;
  const fs::path file = dir.Path() / "settings.db";
  // SQLite names both side files by appending a suffix to the full database file name, so the
  // extension stays in place.
  const fs::path wal = file.string() + "-wal";
  const fs::path shm = file.string() + "-shm";
  {
    auto s = MustOpen(file);
    s->SetString("DB", "first");
    ASSERT_TRUE(s->Save());
    EXPECT_TRUE(fs::exists(wal));
    EXPECT_TRUE(fs::exists(shm));
    s->SetString("DB", "second");
    ASSERT_TRUE(s->Save());
    EXPECT_EQ(MustOpen(file)->GetString("DB"), "second") << "another connection reads the log";
  }
  EXPECT_FALSE(fs::exists(wal));
  EXPECT_FALSE(fs::exists(shm));
  EXPECT_EQ(JournalModeOf(file), "delete");

  // A process that saves and ends at once, its store never closed: the log stays, and the next
  // open reads the save from it.
  const pid_t child = fork();
  // The scope above has closed its store before the fork, since an SQLite connection must not be
  // carried into a child process.
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which runs no destructors, so its store is never closed. It
  // reports by exit code instead of by assertions: 2 for a failed open, 1 for a failed save, 0 for
  // success.
  if (child == 0) {
    auto s = SqliteSettingsStore::Open(file);
    if (!s) _exit(2);
    s->SetString("DB", "third");
    s->SetInt("count", 3);
    _exit(s->Save() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(fs::exists(wal));
  // Write-ahead mode is recorded in the database file itself, so a fresh connection still sees it
  // after the child has ended.
  EXPECT_EQ(JournalModeOf(file), "wal");
  {
    auto s = MustOpen(file);
    EXPECT_EQ(s->GetString("DB"), "third");
    EXPECT_EQ(s->GetInt("count"), 3);
  }
  EXPECT_FALSE(fs::exists(wal)) << "folded back at close";
  EXPECT_EQ(MustOpen(file)->GetString("DB"), "third");
}

// An account deletion erases the whole store while the log is beside the file: no other
// connection, and no later open, sees a key of it.
TEST(SqliteSettingsStore, DeleteAllErasesEveryKeyWithTheLogPresent) {
  TempDir dir;
  const fs::path file = dir.Path() / "settings.db";
  auto s = MustOpen(file);
  s->SetString("DB", R"({"rebornCnt": 7})");
  s->SetString("user_last_password", "hunter2");
  s->SetInt("user_index", 4);
  ASSERT_TRUE(s->Save());
  // Without a log present at this point, the erase below would not be testing the case it is meant
  // for.
  ASSERT_TRUE(fs::exists(file.string() + "-wal"));
  s->DeleteAll();
  ASSERT_TRUE(s->Save());
  EXPECT_TRUE(MustOpen(file)->Keys().empty()) << "while the store is open";
  // The first store must be closed before the next check, so that the following open depends on
  // the file alone.
  s.reset();
  EXPECT_TRUE(MustOpen(file)->Keys().empty()) << "after it closed";
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));
}

TEST(SqliteSettingsStore, UnusableFileIsRefusedAndLeftUntouched) {
  TempDir dir;
  const fs::path garbage = dir.Path() / "garbage.db";
  const std::string junk(8192, 'J');
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a store tries to open it.
  std::ofstream(garbage, std::ios::binary) << junk;
  const fs::path blocker = dir.Path() / "plain-file";
  std::ofstream(blocker) << "not a folder";
  const fs::path foreignTable = dir.Path() / "foreign.db";
  // The table has the expected name but a different column, so checking that the table exists is
  // not enough to accept the file.
  ExecRaw(foreignTable, "CREATE TABLE settings(name TEXT)");

  struct Case {
    const char* what;
    fs::path file;
  };
  for (const Case& c : {Case{"not a database", garbage}, Case{"parent is a file", blocker / "settings.db"},
                        Case{"table of another layout", foreignTable}}) {
    SCOPED_TRACE(c.what);
    // A new capture for each case means that an error logged by an earlier case cannot satisfy the
    // count.
    LogCapture capture;
    EXPECT_EQ(SqliteSettingsStore::Open(c.file), nullptr);
    EXPECT_GE(capture.Count(LogLevel::Error), 1);
  }
  EXPECT_EQ(ReadFile(garbage), junk);
}

TEST(DefaultDataDir, FollowsXdgDataHomeThenHome) {
  // The environment is shared by the whole process, so the variables are put back at the end. The
  // optional keeps an unset variable apart from one set to an empty string.
  struct Saved {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved;
  for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "HOME"}) {
    const char* v = std::getenv(name);
    // The value is copied, because the pointer from getenv may become invalid once setenv changes
    // the variable.
    saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
  }

  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/deepdelve"},
      {nullptr, "/home/player/.local/share/deepdelve"},
      {"", "/home/player/.local/share/deepdelve"},
      {"relative/dir", "/home/player/.local/share/deepdelve"},  // relative XDG paths are ignored
  };
  setenv("HOME", "/home/player", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataDir(), fs::path(c.expected));
  }
  // The state folder (the logs) follows the same rules with its own variable.
  unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(DefaultStateDir(), fs::path("/home/player/.local/state/deepdelve"));
  setenv("XDG_STATE_HOME", "/data/state", 1);
  EXPECT_EQ(DefaultStateDir(), fs::path("/data/state/deepdelve"));
  setenv("XDG_STATE_HOME", "relative", 1);
  EXPECT_EQ(DefaultStateDir(), fs::path("/home/player/.local/state/deepdelve"));

  // The checks above use EXPECT_, so a mismatch does not return early and this restore still runs.
  for (const Saved& s : saved) {
    if (s.value)
      setenv(s.name.c_str(), s.value->c_str(), 1);
    else
      unsetenv(s.name.c_str());
  }
}

}  // namespace
}  // namespace dd::platform
