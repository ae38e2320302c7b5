// What the routes share: the settings, the clock, the log, the store, the envelope keys, the
// mail hook with its outbox, the shop's data and the receipt key of one running service.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "services/background.h"
#include "services/envelope_keys.h"
#include "services/mail_hook.h"
#include "services/payment_data.h"
#include "services/receipt_signer.h"
#include "services/sealed_envelope.h"
#include "services/service.h"
#include "services/service_log.h"
#include "services/store.h"

namespace dd::services {

// The largest gem balance: the client holds it in a 32-bit integer.
constexpr std::int64_t kMaxGems = 2147483647;

struct ServiceContext {
  ServiceOptions options;
  DataLayout layout;
  std::unique_ptr<ServiceLog> log;
  std::unique_ptr<Store> store;
  EnvelopeKeys keys;
  ReplayGuard replay;
  std::unique_ptr<MailHook> mail;
  std::unique_ptr<Background> background;  // the mail outbox and the housekeeping
  PaymentData payment;
  std::unique_ptr<ReceiptSigner> receipts;
  std::string publicUrl;  // the base of pay page and icon addresses, without a trailing '/'

  std::int64_t NowMillis() const {
    if (options.clock) return options.clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  std::int64_t NowSeconds() const { return NowMillis() / 1000; }
};

}  // namespace dd::services
