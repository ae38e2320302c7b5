// Starts xdg-open through posix_spawnp and reaps it on a detached thread.
#include "platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <optional>
#include <thread>

#include "platform/log.h"
#include "platform/web_address.h"

// POSIX leaves this declaration to the program; it is passed on so that the browser inherits the
// environment.
extern char** environ;

namespace dd::platform {

namespace {

std::mutex& OpenerMutex() {
  static std::mutex m;
  return m;
}
std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> f;
  return f;
}

bool SpawnBrowser(const std::string& url) {
  // argv needs writable char pointers, so both strings are local copies; they only have to last
  // until posix_spawnp returns.
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Logger::Get().Warning("OpenUrl", "cannot start xdg-open");
    return false;
  }
  // Without waitpid the finished child would stay a zombie. The thread is detached so the caller
  // does not wait, and it captures pid by value because this frame is gone by then.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool IsOpenableUrl(const std::string& url) {
  // Bytes from 0x80 up, as in UTF-8 text, pass this check; as signed chars they would be negative
  // and refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  const std::optional<WebAddress> a = ParseWebAddress(url);
  if (!a) return false;
  return a->scheme == "https" || (a->scheme == "http" && IsLoopbackHost(a->host));
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Logger::Get().Warning("OpenUrl", "refused an address that is not https");
    return false;
  }
  std::function<bool(const std::string&)> opener;
  {
    std::lock_guard lock(OpenerMutex());
    // Copied under the lock but called after it is released, so an opener may itself call
    // SetUrlOpener without deadlock.
    opener = Opener();
  }
  return opener ? opener(url) : SpawnBrowser(url);
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
  std::lock_guard lock(OpenerMutex());
  Opener() = std::move(opener);
}

}  // namespace dd::platform
