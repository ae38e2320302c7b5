// A list of callbacks with subscription ids; emitting walks a copy, so a callback may
// subscribe or unsubscribe others while it runs.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace dd::platform {

template <typename... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  int Add(Callback cb) {
    int id = nextId_++;
    slots_.emplace_back(id, std::move(cb));
    return id;
  }
  void Remove(int id) { std::erase_if(slots_, [id](const auto& s) { return s.first == id; }); }
  void Clear() { slots_.clear(); }
  bool Empty() const { return slots_.empty(); }
  std::size_t Size() const { return slots_.size(); }

  void Emit(Args... args) const {
    auto copy = slots_;
    for (auto& [id, cb] : copy) {
      if (Contains(id)) cb(args...);
    }
  }

 private:
  bool Contains(int id) const {
    for (const auto& s : slots_)
      if (s.first == id) return true;
    return false;
  }
  int nextId_ = 1;
  std::vector<std::pair<int, Callback>> slots_;
};

}  // namespace dd::platform
