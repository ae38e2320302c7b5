// Widget behaviour: clicks, slider clamping, toggles.
#include "platform/ui/widgets.h"

#include <cmath>

namespace dd::platform::ui {

// Guards clicks and value changes: setters store the new value before they signal it, and setting
// an equal value signals nothing.
bool Button::Click() {
  if (IsDestroyed() || !Visible() || !interactable) return false;
  onClick.Emit();
  return true;
}

float Slider::Clamp(float v) const {
  // NaN fails both comparisons below and would otherwise be stored.
  if (std::isnan(v)) return minValue;
  return v < minValue ? minValue : (v > maxValue ? maxValue : v);
}

void Slider::SetValue(float v) {
  float c = Clamp(v);
  if (c == value_) return;
  value_ = c;
  onValueChanged.Emit(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  onValueChanged.Emit(isOn_);
}

}  // namespace dd::platform::ui
