// One game process per data folder: a lock on the file "deepdelve.lock" in the folder, held for
// the process's life and released by the system however the process ends (a crash or a kill
// included), so a second process on the same folder is refused instead of overwriting saves.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace dd::platform {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "deepdelve.lock";

  // Takes the lock, making the folder when it is missing. Null when another process holds it or
  // the folder cannot be used (a file, or read-only: no save could be written there); `error`
  // then says so in a player's words, and `holder` (when given) gets the process id of the game
  // that holds the lock (0: none, or unknown).
  static std::unique_ptr<DataFolderLock> Acquire(const std::filesystem::path& folder, std::string& error,
                                                 long* holder = nullptr);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace dd::platform
