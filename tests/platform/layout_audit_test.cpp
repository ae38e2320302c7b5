// The layout audit on small widget trees drawn through the recording context: texts out of their
// boxes, covered texts, contrast thresholds, windows that open under others, close controls,
// and the shrink-to-fit style.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/draw.h"
#include "platform/ui/layout_audit.h"
#include "platform/ui/painter.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::ui;

namespace {

// Half the font size per character, one font size per line (what the recording context uses).
class HalfEm final : public TextMeasurer {
 public:
  // Ten characters at size 20 measure 10 * 20 * 0.5 = 100, the figure the tests below work with.
  // Bytes are counted, so a character outside ASCII is wider, and the bold flag makes no
  // difference.
  float TextWidth(std::string_view utf8, float size, bool) const override {
    return static_cast<float>(utf8.size()) * size * 0.5f;
  }
  float LineHeight(float size) const override { return size; }
  float Ascent(float size) const override { return size * 0.8f; }
};

// Builds small widget trees under one root. The helpers place texts and panels by their top left
// corner, and Audit paints the tree and gathers the placement and contrast findings in one list.
struct AuditFixture : ::testing::Test {
  AuditFixture() {
    root = &CreateWidget<UiRoot>(world, "UIRoot");
  }
  Text& AddText(const std::string& name, GameObject* parent, Rect r, std::string s, float size = 20) {
    Text& t = CreateWidget<Text>(world, name, parent ? parent : &root->gameObject());
    t.rect = Placement::Anchored(AnchorPreset::TopLeft, {r.x, r.y}, {r.w, r.h});
    t.SetText(std::move(s));
    t.fontSize = size;
    // With wrapping off, a text that is too long runs out of its box instead of going on to a
    // second line.
    t.style.wrap = false;
    return t;
  }
  Panel& AddPanel(const std::string& name, GameObject* parent, Rect r, Color fill) {
    Panel& p = CreateWidget<Panel>(world, name, parent ? parent : &root->gameObject());
    p.rect = Placement::Anchored(AnchorPreset::TopLeft, {r.x, r.y}, {r.w, r.h});
    p.color = fill;
    return p;
  }
  // Draws the tree through an audit and returns its findings (contrast from `ratio`).
  std::vector<AuditFinding> Audit(std::optional<float> ratio = std::nullopt) {
    // A new recorder for each call keeps an earlier drawing out of the findings, so a test can
    // change a widget and audit again.
    RecordingDrawContext rec;
    AuditDrawContext audit(rec, measurer, nullptr);
    // Painting comes first because both audits work on what the context has seen drawn.
    PaintUiRoot(audit, *root);
    std::vector<AuditFinding> out = AuditTextPlacement(audit, AuditSettings{});
    // The probe answers the same ratio for whatever rectangle it is asked about, so a test chooses
    // the contrast directly and needs no rendered pixels.
    auto c = AuditContrast(audit, [ratio](const Rect&) { return ratio; }, AuditSettings{});
    out.insert(out.end(), c.begin(), c.end());
    return out;
  }
  static bool Has(const std::vector<AuditFinding>& f, const std::string& kind, const std::string& widget) {
    for (const auto& x : f)
      if (x.kind == kind && x.widgets.find(widget) != std::string::npos) return true;
    return false;
  }

