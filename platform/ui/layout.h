// The layout pass: computes every widget's rect on the screen from its rect model, from the
// root down, and the drawing order of siblings. Pure computation on the scene tree.
#pragma once

#include <vector>

#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::platform::ui {

// The first widget on the object (its rect is the object's rect), or null.
Widget* WidgetOf(const GameObject& obj);

// Live children in drawing order: stably sorted by their widget's sortingOrder.
std::vector<GameObject*> DrawOrderChildren(const GameObject& obj);

// Lays out `root` inside `parentRect` (screen space) and every active object below it. Objects
// without a widget pass their parent's rect on unchanged. Writes Widget::screenRect and
// Widget::screenAlpha, and List::contentLength (clamping List::scroll).
void LayoutTree(GameObject& root, const Rect& parentRect);

}  // namespace dd::platform::ui
