// An explicit registry of the concrete classes derived from a base class, in registration
// order. It stands in for run-time class discovery: the program fills it from one function,
// so the order is the order of that function and nothing depends on static initialisation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace dd::framework {

template <typename Base>
class TypeRegistry {
 public:
  struct Entry {
    std::type_index type;
    std::string name;
    // Creates an instance with the class's parameterless constructor; may throw.
    std::function<std::unique_ptr<Base>()> create;
  };

  // Adds T under `name` (used in logs). A class registered twice keeps its first place.
  template <typename T>
  void Register(std::string name) {
    static_assert(std::is_base_of_v<Base, T>, "only classes derived from the base can be registered");
    static_assert(!std::is_abstract_v<T>, "abstract classes cannot be created");
    if (Contains(typeid(T))) return;
    entries_.push_back(Entry{typeid(T), std::move(name), [] { return std::unique_ptr<Base>(std::make_unique<T>()); }});
  }

  bool Contains(std::type_index type) const {
    for (const auto& e : entries_)
      if (e.type == type) return true;
    return false;
  }

  // Every registered class, in registration order.
  const std::vector<Entry>& Entries() const { return entries_; }
  std::size_t Size() const { return entries_.size(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace dd::framework
