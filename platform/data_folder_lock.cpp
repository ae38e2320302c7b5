// The data folder lock on flock(2): advisory, per open file, dropped when the process ends.
#include "platform/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace dd::platform {

namespace {

// The process id the holder wrote into the file, or an empty text.
std::string HolderOf(int fd) {
  char buf[32] = {};
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return {};
  std::string pid(buf, static_cast<std::size_t>(n));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.find_first_not_of("0123456789") == std::string::npos ? pid : std::string();
}

}  // namespace

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::filesystem::path& folder, std::string& error,
                                                       long* holderPid) {
  if (holderPid) *holderPid = 0;
  std::error_code ec;
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
    error = "the data folder " + folder.string() + " is a file, not a folder; move it away or pick another folder "
            "with --data-dir";
    return nullptr;
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "the data folder " + folder.string() + " cannot be made (" + ec.message() + ")";
    return nullptr;
  }
  const std::filesystem::path file = folder / kFileName;
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int why = errno;
    // No save could be written there either: say so now, before anything is played.
    if (why == EROFS || why == EACCES || why == EPERM)
      error = "the data folder " + folder.string() + " is read-only (" + std::strerror(why) +
              "), so the game could not be saved there; make it writable or pick another folder with --data-dir";
    else
      error = "the data folder " + folder.string() + " cannot be used (" + std::strerror(why) + ")";
    return nullptr;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int why = errno;
    const std::string holder = HolderOf(fd);
    close(fd);
    if (why == EWOULDBLOCK) {
      if (holderPid && !holder.empty() && holder.size() < 10) *holderPid = std::stol(holder);
      error = "another copy of the game" + (holder.empty() ? std::string() : " (process " + holder + ")") +
              " is using the data folder " + folder.string() + "; close it first, or pick another folder with --data-dir";
    } else {
      error = "the data folder " + folder.string() + " cannot be locked (" + std::strerror(why) + ")";
    }
    return nullptr;
  }
  // Only for the message above; a failed write changes nothing about the lock.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() { close(fd_); }

}  // namespace dd::platform
