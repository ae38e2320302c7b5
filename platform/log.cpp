// Leveled logger with pluggable sinks; the default sink writes to stderr.
#include "platform/log.h"

#include <cstdio>

namespace dd::platform {

// Each result views a string literal, so it stays valid for the whole run. The final "?" covers a
// value cast from an integer outside the four levels.
std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace {
void StderrSink(const LogRecord& r) {
  // A string_view need not end in a zero byte, so the level is printed with an explicit length,
  // which printf wants as an int.
  std::fprintf(stderr, "[%.*s] %s: %s\n", static_cast<int>(LogLevelName(r.level).size()),
               LogLevelName(r.level).data(), r.tag.c_str(), r.message.c_str());
}
}  // namespace

Logger::Logger() { ResetToDefault(); }

Logger& Logger::Get() {
  static Logger logger;
  return logger;
}

void Logger::Write(LogLevel level, std::string_view tag, std::string_view message) {
  std::vector<Sink> targets;
  {
    std::lock_guard lock(mutex_);
    // Records below the minimum are dropped before the sink list or the texts are copied, so a
    // filtered message costs little more than the lock.
    if (level < minLevel_) return;
    targets.reserve(sinks_.size());
    for (auto& [id, sink] : sinks_) targets.push_back(sink);
  }
  // Sinks run outside the lock so a sink may log or change the sink list.
  LogRecord record{level, std::string(tag), std::string(message)};
  for (auto& sink : targets) sink(record);
}

void Logger::SetMinLevel(LogLevel level) {
  std::lock_guard lock(mutex_);
  minLevel_ = level;
}

LogLevel Logger::MinLevel() const {
  std::lock_guard lock(mutex_);
  return minLevel_;
}

int Logger::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  // Ids only count up and are not restarted by ClearSinks or ResetToDefault, so an old id cannot
  // remove a sink added later.
  int id = nextId_++;
  sinks_.emplace_back(id, std::move(sink));
  return id;
}

void Logger::RemoveSink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

void Logger::ClearSinks() {
  std::lock_guard lock(mutex_);
  sinks_.clear();
}

void Logger::ResetToDefault() {
  std::lock_guard lock(mutex_);
  sinks_.clear();
  sinks_.emplace_back(nextId_++, StderrSink);
  minLevel_ = LogLevel::Info;
}

// The old minimum is saved before it is replaced. The level belongs to the whole logger, so while
// a capture at Debug lives, the other sinks receive debug records too.
LogCapture::LogCapture(LogLevel minLevel) : previousMin_(Logger::Get().MinLevel()) {
  Logger::Get().SetMinLevel(minLevel);
  sinkId_ = Logger::Get().AddSink([this](const LogRecord& r) {
    std::lock_guard lock(mutex_);
    records_.push_back(r);
  });
}

LogCapture::~LogCapture() {
  Logger::Get().RemoveSink(sinkId_);
  // Puts back the level found at construction, so nested captures must end in reverse order;
  // otherwise an outer capture's level would be left behind.
  Logger::Get().SetMinLevel(previousMin_);
}

std::vector<LogRecord> LogCapture::Records() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can walk it while other threads go on
  // logging.
  return records_;
}

bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& r : records_)
    if (r.message.find(text) != std::string::npos || r.tag.find(text) != std::string::npos) return true;
  return false;
}

int LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& r : records_) n += r.level == level ? 1 : 0;
  return n;
}

std::string LogCapture::AllText() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& r : records_) out += r.tag + ": " + r.message + "\n";
  return out;
}

}  // namespace dd::platform
