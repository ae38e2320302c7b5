// A loopback stand-in for the account and payment services, on cpp-httplib. It holds the
// private half of a key pair made for the test run and speaks the service side of both
// envelopes: it checks the version tag, the signature and the timestamp, unwraps the IV,
// decrypts the body, and answers in clear JSON or in the encrypted form.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "account/net/envelope_settings.h"

namespace httplib {
class Server;
}

namespace dd::account::net::testing {

// Settings made fresh for the tests: random AES key, IV and salt, and a 512-bit RSA pair.
struct TestKeys {
  EnvelopeSettings settings;
  std::string privateKeyXml;
  static TestKeys Make();
};

class TestPeer {
 public:
  enum class Answer { ClearJson, Encrypted, NotJson, EmptyBody };

  explicit TestPeer(TestKeys keys);
  ~TestPeer();
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  std::string Url(const std::string& path) const;

  // How /plain and /sealed answer an accepted request.
  std::atomic<Answer> answer{Answer::ClearJson};

  struct Seen {
    std::multimap<std::string, std::string> headers;
    std::string body;
    nlohmann::json parameters;  // the decrypted parameters of an accepted sealed request
    std::string rejection;      // why the last sealed request was refused, or ""
  };
  Seen Last() const;

  // The payload text the answers carry, encrypted in the encrypted form.
  static nlohmann::json PayloadFor(const nlohmann::json& parameters);

 private:
  // Checks a sealed request; the reason of a refusal, or "" with the parameters filled in.
  std::string Verify(const std::string& ciphertext, const std::string& rsaKey, const std::string& sign,
                     const std::string& stamp, const std::string& version, nlohmann::json& parameters) const;
  std::string Encrypt(const std::string& text) const;

  TestKeys keys_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  Seen last_;
};

// A loopback port that accepts connections into its backlog and never answers.
class SilentPeer {
 public:
  SilentPeer();
  ~SilentPeer();
  std::string Url() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A loopback port that nothing listens on (connections are refused).
std::string DownUrl();

}  // namespace dd::account::net::testing
