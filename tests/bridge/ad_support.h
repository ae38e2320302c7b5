// Shared pieces of the ad tests: a bridge that notes every request on its way to another bridge,
// a proxy that answers ad shows at once but fires their callbacks later from its own thread, and
// a fixture with a memory settings store behind the ad records.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/ad_placements.h"
#include "bridge/ad_prefs.h"
#include "bridge/sdk_const.h"
#include "framework/prefs_gateway.h"
#include "platform/settings_store.h"
#include "tests/bridge/bridge_support.h"

namespace dd::bridge::testing {

struct Call {
  std::string kind;
  std::string key;
  int intValue = 0;
  bool boolValue = false;
  std::string strValue;
  bool operator==(const Call&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.kind << "(" << c.key << "," << c.intValue << "," << c.boolValue << "," << c.strValue << ")";
}

// Notes every request and forwards it, listeners included, to the inner bridge.
class RecordingBridge final : public IBridge {
 public:
  explicit RecordingBridge(std::shared_ptr<IBridge> inner) : inner_(std::move(inner)) {}
  std::string TypeName() const override { return "RecordingBridge"; }

  void On(const std::string& k, int i, const std::string& s) override {
    Note({"On", k, i, false, s});
    inner_->On(k, i, s);
  }
  void Do(const std::string& k, int i, bool b, const std::string& s) override {
    Note({"Do", k, i, b, s});
    inner_->Do(k, i, b, s);
  }
  bool Is(const std::string& k, int i, const std::string& s) override {
    Note({"Is", k, i, false, s});
    return inner_->Is(k, i, s);
  }
  bool Jump(const std::string& k, const std::string& s, int i) override { return inner_->Jump(k, s, i); }
  void Set(const std::string& k, int i, bool b, const std::string& s, const AnyObject& o) override {
    inner_->Set(k, i, b, s, o);
  }
  int GetInt(const std::string& k, int i, const std::string& s) override { return inner_->GetInt(k, i, s); }
  std::string GetString(const std::string& k, int i, const std::string& s) override {
    return inner_->GetString(k, i, s);
  }
  std::int64_t GetLong(const std::string& k, int i, const std::string& s) override { return inner_->GetLong(k, i, s); }
  float GetFloat(const std::string& k, int i, const std::string& s) override { return inner_->GetFloat(k, i, s); }
  double GetDouble(const std::string& k, int i, const std::string& s) override { return inner_->GetDouble(k, i, s); }
  AnyObject GetObject(const std::string& k, int i, const std::string& s) override {
    return inner_->GetObject(k, i, s);
  }
  ListenerId addAction(OnAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(DoAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(IsAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(JumpAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(SetAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(GetIntAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(GetStringAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(GetLongAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(GetFloatAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(GetDoubleAction a) override { return inner_->addAction(std::move(a)); }
  ListenerId addAction(GetObjectAction a) override { return inner_->addAction(std::move(a)); }
  void removeAction(ListenerId id) override { inner_->removeAction(id); }

  // The ad requests (keys starting with "ad_") and tracking events, in order.
  std::vector<Call> AdCalls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }
  IBridge& Inner() { return *inner_; }

 private:
  void Note(Call c) {
    if (c.key.rfind("ad_", 0) != 0 && c.key != SdkConst::TRACK) return;
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(c));
  }
  std::shared_ptr<IBridge> inner_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// Answers every show with `showAnswer` at once; the callbacks that the in-process proxy would
// fire inside the call come a few milliseconds later from a thread of its own, followed by one
// stray callback for another position id. Every other request answers its default.
class LateProxy final : public ProxyBase {
 public:
  static constexpr int kStrayId = 9999;
  LateProxy() : ProxyBase(nlohmann::json::object(), nlohmann::json::object()) {}
  ~LateProxy() override { JoinAll(); }
  std::string TypeName() const override { return "LateProxy"; }

  bool Is(const std::string& k, int id, const std::string& s) override {
    if (script && (k == SdkConst::AD_SHOW_REWARD_AD || k == SdkConst::AD_SHOW_OR_LOAD_AD ||
                   k == SdkConst::AD_SHOW_OPEN_AD || k == SdkConst::AD_SHOW_AD))
      return Later(id, *script);
    if (k == SdkConst::AD_SHOW_REWARD_AD) return Later(id, Rewarded());
    if (k == SdkConst::AD_SHOW_OR_LOAD_AD || k == SdkConst::AD_SHOW_OPEN_AD || k == SdkConst::AD_SHOW_AD)
      return Later(id, {SdkConst::AD_ON_AD_SHOW, SdkConst::AD_ON_AD_CLOSED});
    return ProxyBase::Is(k, id, s);
  }
  void Do(const std::string& k, int id, bool, const std::string&) override {
    if (k == SdkConst::AD_LOAD_2_SHOW_REWARD) Later(id, script ? *script : Rewarded());
  }
  // Fires one callback from a thread of its own.
  void FireLater(const std::string& key, int id) { Later(id, {key}, false); }

  void JoinAll() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (auto& t : threads) t.join();
  }
  // Threads that fired callbacks.
  std::vector<std::thread::id> FiringThreads() const {
    std::lock_guard lock(mutex_);
    return firing_;
  }

  bool showAnswer = true;
  // Callbacks to fire for every show in place of the usual ones.
  std::optional<std::vector<std::string>> script;

 protected:
  bool FullscreenShowAnswer() const override { return showAnswer; }
  bool RewardFeaturesAllowed() const override { return false; }
  std::string AppName() const override { return {}; }
  std::string Email() const override { return {}; }
  std::string Host() const override { return {}; }
  std::string HeaderJson() const override { return {}; }
  std::string PaymentJson() const override { return {}; }

 private:
  static std::vector<std::string> Rewarded() {
    return {SdkConst::AD_ON_AD_SHOW, SdkConst::AD_ON_AD_VIDEO_STARTED, SdkConst::AD_ON_AD_VIDEO_COMPLETE,
            SdkConst::AD_ON_AD_REWARD_VERIFY, SdkConst::AD_ON_AD_CLOSED};
  }
  bool Later(int id, std::vector<std::string> keys, bool stray = true) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this, id, keys = std::move(keys), stray] {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      {
        std::lock_guard l(mutex_);
        firing_.push_back(std::this_thread::get_id());
      }
      for (const auto& k : keys) Listeners().FireOn(k, id, "");
      if (stray)
        for (const auto& k : keys) Listeners().FireOn(k, kStrayId, "");
    });
    return showAnswer;
  }
  mutable std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::vector<std::thread::id> firing_;
};

// Ad records in a memory store, the queue's headless world, and a fresh bridge.
struct AdFixture : ::testing::Test {
  AdFixture() { AdPrefs::Use(&prefs); }
  ~AdFixture() override {
    AdPrefs::Use(nullptr);
    UseFreshBridge(nullptr);
  }
  // The fixed in-process proxy behind a recording bridge.
  std::shared_ptr<RecordingBridge> UseFixed() {
    fixed = std::make_shared<FixedAndroidProxy>(SampleFacts(), LoadSettings());
    recorder = std::make_shared<RecordingBridge>(fixed);
    UseFreshBridge(recorder);
    return recorder;
  }
  std::shared_ptr<RecordingBridge> UseBehind(std::shared_ptr<IBridge> inner) {
    recorder = std::make_shared<RecordingBridge>(std::move(inner));
    UseFreshBridge(recorder);
    return recorder;
  }
  // Runs a few frames, for queued handling to happen.
  void Frames(int n = 3) { w.loop.RunFrames(n); }

  platform::MemorySettingsStore store;
  framework::StorePrefsGateway prefs{store};
  HeadlessWorld w;
  std::shared_ptr<FixedAndroidProxy> fixed;
  std::shared_ptr<RecordingBridge> recorder;
};

// Notes every outcome a placement tells, with the thread it came on.
struct Outcomes {
  void Listen(AdPosition& ad) {
    ad.AddAdListener([this](int id, AdType t) {
      seen.push_back(t);
      ids.push_back(id);
      threads.push_back(std::this_thread::get_id());
    });
  }
  std::vector<AdType> seen;
  std::vector<int> ids;
  std::vector<std::thread::id> threads;
};

}  // namespace dd::bridge::testing
