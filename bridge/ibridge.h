// The bridge interface towards the native layer: one operation per call kind, listener
// registration per callback kind, and the iOS hooks (accepted and ignored by every
// implementation here).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "bridge/bridge_listeners.h"
#include "bridge/sdk_action.h"

namespace dd::bridge {

// Sets the contract between callers and a bridge implementation: calls go in through the keyed
// operations, and events come back through registered actions. ListeningBridge fills in the
// registration half by forwarding to its one BridgeListeners member and leaves the keyed
// operations to its subclasses, which dispatch through Listeners(). The iOS hooks have empty
// bodies, so an implementation need not override them.
class IBridge {
 public:
  // An implementation may be destroyed through an IBridge pointer, which is undefined behaviour
  // without a virtual destructor.
  virtual ~IBridge() = default;

  // The implementation's class name, as the start-up line shows it.
  virtual std::string TypeName() const = 0;

  virtual void On(const std::string& key, int intValue, const std::string& strValue) = 0;
  virtual void Do(const std::string& key, int intValue, bool boolValue, const std::string& strValue) = 0;
  // The answering calls return plain values, not optionals, so an implementation must choose a
  // default for a key it does not know.
  virtual bool Is(const std::string& key, int intValue, const std::string& strValue) = 0;
  // Text comes before the number here, the reverse of the other calls. JumpAction listeners
  // receive their arguments in this same order.
  virtual bool Jump(const std::string& key, const std::string& strValue, int intValue) = 0;
  virtual void Set(const std::string& key, int intValue, bool boolValue, const std::string& strValue,
                   const AnyObject& anyObject) = 0;
  virtual int GetInt(const std::string& key, int intValue, const std::string& strValue) = 0;
  virtual std::string GetString(const std::string& key, int intValue, const std::string& strValue) = 0;
  virtual std::int64_t GetLong(const std::string& key, int intValue, const std::string& strValue) = 0;
  virtual float GetFloat(const std::string& key, int intValue, const std::string& strValue) = 0;
  virtual double GetDouble(const std::string& key, int intValue, const std::string& strValue) = 0;
  virtual AnyObject GetObject(const std::string& key, int intValue, const std::string& strValue) = 0;

  // The static type of the action selects the overload and so the list it joins. Keep the returned
  // id, since removeAction accepts nothing else.
  virtual ListenerId addAction(OnAction action) = 0;
  virtual ListenerId addAction(DoAction action) = 0;
  virtual ListenerId addAction(IsAction action) = 0;
  virtual ListenerId addAction(JumpAction action) = 0;
  virtual ListenerId addAction(SetAction action) = 0;
  virtual ListenerId addAction(GetIntAction action) = 0;
  virtual ListenerId addAction(GetStringAction action) = 0;
  virtual ListenerId addAction(GetLongAction action) = 0;
  virtual ListenerId addAction(GetFloatAction action) = 0;
  virtual ListenerId addAction(GetDoubleAction action) = 0;
  virtual ListenerId addAction(GetObjectAction action) = 0;
  virtual void removeAction(ListenerId id) = 0;

  // The default hooks drop their callbacks without storing or calling them.
  virtual void IOS_SetIsHideIdfaReward(std::function<bool()>) {}
  virtual void IOS_SetIdfaRewardCallback(std::function<void(int)>) {}
  virtual void IOS_SetIDFACallback(std::function<void()>) {}
  virtual void IOS_SetAddTipsCallback(std::function<void(const std::string&)>) {}
  virtual void IOS_SetAudioAction(std::function<void()> pause, std::function<void()> resume) {
    (void)pause;
    (void)resume;
  }
};

// An IBridge whose listener registration is its own BridgeListeners.
class ListeningBridge : public IBridge {
 public:
  // The action is taken by value and moved on, which spares a second copy of whatever the callable
  // has captured.
  ListenerId addAction(OnAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(DoAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(IsAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(JumpAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(SetAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(GetIntAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(GetStringAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(GetLongAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(GetFloatAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(GetDoubleAction a) override { return listeners_.Add(std::move(a)); }
  ListenerId addAction(GetObjectAction a) override { return listeners_.Add(std::move(a)); }
  void removeAction(ListenerId id) override { listeners_.Remove(id); }

  // Firing and asking are const and work through either overload; adding, removing and clearing
  // need this one.
  BridgeListeners& Listeners() { return listeners_; }
  const BridgeListeners& Listeners() const { return listeners_; }

 private:
  // Registrations belong to this instance. When Mgr::UseBridge installs another bridge, they stay
  // here and are not carried over.
  BridgeListeners listeners_;
};

// The iOS side has no bridge object in this build: its description reader answers none.
struct IosClass {
  // A caller has to test the pointer before using it.
  static std::shared_ptr<IBridge> Create() { return nullptr; }
};

}  // namespace dd::bridge
