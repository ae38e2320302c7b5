// The layout audit: a draw context that passes every call on to a real renderer while it notes
// where each widget's texts and boxes land, and the checks run on what it noted: a text whose
// laid-out extent leaves its box or is cut, a text covered by a text or a control drawn after it,
// a text whose colour is too close to the pixels drawn under it, windows that open under another
// window, and windows without a way to close them. The screens' layout test drives it through
// the screenshot scripts.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui/draw.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_root.h"

namespace dd::platform::ui {

// A text as it was drawn: its widget, box, the clip in force, and its laid-out pieces in design
// units.
struct AuditText {
  std::string widget;    // the object's path under the UI root
  Handle<Widget> owner;
  std::string text;      // without tags
  Rect box;
  Rect clip;             // the ancestors' clip rects intersected
  bool listClip = false; // the innermost cutting clip is a scrolling list's (a scrolled item)
  std::vector<TextPiece> pieces;
  Rect extent;           // the union of the pieces
  float opacity = 1.0f;
  int order = 0;         // drawing order of the call
};

// A box, sprite or text drawn: what may cover a text drawn earlier.
struct AuditMark {
  std::string widget;
  Handle<Widget> owner;
  Rect rect;
  int order = 0;
  bool button = false;
};

struct AuditFinding {
  std::string kind;    // "leaves its box", "cut", "overlap", "contrast", "window order", "no close"
  std::string widgets; // the widget names involved
  std::string detail;
};

// Passes everything on to `inner` (texts too unless `drawTexts` is off) and notes texts and marks.
class AuditDrawContext final : public DrawContext {
 public:
  AuditDrawContext(DrawContext& inner, const TextMeasurer& measurer, const SpriteLibrary* sprites)
      : inner_(inner), measurer_(measurer), sprites_(sprites) {}
  bool drawTexts = true;

  const std::vector<AuditText>& Texts() const { return texts_; }
  const std::vector<AuditMark>& Marks() const { return marks_; }
  // Drawing order at which each modal widget began (by path).
  const std::vector<std::pair<std::string, int>>& ModalStarts() const { return modals_; }
  // How much the topmost modal widget's own fill hides what is under it (0..1).
  float TopDim() const { return topDim_; }

  void BeginWidget(const Widget& w) override;
  void DrawBox(const Rect& r, const BoxStyle& box) override;
  void FillRoundedRect(const Rect& r, float radius, Color top, Color bottom) override;
  void StrokeRoundedRect(const Rect& r, float radius, float width, Color c) override;
  void DrawLine(Vec2 a, Vec2 b, float width, Color c) override;
  void FillCircle(Vec2 center, float radius, Color c) override;
  void StrokeCircle(Vec2 center, float radius, float width, Color c) override;
  void FillPolygon(std::span<const Vec2> points, Color c) override;
  void DrawSprite(std::string_view name, const Rect& dst, Color tint, bool flipX, bool flipY, const Rect& uv) override;
  void DrawText(std::string_view richText, const Rect& box, const TextStyle& style) override;
  Vec2 MeasureText(std::string_view richText, const TextStyle& style, float maxWidth) override;
  void PushClip(const Rect& r) override;
  void PopClip() override;

 private:
  void Mark(const Rect& r, float alpha);
  Rect CurrentClip() const;
  DrawContext& inner_;
  const TextMeasurer& measurer_;
  const SpriteLibrary* sprites_;
  Handle<Widget> current_;
  std::string currentPath_;
  bool currentButton_ = false;
  struct Clip {
    Rect rect;
    bool list = false;
  };
  std::vector<Clip> clips_;
  std::vector<AuditText> texts_;
  std::vector<AuditMark> marks_;
  std::vector<std::pair<std::string, int>> modals_;
  float topDim_ = 0.0f;
  int order_ = 0;
};

// The object's path from below the UI root ("MenuPopUp/MenuWindow/MenuUpgradeBtn").
std::string WidgetPath(const GameObject& obj);

// WCAG relative luminance and contrast ratio of two opaque colours.
float RelativeLuminance(Color c);
float ContrastRatio(Color a, Color b);

// The contrast of the text drawn in a rect (design units) against what is drawn under it, from
// a frame drawn with texts and one without; nullopt when no text pixel shows there.
using ContrastProbe = std::function<std::optional<float>(const Rect& design)>;

struct AuditSettings {
  Rect designArea{0, 0, UiRoot::kDesignWidth, UiRoot::kDesignHeight};
  // Under a dim layer lighter than this, the texts behind a window still show through it.
  float seeThroughDim = 0.85f;
  // Slack before an extent counts as out of its box, in design units.
  float tolerance = 1.5f;
  // Overlaps smaller than this on either side are touching edges, not overlaps.
  float minOverlap = 2.0f;
  float normalContrast = 4.5f;
  float largeContrast = 3.0f;
  // Text of this design size (or bold of the bold size) counts as large.
  float largeSize = 24.0f;
  float largeBoldSize = 18.5f;
};

// The texts that are on top: drawn after the topmost modal widget began (everything when none
// is open). Texts under a window's dim layer are the screen behind it, not checked.
int TopLayerStart(const AuditDrawContext& audit);

// Extents out of their boxes or cut by a clip (a scrolling list cutting its items is fine) or by
// the design area, and texts covered by a later text, box or control.
std::vector<AuditFinding> AuditTextPlacement(const AuditDrawContext& audit, const AuditSettings& s);
// Texts whose contrast against what is drawn under them (piece by piece) is below the ratio.
std::vector<AuditFinding> AuditContrast(const AuditDrawContext& audit, const ContrastProbe& probe,
                                        const AuditSettings& s);

// When each visible widget object became visible, by path; carried from one check to the next.
struct VisibilityClock {
  std::map<std::string, int> since;
  int step = 0;
  // Notes what is visible now under `root` (laid out) as of the next step.
  void Tick(GameObject& root);
};

// Windows are objects with a visible modal widget. A window drawn under another that opened
// before it, and a text, control or picture drawn under the topmost window's dim layer that
// appeared with or after that window (it belongs to what is on top, yet is dimmed), open under
// another window.
std::vector<AuditFinding> AuditWindowOrder(GameObject& root, const VisibilityClock& clock);

// The topmost open window (the object of the topmost visible modal widget), or null.
GameObject* TopmostWindow(GameObject& root);
// The visible, interactable button that closes the topmost window: drawn in it or above it (a
// dialog's content is drawn after its modal layer), named "...CloseBtn" or "...BackBtn" or
// marked as closing. Null when no window is open or it has none.
Button* TopmostCloseControl(GameObject& root);

}  // namespace dd::platform::ui
