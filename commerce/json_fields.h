// Reads one member of a service answer into a record field: a member that is missing, null or
// of another kind leaves the field as it was, so a partial answer never throws.
#pragma once

#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace dd::commerce {

template <typename T>
void Get(const nlohmann::json& j, const char* key, T& out) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) out = it->get<std::string>();
  } else if constexpr (std::is_integral_v<T>) {
    if (it->is_number_integer()) out = it->get<T>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (it->is_number()) out = it->get<T>();
  } else {
    out = it->get<T>();
  }
}

}  // namespace dd::commerce
