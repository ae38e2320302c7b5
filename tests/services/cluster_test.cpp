// Three deepdelve-services processes on one PostgreSQL database behind a load balancer
// (HAProxy) on loopback: payments and a mixed load through the balancer, one process killed
// with SIGKILL and restarted mid-way, and at the end every paid order granted once, every
// wallet what its orders gave, a replay refused by every other process and the reset code's
// tries counted across processes.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/services/payment_fixture.h"

namespace dd::services::testing {
namespace {

// Starts a program with its output discarded; it is killed when this process dies, however
// this process ends (a failed test must not leave servers behind).
pid_t SpawnQuiet(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// The code of an answer body, 0 when it is none.
int CodeOf(const std::string& body) {
  auto j = json::parse(body, nullptr, false);
  return j.is_object() ? j.value("code", 0) : 0;
}

int Finish(pid_t pid, int signal) {
  if (pid <= 0) return -1;
  if (signal) ::kill(pid, signal);
  int status = 0;
  for (int i = 0; i < 1000; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

class ClusterTest : public PaymentTest {
 protected:
  static constexpr int kNodes = 3;

  void SetUp() override {
    std::string why;
    auto* server = PgServer::Shared(&why);
    ASSERT_TRUE(server) << why;
    std::string haproxy = "/usr/sbin/haproxy";
    ASSERT_TRUE(std::filesystem::exists(haproxy)) << "tools/install-deps installs haproxy";
    keys = dir.path / "keys";
    ASSERT_EQ(Finish(SpawnQuiet({DD_SERVICES_BINARY, "--init-keys", keys.string()}), 0), 0);
    lbPort = PgServer::FreePort();
    json config{{"store", "postgresql"},   {"postgresql", server->NewDatabase()},
                {"key_dir", keys.string()}, {"public_url", "http://127.0.0.1:" + std::to_string(lbPort)},
                {"pbkdf2_iterations", 1000}, {"threads", 4}};
    std::ofstream(dir.path / "services.json") << config.dump();
    for (int n = 0; n < kNodes; ++n) {
      ports[n] = PgServer::FreePort();
      StartNode(n);
    }
    std::string lb = "global\n  maxconn 512\ndefaults\n  mode http\n  timeout connect 1s\n  timeout client 10s\n"
                     "  timeout server 10s\n  retries 3\n  option redispatch\n"
                     "frontend in\n  bind 127.0.0.1:" + std::to_string(lbPort) + "\n  default_backend nodes\n"
                     "backend nodes\n  balance roundrobin\n  option httpchk GET /healthz\n  http-check expect status 200\n";
    for (int n = 0; n < kNodes; ++n)
      lb += "  server n" + std::to_string(n) + " 127.0.0.1:" + std::to_string(ports[n]) + " check inter 200ms fall 1 rise 1\n";
    std::ofstream(dir.path / "haproxy.cfg") << lb;
    balancer = SpawnQuiet({haproxy, "-db", "-f", (dir.path / "haproxy.cfg").string()});
    ASSERT_GT(balancer, 0);
    base = "http://127.0.0.1:" + std::to_string(lbPort);
    std::string error;
    auto settings = account::net::EnvelopeSettings::Load((keys / "envelope.json").string(), error);
    ASSERT_TRUE(settings) << error;
    envelope = *settings;
    ASSERT_EQ(account::net::EnvelopeSettings::Install(envelope), "");
    // The balancer answers once it has a node up.
    for (int i = 0; i < 500 && Plain(paths::kGetCoin, json{{"userId", "1"}}, "", 1.0).code <= 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  void TearDown() override {
    for (int n = 0; n < kNodes; ++n) EXPECT_EQ(Finish(nodes[n], SIGTERM), 0) << "node " << n;
    Finish(balancer, SIGTERM);
  }

  void StartNode(int n) {
    auto data = dir.path / ("node" + std::to_string(n));
    std::filesystem::remove(data / "endpoint.json");
    nodes[n] = SpawnQuiet({DD_SERVICES_BINARY, "--config", (dir.path / "services.json").string(), "--data-dir",
                           data.string(), "--port", std::to_string(ports[n])});
    ASSERT_GT(nodes[n], 0);
    for (int i = 0; i < 1000 && !std::filesystem::exists(data / "endpoint.json"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(data / "endpoint.json")) << "node " << n << " did not start";
  }
  std::string NodeUrl(int n, const char* path) const {
    return "http://127.0.0.1:" + std::to_string(ports[n]) + path;
  }

  // Retries a step that may meet the killed node, a few times.
  template <typename F>
  static bool Eventually(F&& step) {
    for (int i = 0; i < 20; ++i) {
      if (step()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::filesystem::path keys;
  int lbPort = 0;
  std::array<int, kNodes> ports{};
  std::array<pid_t, kNodes> nodes{};
  pid_t balancer = -1;
};

TEST_F(ClusterTest, PaymentsThroughTheBalancerSurviveAKilledNodeAndStayExactlyOnce) {
  constexpr int kAccounts = 6, kOrders = 5;
  std::vector<std::string> accounts;
  for (int a = 0; a < kAccounts; ++a) accounts.push_back(SignedIn("c" + std::to_string(a) + "@example.com"));

  // A mixed load beside the payments: visitor sign-ins and coin reads through the balancer.
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::thread load([&] {
    for (int i = 0; i < 2000 && !stop; ++i) {
      auto data = account::net::PlainEnvelope(
          json{{"uuid", "device-" + std::to_string(i % 50)}, {"userId", ""}, {"timeZone", "0"}}, kProductId, "");
      auto answer = platform::HttpClient().Perform(account::net::RequestSender::BuildRequest(Url(paths::kVisitorLogin), data, 5.0));
      if (CodeOf(answer.body) == 200) ++mixed;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });

  std::map<std::string, std::vector<std::string>> paid;
  for (int a = 0; a < kAccounts; ++a) {
    if (a == kAccounts / 2) {
      // Mid-way: one node dies without a word and comes back on its folder and port.
      ::kill(nodes[1], SIGKILL);
      ::waitpid(nodes[1], nullptr, 0);
      StartNode(1);
    }
    for (int o = 0; o < kOrders; ++o) {
      PageAddress order;
      ASSERT_TRUE(Eventually([&] {
        auto link = PayLink(accounts[a], "2.00", 200);
        if (!link) return false;
        order = Address(*link);
        return true;
      }));
      ASSERT_TRUE(Eventually([&] { return Pay(order); }));
      paid[accounts[a]].push_back(order.orderId);
      // Claims from every node, twice over: each order is granted once.
      for (int n = 0; n < kNodes; ++n)
        Eventually([&] { return Claim(accounts[a], {order.orderId}).code == 200; });
    }
  }
  stop = true;
  load.join();
  EXPECT_GT(mixed.load(), 0);

  for (const auto& id : accounts) {
    EXPECT_EQ(Gems(id), kOrders * 200) << "the wallet holds what its orders gave, once";
    auto rewards = RewardList(id);
    ASSERT_EQ(rewards.code, 200);
    EXPECT_TRUE(rewards.dataObject->value("rewards", json::array()).empty()) << "nothing left to claim";
    auto history = History(id);
    ASSERT_EQ(history.code, 200);
    EXPECT_EQ(history.dataObject->value("rewards", json::array()).size(), static_cast<std::size_t>(kOrders));
  }

  // A sealed request accepted by one node is refused by every other.
  auto sealed = *account::net::SealParameters(json{{"userId", accounts[0]}}, envelope, now.load());
  auto send = [&](int n) {
    platform::HttpRequest request{platform::HttpRequest::Method::Post,
                                  NodeUrl(n, paths::kLoadData),
                                  {{"Content-Type", "application/x-www-form-urlencoded"},
                                   {"s-encode-v1", "s0514"},
                                   {"s-encode-rsa", sealed.rsaKey},
                                   {"s-encode-sign", sealed.sign},
                                   {"s-encode-timestamp", sealed.timestamp},
                                   {"REQ_POST_ID", "0"}},
                                  "request_data=" + platform::UrlEncode(sealed.ciphertext),
                                  5.0};
    return CodeOf(platform::HttpClient().Perform(request).body);
  };
  EXPECT_EQ(send(0), 200);
  EXPECT_EQ(send(1), Code(ResultCode::BadEnvelope));
  EXPECT_EQ(send(2), Code(ResultCode::BadEnvelope));

  // Wrong codes sent to the three nodes at once use up the code's five tries between them.
  const std::string email = "c0@example.com";
  ASSERT_EQ(Plain(paths::kGetSecureCode, json{{"email", email}}).code, 200);
  std::vector<std::thread> guessers;
  for (int g = 0; g < 12; ++g)
    guessers.emplace_back([&, g] {
      auto data = account::net::PlainEnvelope(
          json{{"email", email}, {"captcha", "abcdef"}, {"newPassword", "guessed-1"}}, kProductId, "");
      platform::HttpClient().Perform(
          account::net::RequestSender::BuildRequest(NodeUrl(g % kNodes, paths::kResetPwd), data, 10.0));
    });
  for (auto& t : guessers) t.join();
  std::string code;
  for (int i = 0; i < 500 && code.empty(); ++i) {
    for (int n = 0; n < kNodes && code.empty(); ++n) {
      std::string outbox = ReadFile(dir.path / ("node" + std::to_string(n)) / "mail" / "outbox.txt");
      auto at = outbox.rfind("password is ");
      if (at != std::string::npos) code = outbox.substr(at + 12, 6);
    }
    if (code.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(Plain(paths::kResetPwd, json{{"email", email}, {"captcha", code}, {"newPassword", "N3w-pass-1"}}).code,
            Code(ResultCode::WrongCode))
      << "the right code after the tries are used up";
}

}  // namespace
}  // namespace dd::services::testing
