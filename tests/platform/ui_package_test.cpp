// UI packages: the test package and every package under assets/ui load, their components
// create every named node with the right widget, controllers switch pages, list templates and
// nested components instantiate, and malformed files are refused with the place of the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/controller.h"
#include "platform/ui/package.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::ui;

namespace {

// The tests build component trees from JSON packages and inspect the live widgets, so parser,
// builder and widget behaviour are checked together. A package is loaded by name from a folder or
// parsed from text, CreateComponent turns one of its components into game objects in the fixture's
// world, and the checks look nodes up by name under the returned root. ExpectAllNamesExist does
// this for a whole component and serves both the test package and the shipped ones. Failures are
// read from two places, the library's LastError and a LogCapture, which has to exist before the
// call it watches.
const std::filesystem::path kTestUi = std::filesystem::path(DD_TEST_DATA_DIR) / "platform/data/ui";
const std::filesystem::path kAssetUi = std::filesystem::path(DD_TEST_DATA_DIR) / "../assets/ui";

// Member order matters: world keeps pointers to random and wall, and loop works on world, so each
// must be declared after what it uses. C++ builds members in this order and destroys them in
// reverse. Each test gets its own set, so no package or object carries over from one test to the
// next.
struct PackageFixture : ::testing::Test {
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  FrameLoop loop{world};
  PackageLibrary lib{kTestUi};
};

// Every node name of the component exists under the created root, counting duplicates (list
// items repeat their template's names, so the created tree has at least as many).
void ExpectAllNamesExist(PackageLibrary& lib, World& world, const std::string& pkg, const std::string& res) {
  // An ASSERT in this helper returns from the helper only, and the caller's loop goes on with the
  // next component. The trace puts the component, such as Test/Popup, into each failure message,
  // which would otherwise not say which one was being built.
  SCOPED_TRACE(pkg + "/" + res);
  // Capturing starts before the build so that an error logged while creating the tree is counted
  // below, even when a root is still returned.
  LogCapture log(LogLevel::Error);
  GameObject* root = lib.CreateComponent(world, pkg, res);
  ASSERT_NE(root, nullptr) << lib.LastError();
  std::vector<std::string> names = lib.NodeNames(pkg, res);
  ASSERT_FALSE(names.empty());
  // NodeNames puts the component's own root first. The root is not its own descendant, so it is
  // compared here and the loop starts at 1.
  EXPECT_EQ(names.front(), root->Name());
  for (std::size_t i = 1; i < names.size(); ++i) EXPECT_NE(root->FindDescendant(names[i]), nullptr) << names[i];
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.AllText();
  // The root was created without a parent, so nothing else removes it; destroying it keeps one
  // component's nodes out of the world when the next is built.
  world.Destroy(*root);
}

}  // namespace

