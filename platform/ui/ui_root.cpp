// Draw order, hit testing and input routing of the UI root.
#include "platform/ui/ui_root.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/layout.h"

namespace dd::platform::ui {

namespace {

// The clip given to the root: -1e9 to 1e9 on both axes, so a widget with no clipping ancestor is
// limited by its own rect alone.
constexpr Rect kEverywhere{-1e9f, -1e9f, 2e9f, 2e9f};

// Walks depth first, an object's own widgets before its children, so later entries lie on top.
// HitTest depends on this order when it reads the list backwards. An inactive or destroyed object
// drops out with its whole subtree.
void Collect(GameObject& obj, const Rect& clip, bool touchable, std::vector<DrawEntry>& out) {
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  Rect childClip = clip;
  bool childTouch = touchable;
  for (const auto& c : obj.Components()) {
    auto* w = dynamic_cast<Widget*>(c.get());
    if (!w || w->IsDestroyed()) continue;
    bool t = touchable && w->touchable;
    // The entry gets the clip handed down from above; the widget's own clip goes into childClip
    // and cuts only its children.
    out.push_back(DrawEntry{w, clip, t});
    childTouch = childTouch && w->touchable;
    if (w->style.clip) childClip = childClip.Intersect(w->screenRect);
  }
  for (GameObject* child : DrawOrderChildren(obj)) Collect(*child, childClip, childTouch, out);
}

// Images, texts and plain panels let a press fall through unless they are opaque or modal. A list
// counts even between its items, so a drag can start on its empty space.
bool TakesInput(const Widget& w) {
  return w.opaque || w.modal || dynamic_cast<const Button*>(&w) || dynamic_cast<const Slider*>(&w) ||
         dynamic_cast<const Toggle*>(&w) || dynamic_cast<const TextInput*>(&w) || dynamic_cast<const ComboBox*>(&w) ||
         dynamic_cast<const List*>(&w);
}

// The nearest list at or above the widget's object.
List* ListAbove(const Widget& w) {
  // Starts at the widget's own object, so a press on a list's background finds that list; with
  // nested lists the innermost wins.
  for (const GameObject* o = &w.gameObject(); o; o = o->Parent())
    if (auto* l = o->GetComponent<List>()) return l;
  return nullptr;
}

}  // namespace

void CollectDrawOrder(GameObject& root, std::vector<DrawEntry>& out) { Collect(root, kEverywhere, true, out); }

UiRoot* FindUiRoot(const GameObject& obj) {
  for (const GameObject* o = &obj; o; o = o->Parent())
    if (auto* c = o->GetComponent<UiRoot>()) return c;
  return nullptr;
}

// Refreshes the screenRect values that hit testing, sliding and key navigation read, so those
// paths run it before comparing points or centres.
void UiRoot::Layout() { LayoutTree(gameObject(), Rect{0, 0, designSize.x, designSize.y}); }

Widget* UiRoot::HitTest(Vec2 p) {
  Layout();
  scratch_.clear();
  CollectDrawOrder(gameObject(), scratch_);
  for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
    Widget* w = it->widget;
    // The root is passed over so that a press on empty space gives null. An untouchable widget is
    // skipped before the modal test, so it blocks nothing even when modal.
    if (!it->touchable || w == this) continue;
    // Both tests are needed: a row scrolled out of a clipping parent still has a screenRect there,
    // but its clip rejects the point.
    bool inside = it->clip.Contains(p) && w->screenRect.Contains(p);
    if (inside && TakesInput(*w)) return w;
    // A modal widget takes every press that reaches it, wherever it is.
    if (w->modal) return w;
  }
  return nullptr;
}

Rect UiRoot::DropdownRect(const ComboBox& combo) {
  const Rect& r = combo.screenRect;
  // The inner max keeps the upper bound at least 1, as std::clamp needs ordered bounds. With
  // visibleRows 5, 8 items give 5 rows and an empty combo box still gives 1.
  int rows = std::clamp(static_cast<int>(combo.items.size()), 1, std::max(1, combo.visibleRows));
  return {r.x, r.Bottom(), r.w, r.h * static_cast<float>(rows)};
}

Rect UiRoot::DropdownRow(const ComboBox& combo, int row) {
  const Rect& r = combo.screenRect;
  return {r.x, r.Bottom() + r.h * static_cast<float>(row), r.w, r.h};
}

