// Settings store: an in-memory view with a pending change set, committed by a backend on Save().
// The SQLite backend writes each save as one transaction with bound parameters only.
#include "platform/settings_store.h"

#include <sqlite3.h>

#include <fcntl.h>

#include <bit>
#include <cstdint>
#include <string_view>
#include <cstdlib>
#include <limits>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

#include "platform/log.h"

namespace dd::platform {

namespace {
constexpr std::string_view kTag = "settings";
}  // namespace

// ---- In-memory view ----------------------------------------------------------------------------

bool SettingsStore::HasKey(const std::string& key) const { return values_.contains(key); }

std::int32_t SettingsStore::GetInt(const std::string& key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : fallback;
}

float SettingsStore::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

// A key holds one value of one type: every setter replaces whatever the key held.
void SettingsStore::SetInt(const std::string& key, std::int32_t value) {
  values_[key] = value;
  erased_.erase(key);
  written_.insert(key);
}

void SettingsStore::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  erased_.erase(key);
  written_.insert(key);
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  values_[key] = value;
  erased_.erase(key);
  written_.insert(key);
}

void SettingsStore::DeleteKey(const std::string& key) {
  values_.erase(key);
  written_.erase(key);
  // After a pending clear the stored copy is going away anyway.
  if (!cleared_) erased_.insert(key);
}

void SettingsStore::DeleteAll() {
  values_.clear();
  erased_.clear();
  written_.clear();
  cleared_ = true;
}

bool SettingsStore::Save() {
  std::map<std::string, Value> written;
  for (const auto& key : written_) written.emplace(key, values_.at(key));
  saveError_.clear();
  if (!Commit(cleared_, erased_, written)) {
    if (saveError_.empty()) saveError_ = "the save could not be written";
    Logger::Get().Warning(kTag, "save failed; " + std::to_string(written_.size() + erased_.size()) +
                                    " changed key(s) stay pending" + (cleared_ ? " after a clear" : ""));
    return false;
  }
  cleared_ = false;
  erased_.clear();
  written_.clear();
  saveError_.clear();
  return true;
}

std::set<std::string> SettingsStore::Keys() const {
  std::set<std::string> keys;
  for (const auto& [key, value] : values_) keys.insert(key);
  return keys;
}

bool SettingsStore::HasPendingChanges() const { return cleared_ || !erased_.empty() || !written_.empty(); }

// ---- Memory backend ----------------------------------------------------------------------------

bool MemorySettingsStore::Commit(bool, const std::set<std::string>&, const std::map<std::string, Value>&) {
  if (failSaves_) {
    SetSaveError(failWhy_);
    return false;
  }
  ++saves_;
  return true;
}

// ---- SQLite backend ----------------------------------------------------------------------------
//
// One row per key. `kind` says which column holds the value:
//   0 int:   int_value
//   1 float: int_value holds the IEEE-754 bit pattern (exact for every float, including -0 and
//            NaN, which SQLite's REAL would lose); float_value holds the number for people
//            reading the file with other tools and is never read back.
//   2 text:  text_value

namespace {

enum Kind : int { kKindInt = 0, kKindFloat = 1, kKindText = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "int_value INTEGER, float_value REAL, text_value TEXT)";
constexpr const char* kSelectAll = "SELECT key, kind, int_value, text_value FROM settings";
constexpr const char* kDeleteAll = "DELETE FROM settings";
constexpr const char* kDeleteOne = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, int_value, float_value, text_value) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, int_value = excluded.int_value, "
    "float_value = excluded.float_value, text_value = excluded.text_value";

std::string ErrorText(sqlite3* db) {
  return db ? std::string(sqlite3_errmsg(db)) + " (code " + std::to_string(sqlite3_extended_errcode(db)) + ")"
            : std::string("out of memory");
}

// What a failed write means for the player, by SQLite's result code.
std::string PlayerReason(sqlite3* db) {
  const int code = db ? sqlite3_extended_errcode(db) & 0xff : SQLITE_NOMEM;
  std::string why;
  switch (code) {
    case SQLITE_FULL: why = "the disk is full"; break;
    case SQLITE_READONLY: why = "the data folder or the save file is read-only"; break;
    case SQLITE_IOERR: why = "the disk could not be written"; break;
    case SQLITE_CANTOPEN: why = "the save file cannot be opened"; break;
    case SQLITE_PERM:
    case SQLITE_AUTH: why = "the game is not allowed to write the save file"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: why = "another program is using the save file"; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: why = "the save file is damaged"; break;
    case SQLITE_NOMEM: why = "the computer ran out of memory"; break;
    default: why = "the save could not be written"; break;
  }
  return why + " (SQLite: " + ErrorText(db) + ")";
}

// Resets a statement and its bindings when it goes out of scope, so a failed step never leaves
// bound data or an open read behind.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

bool BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  int n = sqlite3_column_bytes(stmt, column);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

// Commits go through a write-ahead log (the -wal and -shm files beside the database): a commit
// appends its pages to the log and syncs it once, where a rollback journal costs a new file and
// four syncs. A commit cut short by a crash is not in the log at the next open; the log is
// folded back into the database every 1000 pages and at close.
//
// Between sessions the file rests in rollback journal mode, as it was before: a log needs its
// index file made beside the database, which a full disk refuses and a read-only folder cannot
// hold, so a start on either would fail where it should load the save and report the failing
// saves. Hence the switch at the first commit, and back when the store closes.
struct SqliteSettingsStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* selectAll = nullptr;
  sqlite3_stmt* deleteAll = nullptr;
  sqlite3_stmt* deleteOne = nullptr;
  sqlite3_stmt* upsert = nullptr;
  bool writeAheadLog = false;

