// A guard for reading JSON into typed records: the JSON library turns a number with a fraction
// or an exponent into an integer member by a plain cast, which is undefined for a value beyond
// the integer's range (8.9e50 into an int). Readers refuse such a tree before converting it.
#pragma once

#include <cmath>

#include <nlohmann/json.hpp>

namespace dd::platform {

// Whether the tree holds a number written with a fraction or an exponent that lies outside the
// range of a 32-bit integer (or is not finite): one that no integer member can take.
template <typename Json>
bool HoldsNumberBeyondIntegers(const Json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::number_float: {
      const double d = j.template get<double>();
      return !(d > -2147483649.0 && d < 2147483648.0);
    }
    case nlohmann::json::value_t::array:
    case nlohmann::json::value_t::object:
      for (const auto& item : j)
        if (HoldsNumberBeyondIntegers(item)) return true;
      return false;
    default:
      return false;
  }
}

}  // namespace dd::platform