void UiRoot::Focus(TextInput* input) {
  if (TextInput* old = focused_.Get(); old && old != input) old->focused = false;
  focused_ = input ? input->HandleAs<TextInput>() : Handle<TextInput>{};
  if (input) input->focused = true;
}

void UiRoot::SetHovered(Widget* w) {
  // Anything but a button casts to null, so moving onto another kind of widget clears the old
  // hover.
  auto* b = dynamic_cast<Button*>(w);
  Button* old = hovered_.Get();
  if (old == b) return;
  if (old) old->hovered = false;
  hovered_ = b ? b->HandleAs<Button>() : Handle<Button>{};
  if (b) b->hovered = true;
}

void UiRoot::SlideTo(Slider& s, Vec2 p) {
  const Rect& r = s.screenRect;
  // The knob's centre stops half the slider's height short of each end. With x 100, width 220 and
  // height 20 the span is 200, so a press at 160 gives t = (160 - 100 - 10) / 200 = 0.25. A slider
  // no wider than its height gives the minimum.
  float knob = r.h * 0.5f;
  float span = r.w - 2.0f * knob;
  float t = span > 0 ? std::clamp((p.x - r.x - knob) / span, 0.0f, 1.0f) : 0.0f;
  s.SetValue(s.minValue + (s.maxValue - s.minValue) * t);
}

void UiRoot::PointerDown(Vec2 p) {
  SetKeyFocus(nullptr);  // the pointer is in use: no ring stands elsewhere
  if (ComboBox* combo = dropped_.Get()) {
    // An open list takes the press: a row selects, anything else just closes it.
    combo->dropped = false;
    // Cleared before the selection runs its handlers, so they find the list already closed.
    dropped_ = {};
    Layout();
    if (DropdownRect(*combo).Contains(p)) {
      // Truncation picks the row: with the box's bottom at 140 and height 40, a press at 225 gives
      // 85 / 40, row 2. The max avoids dividing by a zero height.
      int row = static_cast<int>((p.y - combo->screenRect.Bottom()) / std::max(1.0f, combo->screenRect.h));
      combo->SetSelectedIndex(row);
    }
    // Leaves no active press, so the matching PointerUp does nothing and the widget under the list
    // is not clicked.
    press_ = {};
    return;
  }
  Widget* target = HitTest(p);
  press_ = {};
  // Set even when nothing was hit, so that moves before the release do not change the hover.
  press_.active = true;
  press_.start = press_.last = p;
  if (target) {
    press_.target = target->HandleAs<Widget>();
    if (List* l = ListAbove(*target)) press_.list = l->HandleAs<List>();
  }
  // A target that is not a text field casts to null, which takes the focus from the current field.
  Focus(dynamic_cast<TextInput*>(target));
  SetHovered(target);
  if (auto* b = dynamic_cast<Button*>(target); b && b->interactable) b->pressed = true;
  if (auto* s = dynamic_cast<Slider*>(target); s && s->interactable) SlideTo(*s, p);
}

void UiRoot::PointerMove(Vec2 p) {
  if (!press_.active) {
    SetHovered(HitTest(p));
    return;
  }
  Layout();
  Widget* target = press_.target.Get();
  Vec2 delta = p - press_.last;
  press_.last = p;
  // A slider holds the press to its end, even outside its rect, and a list around it does not
  // scroll.
  if (auto* s = dynamic_cast<Slider*>(target)) {
    if (s->interactable) SlideTo(*s, p);
    return;
  }
  List* list = press_.list.Get();
  if (list && !press_.dragging) {
    Vec2 moved = p - press_.start;
    // Only movement along the list's own axis counts, measured from the start of the press so that
    // slow small moves add up.
    float along = list->direction == List::Direction::Vertical ? moved.y : moved.x;
    if (std::fabs(along) > kDragThreshold) {
      press_.dragging = true;
      // Moves of 6 and then 5 pass the threshold of 10 at 11, and the list scrolls by 11 rather
      // than 5.
      delta = moved;  // the part of the move before the threshold scrolls too
      if (auto* b = dynamic_cast<Button*>(target)) b->pressed = false;
    }
  }
  if (press_.dragging && list) {
    // Negated so the content follows the pointer: dragging down lowers the offset and brings
    // earlier items into view.
    list->ScrollBy(-(list->direction == List::Direction::Vertical ? delta.y : delta.x));
    return;
  }
  if (auto* b = dynamic_cast<Button*>(target)) b->pressed = b->interactable && b->screenRect.Contains(p);
}

