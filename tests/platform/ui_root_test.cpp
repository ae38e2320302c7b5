// Input routing of the UI root (hit testing, modal layers, hover and press, drags, lists, text
// fields, combo boxes, the back key), what the painter draws, and script parsing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/draw.h"
#include "platform/ui/layout.h"
#include "platform/ui/package.h"
#include "platform/ui/painter.h"
#include "platform/ui/script.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::ui;

namespace {

struct UiRootFixture : ::testing::Test {
  UiRootFixture() {
    uiRoot = &CreateWidget<UiRoot>(world, "UIRoot");
    main = lib.CreateComponent(world, "Test", "Main", &uiRoot->gameObject());
    uiRoot->Layout();
  }
  template <typename W>
  W& Get(const std::string& name) {
    GameObject* o = main->FindDescendant(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->GetComponent<W>();
  }
  void Tap(Vec2 p) {
    uiRoot->PointerDown(p);
    uiRoot->PointerUp(p);
  }
  void Tap(const Widget& w) { Tap(w.screenRect.Center()); }

  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  PackageLibrary lib{std::filesystem::path(DD_TEST_DATA_DIR) / "platform/data/ui"};
  UiRoot* uiRoot = nullptr;
  GameObject* main = nullptr;
};

}  // namespace

TEST_F(UiRootFixture, TapsReachTheButtonUnderThePointer) {
  auto& ok = Get<Button>("okBtn");
  int clicks = 0;
  ok.onClick.Add([&clicks] { ++clicks; });
  EXPECT_EQ(uiRoot->HitTest(ok.screenRect.Center()), &ok);

  uiRoot->PointerMove(ok.screenRect.Center());
  EXPECT_TRUE(ok.hovered);
  uiRoot->PointerDown(ok.screenRect.Center());
  EXPECT_TRUE(ok.pressed);
  uiRoot->PointerUp(ok.screenRect.Center());
  EXPECT_FALSE(ok.pressed);
  EXPECT_EQ(clicks, 1);

  // Pressed, moved off and released elsewhere: no click.
  uiRoot->PointerDown(ok.screenRect.Center());
  uiRoot->PointerMove({5, 5});
  EXPECT_FALSE(ok.pressed);
  uiRoot->PointerUp({5, 5});
  EXPECT_EQ(clicks, 1);
  uiRoot->PointerMove({5, 5});
  EXPECT_FALSE(ok.hovered);

  // A disabled button takes the press (nothing under it fires) but does not click.
  auto& off = Get<Button>("offBtn");
  int offClicks = 0;
  off.onClick.Add([&offClicks] { ++offClicks; });
  Tap(off);
  EXPECT_EQ(offClicks, 0);

  // Untouchable: presses pass through to what is below (here nothing that takes input).
  ok.touchable = false;
  EXPECT_EQ(uiRoot->HitTest(ok.screenRect.Center()), nullptr);
  Tap(ok);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiRootFixture, AModalLayerBlocksWhatIsBelowIt) {
  auto& ok = Get<Button>("okBtn");
  int clicks = 0;
  ok.onClick.Add([&clicks] { ++clicks; });
  GameObject* popup = main->FindDescendant("confirmPopup");
  popup->SetActive(true);
  auto& dim = *popup->FindChild("dim")->GetComponent<Panel>();
  int dimTaps = 0;
  dim.onClick.Add([&dimTaps] { ++dimTaps; });
  auto& yes = *popup->FindDescendant("yesBtn")->GetComponent<Button>();
  int yesClicks = 0;
  yes.onClick.Add([&yesClicks] { ++yesClicks; });
  uiRoot->Layout();

  Tap(ok);  // under the dim layer
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(dimTaps, 1) << "the modal layer takes the tap";
  Tap(yes);
  EXPECT_EQ(yesClicks, 1) << "what is drawn above the modal layer still works";

  // Even outside its rect a modal layer blocks: shrink it to a corner.
  dim.rect = Placement::Anchored(AnchorPreset::TopLeft, {0, 0}, {10, 10});
  uiRoot->Layout();
  Tap(ok);
  EXPECT_EQ(clicks, 0);

  popup->SetActive(false);
  Tap(ok);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiRootFixture, SlidersTogglesListsFieldsAndCombos) {
  auto& volume = Get<Slider>("volume");
  std::vector<float> values;
  volume.onValueChanged.Add([&values](float v) { values.push_back(v); });
  const Rect& vr = volume.screenRect;
  uiRoot->PointerDown({vr.x, vr.Center().y});
  uiRoot->PointerMove({vr.Right() + 50, vr.Center().y});
  uiRoot->PointerUp({vr.Right() + 50, vr.Center().y});
  EXPECT_EQ(values, (std::vector<float>{0.0f, 1.0f}));

  auto& music = Get<Toggle>("music");
  Tap(music);
  EXPECT_FALSE(music.IsOn());

  // A drag in the list scrolls it and takes the press from the row's button.
  auto& list = Get<List>("items");
  list.SetNumItems(8);
  uiRoot->Layout();
  auto& rowBtn = *list.ItemAt(0)->FindDescendant("rowBtn")->GetComponent<Button>();
  int rowClicks = 0;
  rowBtn.onClick.Add([&rowClicks] { ++rowClicks; });
  std::vector<int> items;
  list.onClickItem.Add([&items](int i) { items.push_back(i); });
  Vec2 start = rowBtn.screenRect.Center();
  uiRoot->PointerDown(start);
  EXPECT_TRUE(rowBtn.pressed);
  uiRoot->PointerMove({start.x, start.y - 30});
  EXPECT_FALSE(rowBtn.pressed);
  uiRoot->PointerUp({start.x, start.y - 30});
  EXPECT_EQ(rowClicks, 0);
  EXPECT_TRUE(items.empty());
  EXPECT_NEAR(list.scroll, 30.0f, 1e-3);
  uiRoot->Wheel(list.screenRect.Center(), 1.0f);
  EXPECT_NEAR(list.scroll, 0.0f, 1e-3) << "a notch up, clamped at the top";

  // A tap on a row reports its index; a tap on its button clicks it too.
  uiRoot->Layout();
  Tap(*WidgetOf(*list.ItemAt(1)->FindDescendant("rowTitle")));
  Tap(*list.ItemAt(2)->FindDescendant("rowBtn")->GetComponent<Button>());
  EXPECT_EQ(items, (std::vector<int>{1, 2}));

  // Text field: focus by tap, typing within the limit, backspace, enter; a tap elsewhere blurs.
  auto& name = Get<TextInput>("nameInput");
  std::vector<std::string> submitted;
  name.onSubmit.Add([&submitted](std::string s) { submitted.push_back(s); });
  uiRoot->TextEntered("ignored");
  EXPECT_EQ(name.GetText(), "");
  Tap(name);
  EXPECT_TRUE(name.focused);
  uiRoot->TextEntered("Zoë <b>");
  uiRoot->TextEntered("\t12345678");
  EXPECT_EQ(name.GetText(), "Zoë <b>12345") << "control characters dropped, cut at 12 characters";
  uiRoot->KeyDown(Key::Backspace);
  uiRoot->KeyDown(Key::Enter);
  EXPECT_EQ(submitted, std::vector<std::string>{"Zoë <b>1234"});
  Tap({5, 5});
  EXPECT_FALSE(name.focused);
  EXPECT_EQ(uiRoot->FocusedInput(), nullptr);

  // Combo: a tap drops the list, a tap on a row selects, a tap outside only closes.
  auto& combo = Get<ComboBox>("langCombo");
  Tap(combo);
  ASSERT_TRUE(combo.dropped);
  ASSERT_EQ(uiRoot->DroppedCombo(), &combo);
  Tap(UiRoot::DropdownRow(combo, 2).Center());
  EXPECT_FALSE(combo.dropped);
  EXPECT_EQ(combo.SelectedText(), "Français");
  auto& ok = Get<Button>("okBtn");
  int clicks = 0;
  ok.onClick.Add([&clicks] { ++clicks; });
  Tap(combo);
  Tap(ok);
  EXPECT_FALSE(combo.dropped);
  EXPECT_EQ(clicks, 0) << "the tap that closes a dropped list does nothing else";
  EXPECT_EQ(combo.SelectedIndex(), 2);
}

TEST_F(UiRootFixture, EscapeIsBackUnlessAFieldOrListTakesIt) {
  int backs = 0;
  std::vector<Key> keys;
  uiRoot->onBack.Add([&backs] { ++backs; });
  uiRoot->onKey.Add([&keys](Key k) { keys.push_back(k); });
  uiRoot->KeyDown(Key::Escape);
  EXPECT_EQ(backs, 1);

  auto& combo = Get<ComboBox>("langCombo");
  Tap(combo);
  uiRoot->KeyDown(Key::Escape);
  EXPECT_FALSE(combo.dropped);
  auto& name = Get<TextInput>("nameInput");
  Tap(name);
  uiRoot->KeyDown(Key::Escape);
  EXPECT_FALSE(name.focused);
  EXPECT_EQ(backs, 1);
  uiRoot->KeyDown(Key::Up);
  EXPECT_EQ(keys, (std::vector<Key>{Key::Escape, Key::Up}));
}

TEST_F(UiRootFixture, PainterDrawsVisibleWidgetsInOrder) {
  RecordingDrawContext dc;
  PaintUiRoot(dc, *uiRoot);
  using K = RecordingDrawContext::Call::Kind;
  EXPECT_EQ(dc.Find(K::Text, "OK").size(), 1u);
  EXPECT_EQ(dc.Find(K::Text, "Deep <color=gold>delve</color>").size(), 1u);
  EXPECT_TRUE(dc.Find(K::Text, "Are you sure?").empty()) << "the hidden pop-up is not drawn";
  EXPECT_EQ(dc.Find(K::Text, "Go").size(), 3u) << "one per list row";
  EXPECT_EQ(dc.Find(K::Sprite, "star").size(), 0u) << "the second tab page is hidden";
  EXPECT_EQ(dc.Find(K::PushClip).size(), dc.Find(K::PopClip).size());

  // The title is drawn before the button (child order); a raised sorting order moves it last.
  auto index = [&dc](const std::string& text) {
    for (std::size_t i = 0; i < dc.Calls().size(); ++i)
      if (dc.Calls()[i].kind == K::Text && dc.Calls()[i].text == text) return static_cast<int>(i);
    return -1;
  };
  EXPECT_LT(index("Deep <color=gold>delve</color>"), index("OK"));
  Get<Text>("title").sortingOrder = 10;
  dc.Clear();
  PaintUiRoot(dc, *uiRoot);
  EXPECT_GT(index("Deep <color=gold>delve</color>"), index("OK"));

  // A dropped combo draws its rows after everything else; a faded-out widget draws nothing.
  auto& combo = Get<ComboBox>("langCombo");
  Tap(combo);
  Get<Panel>("tabArea").alpha = 0.0f;
  auto* hook = &CreateWidget<DrawHook>(world, "hook", &uiRoot->gameObject());
  int hooked = 0;
  hook->onDraw = [&hooked](DrawContext&, const Rect& r, float) { hooked += r.w > 0 ? 1 : 0; };
  dc.Clear();
  PaintUiRoot(dc, *uiRoot);
  ASSERT_FALSE(dc.Calls().empty());
  EXPECT_EQ(dc.Calls().back().kind, K::Text);
  EXPECT_EQ(dc.Calls().back().text, "Français");
  EXPECT_EQ(hooked, 1);
}

TEST(ScriptTest, ParsesStepsAndRejectsBadLines) {
  std::string err;
  auto s = ParseScript("# a comment\nclick okBtn\nwait 0.5\n\nframes 3  # trailing\nshot home-1\nkey esc\ntype hi #1\nexpect title\n", err);
  ASSERT_TRUE(s) << err;
  ASSERT_EQ(s->steps.size(), 7u);
  EXPECT_EQ(s->steps[0].kind, ScriptStep::Kind::Click);
  EXPECT_EQ(s->steps[0].arg, "okBtn");
  EXPECT_DOUBLE_EQ(s->steps[1].seconds, 0.5);
  EXPECT_EQ(s->steps[2].frames, 3);
  EXPECT_EQ(s->steps[3].arg, "home-1");
  EXPECT_EQ(s->steps[4].key, Key::Escape);
  EXPECT_EQ(s->steps[5].arg, "hi #1") << "typed text keeps '#'";
  EXPECT_EQ(s->steps[6].line, 9);

  const std::pair<const char*, const char*> bad[] = {
      {"jump now", "line 2: unknown step 'jump'"},
      {"click", "needs a widget name"},
      {"wait soon", "seconds"},
      {"wait -1", "seconds"},
      {"frames 2.5", "whole number"},
      {"shot ../etc/x", "file name"},
      {"key f13", "unknown key"},
      // A step that would run for days (or forever) is refused rather than hanging the run.
      {"wait 1e300", "wait is at most 3600 seconds"},
      {"wait 3600.5", "wait is at most 3600 seconds"},
      {"frames 2147483647", "frames is at most 216000"},
  };
  for (auto [text, msg] : bad) {
    EXPECT_FALSE(ParseScript(std::string("\n") + text, err)) << text;
    EXPECT_NE(err.find(msg), std::string::npos) << text << ": " << err;
  }
}

// The keyboard reaches every control: Tab and Shift-Tab in reading order (a control that takes
// no press is skipped), the arrows to the nearest control that way, Enter and Space press; with
// a window open only its controls are reached, and a pointer press takes the focus away.
TEST_F(UiRootFixture, TheKeyboardMovesAVisibleFocusAndPresses) {
  auto& ok = Get<Button>("okBtn");
  int okClicks = 0;
  ok.onClick.Add([&okClicks] { ++okClicks; });
  std::vector<Button*> rows;
  for (const auto& row : main->FindDescendant("items")->FindDescendant("content") ? main->FindDescendant("items")->FindDescendant("content")->Children()
                                                                                     : main->FindDescendant("items")->Children())
    if (GameObject* b = row->FindDescendant("rowBtn")) rows.push_back(b->GetComponent<Button>());
  ASSERT_EQ(rows.size(), 3u);

  EXPECT_EQ(uiRoot->KeyFocus(), nullptr);
  uiRoot->KeyDown(Key::Tab);
  EXPECT_EQ(uiRoot->KeyFocus(), &ok);
  EXPECT_TRUE(ok.keyFocused) << "drawn with its ring";
  uiRoot->KeyDown(Key::Tab);
  EXPECT_EQ(uiRoot->KeyFocus(), rows[0]) << "the switched-off button is skipped";
  EXPECT_FALSE(ok.keyFocused);
  uiRoot->KeyDown(Key::Down);
  EXPECT_EQ(uiRoot->KeyFocus(), rows[1]);
  uiRoot->KeyDown(Key::Up);
  uiRoot->KeyDown(Key::Up);
  EXPECT_EQ(uiRoot->KeyFocus(), &ok);
  uiRoot->KeyDown(Key::BackTab);
  EXPECT_EQ(uiRoot->KeyFocus(), rows[2]) << "Shift-Tab wraps round to the last";
  uiRoot->KeyDown(Key::Tab);
  uiRoot->KeyDown(Key::Enter);
  EXPECT_EQ(okClicks, 1);
  uiRoot->KeyDown(Key::Space);
  EXPECT_EQ(okClicks, 2);

  // A window: only its controls; the focus left below is not pressed.
  GameObject* popup = main->FindDescendant("confirmPopup");
  popup->SetActive(true);
  auto& yes = *popup->FindDescendant("yesBtn")->GetComponent<Button>();
  int yesClicks = 0;
  yes.onClick.Add([&yesClicks] { ++yesClicks; });
  uiRoot->KeyDown(Key::Enter);
  EXPECT_EQ(okClicks, 2);
  uiRoot->KeyDown(Key::Tab);
  EXPECT_EQ(uiRoot->KeyFocus(), &yes);
  uiRoot->KeyDown(Key::Tab);
  EXPECT_EQ(uiRoot->KeyFocus(), &yes) << "the window's only control";
  uiRoot->KeyDown(Key::Space);
  EXPECT_EQ(yesClicks, 1);

  Tap(yes);
  EXPECT_EQ(uiRoot->KeyFocus(), nullptr);
  EXPECT_FALSE(yes.keyFocused);
}

TEST(UiScript, KeyNamesOfTheKeyboard) {
  EXPECT_EQ(ParseKeyName("shift-tab"), Key::BackTab);
  EXPECT_EQ(ParseKeyName("space"), Key::Space);
}
