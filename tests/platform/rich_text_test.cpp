// Rich-text tags and line layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/colors.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/sprites.h"

using namespace dd::platform::ui;

namespace {

// Checks the path from tagged text to placed pieces: ParseRichText turns a string into runs,
// LayoutRichText breaks the runs into lines and pieces, and AlignTextLayout shifts the pieces
// inside a box. Colour names and codes are checked separately. HalfSize replaces real font metrics
// with simple arithmetic, so expected positions can be worked out by hand. kBase is a grey that
// the parser gets as the starting colour, which makes untagged runs easy to tell apart.
constexpr Color kBase{0.5f, 0.5f, 0.5f, 1.0f};

// Each character 10 wide at size 20 (half the size), lines 20 high.
class HalfSize final : public TextMeasurer {
 public:
  // A character is half the font size wide, bold or not: "ab" at size 20 measures 2 * 20 * 0.5 =
  // 20.
  float TextWidth(std::string_view s, float size, bool) const override { return static_cast<float>(s.size()) * size * 0.5f; }
  float LineHeight(float size) const override { return size; }
  float Ascent(float size) const override { return size * 0.8f; }
};

// The defaults must match the base colour and the size 20 that the tests pass to ParseRichText, or
// plain runs would not compare equal.
RichRun T(std::string text, Color c = kBase, float size = 20.0f, bool bold = false) {
  return RichRun{RichRun::Kind::Text, std::move(text), c, size, bold};
}

}  // namespace