void UiRoot::PointerUp(Vec2 p) {
  if (!press_.active) return;
  Press press = press_;
  // Cleared before any handler runs, so a handler that calls back into the root finds no press in
  // progress.
  press_ = {};
  Layout();
  Widget* target = press.target.Get();
  if (auto* b = dynamic_cast<Button*>(target)) b->pressed = false;
  if (press.dragging || !target) return;
  // A modal target accepts a release anywhere, just as it accepted the press.
  bool inside = target->screenRect.Contains(p) || target->modal;
  if (!inside) return;
  List* list = press.list.Get();
  // The item is looked up before the click, because handlers may remove or rebuild items. The
  // list's own rect is tested too, so an item scrolled out of view is not matched.
  int item = -1;
  if (list) {
    for (int i = 0; i < list->NumItems() && item < 0; ++i) {
      GameObject* o = list->ItemAt(i);
      const Widget* w = o ? WidgetOf(*o) : nullptr;
      if (w && o->ActiveInHierarchy() && w->screenRect.Contains(p) && list->screenRect.Contains(p)) item = i;
    }
  }
  Handle<List> listHandle = press.list;
  // This does not replace the item click below: a button inside a list item runs its own handlers
  // first, then the list gets the item's index.
  if (auto* b = dynamic_cast<Button*>(target)) {
    b->Click();
  } else if (auto* t = dynamic_cast<Toggle*>(target)) {
    if (t->interactable) t->SetIsOn(!t->IsOn());
  } else if (auto* c = dynamic_cast<ComboBox*>(target)) {
    if (c->interactable && !c->items.empty()) {
      c->dropped = true;
      dropped_ = c->HandleAs<ComboBox>();
    }
  } else if (auto* panel = dynamic_cast<Panel*>(target)) {
    panel->onClick.Emit();
  }
  // The click handlers may have removed the list.
  if (List* l = listHandle.Get(); l && item >= 0) l->onClickItem.Emit(item);
}

void UiRoot::PointerCancel() {
  if (auto* b = dynamic_cast<Button*>(press_.target.Get())) b->pressed = false;
  press_ = {};
  SetHovered(nullptr);
}

void UiRoot::Wheel(Vec2 p, float notches) {
  Widget* target = HitTest(p);
  if (!target) return;
  // Positive notches lower the offset: two notches scroll by -96.
  if (List* l = ListAbove(*target)) l->ScrollBy(-notches * kWheelStep);
  Layout();
}

void UiRoot::SetKeyFocus(Button* b) {
  if (Button* old = keyFocus_.Get()) old->keyFocused = false;
  keyFocus_ = b ? b->HandleAs<Button>() : Handle<Button>{};
  if (b) b->keyFocused = true;
}

void UiRoot::KeyTargets(std::vector<Button*>& out) {
  out.clear();
  Layout();
  scratch_.clear();
  CollectDrawOrder(gameObject(), scratch_);
  // The last modal widget in drawing order starts the topmost window, so everything drawn before
  // it is left out. Without one, from stays 0 and the whole tree counts.
  std::size_t from = 0;
  for (std::size_t i = 0; i < scratch_.size(); ++i)
    if (scratch_[i].widget->modal) from = i;
  for (std::size_t i = from; i < scratch_.size(); ++i) {
    auto* b = dynamic_cast<Button*>(scratch_[i].widget);
    if (b == nullptr || !scratch_[i].touchable || !b->touchable || !b->interactable || b->screenAlpha < 0.05f) continue;
    if (b->screenRect.w <= 0 || b->screenRect.h <= 0) continue;
    out.push_back(b);
  }
  // Reading order: rows from the top (a row is what lies within half a small control's height),
  // left to right within a row.
  std::stable_sort(out.begin(), out.end(), [](const Button* a, const Button* b) {
    const float ay = a->screenRect.Center().y, by = b->screenRect.Center().y;
    // Centres at y 100 and 110 share a row and are ordered by x; 100 and 113 do not.
    if (std::fabs(ay - by) > 12.0f) return ay < by;
    return a->screenRect.Center().x < b->screenRect.Center().x;
  });
}

