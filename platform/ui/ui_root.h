// The UI root: a widget covering the design area (540 x 960 by default) under which the
// screens live. It lays the tree out and routes input: pointer presses go to the topmost
// touchable widget under the point, a visible modal widget blocks everything drawn before it,
// buttons get hover and pressed states, a drag inside a list scrolls it, text fields take typed
// text, Escape is the back key. Input arrives in design units from whatever drives the UI root
// (the SDL window, a script, a test).
#pragma once

#include <string>
#include <vector>

#include "platform/signal.h"
#include "platform/ui/widgets.h"

namespace dd::platform::ui {

// BackTab is Tab with Shift held.
enum class Key : int { Escape, Enter, Backspace, Tab, Left, Right, Up, Down, Delete, F9, Other, BackTab, Space };

// A widget in drawing order with what its ancestors impose.
struct DrawEntry {
  Widget* widget = nullptr;
  Rect clip;             // the ancestors' clip rects intersected
  bool touchable = true; // it and every ancestor is touchable
};

// Every visible widget under `root`, in drawing order (run LayoutTree first).
void CollectDrawOrder(GameObject& root, std::vector<DrawEntry>& out);

class UiRoot : public Widget {
 public:
  static constexpr float kDesignWidth = 540.0f;
  static constexpr float kDesignHeight = 960.0f;
  // How far a press may move before it becomes a drag of the list under it.
  static constexpr float kDragThreshold = 10.0f;
  // Scroll distance of one wheel notch.
  static constexpr float kWheelStep = 48.0f;

  Vec2 designSize{kDesignWidth, kDesignHeight};

  // Lays out the whole tree in the design area.
  void Layout();

  // The widget that would take a press at `p`: null when nothing does or a modal widget blocks.
  Widget* HitTest(Vec2 p);

  void PointerDown(Vec2 p);
  void PointerMove(Vec2 p);
  void PointerUp(Vec2 p);
  // The press was taken away: no click, no hover.
  void PointerCancel();
  // The pointer left the window: nothing is hovered (a press goes on).
  void PointerLeave() { SetHovered(nullptr); }
  // A wheel turn over `p`: positive notches scroll towards the start of the list.
  void Wheel(Vec2 p, float notches);
  void KeyDown(Key key);
  void TextEntered(const std::string& utf8);

  TextInput* FocusedInput() const { return focused_.Get(); }
  // The button the keyboard reaches: Tab and Shift-Tab move it through the topmost window's
  // controls in reading order, the arrows to the nearest control that way, Enter or Space
  // press it. It is drawn with a ring; a press of the pointer takes it away.
  Button* KeyFocus() const { return keyFocus_.Get(); }
  void SetKeyFocus(Button* b);
  void Focus(TextInput* input);
  ComboBox* DroppedCombo() const { return dropped_.Get(); }

  // Where a dropped combo box lists its items, and one row of it.
  static Rect DropdownRect(const ComboBox& combo);
  static Rect DropdownRow(const ComboBox& combo, int row);

  // Every key press that no text field or dropped list took.
  Signal<Key> onKey;
  // Escape, when nothing else took it.
  Signal<> onBack;

 private:
  struct Press {
    Handle<Widget> target;
    Handle<List> list;  // the list a drag would scroll
    Vec2 start, last;
    bool active = false;
    bool dragging = false;
  };
  void SetHovered(Widget* w);
  // The buttons of the topmost window (all of them with no window open) that take a press.
  void KeyTargets(std::vector<Button*>& out);
  bool MoveKeyFocus(Key key);
  void SlideTo(Slider& s, Vec2 p);

  Press press_;
  Handle<Button> hovered_;
  Handle<TextInput> focused_;
  Handle<Button> keyFocus_;
  std::vector<Button*> keyTargets_;
  Handle<ComboBox> dropped_;
  std::vector<DrawEntry> scratch_;
};

// The UI root above `obj` (or on it), or null.
UiRoot* FindUiRoot(const GameObject& obj);

}  // namespace dd::platform::ui
