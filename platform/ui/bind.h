// Connects signals (button clicks, slider and toggle changes, any platform::Signal) to a
// component through a handle: the callback never holds the component itself, and once the
// component is destroyed it is simply not called.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/signal.h"
#include "platform/ui/widgets.h"

namespace dd::platform::ui {

// Adds a callback to `signal` that runs `handler` on `owner` while the component lives.
// `handler` is a member function or any callable taking `C&`; it may also take the signal's
// arguments (a slider's value), or leave them out. Returns the subscription id.
template <typename C, typename F, typename... Args>
int BindSignal(Signal<Args...>& signal, C& owner, F handler) {
  static_assert(std::is_base_of_v<Component, C>, "signals bind to components");
  Handle<C> self = owner.template HandleAs<C>();
  return signal.Add([self, handler = std::move(handler)](Args... args) {
    C* c = self.Get();
    if (c == nullptr) return;
    if constexpr (std::is_invocable_v<const F&, C&, Args...>) std::invoke(handler, *c, args...);
    else {
      ((void)args, ...);
      std::invoke(handler, *c);
    }
  });
}

// The same for a button's clicks; a missing button binds nothing. Returns whether it bound.
template <typename C, typename F>
bool BindClick(Button* button, C& owner, F handler) {
  if (button == nullptr) return false;
  BindSignal(button->onClick, owner, std::move(handler));
  return true;
}

}  // namespace dd::platform::ui
