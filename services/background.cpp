// Delivering the outbox and the store's housekeeping.
#include "services/background.h"

#include <nlohmann/json.hpp>

#include "services/credentials.h"
#include "services/envelope_keys.h"
#include "services/service_log.h"
#include "services/store.h"

namespace dd::services {

namespace crypto = platform::crypto;
using nlohmann::json;

namespace {

std::int64_t SystemMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The outbox's own AES key, derived from the envelope secrets every process of a deployment
// shares: a mail queued by one process can be sent by another.
crypto::Bytes OutboxKey(const EnvelopeKeys& keys) {
  std::string hex = Sha256Hex("mail-outbox:" + keys.aesKey + ":" + keys.signKey + ":" +
                              crypto::Base64Encode(keys.rsa.d));
  crypto::Bytes key;
  for (std::size_t i = 0; i + 1 < hex.size() && key.size() < crypto::kAesBlockBytes; i += 2)
    key.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return key;
}

}  // namespace

Background::Background(Store& store, MailHook& mail, const EnvelopeKeys& keys, ServiceLog& log,
                       BackgroundSettings settings, std::function<std::int64_t()> clock)
    : store_(store), mail_(mail), log_(log), settings_(settings), clock_(std::move(clock)), key_(OutboxKey(keys)) {
  thread_ = std::thread([this] { Run(); });
}

Background::~Background() { Stop(); }

void Background::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::string Background::Seal(const MailMessage& m) const {
  auto iv = crypto::RandomBytes(crypto::kAesBlockBytes);
  auto text = json{{"to", m.to}, {"subject", m.subject}, {"body", m.body}}.dump();
  auto sealed = crypto::Aes128CbcEncrypt(key_, iv, crypto::ToBytes(text));
  if (!sealed) return {};
  iv.insert(iv.end(), sealed->begin(), sealed->end());
  return crypto::Base64Encode(iv);
}

bool Background::Open(const std::string& sealed, MailMessage& out) const {
  auto bytes = crypto::Base64Decode(sealed);
  if (!bytes || bytes->size() <= crypto::kAesBlockBytes) return false;
  crypto::Bytes iv(bytes->begin(), bytes->begin() + crypto::kAesBlockBytes);
  crypto::Bytes body(bytes->begin() + crypto::kAesBlockBytes, bytes->end());
  auto plain = crypto::Aes128CbcDecrypt(key_, iv, body);
  if (!plain) return false;
  auto j = json::parse(crypto::ToString(*plain), nullptr, false);
  if (!j.is_object()) return false;
  out = MailMessage{j.value("to", ""), j.value("subject", ""), j.value("body", "")};
  return !out.to.empty();
}

bool Background::Queue(const MailMessage& message) {
  std::string sealed = Seal(message);
  if (sealed.empty()) return false;
  store_.QueueMail(sealed, SystemMillis());
  {
    std::lock_guard lock(mutex_);
    queued_ = true;
  }
  wake_.notify_all();
  return true;
}

bool Background::Drain(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (store_.NextMailDue()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void Background::DeliverDue() {
  for (;;) {
    int dropped = 0;
    auto mails = store_.TakeMail(SystemMillis(), settings_.mailRetry.count(), settings_.mailAttempts, 16, dropped);
    if (dropped > 0)
      log_.Warning("mail: " + std::to_string(dropped) + " message(s) given up after " +
                   std::to_string(settings_.mailAttempts) + " tries");
    if (mails.empty()) return;
    for (const auto& m : mails) {
      MailMessage message;
      if (!Open(m.sealed, message)) {
        log_.Warning("mail: a queued message cannot be read (the keys changed) and is dropped");
        store_.MailSent(m.id);
        continue;
      }
      if (mail_.Send(message)) {
        store_.MailSent(m.id);
      } else {
        log_.Warning("mail: delivery try " + std::to_string(m.attempts + 1) + " failed; it is tried again later");
      }
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
  }
}

void Background::Housekeeping() {
  std::int64_t now = clock_();
  int signatures = store_.DropExpiredEnvelopes(now);
  int visitors = store_.ExpireVisitors(now / 1000 - settings_.visitorIdleSeconds);
  if (visitors > 0) log_.Info("removed " + std::to_string(visitors) + " idle visitor account(s)");
  (void)signatures;
}

void Background::Run() {
  auto nextHousekeeping = std::chrono::steady_clock::now();
  for (;;) {
    try {
      if (std::chrono::steady_clock::now() >= nextHousekeeping) {
        Housekeeping();
        nextHousekeeping = std::chrono::steady_clock::now() + settings_.housekeeping;
      }
      DeliverDue();
    } catch (const std::exception& e) {
      log_.Warning(std::string("background work failed: ") + e.what());
    }
    // Woken by a queued mail; else looks again within a second (another process may have
    // queued one, or a retry may have come due).
    auto wait = std::chrono::milliseconds(1000);
    try {
      if (auto due = store_.NextMailDue())
        wait = std::clamp(std::chrono::milliseconds(*due - SystemMillis()), std::chrono::milliseconds(0), wait);
    } catch (const std::exception&) {
    }
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, wait, [this] { return stopping_ || queued_; });
    if (stopping_) return;
    queued_ = false;
  }
}

}  // namespace dd::services
