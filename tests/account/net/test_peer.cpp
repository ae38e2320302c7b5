// The loopback peer's routes: /plain (plain envelope), /sealed (encrypted envelope), /form (the
// form client), /notjson, /true.
#include "tests/account/net/test_peer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "account/net/crypto_helpers.h"
#include "account/net/envelope.h"

namespace dd::account::net::testing {

namespace {

// Plays the server side of the account requests on loopback HTTP. Each route records the request,
// the envelope routes then verify it, and the answer echoes the parameters so that a test can see
// what arrived. Handlers run on the server's threads while tests read the record from their own,
// so the record is guarded by a mutex and the answer mode is read atomically. Two further peers
// stand for failures: one that accepts connections in silence and an address where nothing
// listens.
constexpr std::int64_t kStampWindowMillis = 5 * 60 * 1000;

std::int64_t NowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Binding to port 0 lets the system choose a free port, which is then read back into the argument
// in host byte order. The caller owns the descriptor and has to close it. A failure ends the
// process, since no test could go on.
int BoundLoopbackSocket(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
  // Has to hold the size of the buffer before the call, which then overwrites it.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

TestKeys TestKeys::Make() {
  TestKeys k;
  auto pair = RSAEncryption::GenrateKeyPair(512);
  if (!pair) std::abort();
  // The sizes are what the settings check expects: 16 bytes each for the key and the response IV.
  // The settings receive only the public half of the RSA pair, and the private half stays beside
  // them for the peer to unwrap IVs with.
  k.settings.aesKey = AESHelper::GenerateIV(16);
  k.settings.responseIv = AESHelper::GenerateIV(16);
  k.settings.signKey = AESHelper::GenerateIV(15);
  k.settings.publicKeyXml = pair->first;
  k.privateKeyXml = pair->second;
  return k;
}

nlohmann::json TestPeer::PayloadFor(const nlohmann::json& parameters) {
  return nlohmann::json{{"echo", parameters}, {"url", "https://pay.example.com/page"}};
}

TestPeer::TestPeer(TestKeys keys) : keys_(std::move(keys)), server_(std::make_unique<httplib::Server>()) {
  // The handlers below copy these three helpers. They are locals of the constructor, so references
  // to them would dangle by the time a request arrives.
  auto remember = [this](const httplib::Request& req) {
    std::lock_guard lock(mutex_);
    // Starting from a blank record drops the reason and the parameters of the request before.
    // Handlers must therefore call this first and fill in those two later.
    last_ = Seen{};
    for (const auto& [k, v] : req.headers) last_.headers.emplace(k, v);
    last_.body = req.body;
  };
  auto answerWith = [this](httplib::Response& res, const nlohmann::json& payload) {
    switch (answer.load()) {
      case Answer::ClearJson:
        res.set_content(nlohmann::json{{"code", 200}, {"data", payload}, {"message", ""}, {"goldCoin", 75}}.dump(),
                        "application/json");
        break;
      case Answer::Encrypted:
        res.set_content(nlohmann::json{{"code", 200}, {"data", Encrypt(payload.dump())}}.dump(), "application/json");
        break;
      case Answer::NotJson: res.set_content("<html>service unavailable</html>", "text/html"); break;
      case Answer::EmptyBody: res.set_content("", "application/json"); break;
    }
  };
  // A refusal is an ordinary JSON record with code 4001 and without data, so a client finds it by
  // reading the record.
  auto refuse = [this](httplib::Response& res, const std::string& why) {
    {
      std::lock_guard lock(mutex_);
      last_.rejection = why;
    }
    res.set_content(nlohmann::json{{"code", 4001}, {"message", why}, {"description", "refused"}}.dump(),
                    "application/json");
  };

  server_->Post("/plain", [=, this](const httplib::Request& req, httplib::Response& res) {
    remember(req);
    // With exceptions off, a body that is no JSON parses to a value that is not an object, and the
    // echo is then null.
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    answerWith(res, PayloadFor(body.is_object() ? body.value("requestData", nlohmann::json()) : nlohmann::json()));
  });

  server_->Post("/sealed", [=, this](const httplib::Request& req, httplib::Response& res) {
    remember(req);
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    // A missing or wrongly typed ciphertext becomes an empty text, which goes on to Verify and
    // fails there like any other mismatch.
    std::string c = body.is_object() && body.contains("request_data") && body["request_data"].is_string()
                        ? body["request_data"].get<std::string>()
                        : "";
    nlohmann::json parameters;
    std::string why = Verify(c, req.get_header_value("s-encode-rsa"), req.get_header_value("s-encode-sign"),
                             req.get_header_value("s-encode-timestamp"), req.get_header_value("s-encode-v1"),
                             parameters);
    if (!why.empty()) return refuse(res, why);
    {
      std::lock_guard lock(mutex_);
      last_.parameters = parameters;
    }
    answerWith(res, PayloadFor(parameters));
  });

  server_->Post("/form", [=, this](const httplib::Request& req, httplib::Response& res) {
    remember(req);
    nlohmann::json parameters;
    // Here the ciphertext is a form field, not a JSON member. The headers are the same as on the
    // sealed route.
    std::string why = Verify(req.get_param_value("request_data"), req.get_header_value("s-encode-rsa"),
                             req.get_header_value("s-encode-sign"), req.get_header_value("s-encode-timestamp"),
                             req.get_header_value("s-encode-v1"), parameters);
    if (!why.empty()) return refuse(res, why);
    if (req.get_header_value("REQ_POST_ID") != "0") return refuse(res, "post id");
    {
      std::lock_guard lock(mutex_);
      last_.parameters = parameters;
    }
    if (answer.load() == Answer::NotJson) return res.set_content("not json", "text/plain");
    // Only NotJson and ClearJson are told apart here; with the other modes this route sends the
    // encrypted payload. The clear case is a text that does not decrypt.
    std::string data = answer.load() == Answer::ClearJson ? "not encrypted" : Encrypt(PayloadFor(parameters).dump());
    res.set_content(nlohmann::json{{"code", 200}, {"data", data}}.dump(), "application/json");
  });

  server_->Post("/true", [=, this](const httplib::Request& req, httplib::Response& res) {
    remember(req);
    res.set_content(R"({"code":200,"data":true})", "application/json");
  });

  // Binding happens before the thread starts, so the port is known to Url right away. The loop
  // below holds the constructor back until the server runs, which spares tests a race with their
  // first request.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestPeer::~TestPeer() {
  // Stopping must come first, because the thread ends only when listening does, and joining it
  // earlier would wait forever.
  server_->stop();
  thread_.join();
}

std::string TestPeer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

TestPeer::Seen TestPeer::Last() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so a later request cannot change what a test is looking
  // at.
  return last_;
}

std::string TestPeer::Encrypt(const std::string& text) const {
  return *AESHelper::Encrypt(text, keys_.settings.aesKey, keys_.settings.responseIv);
}

std::string TestPeer::Verify(const std::string& ciphertext, const std::string& rsaKey, const std::string& sign,
                             const std::string& stamp, const std::string& version, nlohmann::json& parameters) const {
  // The first failed check names the reason, so the order is part of what tests rely on: an
  // altered stamp with its old signature reports the signature, and only a newly signed one gets
  // as far as the timestamp. The parameters are meaningful only when the result is empty.
  if (version != "s0514") return "version";
  if (SignEnvelope(keys_.settings.signKey, ciphertext, stamp) != sign) return "signature";
  char* end = nullptr;
  long long t = std::strtoll(stamp.c_str(), &end, 10);
  // The end pointer catches anything after the digits. The distance counts in both directions, so
  // a stamp 300,001 ms ahead is refused just like one that far behind.
  if (stamp.empty() || *end != '\0' || std::llabs(NowMillis() - t) > kStampWindowMillis) return "timestamp";
  auto iv = RSAEncryption::Decrypt(rsaKey, keys_.privateKeyXml);
  if (!iv || iv->size() != 16) return "key";
  auto plain = AESHelper::Decrypt(ciphertext, keys_.settings.aesKey, *iv);
  if (!plain) return "ciphertext";
  parameters = nlohmann::json::parse(*plain, nullptr, false);
  // A wrong key or IV can leave text that decrypts but makes no sense, so content that is not a
  // JSON object gets the same reason as a failed decryption.
  if (!parameters.is_object()) return "ciphertext";
  return {};
}

SilentPeer::SilentPeer() {
  // Listening without accepting lets the system complete the connection by itself, so a client
  // connects, sends and then waits for a reply until its own timeout.
  fd_ = BoundLoopbackSocket(port_);
  ::listen(fd_, 4);
}

SilentPeer::~SilentPeer() { ::close(fd_); }

std::string SilentPeer::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/never"; }

std::string DownUrl() {
  int port = 0;
  // The port is claimed only to learn a free number and released at once, so connecting to it is
  // refused for lack of a listener.
  int fd = BoundLoopbackSocket(port);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + "/down";
}

}  // namespace dd::account::net::testing