  ~Db() {
    for (sqlite3_stmt* s : {selectAll, deleteAll, deleteOne, upsert}) sqlite3_finalize(s);
    // Another connection on the file keeps the log (the mode cannot change under it): do not
    // wait for it, the next open replays the log all the same.
    if (writeAheadLog && handle != nullptr) {
      sqlite3_busy_timeout(handle, 0);
      JournalMode("DELETE");
    }
    sqlite3_close_v2(handle);
  }

  // Sets the journal mode; answers the mode in force afterwards ("wal", "delete"), or "".
  std::string JournalMode(const char* mode) const {
    const std::string sql = std::string("PRAGMA journal_mode = ") + mode;
    sqlite3_stmt* stmt = nullptr;
    std::string now;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      if (answer != nullptr) now = answer;
    }
    sqlite3_finalize(stmt);
    return now;
  }

  // Before a commit: into the write-ahead log, unless the disk refuses the switch (then this
  // commit goes through the rollback journal, and the next one tries again).
  void UseWriteAheadLog() {
    if (!writeAheadLog) writeAheadLog = JournalMode("WAL") == "wal";
  }

  bool Exec(const char* sql) const { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

  bool Prepare(const char* sql, sqlite3_stmt** out) const {
    return sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
  }

  // Runs a statement that returns no rows.
  static bool Run(sqlite3_stmt* stmt) { return sqlite3_step(stmt) == SQLITE_DONE; }
};

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::Open(const std::filesystem::path& path, std::string* error) {
  auto& log = Logger::Get();
  const std::string where = " (" + path.string() + ")";
  // Logs the technical finding and answers null, with the player's version in `error`.
  auto refuse = [&](const std::string& technical, const std::string& player) {
    log.Error(kTag, technical + where);
    if (error) *error = player;
    return nullptr;
  };

  if (path.has_parent_path()) {
    std::error_code ec;
    const std::filesystem::path folder = path.parent_path();
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
      return refuse("the settings folder is not a folder",
                    "the data folder " + folder.string() + " is a file, not a folder; move it away or pick another "
                    "folder with --data-dir");
    std::filesystem::create_directories(folder, ec);
    if (ec)
      return refuse("cannot create the settings folder: " + ec.message(),
                    "the data folder " + folder.string() + " cannot be made (" + ec.message() + ")");
  }

  auto db = std::make_unique<Db>();
  int rc = sqlite3_open_v2(path.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK)
    return refuse("cannot open the settings database: " + ErrorText(db->handle),
                  "the save file " + path.string() + " cannot be opened: " + PlayerReason(db->handle));
  sqlite3_extended_result_codes(db->handle, 1);
  sqlite3_busy_timeout(db->handle, 2000);

  // A damaged or foreign file is refused and left alone: it may hold a save that can still be
  // recovered, and nothing here overwrites it.
  const std::string leftAlone = "; it was left as it is: move it away to start a new game, or put back a copy";
  // Full syncs: a commit is on disk before Save() returns. The file is opened in the rollback
  // journal mode it rests in (a write-ahead log left by a crash is replayed here); the first
  // commit switches to the write-ahead log, and closing switches back (see Db below).
  // The checks and the first read run in one read transaction: one lock and one look for a
  // journal left behind, instead of one for each statement.
  if (!db->Exec("PRAGMA synchronous = FULL") || !db->Exec("BEGIN") || !db->Exec(kSchema)) {
    const int code = sqlite3_extended_errcode(db->handle) & 0xff;
    const std::string player = code == SQLITE_NOTADB || code == SQLITE_CORRUPT
                                   ? "the save file " + path.string() + " is damaged or is not a save file (SQLite: " +
                                         ErrorText(db->handle) + ")" + leftAlone
                                   : "the save file " + path.string() + " cannot be used: " + PlayerReason(db->handle);
    return refuse("cannot use the settings database: " + ErrorText(db->handle), player);
  }
  {
    // quick_check answers "ok", or up to 100 rows that say what is wrong.
    sqlite3_stmt* check = nullptr;
    std::string findings;
    bool healthy = false;
    if (db->Prepare("PRAGMA quick_check", &check)) {
      int step;
      int rows = 0;
      while ((step = sqlite3_step(check)) == SQLITE_ROW) {
        std::string row = ColumnText(check, 0);
        for (char& c : row)
          if (c == '\n' || c == '\r') c = ' ';
        if (rows == 0 && row == "ok") healthy = true;
        if (row != "ok" && rows < 5) findings += (findings.empty() ? "" : "; ") + row;
        ++rows;
      }
      if (step != SQLITE_DONE) {
        healthy = false;
        findings += (findings.empty() ? "" : "; ") + ErrorText(db->handle);
      }
    } else {
      findings = ErrorText(db->handle);
    }
    sqlite3_finalize(check);
    if (!healthy) {
      if (findings.empty()) findings = "no answer from the integrity check";
      return refuse("the settings database is damaged: " + findings,
                    "the save file " + path.string() + " is damaged (SQLite found: " + findings + ")" + leftAlone);
    }
  }
  if (!db->Prepare(kSelectAll, &db->selectAll) || !db->Prepare(kDeleteAll, &db->deleteAll) ||
      !db->Prepare(kDeleteOne, &db->deleteOne) || !db->Prepare(kUpsert, &db->upsert))
    return refuse("the settings database has an unexpected layout: " + ErrorText(db->handle),
                  "the save file " + path.string() + " was written by another program (SQLite: " +
                      ErrorText(db->handle) + ")" + leftAlone);
  if (sqlite3_db_readonly(db->handle, "main") == 1)
    log.Warning(kTag, "the settings database is read-only; saves will fail" + where);

  std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(path, std::move(db)));
  if (!store->LoadAll()) {
    if (error) *error = "the save file " + path.string() + " cannot be read (SQLite: " + ErrorText(store->db_->handle) + ")" + leftAlone;
    return nullptr;
  }
  // Writes the table of a new file; on a file that has it, only ends the read.
  if (!store->db_->Exec("COMMIT"))
    return refuse("cannot use the settings database: " + ErrorText(store->db_->handle),
                  "the save file " + path.string() + " cannot be used: " + PlayerReason(store->db_->handle));
  return store;
}

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path path, std::unique_ptr<Db> db)
    : path_(std::move(path)), db_(std::move(db)) {
  if (const char* trace = std::getenv(kCommitTraceEnvVar); trace != nullptr && *trace != '\0') trace_ = trace;
}

