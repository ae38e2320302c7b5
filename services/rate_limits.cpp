// Token buckets per client address and per account.
#include "services/rate_limits.h"

#include <algorithm>

namespace dd::services {

LimitRule LimitRules::For(LimitKind kind, bool account) const {
  switch (kind) {
    case LimitKind::None: return {};
    case LimitKind::SignUp: return account ? LimitRule{} : signUpAddress;
    case LimitKind::SignIn: return account ? signInAccount : signInAddress;
    case LimitKind::VisitorSignIn: return account ? LimitRule{} : visitorAddress;
    case LimitKind::ResetMail: return account ? resetMailAccount : resetMailAddress;
    case LimitKind::ResetCode: return account ? resetCodeAccount : resetCodeAddress;
    case LimitKind::Refresh: return account ? refreshAccount : refreshAddress;
  }
  return {};
}

void LimitRules::ScaleAddressRules(double factor) {
  for (LimitRule* r : {&signUpAddress, &signInAddress, &visitorAddress, &resetMailAddress, &resetCodeAddress,
                       &refreshAddress, &accountIdAddress}) {
    r->burst *= factor;
    r->perMinute *= factor;
  }
}

namespace {

double Refilled(double tokens, std::int64_t from, std::int64_t to, double burst, double perMinute) {
  double gained = static_cast<double>(std::max<std::int64_t>(0, to - from)) / 60000.0 * perMinute;
  return std::min(burst, tokens + gained);
}

}  // namespace

bool RateLimiter::Take(const std::string& key, const LimitRule& rule, std::int64_t nowMillis) {
  if (rule.burst <= 0) return true;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(key);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxKeys_) Prune(nowMillis);
    // Still full of clients that are all mid-burst: refuse the new key rather than grow.
    if (buckets_.size() >= maxKeys_) return false;
    it = buckets_.emplace(key, Bucket{rule.burst, nowMillis, rule.burst, rule.perMinute}).first;
  }
  Bucket& b = it->second;
  b.tokens = Refilled(b.tokens, b.at, nowMillis, b.burst, b.perMinute);
  b.at = std::max(b.at, nowMillis);
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

bool RateLimiter::Empty(const std::string& key, const LimitRule& rule, std::int64_t nowMillis) const {
  if (rule.burst <= 0) return false;
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(key);
  if (it == buckets_.end()) return false;
  const Bucket& b = it->second;
  return Refilled(b.tokens, b.at, nowMillis, b.burst, b.perMinute) < 1;
}

std::size_t RateLimiter::Keys() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

// Forgets the buckets that have refilled: they hold nothing a new one would not.
void RateLimiter::Prune(std::int64_t nowMillis) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const Bucket& b = it->second;
    if (Refilled(b.tokens, b.at, nowMillis, b.burst, b.perMinute) >= b.burst)
      it = buckets_.erase(it);
    else
      ++it;
  }
}

}  // namespace dd::services
