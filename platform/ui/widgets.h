// The retained UI model: widgets are components on named scene objects. Game code writes to
// them and tests read and click them; a renderer draws them. The visible flag is the object's
// active flag.
//
// Every widget has a rect (anchors, pivot, position, size, scale; see placement.h), a
// style, an alpha and input flags. The layout (layout.h) writes the rect each widget has on the
// screen; the UI root (ui_root.h) routes pointer input to the topmost widget under a point.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/signal.h"
#include "platform/ui/geometry.h"
#include "platform/ui/placement.h"

namespace dd::platform::ui {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // The same colour with its alpha multiplied by `k`.
  constexpr Color Faded(float k) const { return {r, g, b, a * k}; }
};

enum class TextAlign : int { Start = 0, Center = 1, End = 2 };

// How a widget looks beyond its own colour fields. Each widget kind reads the parts it uses:
// boxes (panels, buttons, tracks, fields) use fill, gradient, border, radius and shadow; labels
// of buttons, toggles and fields use the text settings; sliders, toggles and fields use accent
// for their active part.
struct Style {
  Color fill = Color::Clear();
  // When not clear, the fill runs from `fill` at the top to this colour at the bottom.
  Color gradient = Color::Clear();
  Color border = Color::Clear();
  float borderWidth = 0.0f;
  float radius = 0.0f;
  // A soft drop shadow under boxes, and an offset copy under texts.
  Color shadow = Color::Clear();
  Color textColor = Color::White();
  float fontSize = 24.0f;
  bool bold = false;
  TextAlign align = TextAlign::Center;
  TextAlign valign = TextAlign::Center;
  bool wrap = true;
  // A one-line text wider than its box is drawn smaller until it fits (down to half its size):
  // counts that grow, names of any length.
  bool fit = false;
  Color accent = {0.30f, 0.78f, 0.47f, 1.0f};
  // Children are cut to this widget's rect.
  bool clip = false;
};

// Base of every widget: the object's visible flag and an interactable switch.
class Widget : public Component {
 public:
  bool Visible() const { return gameObject().ActiveInHierarchy(); }
  void SetVisible(bool v) { gameObject().SetActive(v); }
  bool interactable = true;

  Placement rect;
  Style style;
  // Multiplies into the alpha of everything the widget and its children draw.
  float alpha = 1.0f;
  // Siblings draw (and take input) in ascending order; equal orders keep the child order.
  int sortingOrder = 0;
  // False: the widget and its children take no input at all (they still draw).
  bool touchable = true;
  // True: touches on the widget's rect stop here instead of falling through to what is below.
  bool opaque = false;
  // True while visible: nothing drawn before it takes input, wherever the touch is (the modal
  // layer behind a pop-up).
  bool modal = false;
  // Drawn desaturated, as a disabled control.
  bool grayed = false;

  // Written by the layout: the rect on the screen, the alpha after the ancestors' alphas, and
  // the scale after the ancestors' scales (font sizes, radii and borders scale by it).
  Rect screenRect;
  float screenAlpha = 1.0f;
  float screenScale = 1.0f;
};

// A panel only groups other widgets; it may carry a background colour.
class Panel : public Widget {
 public:
  Color color = Color::Clear();
  // A tap ending on the panel, when it is the topmost opaque or modal widget under the point.
  Signal<> onClick;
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

// A sprite tinted by `color`; without a sprite, a box in `color` with the style's radius.
class Image : public Widget {
 public:
  std::string sprite;
  Color color = Color::White();
  // 0..1, for gauges and bars: the part drawn, from the left (or the top when fillVertical).
  float fillAmount = 1.0f;
  bool fillVertical = false;
  bool flipX = false;
  bool flipY = false;
  // Keeps the sprite's aspect inside the rect instead of stretching it.
  bool keepAspect = false;
};

class Button : public Widget {
 public:
  Button();
  Signal<> onClick;
  // Runs the click handlers as a tap would; a hidden or non-interactable button ignores it.
  // Returns whether the click was taken.
  bool Click();
  std::string sprite;
  // The caption, drawn with the style's text settings; may carry rich-text tags.
  std::string label;
  // This button closes the window it is in (Esc presses it); buttons named "...CloseBtn" or
  // "...BackBtn" close their window too.
  bool closesWindow = false;
  // Pointer states, kept by the UI root.
  bool hovered = false;
  bool pressed = false;
  // Keyboard focus, kept by the UI root.
  bool keyFocused = false;
};

// A value in [minValue, maxValue]; changing it runs the change handlers. Dragged along x.
class Slider : public Widget {
 public:
  Slider();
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

// A switch; a tap flips it.
class Toggle : public Widget {
 public:
  Toggle();
  std::string label;
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
  Signal<bool> onValueChanged;

