// Bridge choice under a lock; call logging before (On, Do, Set) or after (answering kinds).
#include "bridge/mgr.h"

#include <mutex>

#include "bridge/proxies.h"
#include "bridge/sdk_const.h"
#include "bridge/sdk_log.h"

namespace dd::bridge {

namespace {

// Routes static bridge calls to one process-wide bridge and logs them. GetBridge picks the bridge
// under the state's mutex on first need and returns a shared pointer; the call itself then runs
// with the mutex released, so a listener may call Mgr again. Text arguments and text results pass
// through SdkLog::Redact on their way to the log, while the bridge and the caller get them
// unchanged.
struct MgrState {
  std::mutex mutex;
  BridgeConfig config;
  std::shared_ptr<IBridge> bridge;
};

MgrState& State() {
  static MgrState s;
  return s;
}

std::string Describe(const std::string& key, const AnyObject& o) {
  if (!o.has_value()) return "null";
  // any_cast matches exact types without converting, so a double or a string literal held in the
  // object is shown as "object".
  if (const auto* v = std::any_cast<int>(&o)) return std::to_string(*v);
  if (const auto* v = std::any_cast<std::int64_t>(&o)) return std::to_string(*v);
  if (const auto* v = std::any_cast<bool>(&o)) return *v ? "true" : "false";
  if (const auto* v = std::any_cast<std::string>(&o)) return SdkLog::Redact(key, *v);
  return "object";
}

}  // namespace

void Mgr::Configure(BridgeConfig config) {
  std::lock_guard lock(State().mutex);
  State().config = std::move(config);
}

std::shared_ptr<IBridge> Mgr::GetBridge() {
  auto& s = State();
  // Held through the whole choice, so concurrent first callers share one bridge. The mutex is not
  // recursive, so nothing run by Create may call GetBridge.
  std::lock_guard lock(s.mutex);
  if (!s.bridge) {
    // A null result means the proxy settings did not load. The empty proxy is then stored, so
    // later calls do not try the settings again.
    if (auto fixed = FixedAndroidProxy::Create(s.config)) s.bridge = std::move(fixed);
    else s.bridge = EmptyProxy::Create();
  }
  // The returned copy keeps the bridge alive for its caller even if UseBridge replaces it during
  // the call.
  return s.bridge;
}

void Mgr::UseBridge(std::shared_ptr<IBridge> bridge) {
  std::lock_guard lock(State().mutex);
  // Passing null clears the choice, and the next GetBridge chooses again from the configuration
  // held at that time.
  State().bridge = std::move(bridge);
}

// Asking this question chooses the bridge if none is set yet, so call Configure first.
bool Mgr::IsEmptyPackage() { return dynamic_cast<EmptyProxy*>(GetBridge().get()) != nullptr; }

void Mgr::On(const std::string& key, int intValue, const std::string& strValue) {
  // Logged first, so this line comes before anything logged by listeners that the call sets off.
  SdkLog::Log("[On]--", key, "--", intValue, "--", SdkLog::Redact(key, strValue));
  GetBridge()->On(key, intValue, strValue);
}

void Mgr::Do(const std::string& key, int intValue, bool boolValue, const std::string& strValue) {
  SdkLog::Log("[Do]--", key, "--", intValue, "--", boolValue, "--", SdkLog::Redact(key, strValue));
  GetBridge()->Do(key, intValue, boolValue, strValue);
}

bool Mgr::Is(const std::string& key, int intValue, const std::string& strValue) {
  // The log line includes the result, so it has to follow the call; if the bridge throws, nothing
  // is logged here.
  bool r = GetBridge()->Is(key, intValue, strValue);
  SdkLog::Log("[Is]--", key, "--", intValue, "--", SdkLog::Redact(key, strValue), "=>", r);
  return r;
}

bool Mgr::Jump(const std::string& key, const std::string& strValue, int intValue) {
  bool r = GetBridge()->Jump(key, strValue, intValue);
  SdkLog::Log("[Jump]--", key, "--", SdkLog::Redact(key, strValue), "--", intValue, "=>", r);
  return r;
}

void Mgr::Set(const std::string& key, int intValue, bool boolValue, const std::string& strValue,
              const AnyObject& anyObject) {
  // Log lines travel through "PrintLog" themselves.
  if (key != SdkConst::PRINT_LOG)
    SdkLog::Log("[Set]--", key, "--", intValue, "--", boolValue, "--", SdkLog::Redact(key, strValue), "--",
                Describe(key, anyObject));
  // Outside the check above: a PRINT_LOG call still reaches the bridge. Only its own log line is
  // left out, because logging it would lead to another such call without end.
  GetBridge()->Set(key, intValue, boolValue, strValue, anyObject);
}

int Mgr::GetInt(const std::string& key, int intValue, const std::string& strValue) {
  // A bridge default looks the same as a real answer here, since both arrive as a plain int.
  int r = GetBridge()->GetInt(key, intValue, strValue);
  SdkLog::Log("[GetInt]--", key, "--", intValue, "--", SdkLog::Redact(key, strValue), "=>", r);
  return r;
}

std::string Mgr::GetString(const std::string& key, int intValue, const std::string& strValue) {
  std::string r = GetBridge()->GetString(key, intValue, strValue);
  // The result is redacted under the same key as the argument, because a sensitive key can return
  // sensitive text.
  SdkLog::Log("[GetString]--", key, "--", intValue, "--", SdkLog::Redact(key, strValue), "=>",
              SdkLog::Redact(key, r));
  return r;
}

std::int64_t Mgr::GetLong(const std::string& key, int intValue, const std::string& strValue) {
  std::int64_t r = GetBridge()->GetLong(key, intValue, strValue);
  SdkLog::Log("[GetLong]--", key, "--", intValue, "--", SdkLog::Redact(key, strValue), "=>", r);
  return r;
}

float Mgr::GetFloat(const std::string& key, int intValue, const std::string& strValue) {
  float r = GetBridge()->GetFloat(key, intValue, strValue);
  SdkLog::Log("[GetFloat]--", key, "--", intValue, "--", SdkLog::Redact(key, strValue), "=>", r);
  return r;
}

double Mgr::GetDouble(const std::string& key, int intValue, const std::string& strValue) {
  double r = GetBridge()->GetDouble(key, intValue, strValue);
  SdkLog::Log("[GetDouble]--", key, "--", intValue, "--", SdkLog::Redact(key, strValue), "=>", r);
  return r;
}

AnyObject Mgr::GetObject(const std::string& key, int intValue, const std::string& strValue) {
  AnyObject r = GetBridge()->GetObject(key, intValue, strValue);
  // Describe applies the key's redaction to a string inside the object as well.
  SdkLog::Log("[GetObject]--", key, "--", intValue, "--", SdkLog::Redact(key, strValue), "=>", Describe(key, r));
  return r;
}

}  // namespace dd::bridge
