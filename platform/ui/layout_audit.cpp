// The layout audit: the noting draw context and the checks.
#include "platform/ui/layout_audit.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/ui/layout.h"

namespace dd::platform::ui {

namespace {

// An `a` without area counts as nothing, so a union over many pieces can start from an empty rect.
// With a 0x0 rect at the origin and b at (100,50) sized 40x20 the result is b, not a rect
// stretched from the origin to (140,70).
Rect Union(const Rect& a, const Rect& b) {
  if (a.w <= 0 || a.h <= 0) return b;
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  float x1 = std::max(a.Right(), b.Right()), y1 = std::max(a.Bottom(), b.Bottom());
  return {x0, y0, x1 - x0, y1 - y0};
}

// How far `inner` reaches out of `outer`, the largest of its four sides.
float Overhang(const Rect& inner, const Rect& outer) {
  // Each term is positive where `inner` sticks out on that side, and the trailing 0 makes a rect
  // that lies inside give 0. An inner spanning x 95 to 203 in an outer spanning 100 to 200 gives
  // 5, the larger of 5 and 3.
  return std::max({outer.x - inner.x, outer.y - inner.y, inner.Right() - outer.Right(), inner.Bottom() - outer.Bottom(), 0.0f});
}

// A line box without most of its leading: where the glyphs are.
Rect GlyphBox(const Rect& line) { return line.Inset(0, line.h * 0.12f, 0, line.h * 0.12f); }

// Both sides of the shared area must reach `min`: with a min of 2, a strip 100 wide and 1 high
// does not count.
bool Overlaps(const Rect& a, const Rect& b, float min) {
  Rect i = a.Intersect(b);
  return i.w >= min && i.h >= min;
}

std::string Describe(const Rect& r) {
  std::ostringstream o;
  o << "(" << std::lround(r.x) << "," << std::lround(r.y) << " " << std::lround(r.w) << "x" << std::lround(r.h) << ")";
  return o.str();
}

// The slash test keeps "Menu" from passing as an ancestor of "MenuPopUp/Title". A path is not
// under itself, since it must be longer than the ancestor.
bool IsUnder(const std::string& path, const std::string& ancestor) {
  return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 && path[ancestor.size()] == '/';
}

}  // namespace

// Climbs from the object to the UI root, whose own name is left out, or to the topmost object if
// there is no UI root. The names are gathered from the leaf up and therefore joined in reverse.
// Siblings with the same name get the same path.
std::string WidgetPath(const GameObject& obj) {
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &obj; o != nullptr; o = o->Parent()) {
    if (o->GetComponent<UiRoot>() != nullptr) break;
    chain.push_back(o);
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->Name();
  }
  return path;
}

// ---- the noting context ----

void AuditDrawContext::BeginWidget(const Widget& w) {
  current_ = const_cast<Widget&>(w).HandleAs<Widget>();
  // The draw calls don't say which widget they belong to, so what is set here labels each mark and
  // text until the next BeginWidget.
  currentPath_ = WidgetPath(w.gameObject());
  currentButton_ = dynamic_cast<const Button*>(&w) != nullptr;
  if (w.modal) {
    // The next Mark or DrawText takes the number order_ + 1. If 40 calls were counted so far the
    // window starts at 41, so its own background already belongs to the top layer.
    modals_.emplace_back(currentPath_, order_ + 1);
    const auto* panel = dynamic_cast<const Panel*>(&w);
    // Each modal widget overwrites the value, which leaves the one begun last. A fill of alpha 0.8
    // on a widget with a screenAlpha of 0.5 gives 0.4.
    topDim_ = (panel != nullptr ? std::max(panel->color.a, panel->style.fill.a) : w.style.fill.a) * w.screenAlpha;
  }
  inner_.BeginWidget(w);
}

Rect AuditDrawContext::CurrentClip() const {
  // Starts from a rect far larger than the design area, so that with no clip pushed nothing is cut
  // away.
  Rect r{-1e6f, -1e6f, 2e6f, 2e6f};
  for (const Clip& c : clips_) r = r.Intersect(c.rect);
  return r;
}