  // The random source and the clock are declared before the world because it is given their
  // addresses; they are built before it and destroyed after it.
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  UiRoot* root = nullptr;
  HalfEm measurer;
};

TEST_F(AuditFixture, TextOutOfItsBoxOrOffTheScreen) {
  AddText("Fits", nullptr, {10, 10, 200, 30}, "0123456789");       // 100 wide
  AddText("TooLong", nullptr, {10, 50, 60, 30}, "0123456789");     // 100 in 60
  // The 100 wide text fits its 120 wide box, but 480 + 100 = 580 lies beyond the screen's 540, so
  // this is reported as cut.
  AddText("OffRight", nullptr, {480, 90, 120, 30}, "0123456789");  // runs past 540
  auto f = Audit();
  EXPECT_FALSE(Has(f, "leaves its box", "Fits"));
  EXPECT_TRUE(Has(f, "leaves its box", "TooLong"));
  EXPECT_TRUE(Has(f, "cut", "OffRight"));
}

TEST_F(AuditFixture, ShrinkToFitKeepsAGrowingCountInItsBox) {
  Text& t = AddText("Count", nullptr, {10, 10, 60, 30}, "1234567");  // 70 at full size
  // Seven characters fit 60 at a font size of about 17 or less, since 60 / (7 * 0.5) is 17.1.
  t.style.fit = true;
  EXPECT_FALSE(Has(Audit(), "leaves its box", "Count"));
  t.style.fit = false;
  EXPECT_TRUE(Has(Audit(), "leaves its box", "Count"));
}

TEST_F(AuditFixture, ABoxOrTextDrawnLaterOverATextIsAnOverlapButItsOwnButtonIsNot) {
  AddText("Title", nullptr, {10, 10, 200, 30}, "Emerald Grotto 1F");
  // Added after the title and so painted over it: the banner covers y 20 to 60 and the title's box
  // spans 10 to 40.
  AddPanel("Banner", nullptr, {0, 20, 300, 40}, Color{0.8f, 0.2f, 0.2f, 1});
  Button& b = CreateWidget<Button>(world, "Take", &root->gameObject());
  b.rect = Placement::Anchored(AnchorPreset::TopLeft, {10, 100}, {120, 50});
  b.label = "TAKE";
  b.style.fill = Color{0.2f, 0.6f, 0.3f, 1};
  auto f = Audit();
  EXPECT_TRUE(Has(f, "overlap", "Title / Banner"));
  // The button's own filled box lies behind its label, which must not count as something covering
  // the text.
  EXPECT_FALSE(Has(f, "overlap", "Take /"));
}

TEST_F(AuditFixture, ContrastNeedsFourAndAHalfOrThreeForLargeText) {
  AddText("Small", nullptr, {10, 10, 300, 30}, "small print", 16);
  AddText("Large", nullptr, {10, 60, 400, 40}, "LARGE", 30);
  // 3.5 lies between the two limits: too low for the size 16 text, which needs 4.5, and enough for
  // the size 30 text, which needs 3.
  auto f = Audit(3.5f);
  EXPECT_TRUE(Has(f, "contrast", "Small"));
  EXPECT_FALSE(Has(f, "contrast", "Large"));
  EXPECT_TRUE(Has(Audit(2.5f), "contrast", "Large"));
  EXPECT_TRUE(Audit(7.0f).empty());
  // White against black gives (1 + 0.05) / (0 + 0.05) = 21, the highest ratio possible.
  EXPECT_NEAR(ContrastRatio(Color::White(), Color::Black()), 21.0f, 0.01f);
}

TEST_F(AuditFixture, AWindowOpenedLaterButDrawnUnderAnotherIsFound) {
  Panel& menu = AddPanel("Menu", nullptr, {0, 0, 540, 960}, Color{0, 0, 0, 0.6f});
  menu.modal = true;
  menu.sortingOrder = 5;
  Panel& challenge = AddPanel("Challenge", nullptr, {0, 0, 540, 960}, Color{0, 0, 0, 0.6f});
  challenge.modal = true;
  challenge.sortingOrder = 3;
  // Hidden while the clock ticks, so that tick sees only the menu open and the challenge counts as
  // opened later.
  challenge.SetVisible(false);
  VisibilityClock clock;
  root->Layout();
  clock.Tick(root->gameObject());
  challenge.SetVisible(true);  // opened after the menu, drawn under it
  root->Layout();
  auto f = AuditWindowOrder(root->gameObject(), clock);
  ASSERT_FALSE(f.empty());
  // The window opened later is named first, followed by the one drawn over it.
  EXPECT_EQ(f[0].widgets, "Challenge / Menu");
  // Raising the order from 3 to 6 puts it above the menu's 5, so drawing order and opening order
  // agree again.
  challenge.sortingOrder = 6;
  root->Layout();
  EXPECT_TRUE(AuditWindowOrder(root->gameObject(), clock).empty());
}

TEST_F(AuditFixture, TheTopmostWindowsCloseControlIsFoundByNameOrMark) {
  Panel& dim = AddPanel("Reward", nullptr, {0, 0, 540, 960}, Color{0, 0, 0, 0.7f});
  dim.modal = true;
  Button& tap = CreateWidget<Button>(world, "RewardDimScreenBtn", &dim.gameObject());
  root->Layout();
  ASSERT_EQ(TopmostWindow(root->gameObject()), &dim.gameObject());
  EXPECT_EQ(TopmostCloseControl(root->gameObject()), nullptr) << "not named, not marked";
  // Neither the first button's name nor its mark says that it closes the window; setting the mark
  // alone must be enough.
  tap.closesWindow = true;
  EXPECT_EQ(TopmostCloseControl(root->gameObject()), &tap);
  // The mark is taken back so that the second button can be found by its name only.
  tap.closesWindow = false;
  Button& x = CreateWidget<Button>(world, "RewardCloseBtn", &dim.gameObject());
  root->Layout();
  EXPECT_EQ(TopmostCloseControl(root->gameObject()), &x);
}

}  // namespace
