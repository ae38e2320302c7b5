// Event pairs: insertion order, one value per key, duplicates logged by key only.
#include "bridge/ad_event.h"

#include <algorithm>

#include "bridge/sdk_log.h"

namespace dd::bridge {

namespace {

auto FindPair(EventMap& pairs, const std::string& key) {
  return std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
}

}  // namespace

void EventPairs::Put(const std::string& key, const std::optional<std::string>& value) {
  if (key.empty()) return;
  auto it = FindPair(pairs_, key);
  if (!value) {
    if (it != pairs_.end()) pairs_.erase(it);
    return;
  }
  if (it != pairs_.end()) {
    // Each key once per event: the first value stays. Values may carry player data, so only
    // the key is named.
    SdkLog::LogWarning(true, owner_, ": the key ", key, " is already present; the later value is dropped");
    return;
  }
  pairs_.emplace_back(key, *value);
}

std::optional<std::string> EventPairs::Find(const std::string& key) const {
  for (const auto& [k, v] : pairs_)
    if (k == key) return v;
  return std::nullopt;
}

nlohmann::ordered_json EventPairs::ToJson() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : pairs_) j[k] = v;
  return j;
}

}  // namespace dd::bridge
