// The eleven listener lists of a bridge, in registration order, safe to change from any thread.
// Callbacks are never run under the lock: every dispatch copies the list first, so a listener
// may register or remove listeners (its own included) while it runs, and a native thread may
// fire while the main thread changes the lists.
#pragma once

#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "bridge/sdk_action.h"

namespace dd::bridge {

class BridgeListeners {
 public:
  ListenerId Add(OnAction a) { return Push(std::move(a)); }
  ListenerId Add(DoAction a) { return Push(std::move(a)); }
  ListenerId Add(IsAction a) { return Push(std::move(a)); }
  ListenerId Add(JumpAction a) { return Push(std::move(a)); }
  ListenerId Add(SetAction a) { return Push(std::move(a)); }
  ListenerId Add(GetIntAction a) { return Push(std::move(a)); }
  ListenerId Add(GetStringAction a) { return Push(std::move(a)); }
  ListenerId Add(GetLongAction a) { return Push(std::move(a)); }
  ListenerId Add(GetFloatAction a) { return Push(std::move(a)); }
  ListenerId Add(GetDoubleAction a) { return Push(std::move(a)); }
  ListenerId Add(GetObjectAction a) { return Push(std::move(a)); }
  // Removes the registration from whichever list holds it; an unknown id does nothing.
  void Remove(ListenerId id);
  void Clear();

  // A copy of one list, in registration order.
  template <typename A>
  std::vector<A> Snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<A> out;
    for (const auto& [id, a] : std::get<List<A>>(lists_)) out.push_back(a);
    return out;
  }
  template <typename A>
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return std::get<List<A>>(lists_).size();
  }

  // Dispatch: the "fire" kinds call every listener in order; the answering kinds ask them in
  // order and stop at the first one that answers.
  void FireOn(const std::string& key, int intValue, const std::string& strValue) const;
  void FireDo(const std::string& key, int intValue, bool boolValue, const std::string& strValue) const;
  void FireSet(const std::string& key, int intValue, bool boolValue, const std::string& strValue,
               const AnyObject& anyObject) const;
  std::optional<bool> AskIs(const std::string& key, int intValue, const std::string& strValue) const;
  std::optional<bool> AskJump(const std::string& key, const std::string& strValue, int intValue) const;
  std::optional<int> AskGetInt(const std::string& key, int intValue, const std::string& strValue) const;
  std::optional<std::string> AskGetString(const std::string& key, int intValue, const std::string& strValue) const;
  std::optional<std::int64_t> AskGetLong(const std::string& key, int intValue, const std::string& strValue) const;
  std::optional<float> AskGetFloat(const std::string& key, int intValue, const std::string& strValue) const;
  std::optional<double> AskGetDouble(const std::string& key, int intValue, const std::string& strValue) const;
  AnyObject AskGetObject(const std::string& key, int intValue, const std::string& strValue) const;

  // A fresh, process-unique registration id.
  static ListenerId NextId();

 private:
  template <typename A>
  using List = std::vector<std::pair<ListenerId, A>>;

  template <typename A>
  ListenerId Push(A a) {
    ListenerId id = NextId();
    std::lock_guard lock(mutex_);
    std::get<List<A>>(lists_).emplace_back(id, std::move(a));
    return id;
  }

  mutable std::mutex mutex_;
  std::tuple<List<OnAction>, List<DoAction>, List<IsAction>, List<JumpAction>, List<SetAction>, List<GetIntAction>,
             List<GetStringAction>, List<GetLongAction>, List<GetFloatAction>, List<GetDoubleAction>,
             List<GetObjectAction>>
      lists_;
};

}  // namespace dd::bridge
