// Handles to scene objects and components: they read as gone once their target is destroyed,
// so nothing keeps a dangling pointer across frames.
#pragma once

#include <memory>

namespace dd::platform {

template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(const std::shared_ptr<T>& p) : ptr_(p) {}  // NOLINT: implicit by design
  template <typename U>
  Handle(const Handle<U>& other) : ptr_(other.Weak()) {}  // NOLINT: upcasts like pointers

  // The target, or null once it is destroyed (or its destruction was requested).
  // The pointer is valid for the current frame only: do not keep it.
  T* Get() const {
    auto p = ptr_.lock();
    if (!p || p->IsDestroyed()) return nullptr;
    return p.get();
  }
  bool IsAlive() const { return Get() != nullptr; }
  explicit operator bool() const { return IsAlive(); }
  T* operator->() const { return Get(); }
  void Reset() { ptr_.reset(); }

  const std::weak_ptr<T>& Weak() const { return ptr_; }
  bool operator==(const Handle& o) const { return !ptr_.owner_before(o.ptr_) && !o.ptr_.owner_before(ptr_); }

 private:
  std::weak_ptr<T> ptr_;
};

}  // namespace dd::platform