SqliteSettingsStore::~SqliteSettingsStore() {
  if (HasPendingChanges()) Logger::Get().Debug(kTag, "closing with unsaved changes; they are dropped");
}

bool SqliteSettingsStore::LoadAll() {
  sqlite3_stmt* stmt = db_->selectAll;
  StatementUse use(stmt);
  int skipped = 0;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string key = ColumnText(stmt, 0);
    const int kind = sqlite3_column_int(stmt, 1);
    const bool hasInt = sqlite3_column_type(stmt, 2) == SQLITE_INTEGER;
    const sqlite3_int64 i = sqlite3_column_int64(stmt, 2);
    if (kind == kKindInt && hasInt && i >= std::numeric_limits<std::int32_t>::min() &&
        i <= std::numeric_limits<std::int32_t>::max()) {
      LoadValue(key, static_cast<std::int32_t>(i));
    } else if (kind == kKindFloat && hasInt && i >= 0 && i <= std::numeric_limits<std::uint32_t>::max()) {
      LoadValue(key, std::bit_cast<float>(static_cast<std::uint32_t>(i)));
    } else if (kind == kKindText && sqlite3_column_type(stmt, 3) != SQLITE_NULL) {
      LoadValue(key, ColumnText(stmt, 3));
    } else {
      // Written by something else; left in the file until overwritten or cleared, and listed so
      // that the owner of the key can keep a copy before it writes the key anew.
      ++skipped;
      const char* raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
      if (raw == nullptr) raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
      LoadUnreadable(key, raw ? std::string(raw) : std::string());
    }
  }
  if (rc != SQLITE_DONE) {
    Logger::Get().Error(kTag, "cannot read the settings: " + ErrorText(db_->handle) + " (" + path_.string() + ")");
    return false;
  }
  if (skipped > 0)
    Logger::Get().Warning(kTag, "ignored " + std::to_string(skipped) + " unreadable setting row(s)");
  return true;
}