TEST(RichTextTest, ParsesTheGamesTags) {
  const Color gold = *ParseColor("gold");
  const Color hex{1.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    const char* text;
    std::vector<RichRun> want;
  };
  // A percentage applies to the size in force, not to the base: 50% of 20 is 10, and 200% inside
  // it gives 20 again rather than 40.
  const Case cases[] = {
      {"plain", {T("plain")}},
      {"a <color=gold>b</color> c", {T("a "), T("b", gold), T(" c")}},
      {"<color=#ff0000>x</color>", {T("x", hex)}},
      {"<color=\"#FF0000\">x</color>", {T("x", hex)}},
      {"<size=50%>s<size=200%>S</size></size>", {T("s", kBase, 10.0f), T("S", kBase, 20.0f)}},
      {"<size=30>big</size>", {T("big", kBase, 30.0f)}},
      {"<b>bold</b>", {T("bold", kBase, 20.0f, true)}},
      {"x<sprite name=coin>y", {T("x"), RichRun{RichRun::Kind::Sprite, "coin", kBase, 20.0f, false}, T("y")}},
      {"<sprite name=\"gem\">", {RichRun{RichRun::Kind::Sprite, "gem", kBase, 20.0f, false}}},
      {"one\ntwo", {T("one"), RichRun{RichRun::Kind::LineBreak, "", kBase, 20.0f, false}, T("two")}},
      // Anything that is not a known, well-formed tag stays as written.
      {"a < b > c", {T("a < b > c")}},
      {"<color=nocolor>x</color>", {T("<color=nocolor>x</color>")}},
      {"</color>x", {T("</color>x")}},
      {"<size=-5>x", {T("<size=-5>x")}},
      {"open <color=red", {T("open <color=red")}},
      {"<i>x</i>", {T("<i>x</i>")}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRichText(c.text, kBase, 20.0f), c.want) << c.text;

  // Tags vanish and their text stays; a sprite leaves no text behind.
  EXPECT_EQ(StripRichText("<color=red>1</color>/<size=70%>2</size><sprite name=coin>"), "1/2");
}

TEST(RichTextTest, ColoursByNameAndCode) {
  EXPECT_EQ(ParseColor("#fff"), (Color{1, 1, 1, 1}));
  // Hex 80 is 128, so alpha is 128 / 255, slightly more than one half.
  EXPECT_EQ(ParseColor("#00000080")->a, 128 / 255.0f);
  EXPECT_EQ(ParseColor("White"), (Color{1, 1, 1, 1}));
  EXPECT_FALSE(ParseColor("#12345").has_value());
  EXPECT_FALSE(ParseColor("#ggg").has_value());
  EXPECT_FALSE(ParseColor("").has_value());
  // Registered with a capital and looked up without one, since names are matched regardless of
  // case.
  RegisterColorName("oreBlue", {0, 0, 1, 1});
  EXPECT_EQ(ParseColor("oreblue"), (Color{0, 0, 1, 1}));
  // 0.5 * 255 is 127.5, which is rounded up to 128 and written as 80.
  EXPECT_EQ(ColorToHex({1, 0.5f, 0, 1}), "#ff8000ff");
}

TEST(RichTextTest, LaysLinesOutWithinTheWidth) {
  HalfSize m;
  // "aaa bbb ccc" at 10 per character in a 75-wide box: "aaa bbb" is 70, "ccc" wraps.
  TextLayout l = LayoutRichText(ParseRichText("aaa bbb ccc", kBase, 20.0f), 75.0f, m);
  ASSERT_EQ(l.lineWidths.size(), 2u);
  EXPECT_FLOAT_EQ(l.lineWidths[0], 70.0f);
  EXPECT_FLOAT_EQ(l.lineWidths[1], 30.0f);
  EXPECT_FLOAT_EQ(l.height, 40.0f);
  ASSERT_EQ(l.pieces.size(), 2u);
  EXPECT_EQ(l.pieces[0].text, "aaa bbb");
  EXPECT_EQ(l.pieces[1].text, "ccc") << "the space at the break is dropped";

  // A word longer than the line is cut; a line break keeps an empty line.
  l = LayoutRichText(ParseRichText("abcdefghij\n\nx", kBase, 20.0f), 40.0f, m);
  std::vector<std::string> texts;
  for (const auto& p : l.pieces) texts.push_back(p.text);
  // Four characters of 10 fill the width of 40, so the ten letters split 4, 4 and 2.
  EXPECT_EQ(texts, (std::vector<std::string>{"abcd", "efgh", "ij", "x"}));
  // Three lines for the cut word, one empty and one for "x". The empty line has an entry in
  // lineWidths but no piece, so the two lists cannot be matched by index.
  EXPECT_EQ(l.lineWidths.size(), 5u);

  // Looks split a line into pieces; an icon is one font size high and as wide as its aspect.
  SpriteLibrary sprites;
  SpriteImage wide;
  wide.width = 20;
  wide.height = 10;
  // Four bytes per pixel; the buffer size has to follow the width and height above.
  wide.rgba.assign(20 * 10 * 4, 255);
  sprites.Add("wide", wide);
  // A width of 0 sets no limit, so the 70 units stay on one line.
  l = LayoutRichText(ParseRichText("a<color=red>b</color><sprite name=wide>c", kBase, 20.0f), 0.0f, m, &sprites);
  ASSERT_EQ(l.pieces.size(), 4u);
  // The icon is 20 high, one font size, and its 20 by 10 image doubles that to a width of 40.
  EXPECT_FLOAT_EQ(l.pieces[2].box.w, 40.0f);
  EXPECT_FLOAT_EQ(l.pieces[3].box.x, 10 + 10 + 40);
  EXPECT_FLOAT_EQ(l.width, 70.0f);

  // Alignment: centred in a 100 x 100 box.
  l = LayoutRichText(ParseRichText("ab", kBase, 20.0f), 100.0f, m);
  AlignTextLayout(l, {0, 0, 100, 100}, TextAlign::Center, TextAlign::Center);
  // The text is 20 wide and 20 high, which leaves (100 - 20) / 2 = 40 on each side.
  EXPECT_FLOAT_EQ(l.pieces[0].box.x, 40.0f);
  EXPECT_FLOAT_EQ(l.pieces[0].box.y, 40.0f);
  // Laid out afresh so that the second alignment starts from unshifted boxes.
  l = LayoutRichText(ParseRichText("ab", kBase, 20.0f), 100.0f, m);
  AlignTextLayout(l, {0, 0, 100, 100}, TextAlign::End, TextAlign::End);
  EXPECT_FLOAT_EQ(l.pieces[0].box.x, 80.0f);
  EXPECT_FLOAT_EQ(l.pieces[0].box.y, 80.0f);
}
