// The service's background thread: delivers the mail outbox (kept in the store, so a mail
// queued by a request survives a restart and the request never waits for the mail command),
// retrying with growing pauses, and does the store's housekeeping (signatures that left the
// replay window, visitor accounts idle past their time).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/crypto.h"
#include "services/mail_hook.h"

namespace dd::services {

class ServiceLog;
class Store;
struct EnvelopeKeys;

struct BackgroundSettings {
  std::chrono::milliseconds mailRetry{30000};  // the first pause; doubled per try up to 64 times it
  int mailAttempts = 8;                        // tries before a mail is given up
  std::int64_t visitorIdleSeconds = 180LL * 24 * 3600;
  std::chrono::milliseconds housekeeping{std::chrono::minutes(10)};
};

class Background {
 public:
  // `clock` is the service's clock (Unix ms) for the replay window and idle visitors; the
  // outbox runs on the system clock, since its times are shared by every process of a store.
  Background(Store& store, MailHook& mail, const EnvelopeKeys& keys, ServiceLog& log, BackgroundSettings settings,
             std::function<std::int64_t()> clock);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Seals the mail (the outbox holds no code in the clear) and queues it; false when the store
  // refused it.
  bool Queue(const MailMessage& message);
  // Waits until the outbox is empty, at most `timeout`; whether it is.
  bool Drain(std::chrono::milliseconds timeout);
  void Stop();

 private:
  void Run();
  void DeliverDue();
  void Housekeeping();
  std::string Seal(const MailMessage& message) const;
  bool Open(const std::string& sealed, MailMessage& out) const;

  Store& store_;
  MailHook& mail_;
  ServiceLog& log_;
  BackgroundSettings settings_;
  std::function<std::int64_t()> clock_;
  platform::crypto::Bytes key_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool queued_ = false;
  std::thread thread_;
};

}  // namespace dd::services