namespace {

// FNV-1a, 64 bits: a short fingerprint of a value for the commit trace.
std::uint64_t Fingerprint(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// One line appended to the commit trace file in one write, so that a process killed at any
// moment leaves whole lines only.
void TraceLine(const std::string& file, const std::string& line) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  (void)!write(fd, text.data(), text.size());
  close(fd);
}

}  // namespace

bool SqliteSettingsStore::Commit(bool cleared, const std::set<std::string>& erased,
                                 const std::map<std::string, Value>& written) {
  if (!cleared && erased.empty() && written.empty()) return true;
  if (!trace_.empty()) {
    // "begin" and the fingerprint of each text written, before the transaction starts.
    std::string line = "begin";
    for (const auto& [key, value] : written)
      if (const auto* text = std::get_if<std::string>(&value))
        line += " " + std::to_string(Fingerprint(key)) + ":" + std::to_string(Fingerprint(*text));
    TraceLine(trace_, line);
  }
  const bool ok = CommitNow(cleared, erased, written);
  if (!trace_.empty()) TraceLine(trace_, ok ? "commit" : "rollback");
  return ok;
}

bool SqliteSettingsStore::CommitNow(bool cleared, const std::set<std::string>& erased,
                                    const std::map<std::string, Value>& written) {
  db_->UseWriteAheadLog();
  // IMMEDIATE takes the write lock up front, so the transaction cannot fail half-way for lack
  // of it.
  if (!db_->Exec("BEGIN IMMEDIATE")) {
    SetSaveError(PlayerReason(db_->handle));
    Logger::Get().Error(kTag, "cannot start saving the settings: " + ErrorText(db_->handle));
    return false;
  }

  bool ok = true;
  if (cleared) {
    StatementUse use(db_->deleteAll);
    ok = Db::Run(db_->deleteAll);
  }
  for (auto it = erased.begin(); ok && it != erased.end(); ++it) {
    StatementUse use(db_->deleteOne);
    ok = BindText(db_->deleteOne, 1, *it) && Db::Run(db_->deleteOne);
  }
  for (auto it = written.begin(); ok && it != written.end(); ++it) {
    sqlite3_stmt* s = db_->upsert;
    StatementUse use(s);
    ok = BindText(s, 1, it->first);
    if (!ok) break;
    if (const auto* i = std::get_if<std::int32_t>(&it->second)) {
      ok = sqlite3_bind_int(s, 2, kKindInt) == SQLITE_OK && sqlite3_bind_int64(s, 3, *i) == SQLITE_OK;
    } else if (const auto* f = std::get_if<float>(&it->second)) {
      ok = sqlite3_bind_int(s, 2, kKindFloat) == SQLITE_OK &&
           sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(*f)) == SQLITE_OK &&
           sqlite3_bind_double(s, 4, static_cast<double>(*f)) == SQLITE_OK;
    } else {
      ok = sqlite3_bind_int(s, 2, kKindText) == SQLITE_OK && BindText(s, 5, std::get<std::string>(it->second));
    }
    ok = ok && Db::Run(s);
  }
  if (ok) ok = db_->Exec("COMMIT");

  if (!ok) {
    // Log before the rollback replaces the error message. Values never reach the log.
    SetSaveError(PlayerReason(db_->handle));
    Logger::Get().Error(kTag, "saving the settings failed; nothing was written: " + ErrorText(db_->handle));
    if (!sqlite3_get_autocommit(db_->handle)) db_->Exec("ROLLBACK");
  }
  return ok;
}

// ---- Data folder -------------------------------------------------------------------------------

namespace {

// $VARIABLE/deepdelve when it names an absolute folder, else ~/FALLBACK/deepdelve.
std::filesystem::path XdgDir(const char* variable, const std::filesystem::path& fallback) {
  // Relative XDG paths are invalid and ignored, as the base-directory convention asks.
  if (const char* xdg = std::getenv(variable); xdg && *xdg) {
    std::filesystem::path p(xdg);
    if (p.is_absolute()) return p / "deepdelve";
  }
  std::filesystem::path home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    Logger::Get().Warning(kTag, "no home folder known; using the current folder for game data");
    home = ".";
  }
  return home / fallback / "deepdelve";
}

}  // namespace

std::filesystem::path DefaultDataDir() { return XdgDir("XDG_DATA_HOME", std::filesystem::path(".local") / "share"); }

std::filesystem::path DefaultStateDir() { return XdgDir("XDG_STATE_HOME", std::filesystem::path(".local") / "state"); }

}  // namespace dd::platform