void AuditDrawContext::Mark(const Rect& r, float alpha) {
  // The number is taken before the early returns, so a faint or fully clipped box still advances
  // the drawing order that texts and windows are compared by.
  ++order_;
  // Only solid drawing covers a text; what shows through it is the contrast check's business.
  if (alpha < 0.9f || !current_.Get()) return;
  Rect shown = r.Intersect(CurrentClip());
  if (shown.w <= 0 || shown.h <= 0) return;
  marks_.push_back(AuditMark{currentPath_, current_, shown, order_, currentButton_});
}

void AuditDrawContext::DrawBox(const Rect& r, const BoxStyle& box) {
  Mark(r, std::max(box.top.a, box.bottom.a));
  inner_.DrawBox(r, box);
}
void AuditDrawContext::FillRoundedRect(const Rect& r, float radius, Color top, Color bottom) {
  Mark(r, std::max(top.a, bottom.a));
  inner_.FillRoundedRect(r, radius, top, bottom);
}
// Outlines, lines and polygons are passed on without a mark and take no order number, so they
// never count as covering a text.
void AuditDrawContext::StrokeRoundedRect(const Rect& r, float radius, float width, Color c) {
  inner_.StrokeRoundedRect(r, radius, width, c);
}
void AuditDrawContext::DrawLine(Vec2 a, Vec2 b, float width, Color c) { inner_.DrawLine(a, b, width, c); }
void AuditDrawContext::FillCircle(Vec2 center, float radius, Color c) {
  Mark({center.x - radius, center.y - radius, radius * 2, radius * 2}, c.a);
  inner_.FillCircle(center, radius, c);
}
void AuditDrawContext::StrokeCircle(Vec2 center, float radius, float width, Color c) {
  inner_.StrokeCircle(center, radius, width, c);
}
void AuditDrawContext::FillPolygon(std::span<const Vec2> points, Color c) { inner_.FillPolygon(points, c); }
void AuditDrawContext::DrawSprite(std::string_view name, const Rect& dst, Color tint, bool flipX, bool flipY,
                                  const Rect& uv) {
  Mark(dst, tint.a);
  inner_.DrawSprite(name, dst, tint, flipX, flipY, uv);
}

void AuditDrawContext::DrawText(std::string_view richText, const Rect& box, const TextStyle& style) {
  ++order_;
  if (!richText.empty() && style.opacity > 0.001f && current_.Get()) {
    std::vector<RichRun> runs = style.rich
                                    ? ParseRichText(richText, style.color, style.size, style.bold)
                                    : std::vector<RichRun>{RichRun{RichRun::Kind::Text, std::string(richText), style.color, style.size, style.bold}};
    // A width of 0 is handed over when the style doesn't wrap. The layout is repeated here with
    // the audit's own measurer, because the checks need the position of each piece and not just
    // the box.
    TextLayout layout = LayoutRichText(runs, style.wrap ? box.w : 0.0f, measurer_, sprites_);
    AlignTextLayout(layout, box, style.align, style.valign);
    AuditText t;
    t.widget = currentPath_;
    t.owner = current_;
    t.text = StripRichText(richText);
    t.box = box;
    t.clip = CurrentClip();
    // Goes from the innermost clip outwards and stops at the first one that cuts the text by more
    // than half a unit. That one decides: a text cut by a list is excused later, while one cut
    // first by a plain clip inside a list item is still reported.
    for (auto it = clips_.rbegin(); it != clips_.rend(); ++it) {
      Rect e;
      for (const TextPiece& p : layout.pieces) e = Union(e, p.box);
      if (Overhang(e, it->rect) > 0.5f) {
        t.listClip = it->list;
        break;
      }
    }
    for (const TextPiece& p : layout.pieces) {
      // Pieces of nothing but spaces are dropped, so that a trailing space can't push the extent
      // out of the box. A text left with no pieces is not noted at all.
      if (p.kind == RichRun::Kind::Text && p.text.find_first_not_of(' ') == std::string::npos) continue;
      t.pieces.push_back(p);
      t.extent = Union(t.extent, p.box);
    }
    t.opacity = style.opacity;
    t.order = order_;
    if (!t.pieces.empty()) texts_.push_back(std::move(t));
  }
  // Switching drawTexts off affects just the output. The notes above are taken either way, so a
  // frame drawn without texts gives the same findings as one with them.
  if (drawTexts) inner_.DrawText(richText, box, style);
}

