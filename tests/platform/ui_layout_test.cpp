// The rect model and the layout pass: anchors, pivots, margins, scale about the pivot, alpha,
// drawing order, and the arrangement and scrolling of lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/layout.h"
#include "platform/ui/placement.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::ui;

namespace {

// Allows a small float error on each side, and adds the label so that a failing table row can be
// told from the others.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
  EXPECT_NEAR(got.w, want.w, 1e-3) << what;
  EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

struct LayoutFixture : ::testing::Test {
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};

  // Creates a widget under the given parent, or as a root when parent is null, and replaces its
  // default placement. The returned reference is to a widget that belongs to the world.
  template <typename W = Panel>
  W& Make(const std::string& name, GameObject* parent, Placement rect) {
    W& w = CreateWidget<W>(world, name, parent);
    w.rect = rect;
    return w;
  }
};

}  // namespace

TEST(PlacementTest, ResolvesAnchorsPivotsAndMargins) {
  const Rect parent{100, 50, 400, 200};
  struct Case {
    const char* what;
    Placement t;
    Rect want;
  };
  // Anchored gives this preset a centred pivot, so the pivot has to be changed afterwards. The
  // parent's centre is (300, 150) and the offset moves the pivot to (310, 140), which then becomes
  // the rect's top-left corner.
  Placement pivotTopLeftInCenter = Placement::Anchored(AnchorPreset::Center, {10, -10}, {40, 20});
  pivotTopLeftInCenter.pivot = {0, 0};
  const Case cases[] = {
      {"default fills the parent", Placement{}, parent},
      {"fill with a margin", Placement::Fill(10), {110, 60, 380, 180}},
      {"centre, fixed size", Placement::Anchored(AnchorPreset::Center, {0, 0}, {40, 20}), {280, 140, 40, 20}},
      {"top-left, moved in", Placement::Anchored(AnchorPreset::TopLeft, {5, 6}, {40, 20}), {105, 56, 40, 20}},
      {"bottom-right, moved in", Placement::Anchored(AnchorPreset::BottomRight, {-5, -6}, {40, 20}), {455, 224, 40, 20}},
      {"top edge, centred", Placement::Anchored(AnchorPreset::Top, {0, 8}, {100, 30}), {250, 58, 100, 30}},
      {"pivot at its top-left, anchored at the centre", pivotTopLeftInCenter, {310, 140, 40, 20}},
      {"stretched along the top", Placement::Anchored(AnchorPreset::StretchTop, {0, 0}, {-20, 30}), {110, 50, 380, 30}},
      {"stretched down the right", Placement::Anchored(AnchorPreset::StretchRight, {0, 0}, {50, 0}), {450, 50, 50, 200}},
      {"margins left 10 top 20 right 30 bottom 40", Placement{}.SetMargins(10, 20, 30, 40), {110, 70, 360, 140}},
  };
  // Offsets run right and down from the anchor. Bottom-right starts at the corner (500, 250),
  // moves by (-5, -6) and subtracts the size (40, 20), giving (455, 224). Along a stretched axis
  // the size is added to the parent's: 400 - 20 = 380.
  for (const Case& c : cases) ExpectRect(ResolveRect(c.t, parent), c.want, c.what);

  EXPECT_EQ(ParseAnchorPreset("stretch-bottom"), AnchorPreset::StretchBottom);
  EXPECT_FALSE(ParseAnchorPreset("middle-ish").has_value());
}

TEST_F(LayoutFixture, ScaleAlphaAndOrderPassDownTheTree) {
  auto& root = Make("root", nullptr, Placement{});
  auto& box = Make("box", &root.gameObject(), Placement::Anchored(AnchorPreset::Center, {0, 0}, {200, 100}));
  auto& child = Make("child", &box.gameObject(), Placement::Anchored(AnchorPreset::TopLeft, {0, 0}, {50, 50}));
  auto& text = Make<Text>("label", &child.gameObject(), Placement{});
  box.rect.scale = {0.5f, 0.5f};
  box.alpha = 0.5f;
  child.alpha = 0.5f;

  // The screen fields are results of this pass, so it has to run after each change to the inputs
  // and before they are read.
  LayoutTree(root.gameObject(), {0, 0, 540, 960});
  ExpectRect(root.screenRect, {0, 0, 540, 960}, "root");
  // The box shrinks to half about its centre (270, 480); the child follows it.
  ExpectRect(box.screenRect, {220, 455, 100, 50}, "scaled box");
  ExpectRect(child.screenRect, {220, 455, 25, 25}, "child of the scaled box");
  ExpectRect(text.screenRect, child.screenRect, "text filling the child");
  // The alphas along the path multiply: 0.5 from the box times 0.5 from the child.
  EXPECT_FLOAT_EQ(text.screenAlpha, 0.25f);
  EXPECT_FLOAT_EQ(text.screenScale, 0.5f);

  // Sorting order, stable among equals.
  auto& a = Make("a", &root.gameObject(), Placement{});
  auto& b = Make("b", &root.gameObject(), Placement{});
  // Moves "a" behind "b" although it was created first; "box" and "b" have equal order and keep
  // the order of their creation.
  a.sortingOrder = 5;
  std::vector<std::string> order;
  for (GameObject* o : DrawOrderChildren(root.gameObject())) order.push_back(o->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"box", "b", "a"}));
  (void)b;
}