 private:
  bool isOn_ = false;
};

// A scrolling list of items made from a template: vertical, horizontal, or a grid with
// `columns` per row. Items are child objects of the list's object; each takes its size from its
// own rect (a vertical single-column list stretches items whose anchors stretch along x).
class List : public Widget {
 public:
  enum class Direction : int { Vertical = 0, Horizontal = 1 };

  List();
  Direction direction = Direction::Vertical;
  int columns = 1;
  float spacing = 8.0f;
  float padding = 8.0f;
  // Scroll offset along the direction, clamped to the content by the layout.
  float scroll = 0.0f;
  // Written by the layout: the length of the content along the direction.
  float contentLength = 0.0f;

  // Makes one item under the list's object (set by the package loader from the item template).
  std::function<GameObject*(GameObject& parent)> itemFactory;
  // Fills item `index` after SetNumItems or Refresh.
  std::function<void(int index, GameObject& item)> itemRenderer;
  // A tap on an item that did not turn into a scroll, with the item's index.
  Signal<int> onClickItem;

  // Creates or destroys items so that there are `count`; runs the renderer on each.
  void SetNumItems(int count);
  int NumItems() const;
  GameObject* ItemAt(int index) const;
  // The index of a child object of the list, or -1.
  int IndexOf(const GameObject& item) const;
  GameObject* AddItem();
  void RemoveItemAt(int index);
  void ClearItems();
  // Runs the renderer on every item again.
  void Refresh();
  void ScrollBy(float delta) { scroll += delta; }

 private:
  void Prune() const;
  mutable std::vector<Handle<GameObject>> items_;
};

// A one-line text field. The UI root focuses it on a tap and feeds it typed text.
class TextInput : public Widget {
 public:
  TextInput();
  const std::string& GetText() const { return text_; }
  // Replaces the text (cut to maxLength) and runs the change handlers when it changed.
  void SetText(std::string t);
  std::string placeholder;
  // Longest text in characters; 0: no limit.
  int maxLength = 0;
  // Drawn as dots.
  bool password = false;
  bool focused = false;
  // Appends typed text, then runs the change handlers.
  void Insert(const std::string& utf8);
  // Removes the last character.
  void Backspace();
  Signal<std::string> onChanged;
  // Enter while focused.
  Signal<std::string> onSubmit;

 private:
  std::string text_;
};

// A choice among items; a tap drops the list of items down, a tap on one selects it.
class ComboBox : public Widget {
 public:
  ComboBox();
  std::vector<std::string> items;
  int SelectedIndex() const { return selected_; }
  // -1 selects nothing; other values outside the items are refused. Runs the handlers on change.
  bool SetSelectedIndex(int index);
  // "" when nothing is selected.
  std::string SelectedText() const;
  // Kept by the UI root: the item list is dropped down.
  bool dropped = false;
  // Rows shown when dropped.
  int visibleRows = 5;
  Signal<int> onChanged;

 private:
  int selected_ = -1;
};

class DrawContext;
// A widget drawn by code: the painter calls `onDraw` with the widget's screen rect and alpha,
// in the widget's place in the drawing order (the game field, effects).
class DrawHook : public Widget {
 public:
  std::function<void(DrawContext& dc, const Rect& screenRect, float alpha)> onDraw;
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
