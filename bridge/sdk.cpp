// The facade's start-up and the remote-switch state.
#include "bridge/sdk.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

#include "bridge/bridge_listeners.h"
#include "bridge/loom.h"
#include "bridge/proxies.h"
#include "bridge/sdk_log.h"
#include "bridge/sdk_test.h"
#include "platform/log.h"

namespace dd::bridge {

namespace {

// Starts the bridge once and keeps the state of the remote switches. OnGameInit obtains the
// bridge, starts the test settings and SdkAb, then announces the game. From then on a bridge
// notification enters SdkAb::OnAction, is queued for the main thread, updates the cached state and
// runs the listeners. The start flag here and the state in AbState are reset separately.
std::atomic<bool> gInitialised{false};

// A list of plain callbacks, changed under its lock and run over a copy.
class ActionList {
 public:
  ListenerId Add(std::function<void()> f) {
    ListenerId id = BridgeListeners::NextId();
    std::lock_guard lock(mutex_);
    list_.emplace_back(id, std::move(f));
    return id;
  }
  void Remove(ListenerId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(list_, [id](const auto& e) { return e.first == id; });
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    list_.clear();
  }
  // The copy lets a callback add or remove listeners without blocking on the non-recursive mutex_.
  // A listener added during a run waits for the next one, and one removed during a run may still
  // be called, so what it captured must live that long.
  void RunAll() const {
    std::vector<std::pair<ListenerId, std::function<void()>>> copy;
    {
      std::lock_guard lock(mutex_);
      copy = list_;
    }
    for (auto& [id, f] : copy)
      if (f) f();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<ListenerId, std::function<void()>>> list_;
};

// The mutex guards onAction; the flags are atomic and each list has its own lock.
struct AbState {
  std::mutex mutex;
  ListenerId onAction;
  std::atomic<bool> allowGameFun{false};
  std::atomic<bool> hadInitNtpTime{false};
  ActionList abActions;
  ActionList ntpActions;
};

AbState& Ab() {
  static AbState s;
  return s;
}

// Sizes are compared first, and tolower needs the unsigned char cast because a negative char is
// undefined input for it.
bool EqualsIgnoreCase(const std::string& a, const char* b) {
  std::string_view bv(b);
  return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// ---- Sdk ----

void Sdk::OnGameInit() {
  // Of several racing callers, exchange gives false to one, which does the work. The flag is set
  // before that work, so another caller can return while start-up is still running.
  if (gInitialised.exchange(true)) return;
  auto bridge = Mgr::GetBridge();
  SdkTest::Init();
  SdkAb::Init();
  std::string line = bridge->TypeName() + "--Version:" + VERSION;
  bool inProcessFallback = dynamic_cast<DefaultProxy*>(bridge.get()) || dynamic_cast<EmptyProxy*>(bridge.get());
  if (inProcessFallback) platform::Logger::Get().Warning("SdkLog", SdkLog::makeMsg(line));
  else SdkLog::Log(line);
  // Sent after SdkAb::Init, so the listener is already registered if this call leads to a
  // notification.
  On(SdkConst::GAME_INIT, 0, "");
}

void Sdk::OnGameEnter() { On(SdkConst::GAME_ENTER, 0, ""); }

void Sdk::Log(const std::string& message) { SdkLog::Log(message); }

bool Sdk::Initialised() { return gInitialised.load(); }
// Clears the start flag alone; the SdkAb registration, values and listeners stay until
// SdkAb::Reset.
void Sdk::Reset() { gInitialised.store(false); }

// ---- SdkAb ----

void SdkAb::Init() {
  auto& s = Ab();
  {
    std::lock_guard lock(s.mutex);
    // Check and registration share one lock, so concurrent calls register a single listener. A
    // repeated call leaves here without refreshing the switch.
    if (s.onAction) return;
    s.onAction = Mgr::addAction(dd::bridge::OnAction{&SdkAb::OnAction});
  }
  UpdateAllowGameFun();
}

void SdkAb::OnAction(const std::string& key, int, const std::string&) {
  // Native notifications may come on any thread; the listeners run on the main thread.
  Loom::QueueOnMainThread([key] {
    // The key was captured by value because the caller's string may be gone when the main thread
    // gets here.
    if (EqualsIgnoreCase(key, SdkConst::AB_ON_SUCCESS)) {
      // Refreshed before the listeners run, so a listener that reads AllowGameFun sees the new
      // value.
      UpdateAllowGameFun();
      Ab().abActions.RunAll();
    } else if (EqualsIgnoreCase(key, SdkConst::AB_ON_CURRENT_SERVER_TIME)) {
      Ab().hadInitNtpTime.store(true);
      Ab().ntpActions.RunAll();
    }
  });
}

std::string SdkAb::GetAbStringValue(const std::string& key, const std::string& defaultValue) {
  std::string v = Sdk::GetString(SdkConst::AB_STRING_VALUE, 0, key);
  // Both an empty text and DEFAULT_STRING count as no value, so a switch set to either yields
  // defaultValue.
  return v.empty() || v == SdkConst::DEFAULT_STRING ? defaultValue : v;
}

int SdkAb::GetAbIntValue(const std::string& key, int defaultValue) {
  int v = Sdk::GetInt(SdkConst::AB_INT_VALUE, 0, key);
  return v == SdkConst::DEFAULT_INT ? defaultValue : v;
}

float SdkAb::GetAbFloatValue(const std::string& key, float defaultValue) {
  float v = Sdk::GetFloat(SdkConst::AB_FLOAT_VALUE, 0, key);
  return v == SdkConst::DEFAULT_FLOAT ? defaultValue : v;
}

bool SdkAb::GetAbBooleanValue(const std::string& key) { return Sdk::Is(SdkConst::AB_BOOLEAN_VALUE, 0, key); }

bool SdkAb::AllowGameFun() { return Ab().allowGameFun.load(); }

void SdkAb::UpdateAllowGameFun() { Ab().allowGameFun.store(Sdk::Is(SdkConst::ALLOW_GAME_FUN)); }

// Once the notification has set the flag, the bridge is no longer asked.
bool SdkAb::HadInitNtpTime() { return Ab().hadInitNtpTime.load() || Sdk::Is(SdkConst::AB_HAS_INIT_NTP_TIME); }

std::int64_t SdkAb::GetCurrentNtpTime() { return Sdk::GetLong(SdkConst::AB_NTP_TIME); }

ListenerId SdkAb::AddAbListener(std::function<void()> action) { return Ab().abActions.Add(std::move(action)); }
void SdkAb::RemoveAbListener(ListenerId id) { Ab().abActions.Remove(id); }
ListenerId SdkAb::AddNtpListener(std::function<void()> action) { return Ab().ntpActions.Add(std::move(action)); }
void SdkAb::RemoveNtpListener(ListenerId id) { Ab().ntpActions.Remove(id); }

void SdkAb::Reset() {
  auto& s = Ab();
  std::lock_guard lock(s.mutex);
  s.onAction = {};
  s.allowGameFun.store(false);
  s.hadInitNtpTime.store(false);
  s.abActions.Clear();
  s.ntpActions.Clear();
}

}  // namespace dd::bridge
