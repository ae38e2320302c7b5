// deepdelve-services as its own process: it serves on the port it reports in the data folder,
// refuses a bad command line, and stops cleanly on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/services/service_fixture.h"

extern char** environ;

namespace dd::services::testing {
namespace {

pid_t Spawn(std::vector<std::string> args) {
  args.insert(args.begin(), DD_SERVICES_BINARY);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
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
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

TEST(ServiceCliTest, ServesAloneAndStopsOnSigterm) {
  TempDir dir;
  auto data = dir.path / "data";
  pid_t pid = Spawn({"--port", "0", "--data-dir", data.string(), "--log-file", (dir.path / "services.log").string()});
  ASSERT_GT(pid, 0);
  // The endpoint file appears once the server accepts connections.
  std::string base;
  for (int i = 0; i < 1000 && base.empty(); ++i) {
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
  EXPECT_NE(ReadFile(dir.path / "services.log").find("stopped"), std::string::npos);
  // Without --log-file the daemon writes no file: its log goes to standard error.
  EXPECT_FALSE(std::filesystem::exists(data / "services.log"));
}

TEST(ServiceCliTest, RefusesABadCommandLine) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--port", "1"}, {"--data-dir", "/tmp/x", "--port", "x"}}) {
    pid_t pid = Spawn(args);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(10)), 2);
  }
}

TEST(ServiceCliTest, HelpAndVersionAnswerAndExitZero) {
  for (const char* flag : {"--help", "--version"}) {
    pid_t pid = Spawn({flag});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitExit(pid, std::chrono::seconds(10)), 0) << flag;
  }
}

}  // namespace
}  // namespace dd::services::testing
