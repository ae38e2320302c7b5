// Layout of the widget tree: rect resolution, scale about the pivot, list arrangement.
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace dd::platform::ui {

Widget* WidgetOf(const GameObject& obj) { return obj.GetComponent<Widget>(); }

std::vector<GameObject*> DrawOrderChildren(const GameObject& obj) {
  std::vector<GameObject*> out;
  out.reserve(obj.Children().size());
  bool sorted = true;
  int last = 0;
  for (const auto& c : obj.Children()) {
    if (c->IsDestroyed()) continue;
    int order = 0;
    if (const Widget* w = WidgetOf(*c)) order = w->sortingOrder;
    // Noting whether any child is out of order spares the sort in the common case. The check for
    // an empty list keeps a negative first order from counting as one.
    if (!out.empty() && order < last) sorted = false;
    last = order;
    out.push_back(c.get());
  }
  if (!sorted) {
    // The sort must be stable: children with equal orders keep their order in the tree. Objects
    // without a widget count as 0.
    std::stable_sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) {
      const Widget* wa = WidgetOf(*a);
      const Widget* wb = WidgetOf(*b);
      return (wa ? wa->sortingOrder : 0) < (wb ? wb->sortingOrder : 0);
    });
  }
  return out;
}

namespace {

// What a parent hands down to its children. The rect stays unscaled; scaling is gathered in the
// transform and applied only when screen values are stored.
struct Frame {
  Rect local;     // the rect children resolve against, in the parent's local space
  Affine xform;   // local space -> screen
  float alpha = 1.0f;
};

// Declared ahead because lists and objects lay each other out recursively.
void LayoutObject(GameObject& obj, const Frame& parent, const Rect* cell);

// Writes the computed values into every widget of the object.
void Store(GameObject& obj, const Rect& screen, float alpha, float scale) {
  for (const auto& c : obj.Components())
    if (auto* w = dynamic_cast<Widget*>(c.get())) {
      w->screenRect = screen;
      w->screenAlpha = alpha;
      w->screenScale = scale;
    }
}

// Length of an item along one axis of a list: stretched items take the available length.
float ItemLength(float aMin, float aMax, float size, float available) {
  // With differing anchors the size is added to the stretched share: anchors 0 to 1, size -20 and
  // 300 available give 280.
  return aMax != aMin ? available * (aMax - aMin) + size : size;
}

void LayoutListItems(List& list, const Frame& inner) {
  const bool vertical = list.direction == List::Direction::Vertical;
  // At least one line, since the cell size is divided by this number.
  const int lines = std::max(1, list.columns);
  const Rect area = inner.local.Inset(list.padding);
  // Along: the scroll direction. Across: the other axis.
  const float acrossLen = vertical ? area.w : area.h;
  // The gaps come off before the split: 300 units in 3 columns with spacing 15 give cells of 90.
  const float acrossCell = (acrossLen - list.spacing * static_cast<float>(lines - 1)) / static_cast<float>(lines);

  std::vector<GameObject*> items;
  // Inactive items are left out before the rows are formed, so they leave no gap.
  for (int i = 0; i < list.NumItems(); ++i)
    if (GameObject* o = list.ItemAt(i); o && o->ActiveSelf()) items.push_back(o);

  float along = 0.0f;
  std::size_t i = 0;
  while (i < items.size()) {
    // One row (vertical) or column (horizontal) of up to `lines` items.
    std::size_t end = std::min(items.size(), i + static_cast<std::size_t>(lines));
    float rowLen = 0.0f;
    for (std::size_t k = i; k < end; ++k) {
      const Widget* w = WidgetOf(*items[k]);
      Placement t = w ? w->rect : Placement{};
      // Nothing is available along the scroll direction, because the content's length is itself
      // the sum of its items. An item stretched that way counts with its size alone.
      float len = vertical ? ItemLength(t.anchorMin.y, t.anchorMax.y, t.size.y, 0.0f)
                           : ItemLength(t.anchorMin.x, t.anchorMax.x, t.size.x, 0.0f);
      rowLen = std::max(rowLen, len);
    }
    for (std::size_t k = i; k < end; ++k) {
      const Widget* w = WidgetOf(*items[k]);
      Placement t = w ? w->rect : Placement{};
      // Steps by the cell, not by the item's own width, so columns line up even when items are
      // narrower.
      float across = static_cast<float>(k - i) * (acrossCell + list.spacing);
      float acrossItem = vertical ? ItemLength(t.anchorMin.x, t.anchorMax.x, t.size.x, acrossCell)
                                  : ItemLength(t.anchorMin.y, t.anchorMax.y, t.size.y, acrossCell);
      float alongItem = vertical ? ItemLength(t.anchorMin.y, t.anchorMax.y, t.size.y, 0.0f)
                                 : ItemLength(t.anchorMin.x, t.anchorMax.x, t.size.x, 0.0f);
      Rect cell = vertical ? Rect{area.x + across, area.y + along - list.scroll, acrossItem, alongItem}
                           : Rect{area.x + along - list.scroll, area.y + across, alongItem, acrossItem};
      // The cell replaces the item's own anchors when LayoutObject places it.
      LayoutObject(*items[k], inner, &cell);
    }
    along += rowLen + list.spacing;
    i = end;
  }
  // The loop adds a gap after every row, the last included. Three rows of 50 with spacing 10 and
  // padding 8 come to 180 - 10 + 16 = 186.
  if (!items.empty()) along -= list.spacing;
  list.contentLength = along + 2.0f * list.padding;
}

void LayoutObject(GameObject& obj, const Frame& parent, const Rect* cell) {
  // A hidden subtree is skipped whole, so its widgets keep the screen values of their last layout.
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  // An object without a widget passes its parent's frame on unchanged.
  Frame self = parent;
  Widget* w = WidgetOf(obj);
  if (w) {
    self.local = cell ? *cell : ResolveRect(w->rect, parent.local);
    Vec2 pivot{self.local.x + self.local.w * w->rect.pivot.x, self.local.y + self.local.h * w->rect.pivot.y};
    // The pivot is a fraction of the object's own rect. Scaling goes into the transform only, so
    // children resolve against the unscaled rect and still inherit the scale.
    self.xform = parent.xform.ScaledAbout(pivot, w->rect.scale);
    self.alpha = parent.alpha * std::clamp(w->alpha, 0.0f, 1.0f);
    // The smaller of the two axis scales is stored, taken as a magnitude so that mirroring does
    // not make it negative.
    Store(obj, self.xform.Apply(self.local), self.alpha, std::min(std::fabs(self.xform.sx), std::fabs(self.xform.sy)));
  }

  auto* list = obj.GetComponent<List>();
  if (list) {
    LayoutListItems(*list, self);
    float viewLen = list->direction == List::Direction::Vertical ? self.local.h : self.local.w;
    // Content shorter than the view cannot scroll, so the limit is 0.
    float maxScroll = std::max(0.0f, list->contentLength - viewLen);
    float clamped = std::clamp(list->scroll, 0.0f, maxScroll);
    if (clamped != list->scroll) {
      list->scroll = clamped;
      // The items were placed with the scroll out of range and must be placed again. One repeat is
      // enough, as the content length does not depend on the scroll.
      LayoutListItems(*list, self);
    }
  }
  for (GameObject* child : DrawOrderChildren(obj)) {
    if (list && list->IndexOf(*child) >= 0) continue;  // placed by the list
    LayoutObject(*child, self, nullptr);
  }
}

}  // namespace

void LayoutTree(GameObject& root, const Rect& parentRect) {
  Frame top;
  top.local = parentRect;
  // With no cell given, the root is placed by its own anchors within the parent rect.
  LayoutObject(root, top, nullptr);
}

}  // namespace dd::platform::ui