TEST_F(LayoutFixture, ListsStackGridAndScrollTheirItems) {
  auto& root = Make("root", nullptr, Placement{});
  auto& list = Make<List>("list", &root.gameObject(), Placement::Anchored(AnchorPreset::TopLeft, {0, 0}, {300, 200}));
  list.spacing = 10;
  list.padding = 5;
  // Called with the object that is to hold the new row. The row has a fixed height of 50 and takes
  // its width from the space inside the padding.
  list.itemFactory = [this](GameObject& parent) {
    auto& row = CreateWidget<Panel>(world, "row", &parent);
    row.rect = Placement::Anchored(AnchorPreset::StretchTop, {0, 0}, {0, 50});
    return &row.gameObject();
  };
  std::vector<int> rendered;
  list.itemRenderer = [&rendered](int i, GameObject&) { rendered.push_back(i); };
  list.SetNumItems(5);
  // Items are rendered in index order as soon as the count is set, before any layout pass.
  EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4}));
  ASSERT_EQ(list.NumItems(), 5);

  LayoutTree(root.gameObject(), {0, 0, 540, 960});
  // Reads the rect afresh on each call, because every layout pass below changes it.
  auto rowRect = [&list](int i) { return WidgetOf(*list.ItemAt(i))->screenRect; };
  ExpectRect(rowRect(0), {5, 5, 290, 50}, "first row, stretched across");
  // The top is 5 of padding plus two rows with their spacing, 5 + 2 * (50 + 10) = 125; the width
  // is 300 less the padding on both sides.
  ExpectRect(rowRect(2), {5, 125, 290, 50}, "third row");
  EXPECT_FLOAT_EQ(list.contentLength, 5 * 50 + 4 * 10 + 2 * 5);

  // Scrolling moves the rows; the layout clamps it to the content.
  list.scroll = 40;
  LayoutTree(root.gameObject(), {0, 0, 540, 960});
  ExpectRect(rowRect(0), {5, -35, 290, 50}, "scrolled");
  list.scroll = 1e6f;
  LayoutTree(root.gameObject(), {0, 0, 540, 960});
  // The furthest scroll is the content length of 300 less the 200 that are visible, so 100. The
  // clamped value is written back to the field.
  EXPECT_FLOAT_EQ(list.scroll, list.contentLength - 200);
  list.scroll = -50;
  LayoutTree(root.gameObject(), {0, 0, 540, 960});
  EXPECT_FLOAT_EQ(list.scroll, 0);

  // A hidden item takes no room; a grid puts `columns` items in a row.
  list.ItemAt(1)->SetActive(false);
  LayoutTree(root.gameObject(), {0, 0, 540, 960});
  // Row 2 moves up by the hidden row's height and its spacing, from 125 to 65, and keeps its
  // index.
  ExpectRect(rowRect(2), {5, 65, 290, 50}, "after a hidden row");
  list.ItemAt(1)->SetActive(true);
  list.columns = 2;
  // Fixed sizes replace the stretched rows, to show that a grid cell places an item without
  // resizing it. A cell is (290 - 10) / 2 = 140 wide, while the items stay 100.
  for (int i = 0; i < list.NumItems(); ++i) WidgetOf(*list.ItemAt(i))->rect = Placement::Anchored(AnchorPreset::TopLeft, {0, 0}, {100, 40});
  LayoutTree(root.gameObject(), {0, 0, 540, 960});
  ExpectRect(rowRect(1), {5 + 140 + 10, 5, 100, 40}, "second column: half of 290 less the spacing");
  // Two items fill the first row, so item 2 starts the next one at 5 + 40 + 10 = 55.
  ExpectRect(rowRect(2), {5, 55, 100, 40}, "second row");

  // Lowering the count drops the surplus items, not just hides them from the layout.
  list.SetNumItems(2);
  EXPECT_EQ(list.NumItems(), 2);
  list.ClearItems();
  EXPECT_EQ(list.NumItems(), 0);
}