TEST_F(PackageFixture, TestPackageCreatesEveryNamedWidget) {
  const Package* pkg = lib.Load("Test");
  ASSERT_NE(pkg, nullptr) << lib.LastError();
  // Comparing pointers shows that the second call hands back the same Package rather than parsing
  // the file again.
  EXPECT_EQ(lib.Load("Test"), pkg) << "loaded once";
  EXPECT_EQ(pkg->ComponentNames(), (std::vector<std::string>{"Main", "Popup", "Row"}));
  for (const auto& res : pkg->ComponentNames()) ExpectAllNamesExist(lib, world, "Test", res);

  GameObject* main = lib.CreateComponent(world, "Test", "Main");
  ASSERT_NE(main, nullptr);
  // Pairs a node name with a test for its widget type. The type is a template argument and can't
  // be stored in a table, so each row wraps it in a lambda; these capture nothing and therefore
  // convert to the plain function pointer.
  struct Expect {
    const char* name;
    bool (*is)(const GameObject&);
  };
  const Expect kinds[] = {
      {"title", [](const GameObject& o) { return o.GetComponent<Text>() != nullptr; }},
      {"okBtn", [](const GameObject& o) { return o.GetComponent<Button>() != nullptr; }},
      {"volume", [](const GameObject& o) { return o.GetComponent<Slider>() != nullptr; }},
      {"music", [](const GameObject& o) { return o.GetComponent<Toggle>() != nullptr; }},
      {"nameInput", [](const GameObject& o) { return o.GetComponent<TextInput>() != nullptr; }},
      {"langCombo", [](const GameObject& o) { return o.GetComponent<ComboBox>() != nullptr; }},
      {"items", [](const GameObject& o) { return o.GetComponent<List>() != nullptr; }},
      {"secondIcon", [](const GameObject& o) { return o.GetComponent<Image>() != nullptr; }},
      {"confirmPopup", [](const GameObject& o) { return o.GetComponent<Panel>() != nullptr; }},
  };
  for (const Expect& e : kinds) {
    GameObject* o = main->FindDescendant(e.name);
    // This has to be an ASSERT, since the next line dereferences the node.
    ASSERT_NE(o, nullptr) << e.name;
    EXPECT_TRUE(e.is(*o)) << e.name;
  }

  // Values from the file, styles merged from defaults, classes (in order) and the node.
  auto* ok = main->FindDescendant("okBtn")->GetComponent<Button>();
  EXPECT_EQ(ok->label, "OK");
  EXPECT_FLOAT_EQ(ok->style.radius, 12.0f);
  EXPECT_EQ(ok->rect, Placement::Anchored(AnchorPreset::Top, {0, 120}, {240, 72}));
  auto* off = main->FindDescendant("offBtn")->GetComponent<Button>();
  EXPECT_FALSE(off->interactable);
  // The fill's red byte is 0xd9, or 217, and colours are held as fractions, so about 0.851 is
  // expected.
  EXPECT_NEAR(off->style.fill.r, 0xd9 / 255.0f, 1e-6) << "the later class wins";
  EXPECT_FLOAT_EQ(main->FindDescendant("title")->GetComponent<Text>()->fontSize, 30.0f);
  EXPECT_FLOAT_EQ(main->FindDescendant("rowTitle")->GetComponent<Text>()->fontSize, 22.0f) << "type default";
  EXPECT_FLOAT_EQ(main->FindDescendant("volume")->GetComponent<Slider>()->Value(), 0.5f);
  EXPECT_TRUE(main->FindDescendant("music")->GetComponent<Toggle>()->IsOn());
  auto* combo = main->FindDescendant("langCombo")->GetComponent<ComboBox>();
  EXPECT_EQ(combo->SelectedText(), "English");
  EXPECT_EQ(main->FindDescendant("nameInput")->GetComponent<TextInput>()->maxLength, 12);

  // The list made its items from the template; more can be made by code.
  auto* list = main->FindDescendant("items")->GetComponent<List>();
  // Three items come from the file, so index 2 is the last one. Finding rowBtn inside it shows
  // that the template was built in full for the last item too, not just for the first.
  EXPECT_EQ(list->NumItems(), 3);
  EXPECT_NE(list->ItemAt(2)->FindDescendant("rowBtn"), nullptr);
  list->SetNumItems(5);
  EXPECT_EQ(list->NumItems(), 5);

  // The nested pop-up is named by the referring node and hidden as it says.
  GameObject* popup = main->FindDescendant("confirmPopup");
  // FindDescendant returned the pop-up although it is inactive, so code can look up hidden windows
  // and their children before showing them.
  EXPECT_FALSE(popup->ActiveSelf());
  EXPECT_NE(popup->FindDescendant("yesBtn"), nullptr);
  auto* ts = popup->GetComponent<Transitions>();
  ASSERT_NE(ts, nullptr);
  EXPECT_EQ(ts->Names(), (std::vector<std::string>{"close", "open"}));
}

