// The service log: one line per event, appended to a file in the data folder (and mirrored to
// standard error when asked). Callers pass only routes, codes, account ids and durations:
// request bodies, passwords, tokens, codes and e-mail addresses never reach it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace dd::services {

class ServiceLog {
 public:
  ServiceLog(const std::filesystem::path& file, bool toStderr);
  ~ServiceLog();
  ServiceLog(const ServiceLog&) = delete;
  ServiceLog& operator=(const ServiceLog&) = delete;

  void Info(std::string_view message) { Write("INFO", message); }
  void Warning(std::string_view message) { Write("WARN", message); }

 private:
  void Write(const char* level, std::string_view message);
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
  bool toStderr_;
};

}  // namespace dd::services
