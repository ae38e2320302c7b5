// The outbox file and the mail command.
#include "services/mail_hook.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

#include "services/service_log.h"

// Delivers a mail either by appending it to a file or by piping it into a child process;
// MakeMailHook picks the file when the command is empty. Both ways send the text built by
// MailMessage::Text. The command's way is a fixed sequence: create a pipe, spawn the child reading
// from it, write the message, close the pipe, then wait until a deadline.
extern char** environ;

namespace dd::services {

std::string MailMessage::Text() const { return "To: " + to + "\nSubject: " + subject + "\n\n" + body; }

bool OutboxFileHook::Send(const MailMessage& message) {
  // One entry may take several writes, so the lock is held throughout to keep entries from mixing.
  std::lock_guard lock(mutex_);
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    log_.Warning("mail: cannot open the outbox " + file_.string());
    return false;
  }
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string text = "Date: " + std::string(stamp) + "\n" + message.Text() + "\n.\n";
  std::size_t written = 0;
  while (written < text.size()) {
    auto n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (written != text.size()) {
    log_.Warning("mail: writing the outbox " + file_.string() + " failed");
    return false;
  }
  log_.Info("mail: a message was written to the outbox " + file_.string());
  return true;
}

namespace {

// Writes everything to the pipe with SIGPIPE blocked on this thread, so a command that exits
// early fails the write instead of killing the process.
bool WriteAll(int fd, const std::string& text) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &block, &old);
  std::size_t written = 0;
  while (written < text.size()) {
    auto n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // A SIGPIPE raised by a failed write is still pending here. It has to be consumed before the old
  // mask returns, or it would be delivered then; the zero timeout avoids waiting when there is
  // none.
  timespec zero{};
  while (sigtimedwait(&block, nullptr, &zero) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return written == text.size();
}

}  // namespace

bool CommandHook::Send(const MailMessage& message) {
  if (argv_.empty()) return false;
  int fds[2];
  // Close-on-exec keeps the pipe out of children spawned elsewhere; an inherited write end would
  // hide the end of input from the command.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> args;
  // The pointers borrow from argv_, which stays unchanged during the spawn.
  for (const auto& a : argv_) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    log_.Warning("mail: the mail command could not be started");
    return false;
  }
  // The write end is closed before waiting, because a command that reads to the end of its input
  // would otherwise not finish.
  bool written = WriteAll(fds[1], message.Text());
  ::close(fds[1]);
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + timeout_;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Zero means the child is still running. After the kill, the blocking waitpid collects it so
  // that no zombie remains.
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    log_.Warning("mail: the mail command did not finish in time and was stopped");
    return false;
  }
  // An exit status of 0 is not enough: a message cut short by a broken pipe also counts as a
  // failure.
  bool ok = written && done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (ok)
    log_.Info("mail: a message was handed to the mail command");
  else
    log_.Warning("mail: the mail command failed");
  return ok;
}

std::unique_ptr<MailHook> MakeMailHook(const std::vector<std::string>& command, std::chrono::milliseconds timeout,
                                       const std::filesystem::path& outbox, ServiceLog& log) {
  if (command.empty()) return std::make_unique<OutboxFileHook>(outbox, log);
  return std::make_unique<CommandHook>(command, timeout, log);
}

}  // namespace dd::services
