// Running the game executable from a test: start with arguments and environment, wait with a
// time limit, kill; and reading its data folder as another program would.
#pragma once

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include "tests/support/temp_dir.h"

extern char** environ;

namespace dd::app::test {

namespace fs = std::filesystem;

// The game built with the tests; DD_GAME_BINARY in the environment names another (a copy kept
// for a long kill run while the build goes on).
inline const char* GameBinary() {
  const char* other = std::getenv("DD_GAME_BINARY");
  return other && *other ? other : DD_GAME_BINARY;
}

struct TempDir : testsupport::TempDir {
  TempDir() : testsupport::TempDir("dd-app") {}
};

// A started process; its output goes to files so that nothing blocks on a pipe.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, const fs::path& out,
          const fs::path& err) {
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string kv = *e;
      if (!env.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
    }
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Process() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      Wait(std::chrono::seconds(10));
    }
  }
  bool Started() const { return pid_ > 0; }
  void Kill() {
    if (pid_ > 0 && !status_) kill(pid_, SIGKILL);
  }
  // The wait status once the process has ended within `limit`; none while it still runs.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status_) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) status_ = st;
      else if (std::chrono::steady_clock::now() >= end) break;
      else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The game's settings file read through a connection of its own (which also rolls back a
// commit that a killed process left half done).
struct StoreSnapshot {
  std::string integrity;  // "ok", or what the check found
  std::map<std::string, std::string> texts;
  std::vector<std::string> keys;
};

inline StoreSnapshot ReadStore(const fs::path& file) {
  StoreSnapshot snap;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    snap.integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return snap;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const char* row = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      snap.integrity += (snap.integrity.empty() ? "" : "; ") + std::string(row ? row : "");
    }
  } else {
    snap.integrity = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  if (sqlite3_prepare_v2(db, "SELECT key, kind, text_value FROM settings", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      snap.keys.push_back(key);
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
      if (sqlite3_column_int(stmt, 1) == 2 && text) snap.texts[key] = text;
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return snap;
}

// The commit trace's fingerprint (FNV-1a 64).
inline std::uint64_t Fingerprint(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Whether strace is there and may trace here (a sandbox can forbid ptrace).
inline bool HaveStrace() { return std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0; }

}  // namespace dd::app::test
