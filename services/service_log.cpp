// Appending log lines with a UTC time.
#include "services/service_log.h"

#include <fcntl.h>

#include <ctime>

namespace dd::services {

// A file that cannot be opened leaves file_ null; Write then skips it and still writes to standard
// error when asked.
ServiceLog::ServiceLog(const std::filesystem::path& file, bool toStderr)
    : toStderr_(toStderr) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) file_ = ::fdopen(fd, "a");
}

ServiceLog::~ServiceLog() {
  if (file_) std::fclose(file_);
}

void ServiceLog::Write(const char* level, std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  // Held across both outputs so that lines of different threads do not mix; stamps are taken
  // before it, so neighbouring lines can be slightly out of time order.
  std::lock_guard lock(mutex_);
  for (std::FILE* out : {file_, toStderr_ ? stderr : nullptr}) {
    if (!out) continue;
    std::fprintf(out, "%s %s %.*s\n", stamp, level, static_cast<int>(message.size()), message.data());
    std::fflush(out);
  }
}

}  // namespace dd::services
