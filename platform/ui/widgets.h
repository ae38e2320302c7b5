// The retained UI model: widgets are components on named scene objects. Game code writes to
// them and tests read and click them; a renderer draws them. The visible flag is the object's
// active flag.
#pragma once

#include <string>

#include "platform/scene.h"
#include "platform/signal.h"

namespace dd::platform::ui {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Base of every widget: the object's visible flag and an interactable switch.
class Widget : public Component {
 public:
  bool Visible() const { return gameObject().ActiveInHierarchy(); }
  void SetVisible(bool v) { gameObject().SetActive(v); }
  bool interactable = true;
};

// A panel only groups other widgets; it may carry a background colour.
class Panel : public Widget {
 public:
  Color color = Color::Clear();
};

// Text with a colour; the text may carry the rich-text tags the game writes.
class Text : public Widget {
 public:
  const std::string& GetText() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  Color color = Color::White();
  float fontSize = 24.0f;

 private:
  std::string text_;
};

class Image : public Widget {
 public:
  std::string sprite;
  Color color = Color::White();
  // 0..1, for gauges and bars.
  float fillAmount = 1.0f;
};

class Button : public Widget {
 public:
  Signal<> onClick;
  // Runs the click handlers as a tap would; a hidden or non-interactable button ignores it.
  // Returns whether the click was taken.
  bool Click();
  std::string sprite;
};

// A value in [minValue, maxValue]; changing it runs the change handlers.
class Slider : public Widget {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float Value() const { return value_; }
  void SetValue(float v);
  // Sets the value without running the handlers.
  void SetValueWithoutNotify(float v);
  Signal<float> onValueChanged;

 private:
  float Clamp(float v) const;
  float value_ = 0.0f;
};

class Toggle : public Widget {
 public:
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  Signal<bool> onValueChanged;

 private:
  bool isOn_ = false;
};

// Creates an object named `name` under `parent` carrying a widget of type W.
template <typename W>
W& CreateWidget(World& world, const std::string& name, GameObject* parent = nullptr) {
  return world.CreateObject(name, parent).AddComponent<W>();
}

// Finds the widget of type W on the object named `name` (inactive objects too), or null.
template <typename W>
W* FindWidget(const World& world, const std::string& name) {
  GameObject* o = world.FindAny(name);
  return o ? o->GetComponent<W>() : nullptr;
}

}  // namespace dd::platform::ui
