// The widget painter.
#include "platform/ui/painter.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/colors.h"
#include "platform/ui/layout.h"
#include "platform/ui/sprites.h"
#include "platform/ui/utf8.h"

namespace dd::platform::ui {

namespace {

// Walks the laid-out widget tree depth first and turns each widget into draw calls, using the
// screen rect, alpha and scale stored in it. PaintObject paints an object's own widgets, then its
// children inside the clips those widgets pushed, then a list's scroll bar. PaintWidget picks the
// painter by dynamic type. Combo boxes found open on the way are collected in the shared context,
// and PaintTree draws their dropped lists after the walk, when the walk's clips are popped.
// PaintUiRoot lays out first, while PaintTree relies on an earlier layout.
struct Ctx {
  DrawContext& dc;
  std::vector<ComboBox*> dropped;
};

Color Fade(Color c, float alpha) { return c.Faded(alpha); }

void Box(DrawContext& dc, const Rect& r, const Style& s, Color fill, float alpha, float scale, bool gray) {
  BoxStyle b;
  // Capped at half the shorter side: a 100 by 20 box with radius 16 at scale 1 gets 10.
  b.radius = std::min(s.radius * scale, std::min(r.w, r.h) * 0.5f);
  if (fill.a > 0) {
    Color top = gray ? Desaturate(fill) : fill;
    // A gradient with zero alpha means none, so the bottom repeats the top and the fill is flat.
    Color bottom = s.gradient.a > 0 ? (gray ? Desaturate(s.gradient) : s.gradient) : top;
    b.top = Fade(top, alpha);
    b.bottom = Fade(bottom, alpha);
    // A shadow only under something solid.
    if (s.shadow.a > 0) b.shadow = Fade(s.shadow, alpha * std::min(1.0f, fill.a));
  }
  if (s.borderWidth > 0 && s.border.a > 0) {
    b.border = Fade(gray ? Desaturate(s.border) : s.border, alpha);
    b.borderWidth = s.borderWidth * scale;
  }
  b.shadowOffset = 4.0f * scale;
  b.shadowBlur = 5.0f * scale;
  // A border alone is enough to draw, which the keyboard ring of PaintButton needs, as it passes a
  // clear fill.
  if (b.top.a > 0 || b.bottom.a > 0 || b.borderWidth > 0) dc.DrawBox(r, b);
}

// Only the size is scaled here. The colour stays unfaded because alpha travels separately in
// opacity; fading it as well would apply alpha twice.
TextStyle LabelStyle(const Style& s, Color color, float size, float alpha, float scale) {
  TextStyle t;
  t.size = size * scale;
  t.color = color;
  t.bold = s.bold;
  t.align = s.align;
  t.valign = s.valign;
  t.wrap = s.wrap;
  t.shadow = s.shadow;
  t.opacity = alpha;
  return t;
}

void PaintPanel(Ctx& c, const Panel& p) {
  Box(c.dc, p.screenRect, p.style, p.color, p.screenAlpha, p.screenScale, p.grayed);
}

// With the style's fit on, the size a one-line text needs to fit its box's width.
void FitToWidth(DrawContext& dc, std::string_view text, const Rect& box, TextStyle& ts, bool fit) {
  // Wrapping text is left at its size, since it can break into more lines instead.
  if (!fit || ts.wrap || box.w <= 0) return;
  const float w = dc.MeasureText(text, ts, 0).x;
  // At size 20, a text 200 wide in a box of 150 gets 20 * 0.75 * 0.98 = 14.7, slightly under the
  // exact fit. The size never drops below half, so a text over about twice the box's width still
  // sticks out.
  if (w > box.w) ts.size = std::max(ts.size * 0.5f, ts.size * box.w / w * 0.98f);
}

void PaintText(Ctx& c, const Text& t) {
  if (t.GetText().empty()) return;
  Color col = t.grayed ? Desaturate(t.color) : t.color;
  TextStyle ts = LabelStyle(t.style, col, t.fontSize, t.screenAlpha, t.screenScale);
  // Must follow LabelStyle: the measured width and the screen rect are comparable only once the
  // size is scaled.
  FitToWidth(c.dc, t.GetText(), t.screenRect, ts, t.style.fit);
  c.dc.DrawText(t.GetText(), t.screenRect, ts);
}

void PaintImage(Ctx& c, const Image& img) {
  Rect r = img.screenRect;
  float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
  if (fill <= 0) return;
  Color tint = img.grayed ? Desaturate(img.color) : img.color;
  if (img.sprite.empty()) {
    // A vertical fill grows from the bottom edge: at 0.25, a rect 40 high paints its lowest 10
    // units.
    Rect part = img.fillVertical ? Rect{r.x, r.Bottom() - r.h * fill, r.w, r.h * fill} : Rect{r.x, r.y, r.w * fill, r.h};
    Box(c.dc, part, img.style, tint, img.screenAlpha, img.screenScale, false);
    return;
  }
  if (img.keepAspect) {
    float aspect = SpriteLibrary::Shared().Aspect(img.sprite);
    // The largest size of the sprite's proportions that fits, centred below: aspect 1 in a 100 by
    // 50 rect gives 50 by 50, moved right by 25.
    float w = std::min(r.w, r.h * aspect), h = w / aspect;
    r = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
  }
  Rect uv{0, 0, 1, 1};
  if (img.fillVertical) {
    // The source is cropped by the same fraction as the target, so the picture is revealed rather
    // than squeezed. At 0.25 this takes the bottom quarter, from v 0.75 to 1. It works on the rect
    // already fitted by keepAspect.
    uv = {0, 1 - fill, 1, fill};
    r = {r.x, r.Bottom() - r.h * fill, r.w, r.h * fill};
  } else {
    uv = {0, 0, fill, 1};
    r.w *= fill;
  }
  c.dc.DrawSprite(img.sprite, r, Fade(tint, img.screenAlpha), img.flipX, img.flipY, uv);
}

void PaintButton(Ctx& c, const Button& b) {
  bool disabled = !b.interactable || b.grayed;
  // A copy, so that the shading for this frame does not build up in the widget's own style.
  Style s = b.style;
  Color fill = s.fill;
  Rect r = b.screenRect;
  // The order sets the priority: disabled hides pressed, and pressed hides hovered.
  if (disabled) {
    s.shadow = s.shadow.Faded(0.4f);
  } else if (b.pressed) {
    fill = Shade(fill, -0.18f);
    if (s.gradient.a > 0) s.gradient = Shade(s.gradient, -0.18f);
    // Ring, icon and label are all placed from r, so they sink with the button, while screenRect
    // itself stays put.
    r = r.Translated({0, 2.0f * b.screenScale});
    s.shadow = s.shadow.Faded(0.3f);
  } else if (b.hovered) {
    fill = Shade(fill, 0.12f);
    if (s.gradient.a > 0) s.gradient = Shade(s.gradient, 0.12f);
  }
  Box(c.dc, r, s, fill, b.screenAlpha, b.screenScale, disabled);
  if (b.keyFocused) {
    // The keyboard's ring, outside the button so that it covers nothing of it.
    Style ring;
    ring.radius = s.radius + 4.0f;
    ring.border = Color{1.0f, 0.84f, 0.2f, 1.0f};
    ring.borderWidth = 3.0f;
    const float out = 5.0f * b.screenScale;
    Box(c.dc, {r.x - out, r.y - out, r.w + 2 * out, r.h + 2 * out}, ring, Color::Clear(), b.screenAlpha, b.screenScale, false);
  }
  Rect labelBox = r.Inset(8.0f * b.screenScale, 0, 8.0f * b.screenScale, 0);
  if (!b.sprite.empty()) {
    Color tint = disabled ? Color{0.6f, 0.6f, 0.6f, 1} : (b.pressed ? Color{0.8f, 0.8f, 0.8f, 1} : Color::White());
    Rect icon = r;
    // At 100 by 60 the limit is 108, so the icon is stacked: side 30, 6 below the top, with the
    // caption starting at 37.2. At 120 by 60 the icon goes to the left.
    if (!b.label.empty() && r.w < r.h * 1.8f) {
      // A squarish button stacks the icon over the caption.
      float side = r.h * 0.5f;
      icon = {r.Center().x - side * 0.5f, r.y + r.h * 0.1f, side, side};
      labelBox = {r.x + 2.0f, r.y + r.h * 0.62f, r.w - 4.0f, r.h * 0.34f};
    } else if (!b.label.empty()) {
      // A wide button puts the icon at the left of the caption.
      float side = r.h * 0.6f;
      icon = {r.x + r.h * 0.2f, r.y + (r.h - side) * 0.5f, side, side};
      // The icon ends at 0.8 of the height, so starting the caption at 0.9 leaves a gap between
      // them.
      labelBox = r.Inset(r.h * 0.9f, 0, r.h * 0.2f, 0);
    } else {
      float aspect = SpriteLibrary::Shared().Aspect(b.sprite);
      float w = std::min(r.w, r.h * aspect) * 0.8f, h = w / aspect;
      icon = {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
    }
    c.dc.DrawSprite(b.sprite, icon, Fade(tint, b.screenAlpha));
  }
  if (!b.label.empty()) {
    Color tc = disabled ? Desaturate(s.textColor) : s.textColor;
    TextStyle ts = LabelStyle(s, tc, s.fontSize, b.screenAlpha, b.screenScale);
    ts.shadow = disabled ? Color::Clear() : Color{0, 0, 0, 0.25f};
    c.dc.DrawText(b.label, labelBox, ts);
  }
}

void PaintSlider(Ctx& c, const Slider& s) {
  const Rect& r = s.screenRect;
  float a = s.screenAlpha;
  bool gray = !s.interactable || s.grayed;
  // This is a radius, half the slider's height; the track is inset by half of it at either end.
  float knob = r.h * 0.5f;
  float trackH = std::max(6.0f * s.screenScale, r.h * 0.36f);
  Rect track{r.x + knob * 0.5f, r.y + (r.h - trackH) * 0.5f, std::max(0.0f, r.w - knob), trackH};
  float range = s.maxValue - s.minValue;
  // Equal limits would divide by zero, so the knob then rests at the start. A reversed range
  // works: from 10 to 0, value 5 gives -5 / -10 = 0.5.
  float t = range != 0 ? std::clamp((s.Value() - s.minValue) / range, 0.0f, 1.0f) : 0.0f;
  // The centre stays one radius inside both ends. For a slider 200 by 40, it travels from 20 to
  // 180, and t = 0.5 puts it at 100.
  float kx = r.x + knob + (r.w - 2 * knob) * t;
  Color trackCol = gray ? Desaturate(s.style.fill) : s.style.fill;
  Color accent = gray ? Desaturate(s.style.accent) : s.style.accent;
  c.dc.FillRoundedRect(track, trackH * 0.5f, Fade(Shade(trackCol, -0.2f), a), Fade(trackCol, a));
  // Ends under the knob's centre, so the knob, drawn later, hides the rounded end.
  Rect filled{track.x, track.y, std::max(0.0f, kx - track.x), track.h};
  if (filled.w > 0) c.dc.FillRoundedRect(filled, trackH * 0.5f, Fade(Shade(accent, 0.15f), a), Fade(accent, a));
  c.dc.FillCircle({kx, r.y + knob + 2.0f * s.screenScale}, knob * 0.86f, Fade(Color{0, 0, 0, 0.3f}, a));
  c.dc.FillCircle({kx, r.y + knob}, knob * 0.86f, Fade(gray ? Desaturate(s.style.textColor) : s.style.textColor, a));
  c.dc.StrokeCircle({kx, r.y + knob}, knob * 0.86f, std::max(1.0f, 2.0f * s.screenScale), Fade(Shade(accent, -0.25f), a));
}

void PaintToggle(Ctx& c, const Toggle& t) {
  const Rect& r = t.screenRect;
  float a = t.screenAlpha;
  bool gray = !t.interactable || t.grayed;
  float h = std::min(r.h, 40.0f * t.screenScale);
  float w = std::min(r.w, h * 1.8f);
  Rect track{r.x, r.y + (r.h - h) * 0.5f, w, h};
  Color col = t.IsOn() ? t.style.accent : t.style.fill;
  if (gray) col = Desaturate(col);
  c.dc.FillRoundedRect(track, h * 0.5f, Fade(Shade(col, -0.12f), a), Fade(col, a));
  // Three scaled units of track stay visible around the knob: a track 40 high at scale 1 gets a
  // radius of 17.
  float kr = h * 0.5f - 3.0f * t.screenScale;
  float kx = t.IsOn() ? track.Right() - h * 0.5f : track.x + h * 0.5f;
  c.dc.FillCircle({kx, track.y + h * 0.5f}, kr, Fade(Color::White(), a));
  if (!t.label.empty()) {
    // The label takes what is left beside the switch, clamped to zero so that a narrow toggle
    // yields no negative width.
    Rect lr{track.Right() + 12.0f * t.screenScale, r.y, std::max(0.0f, r.Right() - track.Right() - 12.0f * t.screenScale), r.h};
    TextStyle ts = LabelStyle(t.style, gray ? Desaturate(t.style.textColor) : t.style.textColor, t.style.fontSize, a, t.screenScale);
    ts.align = TextAlign::Start;
    c.dc.DrawText(t.label, lr, ts);
  }
}

void PaintListBack(Ctx& c, const List& l) {
  Box(c.dc, l.screenRect, l.style, l.style.fill, l.screenAlpha, l.screenScale, l.grayed);
}

void PaintListBar(Ctx& c, const List& l) {
  bool vertical = l.direction == List::Direction::Vertical;
  float view = vertical ? l.screenRect.h : l.screenRect.w;
  // contentLength and scroll are unscaled, so both are multiplied by screenScale before they meet
  // the screen-space view length.
  float content = l.contentLength * l.screenScale;
  // Half a unit of slack keeps tiny rounding differences from showing a bar, and the check
  // guarantees a positive content - view for the division below.
  if (content <= view + 0.5f || view <= 0) return;
  // The bar's share of the view equals the view's share of the content, with a floor of 24. A view
  // of 200 over 800 gives 50; scrolled by 300 of 600, it sits at 75.
  float len = std::max(24.0f, view * view / content);
  float pos = (view - len) * std::clamp(l.scroll * l.screenScale / (content - view), 0.0f, 1.0f);
  float thick = 5.0f * l.screenScale;
  Rect bar = vertical ? Rect{l.screenRect.Right() - thick - 3, l.screenRect.y + pos, thick, len}
                      : Rect{l.screenRect.x + pos, l.screenRect.Bottom() - thick - 3, len, thick};
  Color col = l.style.accent.Faded(0.7f * l.screenAlpha);
  c.dc.FillRoundedRect(bar, thick * 0.5f, col, col);
}

void PaintTextInput(Ctx& c, const TextInput& in) {
  Style s = in.style;
  // Changes the local copy only; the accent border marks focus for this frame.
  if (in.focused) s.border = s.accent;
  Box(c.dc, in.screenRect, s, s.fill, in.screenAlpha, in.screenScale, !in.interactable || in.grayed);
  float pad = 12.0f * in.screenScale;
  Rect box = in.screenRect.Inset(pad, 0, pad, 0);
  bool empty = in.GetText().empty();
  std::string shown;
  if (in.password) {
    for (std::size_t i = 0; i < Utf8Length(in.GetText()); ++i) shown += "\xE2\x80\xA2";  // a bullet per character
  } else {
    shown = in.GetText();
  }
  TextStyle ts = LabelStyle(s, s.textColor, s.fontSize, in.screenAlpha, in.screenScale);
  ts.wrap = false;
  ts.shadow = Color::Clear();
  ts.valign = TextAlign::Center;
  // Typed text is drawn literally; the placeholder turns rich text back on for itself.
  ts.rich = false;
  // Two units wider on either side, so that a caret held at the box's right edge is still visible
  // at scale 1.
  c.dc.PushClip(box.Inset(-2, 0, -2, 0));
  if (empty && !in.placeholder.empty()) {
    TextStyle ph = ts;
    ph.rich = true;
    ph.color = s.textColor.Faded(0.7f);
    c.dc.DrawText(in.placeholder, box, ph);
  } else if (!empty) {
    c.dc.DrawText(shown, box, ts);
  }
  if (in.focused) {
    // Measures the shown string, so in a password field the caret follows the bullets.
    float w = empty ? 0.0f : c.dc.MeasureText(shown, ts, 0).x;
    // The caret marks the end of the text. In a box from 0 to 100, a centred text 40 wide puts it
    // at 50 + 20 = 70.
    float x = ts.align == TextAlign::Center ? box.Center().x + w * 0.5f : (ts.align == TextAlign::End ? box.Right() : box.x + w);
    float h = ts.size * 1.1f;
    c.dc.FillRect({std::min(x + 1, box.Right()), box.Center().y - h * 0.5f, std::max(1.0f, 2.0f * in.screenScale), h},
                  s.accent.Faded(in.screenAlpha));
  }
  c.dc.PopClip();
}

void PaintCombo(Ctx& c, ComboBox& cb) {
  Style s = cb.style;
  if (cb.dropped) s.border = s.accent;
  Box(c.dc, cb.screenRect, s, s.fill, cb.screenAlpha, cb.screenScale, !cb.interactable || cb.grayed);
  Rect r = cb.screenRect;
  float arrow = r.h * 0.5f;
  TextStyle ts = LabelStyle(s, s.textColor, s.fontSize, cb.screenAlpha, cb.screenScale);
  ts.wrap = false;
  ts.shadow = Color::Clear();
  c.dc.DrawText(cb.SelectedText(), r.Inset(12.0f * cb.screenScale, 0, arrow + 16.0f * cb.screenScale, 0), ts);
  c.dc.DrawSprite("arrow-down", {r.Right() - arrow - 10.0f * cb.screenScale, r.y + (r.h - arrow) * 0.5f, arrow, arrow},
                  s.textColor.Faded(cb.screenAlpha * 0.8f));
  // Only a pointer is kept, so the combo box must outlive the rest of the walk.
  if (cb.dropped) c.dropped.push_back(&cb);
}

void PaintDropdown(Ctx& c, const ComboBox& cb) {
  const Style& s = cb.style;
  Rect all = UiRoot::DropdownRect(cb);
  Style box = s;
  box.shadow = {0, 0, 0, 0.35f};
  // Alpha is 1 here, so the dropped list does not fade with its combo box.
  Box(c.dc, all, box, s.fill, 1.0f, cb.screenScale, false);
  TextStyle ts = LabelStyle(s, s.textColor, s.fontSize, 1.0f, cb.screenScale);
  ts.wrap = false;
  ts.shadow = Color::Clear();
  // Adding 0.5 rounds to the nearest row: 149.9 / 30 still gives 5, where plain truncation would
  // lose the last one. The divisor is at least 1, which covers a box of zero height.
  int rows = static_cast<int>(all.h / std::max(1.0f, cb.screenRect.h) + 0.5f);
  for (int i = 0; i < rows && i < static_cast<int>(cb.items.size()); ++i) {
    Rect row = UiRoot::DropdownRow(cb, i);
    if (i == cb.SelectedIndex()) c.dc.FillRoundedRect(row.Inset(3), s.radius * 0.6f, s.accent.Faded(0.25f), s.accent.Faded(0.25f));
    c.dc.DrawText(cb.items[static_cast<std::size_t>(i)], row.Inset(12.0f * cb.screenScale, 0, 12.0f * cb.screenScale, 0), ts);
  }
}

void PaintWidget(Ctx& c, Widget& w) {
  // Comes before the drawing so that a context such as AuditDrawContext can assign the calls that
  // follow to this widget.
  c.dc.BeginWidget(w);
  // The first matching cast wins, so a type derived from another one listed here has to be tested
  // before its base.
  if (auto* p = dynamic_cast<Panel*>(&w)) PaintPanel(c, *p);
  else if (auto* t = dynamic_cast<Text*>(&w)) PaintText(c, *t);
  else if (auto* i = dynamic_cast<Image*>(&w)) PaintImage(c, *i);
  else if (auto* b = dynamic_cast<Button*>(&w)) PaintButton(c, *b);
  else if (auto* s = dynamic_cast<Slider*>(&w)) PaintSlider(c, *s);
  else if (auto* tg = dynamic_cast<Toggle*>(&w)) PaintToggle(c, *tg);
  else if (auto* l = dynamic_cast<List*>(&w)) PaintListBack(c, *l);
  else if (auto* in = dynamic_cast<TextInput*>(&w)) PaintTextInput(c, *in);
  else if (auto* cb = dynamic_cast<ComboBox*>(&w)) PaintCombo(c, *cb);
  else if (auto* h = dynamic_cast<DrawHook*>(&w)) {
    if (h->onDraw) h->onDraw(c.dc, h->screenRect, h->screenAlpha);
  }
}

void PaintObject(Ctx& c, GameObject& obj) {
  if (!obj.ActiveSelf() || obj.IsDestroyed()) return;
  int clips = 0;
  const List* list = nullptr;
  bool invisible = false;
  for (const auto& comp : obj.Components()) {
    auto* w = dynamic_cast<Widget*>(comp.get());
    if (!w || w->IsDestroyed()) continue;
    if (w->screenAlpha <= 0.001f) {
      invisible = true;  // the alpha multiplies down, so nothing below shows either
      break;
    }
    PaintWidget(c, *w);
    if (w->style.clip) {
      // Pushed after the widget is painted, so its own border and shadow are not cut, but later
      // widgets of the object and its children are.
      c.dc.PushClip(w->screenRect);
      ++clips;
    }
    if (auto* l = dynamic_cast<const List*>(w)) list = l;
  }
  if (!invisible)
    for (GameObject* child : DrawOrderChildren(obj)) PaintObject(c, *child);
  // Pops exactly what this object pushed, also when a later widget turned out invisible, so
  // siblings get the clip they started with.
  for (int i = 0; i < clips; ++i) c.dc.PopClip();
  // Drawn after the children and outside the list's own clip, so that the items cannot cover the
  // bar.
  if (list && !invisible) PaintListBar(c, *list);
}

}  // namespace

void PaintTree(DrawContext& dc, GameObject& root) {
  Ctx c{dc, {}};
  PaintObject(c, root);
  // Dropped lists of combo boxes cover everything else.
  for (ComboBox* cb : c.dropped) PaintDropdown(c, *cb);
}

void PaintUiRoot(DrawContext& dc, UiRoot& uiRoot) {
  // Painting reads stored screen rects, so without this step changes since the last layout would
  // show in their old places.
  uiRoot.Layout();
  PaintTree(dc, uiRoot.gameObject());
}

}  // namespace dd::platform::ui
