// deepdelve-services as its own process: it serves on the port it reports in the data folder,
// refuses a bad command line, and stops cleanly on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "services/store.h"
#include "tests/services/service_fixture.h"

// POSIX leaves it to the program to declare this variable. Passing it on gives the child the
// test's own environment.
extern char** environ;

namespace dd::services::testing {
namespace {

// Starts the service binary with the given arguments and returns its pid, or -1 when the spawn
// fails. The pointers in argv refer to the strings in args, so they are taken only after the
// program path has been inserted, which may move those strings.
pid_t Spawn(std::vector<std::string> args) {
  args.insert(args.begin(), DD_SERVICES_BINARY);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  // The argument array has to end in a null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The exit status, or -1 when the process did not end within the time.
int WaitExit(pid_t pid, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < end) {
    // WNOHANG makes waitpid return 0 while the child still runs. A child ended by a signal is
    // reported as 128, so it cannot pass for a clean exit with 0.
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  // The child was killed and reaped above, so it does not linger as a zombie.
  return -1;
}

TEST(ServiceCliTest, ServesAloneAndStopsOnSigterm) {
  TempDir dir;
  auto data = dir.path / "data";
  pid_t pid = Spawn({"--port", "0", "--data-dir", data.string()});
  ASSERT_GT(pid, 0);
  // The endpoint file appears once the server accepts connections.
  std::string base;
  // Port 0 lets the system choose, so the address has to be read from the file. The wait lasts at
  // most about 1000 times 20 ms, or 20 seconds.
  for (int i = 0; i < 1000 && base.empty(); ++i) {
    // With exceptions off, a half-written file parses to a discarded value, which is no object,
    // and the loop tries again.
    auto j = json::parse(ReadFile(data / "endpoint.json"), nullptr, false);
    if (j.is_object()) base = j.value("h5_tss_url", "");
    if (base.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(base.rfind("http://127.0.0.1:", 0), 0u) << base;
  auto request = account::net::RequestSender::BuildRequest(
      base + paths::kRegister,
      account::net::PlainEnvelope(json{{"email", "cli@example.com"}, {"password", "secret-1"}, {"phone", ""}},
                                  kProductId, ""));
  auto answer = platform::HttpClient().Perform(request);
  EXPECT_EQ(json::parse(answer.body, nullptr, false).value("code", 0), 200);
  ::kill(pid, SIGTERM);
  EXPECT_EQ(WaitExit(pid, std::chrono::seconds(10)), 0);
  EXPECT_NE(ReadFile(data / "services.log").find("stopped"), std::string::npos);
}

// The base address from the endpoint file, once the server accepts connections.
std::string WaitForEndpoint(const std::filesystem::path& data) {
  std::string base;
  for (int i = 0; i < 1000 && base.empty(); ++i) {
    auto j = json::parse(ReadFile(data / "endpoint.json"), nullptr, false);
    if (j.is_object()) base = j.value("h5_tss_url", "");
    if (base.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return base;
}

TEST(ServiceCliTest, TwoProcessesOnOneFolderAndAnOnlineBackup) {
  TempDir dir;
  auto data = dir.path / "data";
  // Started together on a new folder: one serves, the other stops with the lock's message.
  pid_t a = Spawn({"--port", "0", "--data-dir", data.string()});
  pid_t b = Spawn({"--port", "0", "--data-dir", data.string()});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // The one that exits first is the loser; `a` becomes the one that serves.
  int lost = -1;
  for (int i = 0; i < 1000 && lost < 0; ++i) {
    for (pid_t* p : {&a, &b}) {
      int status = 0;
      if (lost < 0 && ::waitpid(*p, &status, WNOHANG) == *p) {
        lost = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (p == &a) std::swap(a, b);
      }
    }
    if (lost < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(lost, 1) << "the second process stops";
  std::string base = WaitForEndpoint(data);
  ASSERT_FALSE(base.empty());
  auto request = account::net::RequestSender::BuildRequest(
      base + paths::kRegister,
      account::net::PlainEnvelope(json{{"email", "bak@example.com"}, {"password", "secret-1"}, {"phone", ""}},
                                  kProductId, ""));
  EXPECT_EQ(json::parse(platform::HttpClient().Perform(request).body, nullptr, false).value("code", 0), 200);

  // The backup is taken while the service serves.
  auto copy = dir.path / "backup.sqlite";
  pid_t backup = Spawn({"--backup", copy.string(), "--data-dir", data.string()});
  EXPECT_EQ(WaitExit(backup, std::chrono::seconds(20)), 0);
  ::kill(a, SIGTERM);
  EXPECT_EQ(WaitExit(a, std::chrono::seconds(10)), 0);
  std::string error;
  auto store = Store::Open(copy, error);
  ASSERT_TRUE(store) << error;
  EXPECT_TRUE(store->FindByEmail("bak@example.com"));
  pid_t none = Spawn({"--backup", copy.string(), "--data-dir", (dir.path / "nothing").string()});
  EXPECT_EQ(WaitExit(none, std::chrono::seconds(10)), 1);
}

TEST(ServiceCliTest, RefusesABadCommandLine) {
  // The first list lacks --data-dir and the second has a port that is not a number. The first
  // spells out its type because the loop deduces the element type from it.
  for (std::vector<std::string> args : {std::vector<std::string>{"--port", "1"}, {"--data-dir", "/tmp/x", "--port", "x"}}) {
    pid_t pid = Spawn(args);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(10)), 2);
  }
}

}  // namespace
}  // namespace dd::services::testing
