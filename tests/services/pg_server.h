// A throwaway PostgreSQL server for the tests of one process: initdb and pg_ctl in a mkdtemp
// folder, on a free loopback port, as the unprivileged user "nobody" when the tests run as
// root. A watchdog process stops it and removes the folder when this process ends, however it
// ends. Each test takes a database of its own.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <libpq-fe.h>

extern char** environ;

namespace dd::services::testing {

class PgServer {
 public:
  // The process's server, started at the first call; nothing (with the reason) when this
  // machine has no PostgreSQL server programs.
  static PgServer* Shared(std::string* why = nullptr) {
    static std::string reason;
    static std::unique_ptr<PgServer> server = [] {
      auto s = std::unique_ptr<PgServer>(new PgServer);
      if (!s->Start(reason)) s.reset();
      return s;
    }();
    if (why) *why = reason;
    return server.get();
  }

  ~PgServer() {
    if (watchdogPipe_ >= 0) ::close(watchdogPipe_);  // the watchdog stops the server and cleans up
    if (watchdog_ > 0) ::waitpid(watchdog_, nullptr, 0);
  }

  // A new, empty database; its connection string.
  std::string NewDatabase() {
    static std::atomic<int> next{0};
    std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(next++);
    PGconn* admin = PQconnectdb((Connection("postgres")).c_str());
    PQclear(PQexec(admin, ("CREATE DATABASE " + name).c_str()));
    PQfinish(admin);
    return Connection(name);
  }
  std::string Connection(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " user=dd dbname=" + database + " connect_timeout=10";
  }
  int Port() const { return port_; }

  // A loopback port free at the time of the call.
  static int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
      port = ntohs(a.sin_port);
    ::close(s);
    return port;
  }

 private:
  PgServer() = default;

  static std::string BinDir() {
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
      if (std::filesystem::exists(e.path() / "bin" / "initdb")) found.push_back(e.path() / "bin");
    if (found.empty()) return "";
    std::sort(found.begin(), found.end());
    return found.back().string();
  }

  // Runs the program (as `user_` when set) and waits; its exit status.
  int Run(std::vector<std::string> args, int stdinFd = -1, pid_t* background = nullptr) {
    if (!user_.empty()) args.insert(args.begin(), {"/usr/sbin/runuser", "-u", user_, "--"});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    if (background) {
      *background = pid;
      return 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool Start(std::string& why) {
    std::string bin = BinDir();
    if (bin.empty()) {
      why = "no PostgreSQL server programs under /usr/lib/postgresql (tools/install-deps installs them)";
      return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "dd-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      why = "mkdtemp failed";
      return false;
    }
    dir_ = pattern;
    if (::geteuid() == 0) {
      // The server refuses to run as root.
      passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        why = "cannot hand the folder to the user nobody";
        return false;
      }
      user_ = "nobody";
    }
    std::string data = dir_ + "/data";
    // The watchdog: holds the read end of a pipe whose write end only this process keeps; when
    // this process ends, however, the read returns and the server is stopped and removed.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    {
      std::string as = user_.empty() ? std::string() : "/usr/sbin/runuser -u " + user_ + " -- ";
      std::vector<std::string> args = {"/bin/sh", "-c",
                                       "read x; " + as + bin + "/pg_ctl -D " + data +
                                           " -m immediate -w stop >/dev/null 2>&1; rm -rf " + dir_};
      std::string saved = user_;
      user_.clear();  // the watchdog itself runs as this process's user, to remove the folder
      Run(args, fds[0], &watchdog_);
      user_ = saved;
    }
    ::close(fds[0]);
    watchdogPipe_ = fds[1];
    if (Run({bin + "/initdb", "-D", data, "-A", "trust", "-U", "dd", "-E", "UTF8", "--locale=C", "--no-sync"}) != 0) {
      why = "initdb failed";
      return false;
    }
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = FreePort();
      std::string options = "-p " + std::to_string(port_) + " -k " + dir_ +
                            " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                            "-c full_page_writes=off -c max_connections=200 -c shared_buffers=32MB";
      if (Run({bin + "/pg_ctl", "-D", data, "-o", options, "-l", dir_ + "/server.log", "-w", "-t", "60", "start"}) == 0)
        return true;
    }
    why = "pg_ctl start failed";
    return false;
  }

  std::string dir_;
  std::string user_;
  int port_ = 0;
  pid_t watchdog_ = -1;
  int watchdogPipe_ = -1;
};

}  // namespace dd::services::testing
