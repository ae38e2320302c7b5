// Limits on how often one client address, or one account, may try the routes that guess or make
// something: sign-up, sign-in, visitor sign-in, reset mails, reset code tries and token refresh.
// Each limit is a token bucket (a burst, refilled at a steady rate per minute) kept in memory by
// the process, so N processes behind one balancer allow N times the rate in aggregate.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace dd::services {

enum class LimitKind : int { None = 0, SignUp, SignIn, VisitorSignIn, ResetMail, ResetCode, Refresh };

struct LimitRule {
  double burst = 0;      // tries allowed at once; 0: no limit
  double perMinute = 0;  // tries regained per minute
};

struct LimitRules {
  // Per client address.
  LimitRule signUpAddress{20, 10};
  LimitRule signInAddress{60, 30};
  LimitRule visitorAddress{60, 30};
  LimitRule resetMailAddress{10, 2};
  LimitRule resetCodeAddress{20, 5};
  LimitRule refreshAddress{120, 60};
  // Requests naming an account id that is unknown or has no live sign-in (ids guessed one after
  // another): failures allowed at once, regained per minute.
  LimitRule accountIdAddress{30, 10};
  // Per account (the e-mail or phone tried, or the account id).
  LimitRule signInAccount{10, 2};
  LimitRule resetMailAccount{3, 0.2};
  LimitRule resetCodeAccount{10, 1};
  LimitRule refreshAccount{20, 10};

  // The rule of a kind, for an address or for an account.
  LimitRule For(LimitKind kind, bool account) const;
  // Every address rule multiplied by `factor` (a service whose clients share one address).
  void ScaleAddressRules(double factor);
};

class RateLimiter {
 public:
  explicit RateLimiter(std::size_t maxKeys = 200000) : maxKeys_(maxKeys) {}
  // Takes one try from the bucket of `key` under `rule`; false when it is empty.
  bool Take(const std::string& key, const LimitRule& rule, std::int64_t nowMillis);
  // True when `key` has no try left under `rule`; takes nothing.
  bool Empty(const std::string& key, const LimitRule& rule, std::int64_t nowMillis) const;
  std::size_t Keys() const;

 private:
  struct Bucket {
    double tokens = 0;
    std::int64_t at = 0;
    double burst = 0;
    double perMinute = 0;
  };
  void Prune(std::int64_t nowMillis);
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::size_t maxKeys_;
};

}  // namespace dd::services