TEST_F(PackageFixture, ControllersShowTheChildrenOfTheSelectedPage) {
  // No Load call is needed first: CreateComponent brings in the package it is given by name.
  GameObject* main = lib.CreateComponent(world, "Test", "Main");
  ASSERT_NE(main, nullptr);
  GameObject* area = main->FindDescendant("tabArea");
  Controller* tab = FindController(*area, "tab");
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->Pages(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(tab->SelectedPage(), "first");
  GameObject* first = area->FindChild("firstPane");
  GameObject* second = area->FindChild("secondPane");
  EXPECT_TRUE(first->ActiveSelf());
  EXPECT_FALSE(second->ActiveSelf());

  std::vector<int> changes;
  // The handler is added after the build, so the initial selection of "first" is not recorded.
  tab->onChanged.Add([&changes](int i) { changes.push_back(i); });
  EXPECT_TRUE(tab->SetSelectedPage("second"));
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_TRUE(second->ActiveSelf());
  // Selecting the current page again succeeds but runs no handler. An unknown page name, or index
  // 2 where only 0 and 1 exist, returns false and leaves the selection alone. Of these four calls
  // only the first changes anything, hence the single entry 1 in changes.
  EXPECT_TRUE(tab->SetSelectedPage("second"));
  EXPECT_FALSE(tab->SetSelectedPage("third"));
  EXPECT_FALSE(tab->SetSelectedIndex(2));
  EXPECT_EQ(changes, std::vector<int>{1}) << "handlers run on a change only";
  EXPECT_EQ(FindController(*area, "nope"), nullptr);
}

TEST_F(PackageFixture, TransitionsOfAPackageAnimateTheComponent) {
  GameObject* popup = lib.CreateComponent(world, "Test", "Popup");
  ASSERT_NE(popup, nullptr);
  auto* root = popup->GetComponent<Panel>();
  auto* box = popup->FindChild("box")->GetComponent<Panel>();
  bool opened = false;
  // Play applies the starting values at once: the two checks after it see scale 0.7 and alpha 0
  // before a single frame has run.
  ASSERT_TRUE(popup->GetComponent<Transitions>()->Play("open", [&opened] { opened = true; }));
  EXPECT_FLOAT_EQ(box->rect.scale.x, 0.7f);
  EXPECT_FLOAT_EQ(root->alpha, 0.0f);
  // Stopping game time separates the two clocks. After 30 frames the fade has ended at alpha 1
  // while the scale still stands at 0.7, and the callback has not run because it waits for the
  // last tween of the transition. With the time scale back at 1, another 30 frames finish the
  // scale and then opened is set.
  world.SetTimeScale(0.0f);  // the fade runs on real time, the scale on game time
  loop.RunFrames(30);
  EXPECT_NEAR(root->alpha, 1.0f, 1e-4);
  EXPECT_FLOAT_EQ(box->rect.scale.x, 0.7f);
  EXPECT_FALSE(opened);
  world.SetTimeScale(1.0f);
  loop.RunFrames(30);
  EXPECT_FLOAT_EQ(box->rect.scale.x, 1.0f);
  EXPECT_TRUE(opened);
}

TEST_F(PackageFixture, MalformedPackagesAreRefusedWithThePlace) {
  struct Case {
    const char* what;
    const char* json;
    const char* message;
  };
  // Each text is meant to hold one fault, so that the expected message can't be hidden by another.
  // The second row gives the package name "Bad", which matches the name passed to LoadFromText,
  // and so fails on the absent components; the third fails on the name itself. Places read from
  // the outside in: components.A.children[0] (t).visible is the component, the child's index, its
  // name if it has one, then the setting.
  const Case cases[] = {
      {"not JSON", "{", "parse error"},
      {"no components", R"({"package": "Bad"})", "components"},
      {"another package's name", R"({"package": "Other", "components": {}})", "not 'Bad'"},
      {"unknown top-level key", R"({"theme": "dark", "components": {}})", "Bad.json: theme: unknown package setting"},
      {"unknown type", R"({"components": {"A": {"type": "window"}}})", "components.A.type: unknown type 'window'"},
      {"unknown node key", R"({"components": {"A": {"type": "panel", "colour": "red"}}})", "components.A.colour: unknown node setting"},
      {"bad colour", R"({"components": {"A": {"type": "panel", "style": {"fill": "blu"}}}})", "style.fill: unknown colour 'blu'"},
      {"unknown style key", R"({"components": {"A": {"type": "panel", "style": {"size": 3}}}})", "style.size: unknown style setting"},
      {"unknown class", R"({"components": {"A": {"type": "panel", "class": "big"}}})", "unknown style 'big'"},
      {"bad anchor", R"({"components": {"A": {"type": "panel", "rect": {"anchor": "middle"}}}})", "unknown anchor 'middle'"},
      {"bad rect pair", R"({"components": {"A": {"type": "panel", "rect": {"size": [1, 2, 3]}}}})", "rect.size: expected [x, y]"},
      {"missing reference", R"({"components": {"A": {"ref": "B"}}})", "no component 'B'"},
      {"missing item template", R"({"components": {"A": {"type": "list", "item": "Row"}}})", "no component 'Row'"},
      {"child in a wrong place",
       R"({"components": {"A": {"type": "panel", "children": [{"type": "text", "name": "t", "visible": "no"}]}}})",
       "components.A.children[0] (t).visible: expected true or false"},
      {"controller naming no child",
       R"({"components": {"A": {"type": "panel", "controllers": {"c": {"pages": ["p"], "show": {"p": ["ghost"]}}}}}})",
       "controllers.c.show.p: no child 'ghost'"},
      {"controller selecting no page",
       R"({"components": {"A": {"type": "panel", "controllers": {"c": {"pages": ["p"], "selected": "q"}}}}})", "no page 'q'"},
      {"bad easing",
       R"({"components": {"A": {"type": "panel", "transitions": {"open": [{"property": "alpha", "to": 1, "easing": "wobble"}]}}}})",
       "unknown easing 'wobble'"},
      {"tween without a target value",
       R"({"components": {"A": {"type": "panel", "transitions": {"open": [{"property": "alpha"}]}}}})", "needs a 'to' value"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps a message logged by an earlier one from satisfying this
    // one's check. Messages are matched as substrings, so wording around them may change freely.
    LogCapture log(LogLevel::Error);
    EXPECT_EQ(lib.LoadFromText("Bad", c.json), nullptr) << c.what;
    EXPECT_NE(lib.LastError().find(c.message), std::string::npos) << c.what << ": " << lib.LastError();
    EXPECT_TRUE(log.Contains(c.message)) << c.what;
  }
  EXPECT_EQ(lib.Load("NoSuchPackage"), nullptr);
  LogCapture log(LogLevel::Error);
  // Here the package itself is good and just the component is absent, so the failure comes from
  // creation and is looked for in the log.
  EXPECT_EQ(lib.CreateComponent(world, "Test", "NoSuchThing"), nullptr);
  EXPECT_TRUE(log.Contains("no component 'NoSuchThing'"));
}

TEST_F(PackageFixture, EveryAssetPackageLoadsAndBuilds) {
  // The fixture's library reads the test folder, so the shipped packages need one of their own;
  // the world is still the fixture's.
  PackageLibrary assets{kAssetUi};
  int packages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kAssetUi)) {
    if (entry.path().extension() != ".json") continue;
    // A package is loaded by its file name without the extension, so a new JSON file in the folder
    // is tested without being listed here.
    std::string name = entry.path().stem().string();
    const Package* pkg = assets.Load(name);
    ASSERT_NE(pkg, nullptr) << assets.LastError();
    for (const auto& res : pkg->ComponentNames()) ExpectAllNamesExist(assets, world, name, res);
    ++packages;
  }
  // Without this, a folder holding no JSON files would pass with nothing checked.
  EXPECT_GE(packages, 1);
}
