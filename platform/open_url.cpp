// Starts xdg-open through posix_spawnp and reaps it on a detached thread.
#include "platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

#include "platform/http.h"
#include "platform/log.h"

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
  std::string program = "xdg-open";
  std::string arg = url;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    Logger::Get().Warning("OpenUrl", "cannot start xdg-open");
    return false;
  }
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool IsOpenableUrl(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return IsAllowedRequestUrl(url);
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Logger::Get().Warning("OpenUrl", "refused an address that is not https");
    return false;
  }
  std::function<bool(const std::string&)> opener;
  {
    std::lock_guard lock(OpenerMutex());
    opener = Opener();
  }
  return opener ? opener(url) : SpawnBrowser(url);
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
  std::lock_guard lock(OpenerMutex());
  Opener() = std::move(opener);
}

}  // namespace dd::platform
