// The callback delegate types of the bridge, one per call kind, with the kind's arguments.
// Each is a small wrapper around a function so that registering one names its kind:
// `bridge.addAction(OnAction{[](const std::string& key, int id, const std::string& s) {...}})`.
// Answering kinds return an optional: an empty one means "this listener does not answer".
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace dd::bridge {

// Any value or object handed through Set or answered by GetObject; empty means none.
using AnyObject = std::any;

// Identifies one registration; removeAction takes it back.
struct ListenerId {
  std::uint64_t value = 0;
  bool operator==(const ListenerId&) const = default;
  explicit operator bool() const { return value != 0; }
};

struct OnAction {
  std::function<void(const std::string& key, int intValue, const std::string& strValue)> fn;
};
struct DoAction {
  std::function<void(const std::string& key, int intValue, bool boolValue, const std::string& strValue)> fn;
};
struct IsAction {
  std::function<std::optional<bool>(const std::string& key, int intValue, const std::string& strValue)> fn;
};
struct JumpAction {
  std::function<std::optional<bool>(const std::string& key, const std::string& strValue, int intValue)> fn;
};
struct SetAction {
  std::function<void(const std::string& key, int intValue, bool boolValue, const std::string& strValue,
                     const AnyObject& anyObject)>
      fn;
};
struct GetIntAction {
  std::function<std::optional<int>(const std::string& key, int intValue, const std::string& strValue)> fn;
};
struct GetStringAction {
  std::function<std::optional<std::string>(const std::string& key, int intValue, const std::string& strValue)> fn;
};
struct GetLongAction {
  std::function<std::optional<std::int64_t>(const std::string& key, int intValue, const std::string& strValue)> fn;
};
struct GetFloatAction {
  std::function<std::optional<float>(const std::string& key, int intValue, const std::string& strValue)> fn;
};
// Answers a float, which the receiver widens to double.
struct GetDoubleAction {
  std::function<std::optional<float>(const std::string& key, int intValue, const std::string& strValue)> fn;
};
struct GetObjectAction {
  std::function<AnyObject(const std::string& key, int intValue, const std::string& strValue)> fn;
};

}  // namespace dd::bridge
