// Named key-value records sent to the native layer as JSON objects. EventPairs keeps text pairs
// in insertion order, each key once: a second value for a present key is dropped (the first one
// stays) and the key is logged, never the value. A missing value removes its key. Ints and
// 64-bit ints become decimal text, bools "True" or "False".
//
// AdEvent accompanies ad requests; Expand::CheckToJson turns an optional one into text.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace dd::bridge {

// Pairs handed over as a whole, in their order.
using EventMap = std::vector<std::pair<std::string, std::string>>;

// Any container of (text, text) pairs, such as a std::map.
template <typename M>
concept EventPairRange = requires(const M& m) {
  { m.begin()->first } -> std::convertible_to<std::string>;
  { m.begin()->second } -> std::convertible_to<std::string>;
};

class EventPairs {
 public:
  // `owner` names the builder in the duplicate-key line.
  explicit EventPairs(const char* owner) : owner_(owner) {}

  // An empty key is ignored; a value is added unless the key is present; no value removes it.
  void Put(const std::string& key, const std::optional<std::string>& value);

  const EventMap& Pairs() const { return pairs_; }
  // The value of a key, when present.
  std::optional<std::string> Find(const std::string& key) const;
  // All pairs, in order, as a JSON object.
  nlohmann::ordered_json ToJson() const;

  static std::string Text(int value) { return std::to_string(value); }
  static std::string Text(std::int64_t value) { return std::to_string(value); }
  static std::string Text(bool value) { return value ? "True" : "False"; }

 private:
  const char* owner_;
  EventMap pairs_;
};

// The builder interface shared by AdEvent and SdkTrack: Put for text, int, 64-bit int and bool
// values, Put of a whole map, and the two numbered keys. Each answers the builder.
template <typename Self>
class EventBuilder {
 public:
  Self& Put(const std::string& key, const std::string& value) { return Add(key, value); }
  // A null pointer is a missing value.
  Self& Put(const std::string& key, const char* value) {
    return Add(key, value ? std::optional<std::string>(value) : std::nullopt);
  }
  Self& Put(const std::string& key, const std::optional<std::string>& value) { return Add(key, value); }
  Self& Put(const std::string& key, int value) { return Add(key, EventPairs::Text(value)); }
  Self& Put(const std::string& key, std::int64_t value) { return Add(key, EventPairs::Text(value)); }
  Self& Put(const std::string& key, bool value) { return Add(key, EventPairs::Text(value)); }

  Self& Put(const EventMap& map) { return PutAll(map); }
  template <EventPairRange M>
  Self& Put(const M& map) {
    return PutAll(map);
  }

  Self& Put1(const std::optional<std::string>& value) { return Put(Self::Key1(), value); }
  Self& Put1(int value) { return Put(Self::Key1(), value); }
  Self& Put2(const std::optional<std::string>& value) { return Put(Self::Key2(), value); }
  Self& Put2(int value) { return Put(Self::Key2(), value); }

  // Both numbered keys; a missing text is skipped (it removes nothing).
  Self& Put12(const std::optional<std::string>& v1, const std::optional<std::string>& v2) {
    if (v1) Put1(v1);
    if (v2) Put2(v2);
    return self();
  }
  Self& Put12(const std::optional<std::string>& v1, int v2) {
    if (v1) Put1(v1);
    return Put2(v2);
  }
  Self& Put12(int v1, const std::optional<std::string>& v2) {
    Put1(v1);
    if (v2) Put2(v2);
    return self();
  }
  Self& Put12(int v1, int v2) { return Put1(v1).Put2(v2); }

  const EventMap& Pairs() const { return pairs_.Pairs(); }
  std::optional<std::string> Find(const std::string& key) const { return pairs_.Find(key); }

 protected:
  explicit EventBuilder(const char* owner) : pairs_(owner) {}
  EventPairs pairs_;

 private:
  Self& self() { return static_cast<Self&>(*this); }
  Self& Add(const std::string& key, const std::optional<std::string>& value) {
    pairs_.Put(key, value);
    return self();
  }
  template <typename M>
  Self& PutAll(const M& map) {
    for (const auto& [k, v] : map) Add(std::string(k), std::string(v));
    return self();
  }
};

class AdEvent : public EventBuilder<AdEvent> {
 public:
  static constexpr const char* ExtKey1 = "ext_key1";
  static constexpr const char* ExtKey2 = "ext_key2";
  static const char* Key1() { return ExtKey1; }
  static const char* Key2() { return ExtKey2; }

  AdEvent() : EventBuilder("AdEvent") {}

  // Every pair, in insertion order.
  nlohmann::ordered_json ToJson() const { return pairs_.ToJson(); }
  std::string ToString() const { return ToJson().dump(); }
};

struct Expand {
  // The event's JSON text, or "{}" when there is none.
  static std::string CheckToJson(const AdEvent* event) { return event ? event->ToString() : "{}"; }
  static std::string CheckToJson(const std::optional<AdEvent>& event) { return CheckToJson(event ? &*event : nullptr); }
};

}  // namespace dd::bridge
