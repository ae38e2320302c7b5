// Receiver dispatch: read the arguments, log the call (sensitive texts by length only), ask or
// tell the listeners in registration order.
#include "bridge/android_call.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "bridge/sdk_const.h"
#include "bridge/sdk_log.h"

namespace dd::bridge {

namespace {

// Guards only the pointer below; calls into the receiver run outside the lock.
std::mutex gReceiverMutex;
std::shared_ptr<AndroidCall> gReceiver;

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Thrown by the argument readers. The receiving operations catch it as std::exception and log its
// text, so a wrong argument does not reach the caller as an exception.
struct BadArgument : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A missing argument, an empty one and a null C string all read as an empty text; only a value of
// another type throws. Texts are thus optional, while the int and bool readers below insist on a
// value.
std::string TextAt(const std::vector<AnyObject>& args, std::size_t i) {
  if (i >= args.size() || !args[i].has_value()) return {};
  // any_cast on a pointer answers null for another type instead of throwing, which lets the forms
  // be tried in turn.
  if (const auto* s = std::any_cast<std::string>(&args[i])) return *s;
  if (const auto* c = std::any_cast<const char*>(&args[i])) return *c ? *c : "";
  throw BadArgument("argument " + std::to_string(i) + " is not a text");
}

// The stored type must be exactly int: a bool or a 64-bit value is refused, not converted, and so
// is a missing argument.
int IntAt(const std::vector<AnyObject>& args, std::size_t i) {
  if (i < args.size())
    if (const auto* v = std::any_cast<int>(&args[i])) return *v;
  throw BadArgument("argument " + std::to_string(i) + " is not an int");
}

bool BoolAt(const std::vector<AnyObject>& args, std::size_t i) {
  if (i < args.size())
    if (const auto* v = std::any_cast<bool>(&args[i])) return *v;
  throw BadArgument("argument " + std::to_string(i) + " is not a bool");
}

// The arguments as one text for the log, texts of sensitive keys by length only.
std::string JoinArgs(const std::vector<AnyObject>& args) {
  // The key is found before the loop because it decides how the texts after it are shown.
  std::string key;
  if (!args.empty())
    if (const auto* s = std::any_cast<std::string>(&args[0])) key = *s;
  std::string out;
  // A key "k" with 3 and true gives "k,3,true". An empty argument prints as "null" and a type not
  // listed here as "object", so even arguments that a receiver refused can be logged.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) out += ",";
    const auto& a = args[i];
    if (!a.has_value()) out += "null";
    else if (const auto* s = std::any_cast<std::string>(&a)) out += i == 0 ? *s : SdkLog::Redact(key, *s);
    else if (const auto* c = std::any_cast<const char*>(&a)) out += SdkLog::Redact(key, *c ? *c : "");
    else if (const auto* n = std::any_cast<int>(&a)) out += std::to_string(*n);
    else if (const auto* b = std::any_cast<bool>(&a)) out += *b ? "true" : "false";
    else out += "object";
  }
  return out;
}

void LogInvalid(const char* operation, const std::vector<AnyObject>& args, const std::exception& e) {
  SdkLog::LogError(true, "AndroidCall", ".", operation, "(", JoinArgs(args), ") parameter is invalid :", e.what());
}

void LogCalled(const char* label, const std::string& key, const std::vector<AnyObject>& args) {
  SdkLog::Log("Called", label, key, "--", JoinArgs(args));
}

template <typename R>
void LogAnswered(const char* label, const std::string& key, const std::vector<AnyObject>& args, const R& answer) {
  // Chosen at compile time, so Redact is compiled only for text answers; numbers and bools are
  // logged as they are.
  if constexpr (std::is_same_v<R, std::string>)
    SdkLog::Log("Called", label, key, "--", JoinArgs(args), "=>", SdkLog::Redact(key, answer));
  else
    SdkLog::Log("Called", label, key, "--", JoinArgs(args), "=>", answer);
}

// A missing member or one that is not a string gives an empty name, which Invoke treats as
// matching nothing.
std::string Member(const nlohmann::json& obj, const char* name) {
  auto it = obj.find(name);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

AndroidClass AndroidClass::build(const std::string& descriptionText) {
  AndroidClass c;
  c.raw_ = descriptionText;
  // With the last argument false, a malformed text gives a discarded value instead of an
  // exception. That value is not an object, and neither is the parsed "null", so both leave at the
  // next check.
  auto doc = nlohmann::json::parse(descriptionText, nullptr, false);
  if (!doc.is_object()) return c;
  // Set before the two sections are looked at, so a JSON object without usable sections still
  // counts as parsed while its names stay empty.
  c.parsed_ = true;
  c.doc_ = doc;
  const auto bridge = doc.value("bridge", nlohmann::json::object());
  const auto lane = doc.value("ILane", nlohmann::json::object());
  // The default above covers only a missing section. One that is present but is, say, a number
  // comes back as it is and would not do for Member. Either section being wrong leaves the names
  // of both empty.
  if (!bridge.is_object() || !lane.is_object()) return c;
  c._BridgeClass = Member(bridge, "clazz");
  c._BridgeInstance = Member(bridge, "instance");
  c._BridgeOnMethod = Member(bridge, SdkConst::METHOD_ON);
  c._BridgeDoMethod = Member(bridge, SdkConst::METHOD_DO);
  c._BridgeIsMethod = Member(bridge, SdkConst::METHOD_IS);
  c._BridgeJumpMethod = Member(bridge, SdkConst::METHOD_JUMP);
  c._BridgeSetMethod = Member(bridge, SdkConst::METHOD_SET);
  c._BridgeGetIntMethod = Member(bridge, SdkConst::METHOD_GET_INT);
  c._BridgeGetStringMethod = Member(bridge, SdkConst::METHOD_GET_STRING);
  c._BridgeGetLongMethod = Member(bridge, SdkConst::METHOD_GET_LONG);
  c._BridgeGetFloatMethod = Member(bridge, SdkConst::METHOD_GET_FLOAT);
  c._BridgeGetDoubleMethod = Member(bridge, SdkConst::METHOD_GET_DOUBLE);
  c._BridgeGetObjectMethod = Member(bridge, SdkConst::METHOD_GET_OBJECT);
  // The ILane names are the ones Invoke matches incoming calls against; the operation constant is
  // the member looked up, and its value is the method name to expect.
  c._ILaneClass = Member(lane, "clazz");
  c._ILaneOnMethod = Member(lane, SdkConst::METHOD_ON);
  c._ILaneDoMethod = Member(lane, SdkConst::METHOD_DO);
  c._ILaneIsMethod = Member(lane, SdkConst::METHOD_IS);
  c._ILaneJumpMethod = Member(lane, SdkConst::METHOD_JUMP);
  c._ILaneSetMethod = Member(lane, SdkConst::METHOD_SET);
  c._ILaneGetIntMethod = Member(lane, SdkConst::METHOD_GET_INT);
  c._ILaneGetStringMethod = Member(lane, SdkConst::METHOD_GET_STRING);
  c._ILaneGetLongMethod = Member(lane, SdkConst::METHOD_GET_LONG);
  c._ILaneGetFloatMethod = Member(lane, SdkConst::METHOD_GET_FLOAT);
  c._ILaneGetDoubleMethod = Member(lane, SdkConst::METHOD_GET_DOUBLE);
  c._ILaneGetObjectMethod = Member(lane, SdkConst::METHOD_GET_OBJECT);
  return c;
}

void AndroidClass::Log() const {
  if (parsed_) SdkLog::Log("clazz: ", doc_.dump());
  else SdkLog::LogWarning(true, "clazz: ", raw_);
}

std::shared_ptr<AndroidCall> AndroidCall::Create(const AndroidClass& description) {
  auto receiver = std::make_shared<AndroidCall>(description);
  std::lock_guard lock(gReceiverMutex);
  // Replaces an earlier receiver without carrying its listeners over; whoever added actions to the
  // old one must add them again.
  gReceiver = receiver;
  return receiver;
}

std::shared_ptr<AndroidCall> AndroidCall::Get() {
  std::lock_guard lock(gReceiverMutex);
  // Null before the first Create. The copy keeps the receiver alive for the caller even if Create
  // replaces it meanwhile.
  return gReceiver;
}

// Tries the kinds in a fixed order, so if the description gives two kinds the same name, the
// earlier one takes the call. With _ILaneGetIntMethod set to "gi", a call to "GI" runs getInt and
// the answer holds an int.
AnyObject AndroidCall::Invoke(const std::string& methodName, const std::vector<AnyObject>& args) {
  if (methodName.empty()) return {};
  const auto& d = description_;
  // A name the description left empty must match nothing.
  auto named = [&](const std::string& name) { return !name.empty() && EqualsIgnoreCase(methodName, name); };
  if (named(d._ILaneOnMethod)) {
    on(args);
    return {};
  }
  if (named(d._ILaneDoMethod)) {
    do_(args);
    return {};
  }
  if (named(d._ILaneSetMethod)) {
    set(args);
    return {};
  }
  // The answer holds exactly the receiver's return type, so the caller has to read it back as that
  // type, for example std::int64_t for getLong.
  if (named(d._ILaneIsMethod)) return AnyObject{is(args)};
  if (named(d._ILaneJumpMethod)) return AnyObject{jump(args)};
  if (named(d._ILaneGetIntMethod)) return AnyObject{getInt(args)};
  if (named(d._ILaneGetLongMethod)) return AnyObject{getLong(args)};
  if (named(d._ILaneGetFloatMethod)) return AnyObject{getFloat(args)};
  if (named(d._ILaneGetDoubleMethod)) return AnyObject{getDouble(args)};
  if (named(d._ILaneGetStringMethod)) return AnyObject{getString(args)};
  if (named(d._ILaneGetObjectMethod)) return getObject(args);
  SdkLog::LogWarning("AndroidCall: no receiver for the method ", methodName);
  return {};
}

void AndroidCall::on(const std::vector<AnyObject>& args) {
  std::string key, str;
  int n = 0;
  // All arguments are read before any listener is told, so a call with one bad argument is logged
  // and has no other effect.
  try {
    key = TextAt(args, 0);
    n = IntAt(args, 1);
    str = TextAt(args, 2);
  } catch (const std::exception& e) {
    return LogInvalid("On", args, e);
  }
  // An empty key is dropped without a log line.
  if (key.empty()) return;
  LogCalled("[on]:", key, args);
  listeners_.FireOn(key, n, str);
}

void AndroidCall::do_(const std::vector<AnyObject>& args) {
  std::string key, str;
  int n = 0;
  bool b = false;
  try {
    // The order is key, int, bool, text; this kind has a bool that "on" lacks, so the text moves
    // to position 3.
    key = TextAt(args, 0);
    n = IntAt(args, 1);
    b = BoolAt(args, 2);
    str = TextAt(args, 3);
  } catch (const std::exception& e) {
    return LogInvalid("Do", args, e);
  }
  if (key.empty()) return;
  LogCalled("[Do]:", key, args);
  listeners_.FireDo(key, n, b, str);
}

void AndroidCall::set(const std::vector<AnyObject>& args) {
  std::string key, str;
  int n = 0;
  bool b = false;
  AnyObject obj;
  try {
    key = TextAt(args, 0);
    n = IntAt(args, 1);
    b = BoolAt(args, 2);
    str = TextAt(args, 3);
    // The object is optional: with four arguments the listeners get an empty one. It is passed on
    // with its type unchecked.
    if (args.size() > 4) obj = args[4];
  } catch (const std::exception& e) {
    return LogInvalid("Set", args, e);
  }
  if (key.empty()) return;
  LogCalled("[set]:", key, args);
  listeners_.FireSet(key, n, b, str, obj);
}

// The answering kinds share their argument shape: key, int, text.
#define DD_RECEIVE_ANSWER(NAME, OPERATION, LABEL, TYPE, NONE, ASK)  \
  TYPE AndroidCall::NAME(const std::vector<AnyObject>& args) {      \
    std::string key, str;                                           \
    int n = 0;                                                      \
    try {                                                           \
      key = TextAt(args, 0);                                        \
      n = IntAt(args, 1);                                           \
      str = TextAt(args, 2);                                        \
    } catch (const std::exception& e) {                             \
      LogInvalid(OPERATION, args, e);                               \
      return NONE;                                                  \
    }                                                               \
    if (key.empty()) return NONE;                                   \
    TYPE answer = listeners_.ASK(key, n, str).value_or(NONE);       \
    LogAnswered(LABEL, key, args, answer);                          \
    return answer;                                                  \
  }

// Each line expands to a whole receiver. A bad argument, an empty key and no answer from the
// listeners all give the same default, so a getInt answer of 0 may mean any of these or a
// listener's own 0.
DD_RECEIVE_ANSWER(is, "Is", "[Is]:", bool, false, AskIs)
DD_RECEIVE_ANSWER(getInt, "GetInt", "[getInt]:", int, 0, AskGetInt)
DD_RECEIVE_ANSWER(getString, "GetString", "[getString]:", std::string, std::string(), AskGetString)
DD_RECEIVE_ANSWER(getLong, "GetLong", "[getLong]:", std::int64_t, std::int64_t{0}, AskGetLong)
DD_RECEIVE_ANSWER(getFloat, "GetFloat", "[getFloat]:", float, 0.0f, AskGetFloat)
DD_RECEIVE_ANSWER(getDouble, "GetDouble", "[getDouble]:", double, 0.0, AskGetDouble)
#undef DD_RECEIVE_ANSWER

bool AndroidCall::jump(const std::vector<AnyObject>& args) {
  std::string key, str;
  int n = 0;
  try {
    // The text comes before the int here, the reverse of the other answering kinds, so jump cannot
    // use the macro. The arguments "shop", "page", 2 read as key "shop", text "page" and number 2.
    key = TextAt(args, 0);
    str = TextAt(args, 1);
    n = IntAt(args, 2);
  } catch (const std::exception& e) {
    LogInvalid("Jump", args, e);
    return false;
  }
  if (key.empty()) return false;
  bool answer = listeners_.AskJump(key, str, n).value_or(false);
  LogAnswered("[jump]:", key, args, answer);
  return answer;
}

// Written out because the answer is already an AnyObject: an empty one stands for no answer, so
// there is no default to fill in.
AnyObject AndroidCall::getObject(const std::vector<AnyObject>& args) {
  std::string key, str;
  int n = 0;
  try {
    key = TextAt(args, 0);
    n = IntAt(args, 1);
    str = TextAt(args, 2);
  } catch (const std::exception& e) {
    LogInvalid("GetObject", args, e);
    return {};
  }
  if (key.empty()) return {};
  AnyObject answer = listeners_.AskGetObject(key, n, str);
  // The object's type is unknown here, so the log says only whether there is one.
  SdkLog::Log("Called", "[getObject]:", key, "--", JoinArgs(args), "=>", answer.has_value() ? "object" : "null");
  return answer;
}

}  // namespace dd::bridge
