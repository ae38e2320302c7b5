// The service log: one line per event, to standard error and, when asked, to a file that is
// rotated by size (<file> → <file>.1 → … → <file>.<keep>, the oldest dropped). Callers pass only
// routes, codes, account ids and durations: request bodies, passwords, tokens, codes and e-mail
// addresses never reach it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace dd::services {

class ServiceLog {
 public:
  // `file` empty: no file. `rotateBytes` 0: never rotated.
  ServiceLog(const std::filesystem::path& file, bool toStderr, std::uint64_t rotateBytes = 0, int keep = 3);
  ~ServiceLog();
  ServiceLog(const ServiceLog&) = delete;
  ServiceLog& operator=(const ServiceLog&) = delete;

  void Info(std::string_view message) { Write("INFO", message); }
  void Warning(std::string_view message) { Write("WARN", message); }

 private:
  void Write(const char* level, std::string_view message);
  void Open();
  void Rotate();
  std::mutex mutex_;
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t rotateBytes_;
  int keep_;
  bool toStderr_;
};

}  // namespace dd::services
