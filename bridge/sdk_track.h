// Analytics events for the native layer: a source number, an event name and text pairs, sent
// as one JSON object with the bridge key "track". The name comes first as "eventName", then
// every pair in the order put (a pair named "eventName" takes the name's place).
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>

#include "bridge/ad_event.h"

namespace dd::bridge {

class SdkTrack : public EventBuilder<SdkTrack> {
 public:
  static constexpr const char* EVENT_NAME = "eventName";
  static constexpr const char* EbKey1 = "eb_key1";
  static constexpr const char* EbKey2 = "eb_key2";
  static constexpr int SOURCE_512 = 512;
  static constexpr int SOURCE_513 = 513;
  static const char* Key1() { return EbKey1; }
  static const char* Key2() { return EbKey2; }

  SdkTrack(int src, std::string name) : EventBuilder("SdkTrack"), _src(src), _name(std::move(name)) {}

  int Source() const { return _src; }
  const std::string& Name() const { return _name; }
  // The JSON text that Commit sends.
  std::string ToJsonText() const;
  // Sends Do("track", source, false, the event's JSON) through the facade.
  void Commit() const;

  // An event of source 512 or 513 with the two numbered values and the map; the Commit forms
  // send it too. Each value is a text or an int.
  template <typename V1, typename V2>
  static SdkTrack Track512(const std::string& name, const V1& value1, const V2& value2, const EventMap& map = {}) {
    return Make(SOURCE_512, name, value1, value2, map);
  }
  template <typename V1, typename V2>
  static SdkTrack Track513(const std::string& name, const V1& value1, const V2& value2, const EventMap& map = {}) {
    return Make(SOURCE_513, name, value1, value2, map);
  }
  template <typename V1, typename V2>
  static SdkTrack Track512Commit(const std::string& name, const V1& value1, const V2& value2,
                                 const EventMap& map = {}) {
    SdkTrack t = Track512(name, value1, value2, map);
    t.Commit();
    return t;
  }
  template <typename V1, typename V2>
  static SdkTrack Track513Commit(const std::string& name, const V1& value1, const V2& value2,
                                 const EventMap& map = {}) {
    SdkTrack t = Track513(name, value1, value2, map);
    t.Commit();
    return t;
  }

 private:
  // An int stays an int; anything else is a (possibly missing) text, a null pointer missing.
  template <typename V>
  static auto Value(const V& v) {
    if constexpr (std::same_as<V, int>) return v;
    else if constexpr (std::is_pointer_v<V>) return v ? std::optional<std::string>(v) : std::nullopt;
    else return std::optional<std::string>(v);
  }
  template <typename V1, typename V2>
  static SdkTrack Make(int src, const std::string& name, const V1& value1, const V2& value2, const EventMap& map) {
    SdkTrack t(src, name);
    t.Put12(Value(value1), Value(value2));
    t.Put(map);
    return t;
  }

  int _src;
  std::string _name;
};

}  // namespace dd::bridge
