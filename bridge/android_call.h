// The portable half of the Android bridge: the bridge description read from the activity's
// text form (AndroidClass) and the callback receiver through which the native side calls the
// game (AndroidCall), with its method-name dispatch, argument reading and listener order.
// The outgoing half, calling the Java bridge object, needs the engine's Java interop, which
// this desktop build does not have; the bridge manager answers with the in-process proxies.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/bridge_listeners.h"
#include "bridge/sdk_action.h"

namespace dd::bridge {

class AndroidClass {
 public:
  // Parses the description text ("null" when the activity has none). A text that is not a
  // JSON object is kept raw, and every name stays empty.
  static AndroidClass build(const std::string& descriptionText);
  // "clazz: " and the parsed description through the bridge log, or a forced warning with the
  // raw text when it could not be parsed.
  void Log() const;

  bool Parsed() const { return parsed_; }
  const std::string& RawText() const { return raw_; }

  std::string _BridgeClass, _BridgeInstance;
  std::string _BridgeOnMethod, _BridgeDoMethod, _BridgeIsMethod, _BridgeJumpMethod, _BridgeSetMethod,
      _BridgeGetIntMethod, _BridgeGetStringMethod, _BridgeGetLongMethod, _BridgeGetFloatMethod,
      _BridgeGetDoubleMethod, _BridgeGetObjectMethod;
  std::string _ILaneClass;
  std::string _ILaneOnMethod, _ILaneDoMethod, _ILaneIsMethod, _ILaneJumpMethod, _ILaneSetMethod, _ILaneGetIntMethod,
      _ILaneGetStringMethod, _ILaneGetLongMethod, _ILaneGetFloatMethod, _ILaneGetDoubleMethod,
      _ILaneGetObjectMethod;

 private:
  bool parsed_ = false;
  nlohmann::json doc_;
  std::string raw_;
};

class AndroidCall {
 public:
  // Creates the process-wide receiver for the description's callback interface.
  static std::shared_ptr<AndroidCall> Create(const AndroidClass& description);
  static std::shared_ptr<AndroidCall> Get();

  explicit AndroidCall(AndroidClass description) : description_(std::move(description)) {}

  template <typename A>
  ListenerId addAction(A action) {
    return listeners_.Add(std::move(action));
  }
  void removeAction(ListenerId id) { listeners_.Remove(id); }

  // The generic entry the native side calls: the method name is matched, ignoring case,
  // against the callback interface's names; the arguments are read by position. Answers the
  // kind's result (bool, int, int64, float, double, text or the object), or none for the
  // kinds without a result and for an unknown method.
  AnyObject Invoke(const std::string& methodName, const std::vector<AnyObject>& args);

  // One receiving operation per kind, taking the raw arguments.
  void on(const std::vector<AnyObject>& args);
  void do_(const std::vector<AnyObject>& args);
  void set(const std::vector<AnyObject>& args);
  bool is(const std::vector<AnyObject>& args);
  bool jump(const std::vector<AnyObject>& args);
  int getInt(const std::vector<AnyObject>& args);
  std::string getString(const std::vector<AnyObject>& args);
  std::int64_t getLong(const std::vector<AnyObject>& args);
  float getFloat(const std::vector<AnyObject>& args);
  double getDouble(const std::vector<AnyObject>& args);
  AnyObject getObject(const std::vector<AnyObject>& args);

 private:
  AndroidClass description_;
  BridgeListeners listeners_;
};

}  // namespace dd::bridge