Vec2 AuditDrawContext::MeasureText(std::string_view richText, const TextStyle& style, float maxWidth) {
  return inner_.MeasureText(richText, style, maxWidth);
}

void AuditDrawContext::PushClip(const Rect& r) {
  // The clip counts as a list's when the widget begun last is a List, so a list has to push its
  // clip before the widgets of its items begin.
  clips_.push_back(Clip{r, dynamic_cast<const List*>(current_.Get()) != nullptr});
  inner_.PushClip(r);
}

void AuditDrawContext::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
  inner_.PopClip();
}

// ---- colours ----

float RelativeLuminance(Color c) {
  // Undoes the sRGB transfer curve, since the weighted sum below holds for linear light. Channels
  // outside 0 to 1 are clamped first.
  auto lin = [](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

// The order of the arguments doesn't matter. White on black gives (1 + 0.05) / (0 + 0.05) = 21,
// two equal colours give 1, and the 0.05 keeps the divisor above zero.
float ContrastRatio(Color a, Color b) {
  float la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// ---- checks ----

int TopLayerStart(const AuditDrawContext& audit) {
  // Drawing orders begin at 1, so the 0 returned when no window is open lets each text through.
  return audit.ModalStarts().empty() ? 0 : audit.ModalStarts().back().second;
}

std::vector<AuditFinding> AuditTextPlacement(const AuditDrawContext& audit, const AuditSettings& s) {
  std::vector<AuditFinding> out;
  const int top = TopLayerStart(audit);
  for (const AuditText& t : audit.Texts()) {
    if (t.order < top) continue;
    // A text scrolled out of its list is not shown; one scrolled part way is cut by design.
    Rect shown = t.extent.Intersect(t.clip);
    if (shown.w <= 0 || shown.h <= 0) continue;
    if (Overhang(t.extent, t.box) > s.tolerance)
      out.push_back({"leaves its box", t.widget,
                     "'" + t.text + "' extent " + Describe(t.extent) + " box " + Describe(t.box)});
    if (!t.listClip && Overhang(t.extent, t.clip) > s.tolerance)
      out.push_back({"cut", t.widget, "'" + t.text + "' extent " + Describe(t.extent) + " clip " + Describe(t.clip)});
    if (Overhang(t.extent, s.designArea) > s.tolerance)
      out.push_back({"cut", t.widget, "'" + t.text + "' runs off the screen " + Describe(t.extent)});
    // Anything drawn later over the text, except the text's own widget and what lies inside it.
    std::vector<std::string> seen;
    // Reports a coverer at most once per text, by its path, however many pieces it touches.
    // `button` changes only the wording of the finding.
    auto cover = [&](const std::string& who, const Handle<Widget>& owner, const Rect& r, bool button) {
      if (owner == t.owner || IsUnder(who, t.widget) || IsUnder(t.widget, who)) return;
      // A screen drawn over the whole area hides what is behind it; that is not an overlap.
      if (r.w * r.h >= s.designArea.w * s.designArea.h * 0.9f) return;
      if (std::find(seen.begin(), seen.end(), who) != seen.end()) return;
      Rect clipped = r.Intersect(t.clip);
      // Tests piece by piece rather than with the whole extent, so that something drawn in the
      // free space beside a short line of a wrapped text is not reported.
      for (const TextPiece& p : t.pieces) {
        if (!Overlaps(GlyphBox(p.box).Intersect(t.clip), clipped, s.minOverlap)) continue;
        seen.push_back(who);
        out.push_back({"overlap", t.widget + " / " + who,
                       "'" + t.text + "' " + Describe(t.extent) + " is covered by " + (button ? "the control " : "") +
                           who + " " + Describe(r)});
        return;
      }
    };
    for (const AuditText& o : audit.Texts())
      if (o.order > t.order)
        for (const TextPiece& p : o.pieces) cover(o.widget, o.owner, GlyphBox(p.box), false);
    for (const AuditMark& m : audit.Marks())
      if (m.order > t.order) cover(m.widget, m.owner, m.rect, m.button);
    // A text of the screen behind a light dim layer that still shows through it, under this
    // text, where nothing solid covers it.
    if (audit.TopDim() < s.seeThroughDim && top > 0)
      for (const AuditText& u : audit.Texts()) {
        // Texts are noted in drawing order, so the first one of the top layer ends the search.
        if (u.order >= top) break;
        Rect both = t.extent.Intersect(u.extent).Intersect(u.clip);
        if (both.w < s.minOverlap || both.h < s.minOverlap) continue;
        // The text behind counts as hidden when a single solid mark drawn after it holds the
        // shared area to within half a unit. Several marks that cover it only together don't
        // count.
        bool hidden = false;
        for (const AuditMark& m : audit.Marks())
          if (m.order > u.order && Overhang(both, m.rect) <= 0.5f) {
            hidden = true;
            break;
          }
        if (hidden) continue;
        // The extents may cross where neither text has glyphs, for example beside a short last
        // line, so the pieces are compared with each other before anything is reported.
        bool glyphs = false;
        for (const TextPiece& p : t.pieces)
          for (const TextPiece& q : u.pieces) glyphs = glyphs || Overlaps(GlyphBox(p.box), GlyphBox(q.box), s.minOverlap);
        if (!glyphs) continue;
        out.push_back({"overlap", t.widget + " / " + u.widget,
                       "'" + t.text + "' " + Describe(t.extent) + " lies over '" + u.text + "' " + Describe(u.extent) +
                           ", which shows through the dim layer"});
      }
    // A text drawn over part of a control it does not belong to (it runs under or across it).
    for (const AuditMark& m : audit.Marks()) {
      // The reverse of the cover test: here the control was drawn before the text. Controls behind
      // the open window are left out.
      if (!m.button || m.order > t.order || m.order < top) continue;
      if (m.owner == t.owner || IsUnder(t.widget, m.widget)) continue;
      if (!Overlaps(t.extent, m.rect, s.minOverlap)) continue;
      if (Overhang(t.extent, m.rect) <= s.tolerance) continue;  // a caption laid on the control
      // `seen` is shared with the cover test, so one text and one control give one finding.
      if (std::find(seen.begin(), seen.end(), m.widget) != seen.end()) continue;
      seen.push_back(m.widget);
      out.push_back({"overlap", t.widget + " / " + m.widget,
                     "'" + t.text + "' " + Describe(t.extent) + " runs across the control " + m.widget + " " +
                         Describe(m.rect)});
    }
  }
  return out;
}

std::vector<AuditFinding> AuditContrast(const AuditDrawContext& audit, const ContrastProbe& probe,
                                        const AuditSettings& s) {
  std::vector<AuditFinding> out;
  const int top = TopLayerStart(audit);
  for (const AuditText& t : audit.Texts()) {
    if (t.order < top) continue;
    // Holds the lowest ratio divided by its need, which makes large and normal pieces comparable.
    // A large piece at 2.4 of 3.0 scores 0.8 and a normal one at 3.15 of 4.5 scores 0.7, so the
    // normal one is reported. Failing pieces score below 1, so the first one always replaces the
    // starting 100.
    float worst = 100.0f;
    std::string worstPiece;
    for (const TextPiece& p : t.pieces) {
      if (p.kind != RichRun::Kind::Text) continue;
      Rect shown = p.box.Intersect(t.clip).Intersect(s.designArea);
      if (shown.w < 1 || shown.h < 1) continue;
      std::optional<float> ratio = probe(shown);
      if (!ratio) continue;
      bool large = p.size >= s.largeSize || (p.bold && p.size >= s.largeBoldSize);
      float need = large ? s.largeContrast : s.normalContrast;
      if (*ratio < need && *ratio / need < worst) {
        worst = *ratio / need;
        std::ostringstream o;
        o << "'" << p.text << "' " << std::round(*ratio * 100) / 100 << ":1 (needs " << need << ":1)";
        worstPiece = o.str();
      }
    }
    if (!worstPiece.empty()) out.push_back({"contrast", t.widget, worstPiece});
  }
  return out;
}

// Builds the map anew from what is visible: known paths keep their step, new ones get the current
// one, and the rest drop out. A widget seen at steps 0 and 1, hidden at 2 and back at 3 is
// therefore dated 3, as if it had just opened.
void VisibilityClock::Tick(GameObject& root) {
  std::vector<DrawEntry> entries;
  CollectDrawOrder(root, entries);
  std::map<std::string, int> now;
  for (const DrawEntry& e : entries) {
    if (e.widget->screenAlpha <= 0.001f) continue;
    std::string path = WidgetPath(e.widget->gameObject());
    auto it = since.find(path);
    now[path] = it == since.end() ? step : it->second;
  }
  since = std::move(now);
  ++step;
}

GameObject* TopmostWindow(GameObject& root) {
  std::vector<DrawEntry> entries;
  CollectDrawOrder(root, entries);
  // Searched from the end, because what is drawn last lies on top. A faded-out modal widget is
  // passed over.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->widget->modal && it->widget->screenAlpha > 0.001f) return &it->widget->gameObject();
  return nullptr;
}

namespace {
bool EndsWith(const std::string& s, const char* suffix) {
  std::string_view x(suffix);
  return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}
}  // namespace

Button* TopmostCloseControl(GameObject& root) {
  std::vector<DrawEntry> entries;
  CollectDrawOrder(root, entries);
  // Without a visible window `top` stays at the end, so the second loop does not run and the
  // result is null.
  std::size_t top = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].widget->modal && entries[i].widget->screenAlpha > 0.001f) top = i;
  for (std::size_t i = top; i < entries.size(); ++i) {
    auto* b = dynamic_cast<Button*>(entries[i].widget);
    if (b == nullptr || !b->interactable || b->screenAlpha <= 0.001f) continue;
    const std::string& n = b->gameObject().Name();
    if (b->closesWindow || EndsWith(n, "CloseBtn") || EndsWith(n, "BackBtn")) return b;
  }
  return nullptr;
}

std::vector<AuditFinding> AuditWindowOrder(GameObject& root, const VisibilityClock& clock) {
  std::vector<AuditFinding> out;
  std::vector<DrawEntry> entries;
  CollectDrawOrder(root, entries);
  // A path the clock has not recorded gets the clock's next step, which makes it newer than
  // everything recorded.
  auto since = [&clock](const std::string& path) {
    auto it = clock.since.find(path);
    return it == clock.since.end() ? clock.step : it->second;
  };
  // The windows in drawing order with the step each opened at.
  std::vector<std::pair<std::string, int>> windows;
  std::size_t topIndex = entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Widget* w = entries[i].widget;
    if (!w->modal || w->screenAlpha <= 0.001f) continue;
    windows.emplace_back(WidgetPath(w->gameObject()), since(WidgetPath(w->gameObject())));
    topIndex = i;
  }
  // Window i is drawn before window j and so lies under it. If i opened at step 5 and j at step 3,
  // the newer window is hidden by the older one.
  for (std::size_t i = 0; i < windows.size(); ++i)
    for (std::size_t j = i + 1; j < windows.size(); ++j)
      if (windows[i].second > windows[j].second)
        out.push_back({"window order", windows[i].first + " / " + windows[j].first,
                       windows[i].first + " opened after " + windows[j].first + " but is drawn under it"});
  if (windows.empty()) return out;
  const std::string& topWindow = windows.back().first;
  const int opened = windows.back().second;
  std::vector<std::string> reported;
  // Stops before the topmost window's modal widget, so what is drawn inside or above that window
  // is not looked at.
  for (std::size_t i = 0; i < topIndex; ++i) {
    // Texts, controls and pictures: what a player would read or press.
    Widget* t = entries[i].widget;
    const auto* text = dynamic_cast<Text*>(t);
    const bool shows = (text != nullptr && !text->GetText().empty()) || dynamic_cast<Button*>(t) != nullptr ||
                       dynamic_cast<Image*>(t) != nullptr;
    if (!shows || t->screenAlpha <= 0.001f) continue;
    std::string path = WidgetPath(t->gameObject());
    // What was already there before the window opened is the screen behind it and is dimmed
    // rightly. An equal step counts as appearing together with the window.
    if (since(path) < opened) continue;
    // Report the group once, by the text's top-level screen.
    std::string group = path.substr(0, path.find('/'));
    if (std::find(reported.begin(), reported.end(), group) != reported.end()) continue;
    reported.push_back(group);
    out.push_back({"window order", path + " / " + topWindow,
                   path + " appeared with or after " + topWindow + " but is drawn under its dim layer"});
  }
  return out;
}

}  // namespace dd::platform::ui