// Returns false when there is nothing to focus, which lets KeyDown pass the key on. An arrow with
// no control that way still returns true and leaves the focus where it is.
bool UiRoot::MoveKeyFocus(Key key) {
  KeyTargets(keyTargets_);
  if (keyTargets_.empty()) return false;
  Button* current = keyFocus_.Get();
  auto at = std::find(keyTargets_.begin(), keyTargets_.end(), current);
  if (at == keyTargets_.end()) {
    // From outside the window (or from nothing): the first control, or the last going back.
    SetKeyFocus(key == Key::BackTab ? keyTargets_.back() : keyTargets_.front());
    return true;
  }
  const std::size_t i = static_cast<std::size_t>(at - keyTargets_.begin()), n = keyTargets_.size();
  if (key == Key::Tab) {
    SetKeyFocus(keyTargets_[(i + 1) % n]);
    return true;
  }
  if (key == Key::BackTab) {
    // Adding n first keeps the unsigned index from wrapping below zero: from 0 of 4 it goes to 3.
    SetKeyFocus(keyTargets_[(i + n - 1) % n]);
    return true;
  }
  // An arrow: the nearest control whose centre lies that way, nearer along the arrow counting
  // less than off to its side.
  const Vec2 c = current->screenRect.Center();
  Button* best = nullptr;
  float bestCost = 0;
  for (Button* b : keyTargets_) {
    if (b == current) continue;
    const Vec2 d{b->screenRect.Center().x - c.x, b->screenRect.Center().y - c.y};
    float along = 0, side = 0;
    switch (key) {
      case Key::Left: along = -d.x, side = d.y; break;
      case Key::Right: along = d.x, side = d.y; break;
      case Key::Up: along = -d.y, side = d.x; break;
      case Key::Down: along = d.y, side = d.x; break;
      default: return false;
    }
    // Drops controls that lie behind or level with the current one.
    if (along < 1.0f) continue;
    // A control 100 straight ahead costs 100 and beats one 60 ahead but 30 aside, which costs 120.
    const float cost = along + 2.0f * std::fabs(side);
    if (best == nullptr || cost < bestCost) best = b, bestCost = cost;
  }
  if (best != nullptr) SetKeyFocus(best);
  return true;
}

// An open list gets Escape first, then a visible focused text field, then keyboard navigation;
// what none of them takes goes to the signals.
void UiRoot::KeyDown(Key key) {
  if (ComboBox* combo = dropped_.Get(); combo && key == Key::Escape) {
    combo->dropped = false;
    dropped_ = {};
    return;
  }
  if (TextInput* input = focused_.Get(); input && input->Visible()) {
    switch (key) {
      case Key::Backspace: input->Backspace(); return;
      case Key::Enter: input->onSubmit.Emit(input->GetText()); return;
      case Key::Escape: Focus(nullptr); return;
      case Key::Space: return;  // typed as text
      // Tab and the arrows go on to the navigation below, so they work while a field has the
      // focus.
      default: break;
    }
  }
  switch (key) {
    case Key::Tab:
    case Key::BackTab:
      if (MoveKeyFocus(key)) return;
      break;
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
      // Without a key-focused button the arrows reach onKey instead; only Tab and BackTab start
      // keyboard focus.
      if (keyFocus_.Get() != nullptr && MoveKeyFocus(key)) return;
      break;
    case Key::Enter:
    case Key::Space:
      if (Button* b = keyFocus_.Get(); b != nullptr && b->Visible()) {
        // Rebuilt on each press, since a window may have opened since the focus was set.
        KeyTargets(keyTargets_);
        // Only a control of the window on top: one left under a newer window is not pressed.
        if (std::find(keyTargets_.begin(), keyTargets_.end(), b) != keyTargets_.end()) {
          b->Click();
          return;
        }
        SetKeyFocus(nullptr);
      }
      break;
    default: break;
  }
  onKey.Emit(key);
  // Escape emits both signals, onKey first.
  if (key == Key::Escape) onBack.Emit();
}

void UiRoot::TextEntered(const std::string& utf8) {
  // Text is dropped while the focused field is hidden or not interactable, but the field keeps its
  // focus.
  if (TextInput* input = focused_.Get(); input && input->Visible() && input->interactable) input->Insert(utf8);
}

}  // namespace dd::platform::ui
