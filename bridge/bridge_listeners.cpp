// Listener lists: registration under the lock, dispatch over a copy.
#include "bridge/bridge_listeners.h"

#include <atomic>

namespace dd::bridge {

// Keeps callbacks in one list per action type and passes bridge events and questions to them. Each
// Fire and Ask method takes a Snapshot under the lock, then calls the copies with the lock
// released. A listener removed during a dispatch may therefore still be called by it, and one
// added during it is first reached by the next. Fire methods call each set function; Ask methods
// return the first answer, or an empty result when there is none.
ListenerId BridgeListeners::NextId() {
  static std::atomic<std::uint64_t> next{1};
  return ListenerId{next.fetch_add(1)};
}

void BridgeListeners::Remove(ListenerId id) {
  std::lock_guard lock(mutex_);
  // An id does not tell which action type it was issued for, so the fold expression searches every
  // list in the tuple. The remaining entries keep their order.
  std::apply([id](auto&... list) { (std::erase_if(list, [id](const auto& e) { return e.first == id; }), ...); },
             lists_);
}

void BridgeListeners::Clear() {
  std::lock_guard lock(mutex_);
  std::apply([](auto&... list) { (list.clear(), ...); }, lists_);
}

void BridgeListeners::FireOn(const std::string& key, int intValue, const std::string& strValue) const {
  // The range-for keeps the temporary vector alive until the loop ends, so each reference stays
  // valid even if the stored list changes meanwhile.
  for (const auto& a : Snapshot<OnAction>())
    if (a.fn) a.fn(key, intValue, strValue);
}

void BridgeListeners::FireDo(const std::string& key, int intValue, bool boolValue, const std::string& strValue) const {
  for (const auto& a : Snapshot<DoAction>())
    if (a.fn) a.fn(key, intValue, boolValue, strValue);
}

void BridgeListeners::FireSet(const std::string& key, int intValue, bool boolValue, const std::string& strValue,
                              const AnyObject& anyObject) const {
  for (const auto& a : Snapshot<SetAction>())
    if (a.fn) a.fn(key, intValue, boolValue, strValue, anyObject);
}

std::optional<bool> BridgeListeners::AskIs(const std::string& key, int intValue, const std::string& strValue) const {
  for (const auto& a : Snapshot<IsAction>())
    if (a.fn)
      if (auto r = a.fn(key, intValue, strValue)) return r;
  // Reached with an empty list or when no listener answered. No default is chosen here; that is
  // left to the caller.
  return std::nullopt;
}

std::optional<bool> BridgeListeners::AskJump(const std::string& key, const std::string& strValue, int intValue) const {
  for (const auto& a : Snapshot<JumpAction>())
    if (a.fn)
      if (auto r = a.fn(key, strValue, intValue)) return r;
  return std::nullopt;
}

std::optional<int> BridgeListeners::AskGetInt(const std::string& key, int intValue, const std::string& strValue) const {
  for (const auto& a : Snapshot<GetIntAction>())
    if (a.fn)
      if (auto r = a.fn(key, intValue, strValue)) return r;
  return std::nullopt;
}

std::optional<std::string> BridgeListeners::AskGetString(const std::string& key, int intValue,
                                                         const std::string& strValue) const {
  // The test asks whether there is an answer, not what the text is, so an empty string also ends
  // the search.
  for (const auto& a : Snapshot<GetStringAction>())
    if (a.fn)
      if (auto r = a.fn(key, intValue, strValue)) return r;
  return std::nullopt;
}

std::optional<std::int64_t> BridgeListeners::AskGetLong(const std::string& key, int intValue,
                                                        const std::string& strValue) const {
  for (const auto& a : Snapshot<GetLongAction>())
    if (a.fn)
      if (auto r = a.fn(key, intValue, strValue)) return r;
  return std::nullopt;
}

std::optional<float> BridgeListeners::AskGetFloat(const std::string& key, int intValue,
                                                  const std::string& strValue) const {
  for (const auto& a : Snapshot<GetFloatAction>())
    if (a.fn)
      if (auto r = a.fn(key, intValue, strValue)) return r;
  return std::nullopt;
}

std::optional<double> BridgeListeners::AskGetDouble(const std::string& key, int intValue,
                                                    const std::string& strValue) const {
  // The answer is unwrapped and converted to double here, where the other Ask methods hand it back
  // as it came.
  for (const auto& a : Snapshot<GetDoubleAction>())
    if (a.fn)
      if (auto r = a.fn(key, intValue, strValue)) return static_cast<double>(*r);
  return std::nullopt;
}

AnyObject BridgeListeners::AskGetObject(const std::string& key, int intValue, const std::string& strValue) const {
  // There is no optional around an AnyObject, so an empty one means "no answer" and the next
  // listener is asked.
  for (const auto& a : Snapshot<GetObjectAction>())
    if (a.fn)
      if (auto r = a.fn(key, intValue, strValue); r.has_value()) return r;
  return {};
}

}  // namespace dd::bridge
