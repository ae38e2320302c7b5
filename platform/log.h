// Leveled logger: every message of the game and the shell goes through here to the installed sinks.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dd::platform {

enum class LogLevel : int { Debug = 0, Info = 1, Warning = 2, Error = 3 };

std::string_view LogLevelName(LogLevel level);

// One log line as handed to a sink.
struct LogRecord {
  LogLevel level;
  std::string tag;
  std::string message;
};

// Process-wide logger. Sinks receive every record at or above the minimum level.
// Thread-safe: the bridge's worker threads may log too.
class Logger {
 public:
  using Sink = std::function<void(const LogRecord&)>;

  static Logger& Get();

  void Write(LogLevel level, std::string_view tag, std::string_view message);
  void Debug(std::string_view tag, std::string_view message) { Write(LogLevel::Debug, tag, message); }
  void Info(std::string_view tag, std::string_view message) { Write(LogLevel::Info, tag, message); }
  void Warning(std::string_view tag, std::string_view message) { Write(LogLevel::Warning, tag, message); }
  void Error(std::string_view tag, std::string_view message) { Write(LogLevel::Error, tag, message); }

  void SetMinLevel(LogLevel level);
  LogLevel MinLevel() const;

  // Returns an id that RemoveSink takes.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  // Drops every sink, including the default stderr one.
  void ClearSinks();
  // Restores the default: one sink writing to stderr, minimum level Info.
  void ResetToDefault();

 private:
  Logger();
  mutable std::mutex mutex_;
  LogLevel minLevel_ = LogLevel::Info;
  int nextId_ = 1;
  std::vector<std::pair<int, Sink>> sinks_;
};

// Collects records for the lifetime of the object; tests read what was logged.
class LogCapture {
 public:
  explicit LogCapture(LogLevel minLevel = LogLevel::Debug);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> Records() const;
  bool Contains(std::string_view text) const;
  int Count(LogLevel level) const;
  std::string AllText() const;

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
  LogLevel previousMin_;
  int sinkId_;
};

}  // namespace dd::platform
