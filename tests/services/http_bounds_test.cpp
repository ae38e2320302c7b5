// What a hostile or careless client can take from the service: bodies past the bound whatever
// their framing, requests that never finish arriving, idle and surplus connections, two
// lengths, many ranges; and that the others are served meanwhile; the listen backlog.
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/services/service_fixture.h"

namespace dd::services::testing {
namespace {

// A raw loopback connection.
class Raw {
 public:
  // Connects at once over IPv4 loopback. A failed connect does not throw: it shows in connected(),
  // or as a Send that returns false.
  explicit Raw(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  // Closing here lets a test drop its connections by destroying the objects, as held.clear() does
  // in the cap test.
  ~Raw() { ::close(fd_); }
  // Two copies would close the same descriptor twice, so connections are held in place or through
  // unique_ptr.
  Raw(const Raw&) = delete;
  Raw& operator=(const Raw&) = delete;

  // Loops because send may take just part of the text. False means the connection failed before
  // everything was handed to the kernel; true does not mean that the service read it.
  bool Send(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
      // Without MSG_NOSIGNAL, writing to a connection the service has already closed would raise
      // SIGPIPE and end the whole test program.
      ssize_t n = ::send(fd_, text.data() + at, text.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  // What arrives until the peer closes or `limit` passes; `closed` tells which.
  std::string Read(std::chrono::milliseconds limit, bool* closed = nullptr) {
    std::string out;
    auto end = std::chrono::steady_clock::now() + limit;
    if (closed) *closed = false;
    // If the peer keeps the connection open, this lasts the full limit even when the answer is
    // complete. Requests that want a quick return therefore send "Connection: close".
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      // Waits in slices of 20 ms so that the deadline is looked at again while nothing arrives.
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // Zero is an orderly close and a negative result a reset; both count as closed, and the
      // bytes read before are still returned.
      if (n <= 0) {
        if (closed) *closed = true;
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  bool connected() const { return connected_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// `extra` is pasted in between the headers, so it must be made of whole lines, each ending in
// "\r\n".
std::string Post(const std::string& path, const std::string& body, const std::string& extra = "") {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extra +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string kPollBody = R"({"requestData": {"uuid": "u", "userId": "1"}})";

class HttpBoundsTest : public ServiceTest {
 protected:
  // Limits short enough to expire within a test. Two workers are easily outnumbered, while 40
  // connections per address leave room for the slow senders, the idle connection and the polls
  // together.
  ServiceOptions Bounded() {
    auto o = Options();
    o.threads = 2;
    o.requestDeadline = std::chrono::milliseconds(1500);
    o.idleSeconds = 1;
    o.maxConnectionsPerAddress = 40;
    return o;
  }
  // A poll answered on a fresh connection within two seconds.
  bool PollAnswers() {
    Raw c(service->Port());
    // Any answer with a code will do, whatever the code is: the account in the poll need not
    // exist.
    if (!c.connected() || !c.Send(Post(paths::kRewardList, kPollBody, "Connection: close\r\n"))) return false;
    return c.Read(std::chrono::milliseconds(2000)).find("\"code\"") != std::string::npos;
  }
};

TEST_F(HttpBoundsTest, AChunkedBodyPastTheBoundIsCutOffAndOthersAreStillServed) {
  Restart(Bounded());
  Raw c(service->Port());
  ASSERT_TRUE(c.connected());
  std::string chunk(16 * 1024, 'a');
  // The chunk size is written in hexadecimal: 16 * 1024 = 16384 = 0x4000. It must change together
  // with the chunk above.
  std::string hex = "4000";
  ASSERT_TRUE(c.Send("POST /hpay/sys/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
  // Far past 64 KiB: the service stops reading and closes, so sending fails before the end.
  bool sentAll = true;
  // Up to 4096 chunks of 16 KiB, 64 MiB in all, which is more than socket buffers could quietly
  // swallow. The loop ends at the first send that fails.
  for (int i = 0; i < 4096 && sentAll; ++i) sentAll = c.Send(hex + "\r\n" + chunk + "\r\n");
  bool closed = false;
  std::string answer = c.Read(std::chrono::milliseconds(2000), &closed);
  // Either sign is enough, since the close may show during sending or only when reading.
  EXPECT_TRUE(!sentAll || closed);
  EXPECT_EQ(answer.find("\"code\""), std::string::npos) << "the route never ran";
  EXPECT_TRUE(PollAnswers());
}

TEST_F(HttpBoundsTest, DeclaredLengthsAreCheckedBeforeTheBodyIsRead) {
  struct Case {
    std::string request;
    const char* status;
  };
  std::string big(70 * 1024, 'x');
  // The first request declares 100000 bytes and sends none, so an answer can only come from the
  // headers. The other two leave the body's end ambiguous: two different lengths, or a length
  // beside chunked framing.
  for (const auto& c : {Case{"POST /hpay/sys/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n", "413"},
                        Case{"POST /hpay/sys/login HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 40\r\n\r\n{}", "400"},
                        Case{"POST /hpay/sys/login HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "400"}}) {
    Raw raw(service->Port());
    ASSERT_TRUE(raw.Send(c.request));
    std::string answer = raw.Read(std::chrono::milliseconds(2000));
    // "HTTP/1.1 " is 9 characters and the status 3, hence the first 12.
    EXPECT_EQ(answer.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.request.substr(0, 80);
  }
}

TEST_F(HttpBoundsTest, AnEncryptedFormBodyUpToTheBoundIsRead) {
  // 40 KiB of form: read and refused by the envelope's checks, not by its size.
  std::string form = "request_data=" + std::string(40 * 1024, 'A');
  Raw raw(service->Port());
  // The body is 13 + 40960 = 40973 bytes, below the bound of 64 KiB.
  ASSERT_TRUE(raw.Send("POST " + std::string(paths::kLoadData) +
                       " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(form.size()) + "\r\n\r\n" + form));
  std::string answer = raw.Read(std::chrono::milliseconds(3000));
  // The refusal travels as a code inside an HTTP 200 answer; a refusal by size would show as
  // another status.
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200");
  EXPECT_NE(answer.find("\"code\":1002401"), std::string::npos) << answer.substr(0, 300);
}

TEST_F(HttpBoundsTest, SlowSendersAndIdleConnectionsHoldNoWorkerAndAreClosed) {
  Restart(Bounded());
  // More slow senders than workers, each trickling its headers.
  std::vector<std::unique_ptr<Raw>> slow;
  for (int i = 0; i < 12; ++i) {
    slow.push_back(std::make_unique<Raw>(service->Port()));
    // Breaks off inside the "Host" header, so the request stays incomplete.
    ASSERT_TRUE(slow.back()->Send("POST /hpay/reward/list HTTP/1.1\r\nHo"));
  }
  Raw idle(service->Port());
  EXPECT_TRUE(PollAnswers());
  // One more byte makes it "Hos", still unfinished. The polls before and after show that neither
  // waiting nor trickling senders occupy the two workers.
  for (auto& s : slow) s->Send("s");
  EXPECT_TRUE(PollAnswers());
  // Past the deadline every slow sender is closed, and the idle one after its idle time.
  bool closed = false;
  // The limit of 4 s leaves ample room after the deadline of 1.5 s.
  slow.front()->Read(std::chrono::milliseconds(4000), &closed);
  EXPECT_TRUE(closed) << "a request that never finishes arriving is cut off";
  // Read sets `closed` back to false first, so the result of the slow sender cannot leak into this
  // check.
  idle.Read(std::chrono::milliseconds(3000), &closed);
  EXPECT_TRUE(closed) << "an idle connection is closed";
}

TEST_F(HttpBoundsTest, ConnectionsPerAddressAreCapped) {
  auto o = Bounded();
  o.maxConnectionsPerAddress = 3;
  Restart(o);
  std::vector<std::unique_ptr<Raw>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<Raw>(service->Port()));
    // A single byte starts a request that never completes, which keeps the connection open and
    // counted.
    ASSERT_TRUE(held.back()->Send("G"));
  }
  // Gives the service time to accept all three. The pause must stay well below the deadline of 1.5
  // s, or the held connections would be closed and free their places.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Raw extra(service->Port());
  bool closed = false;
  // The result is ignored because the service may close the surplus connection before or while
  // this is sent.
  extra.Send(Post(paths::kRewardList, kPollBody));
  EXPECT_EQ(extra.Read(std::chrono::milliseconds(2000), &closed).find("\"code\""), std::string::npos);
  EXPECT_TRUE(closed);
  held.clear();
  // The service has to notice the three closes before their places are free again.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(PollAnswers());
}

TEST_F(HttpBoundsTest, ManyRangesGetTheWholeResourceOnce) {
  std::string ranges = "bytes=0-";
  // Makes 501 ranges, each asking for the whole icon; answering them one by one would repeat it
  // 501 times.
  for (int i = 0; i < 500; ++i) ranges += ",0-";
  Raw raw(service->Port());
  ASSERT_TRUE(raw.Send("GET /hpay/icon/PayPal.png HTTP/1.1\r\nHost: x\r\nConnection: close\r\nRange: " + ranges +
                       "\r\n\r\n"));
  std::string answer = raw.Read(std::chrono::milliseconds(3000));
  EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 200");
  EXPECT_EQ(answer.find("multipart"), std::string::npos);
  // Headers included, the answer stays small, which rules out a repeated body even without the
  // word "multipart".
  EXPECT_LT(answer.size(), 64u * 1024);
}

TEST_F(HttpBoundsTest, AStopAnswersEveryQueuedAndRunningRequest) {
  auto o = Options();
  o.threads = 2;
  // A single hashing thread and a costly iteration count make the twelve sign-ins pile up, so the
  // stop meets both running and waiting requests.
  o.hashingThreads = 1;
  o.pbkdf2Iterations = 20000;
  Restart(o);
  SignedIn("drain@example.com");
  std::vector<std::unique_ptr<Raw>> clients;
  for (int i = 0; i < 12; ++i) {
    clients.push_back(std::make_unique<Raw>(service->Port()));
    std::string body = R"({"requestData": {"email": "drain@example.com", "password": "wrong-pw", "phone": ""}})";
    ASSERT_TRUE(clients.back()->Send(Post(paths::kLogin, body)));
  }
  // Lets the requests reach the service first; the test is about accepted requests, not about
  // connections still arriving.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  service->Stop();
  int answered = 0;
  for (auto& c : clients)
    if (c->Read(std::chrono::milliseconds(500)).find("\"code\"") != std::string::npos) ++answered;
  // The answers are read after Stop has returned: what the service wrote before closing stays
  // readable in each socket.
  EXPECT_EQ(answered, 12);
}

// The backlog of the IPv4 socket listening on loopback `port`, as the kernel's socket
// diagnostics report it (a listener's send-queue field holds its backlog); -1 when not found.
int ListenBacklog(int port) {
  int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  // Header and request must lie directly behind each other, as the kernel reads them as one
  // message. Zeroing leaves the port fields empty, so the port is matched below instead.
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  ask.request.sdiag_family = AF_INET;
  ask.request.sdiag_protocol = IPPROTO_TCP;
  // The field is a bit mask of TCP states, so the state number is shifted: just listening sockets
  // are reported.
  ask.request.idiag_states = 1u << TCP_LISTEN;
  int backlog = -1;
  if (::send(fd, &ask, sizeof ask, 0) == static_cast<ssize_t>(sizeof ask)) {
    alignas(nlmsghdr) char buffer[16384];
    bool done = false;
    // A dump can span several datagrams and ends with NLMSG_DONE. The cap on reads keeps the loop
    // finite if that never comes.
    for (int reads = 0; !done && reads < 1000; ++reads) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      int left = static_cast<int>(n);
      // One datagram can carry many messages; NLMSG_NEXT also lowers `left`, which ends the walk.
      for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
        if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
          done = true;
          break;
        }
        auto* m = static_cast<inet_diag_msg*>(NLMSG_DATA(h));
        // Port and address arrive in network byte order. A listener bound to the wildcard address
        // does not match, only one bound to 127.0.0.1.
        if (ntohs(m->id.idiag_sport) == port && m->id.idiag_src[0] == htonl(INADDR_LOOPBACK))
          backlog = static_cast<int>(m->idiag_wqueue);
      }
    }
  }
  ::close(fd);
  // Still -1 when the query could not be sent, the kernel answered with an error or no listener
  // matched.
  return backlog;
}

TEST_F(HttpBoundsTest, TheListenBacklogIsAtLeast128) {
  int somaxconn = 0;
  // The kernel silently lowers a larger backlog to this value. If the file cannot be read, it
  // stays 0 and the test runs anyway.
  std::ifstream("/proc/sys/net/core/somaxconn") >> somaxconn;
  if (somaxconn > 0 && somaxconn < 128) GTEST_SKIP() << "the kernel caps every backlog at " << somaxconn;
  int backlog = ListenBacklog(service->Port());
  ASSERT_NE(backlog, -1) << "no listening socket found on the service's port";
  EXPECT_GE(backlog, 128);
}

}  // namespace
}  // namespace dd::services::testing
