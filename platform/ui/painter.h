// Draws the retained widget tree through a draw context: boxes with gradients, borders and
// shadows, texts, sprites, buttons with hover, pressed and disabled looks, sliders, switches,
// clipped scrolling lists with a scroll bar, text fields with a caret, combo boxes with their
// dropped lists on top, and code-drawn widgets in their place.
#pragma once

#include "platform/scene.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/draw.h"

namespace dd::platform::ui {

// Lays the UI root out and draws it.
void PaintUiRoot(DrawContext& dc, UiRoot& uiRoot);
// Draws `root` and the objects under it as they were last laid out.
void PaintTree(DrawContext& dc, GameObject& root);

}  // namespace dd::platform::ui
