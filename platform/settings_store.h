// Key-value settings store (int, float and text values) with an explicit, atomic save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>

namespace dd::platform {

// Values live in memory; Save() makes every change since the last save durable at once.
// Keys are opaque data: they never become file names or SQL text.
class SettingsStore {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  virtual ~SettingsStore() = default;

  bool HasKey(const std::string& key) const;
  std::int32_t GetInt(const std::string& key, std::int32_t fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;

  void SetInt(const std::string& key, std::int32_t value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes the pending changes. Returns false (and keeps them pending) when the backend fails.
  bool Save();

  // Every key currently held, in key order.
  std::set<std::string> Keys() const;

  // Whether changes were made since the last successful save.
  bool HasPendingChanges() const;

  // Why the last Save() failed, in a player's words ("the disk is full"), with the backend's
  // own finding in brackets; empty after a successful save.
  const std::string& LastSaveError() const { return saveError_; }

  // Values found at open that could not be read (a row of an unknown kind, an int out of range,
  // a text that is null), by key, as the text the backend could make of them. They are not in
  // the view above; a key stays here after it is written anew, so a reader can still tell.
  const std::map<std::string, std::string>& UnreadableValues() const { return unreadable_; }

 protected:
  // Backend hook: persist the whole change set as one unit. `cleared` means every stored key
  // goes first; then `erased` keys are removed and `written` keys stored.
  virtual bool Commit(bool cleared, const std::set<std::string>& erased,
                      const std::map<std::string, Value>& written) = 0;

  // Backends fill the in-memory view from their storage when they open.
  void LoadValue(const std::string& key, Value value) { values_[key] = std::move(value); }
  void LoadUnreadable(const std::string& key, std::string raw) { unreadable_[key] = std::move(raw); }
  // Backends say why a commit failed here, before they return false.
  void SetSaveError(std::string why) { saveError_ = std::move(why); }

 private:
  std::map<std::string, Value> values_;
  std::map<std::string, std::string> unreadable_;
  std::string saveError_;
  // Pending change set since the last successful save.
  bool cleared_ = false;
  std::set<std::string> erased_;
  std::set<std::string> written_;
};

// Keeps everything in memory; Save() only counts. Used by tests and headless tools.
class MemorySettingsStore final : public SettingsStore {
 public:
  int SaveCount() const { return saves_; }
  // Makes the next saves fail, as a full disk would, with `why` as the reason.
  void SetFailSaves(bool fail, std::string why = "the disk is full") {
    failSaves_ = fail;
    failWhy_ = std::move(why);
  }
  // Fills the view as a backend does at open (tests of what a reader does with odd rows).
  void Preload(const std::string& key, Value value) { LoadValue(key, std::move(value)); }
  void PreloadUnreadable(const std::string& key, std::string raw) { LoadUnreadable(key, std::move(raw)); }

 protected:
  bool Commit(bool, const std::set<std::string>&, const std::map<std::string, Value>&) override;

 private:
  int saves_ = 0;
  bool failSaves_ = false;
  std::string failWhy_;
};

// Backed by an SQLite database file. Each save is one transaction, so after a crash the file
// holds either all of a save or none of it.
class SqliteSettingsStore final : public SettingsStore {
 public:
  // Opens (creating if needed) the database at `path`. Returns null and logs on failure; then
  // `error`, when given, says what is wrong in a player's words, with the file and what SQLite
  // found. A damaged or foreign file is refused and left as it is.
  static std::unique_ptr<SqliteSettingsStore> Open(const std::filesystem::path& path, std::string* error = nullptr);
  ~SqliteSettingsStore() override;

  const std::filesystem::path& Path() const { return path_; }

  // With this variable naming a file, every commit appends to it "begin" followed by
  // "<key>:<value>" fingerprints (FNV-1a 64 of each key and text written) before it starts,
  // and "commit" or "rollback" after it ends: the kill test reads it to know which save was
  // the last one committed when the process died.
  static constexpr const char* kCommitTraceEnvVar = "DD_STORE_TRACE";

 protected:
  bool Commit(bool cleared, const std::set<std::string>& erased,
              const std::map<std::string, Value>& written) override;

 private:
  bool CommitNow(bool cleared, const std::set<std::string>& erased, const std::map<std::string, Value>& written);
  struct Db;
  SqliteSettingsStore(std::filesystem::path path, std::unique_ptr<Db> db);
  bool LoadAll();

  std::filesystem::path path_;
  std::unique_ptr<Db> db_;
  std::string trace_;
};

// The user's data folder: $XDG_DATA_HOME/deepdelve, or ~/.local/share/deepdelve.
std::filesystem::path DefaultDataDir();

// The user's state folder, for logs: $XDG_STATE_HOME/deepdelve, or ~/.local/state/deepdelve.
std::filesystem::path DefaultStateDir();

}  // namespace dd::platform
