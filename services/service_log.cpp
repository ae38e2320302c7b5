// Appending log lines with a UTC time, rotating the file by size.
#include "services/service_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace dd::services {

// Stamps each event once and writes it to up to two streams, the file and standard error, flushing
// after each line. Write adds the bytes written to size_, which Open sets from the file's length,
// and calls Rotate under mutex_ once rotateBytes_ is reached. A file that cannot be opened leaves
// file_ null, and Write skips it.
ServiceLog::ServiceLog(const std::filesystem::path& file, bool toStderr, std::uint64_t rotateBytes, int keep)
    : path_(file), rotateBytes_(rotateBytes), keep_(keep < 1 ? 1 : keep), toStderr_(toStderr) {
  Open();
}

ServiceLog::~ServiceLog() {
  if (file_) std::fclose(file_);
}

void ServiceLog::Open() {
  if (path_.empty()) return;
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  size_ = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  file_ = ::fdopen(fd, "a");
  if (!file_) ::close(fd);
}

void ServiceLog::Rotate() {
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  auto numbered = [this](int n) { return std::filesystem::path(path_.string() + "." + std::to_string(n)); };
  std::filesystem::remove(numbered(keep_), ec);
  // Highest number first, so no rename lands on a file not yet moved: with keep_ 3, .2 becomes .3,
  // then .1 becomes .2.
  for (int n = keep_ - 1; n >= 1; --n) std::filesystem::rename(numbered(n), numbered(n + 1), ec);
  std::filesystem::rename(path_, numbered(1), ec);
  Open();
}

void ServiceLog::Write(const char* level, std::string_view message) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::lock_guard lock(mutex_);
  // Checked before the line is written, so the file may pass rotateBytes_ by its last line.
  if (file_ && rotateBytes_ > 0 && size_ >= rotateBytes_) Rotate();
  for (std::FILE* out : {file_, toStderr_ ? stderr : nullptr}) {
    if (!out) continue;
    int n = std::fprintf(out, "%s %s %.*s\n", stamp, level, static_cast<int>(message.size()), message.data());
    std::fflush(out);
    if (out == file_ && n > 0) size_ += static_cast<std::uint64_t>(n);
  }
}

}  // namespace dd::services
