// The SDL window on the offscreen driver: real SDL input events reach widgets through the
// letterbox mapping, a modal layer blocks what is under it, frames render real pixels,
// screenshots and scripts run, and window events become application pause, focus and quit.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/app.h"
#include "platform/sdl/png.h"
#include "platform/sdl/window.h"
#include "platform/ui/ui_root.h"
#include "platform/ui/package.h"
#include "platform/wall_clock.h"

using namespace dd::platform;
using namespace dd::platform::sdl;
using dd::platform::ui::Button;
using dd::platform::ui::UiRoot;
using dd::platform::ui::Panel;
using dd::platform::ui::Vec2;

namespace {

const std::filesystem::path kData = std::filesystem::path(DD_TEST_DATA_DIR) / "platform/data";

// Where LifeLog writes: a borrowed pointer to the running test's own vector. The hooks use it
// without a null check, so it must be set before a LifeLog can receive an application event.
std::vector<std::string>* gLife = nullptr;

class LifeLog : public Component {
 protected:
  void OnApplicationPause(bool paused) override { gLife->push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focused) override { gLife->push_back(focused ? "focus" : "blur"); }
  void OnApplicationQuit() override { gLife->push_back("quit"); }
};

struct Pixel {
  int r, g, b;
};

// Reads one pixel of a tightly packed RGBA image and drops the alpha. In a 1080-wide image (100,
// 480) starts at byte (480 * 1080 + 100) * 4 = 2074000. Nothing is clamped, so the point must lie
// inside the image.
Pixel At(const RgbaImage& img, int x, int y) {
  const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
  return {p[0], p[1], p[2]};
}

// Counts colours over a sample, so the result is a lower bound: fit for "more than 50" checks, not
// for exact ones. An image without pixels gives 0.
std::size_t DistinctColours(const RgbaImage& img) {
  std::set<std::uint32_t> seen;
  // A step of 28 bytes is one pixel in seven: the 518400 pixels of a 540 x 960 frame give 74058
  // samples.
  for (std::size_t i = 0; i + 3 < img.rgba.size(); i += 4 * 7)
    seen.insert((std::uint32_t{img.rgba[i]} << 16) | (std::uint32_t{img.rgba[i + 1]} << 8) | img.rgba[i + 2]);
  return seen.size();
}

// Builds a world with the Test/Main component under a UiRoot, shown in an offscreen window and
// driven by an App. Tests act through `app` or the SDL queue and read the outcome from widget
// callbacks, `life` or captured pixels. A failed assertion in SetUp keeps the test body from
// running.
struct SdlFixture : ::testing::Test {
  void SetUp() override {
    gLife = &life;
    WindowOptions o;
    o.offscreen = true;
    std::string err;
    window = Window::Create(o, &err);
    ASSERT_NE(window, nullptr) << err;
    uiRoot = &ui::CreateWidget<UiRoot>(world, "UIRoot");
    uiRoot->gameObject().AddComponent<LifeLog>();
    main = lib.CreateComponent(world, "Test", "Main", &uiRoot->gameObject());
    ASSERT_NE(main, nullptr);
    app = std::make_unique<App>(world, UiRootNamed(world), *window);
    // The tests click and sample at the widgets' screenRect, so a layout has to come first.
    uiRoot->Layout();
  }
  void TearDown() override { gLife = nullptr; }

  // Finds a widget of Main by name. Both lookups are dereferenced directly, so the name must exist
  // below Main and its object must carry a W.
  template <typename W>
  W& Get(const std::string& name) {
    return *main->FindDescendant(name)->GetComponent<W>();
  }
  // A full click at a point in design units, not window pixels. The press is pumped before the
  // release is queued, so the two are handled in separate pumps, and both are done when this
  // returns.
  void Click(Vec2 design) {
    app->PushPointer(design, true);
    app->Events().Pump();
    app->PushPointer(design, false);
    app->Events().Pump();
  }
  // Only queues the event; it takes effect at the next Pump or Run.
  void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->Id();
    e.window.event = event;
    SDL_PushEvent(&e);
  }

  // Members are destroyed from the last to the first: `app` goes before the window and world it
  // was built on, and `life` outlives the world whose components log into it.
  std::vector<std::string> life;
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  ui::PackageLibrary lib{kData / "ui"};
  std::unique_ptr<Window> window;
  UiRoot* uiRoot = nullptr;
  GameObject* main = nullptr;
  std::unique_ptr<App> app;
};

}  // namespace

TEST(LetterboxTest, KeepsTheDesignAspectWithBars) {
  struct Case {
    int w, h;
    Letterbox want;
  };
  // The scale is the smaller of the two side ratios and the spare room is split evenly between two
  // bars. For 1920 x 1080: min(1920 / 540, 1080 / 960) = 1.125, so the picture is 540 * 1.125 =
  // 607.5 wide and starts at (1920 - 607.5) / 2 = 656.25.
  const Case cases[] = {
      {540, 960, {1.0f, 0, 0, 540, 960}},
      {1080, 1920, {2.0f, 0, 0, 1080, 1920}},
      {1080, 960, {1.0f, 270, 0, 540, 960}},   // wide: bars left and right
      {540, 1200, {1.0f, 0, 120, 540, 960}},   // tall: bars above and below
      {1920, 1080, {1.125f, 656.25f, 0, 607.5f, 1080}},
  };
  for (const Case& c : cases) {
    Letterbox lb = ComputeLetterbox(c.w, c.h, {540, 960});
    EXPECT_FLOAT_EQ(lb.scale, c.want.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(lb.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(lb.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(lb.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(lb.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(PngTest, EncodesAndDecodesPixelsExactly) {
  RgbaImage img;
  img.width = 7;
  img.height = 5;
  // i ends at 34, so the largest products are 34 * 7 = 238 and 34 * 5 = 170 and no byte wraps. The
  // first pixel has alpha 0 but green 255, which a codec that premultiplied its colours would
  // lose.
  for (int i = 0; i < 7 * 5; ++i)
    img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i), 3, static_cast<std::uint8_t>(i * 5)});
  std::string err;
  auto back = DecodePng(EncodePng(img), &err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(back->width, 7);
  EXPECT_EQ(back->height, 5);
  EXPECT_EQ(back->rgba, img.rgba);
  EXPECT_FALSE(DecodePng({1, 2, 3}, &err));
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", img, &err));
}

TEST_F(SdlFixture, InjectedMouseEventsReachTheButtonThroughTheLetterbox) {
  auto& ok = Get<Button>("okBtn");
  int clicks = 0;
  ok.onClick.Add([&clicks] { ++clicks; });
  Click(ok.screenRect.Center());
  EXPECT_EQ(clicks, 1);

  // Raw events at the window position of the button, as a mouse would send them.
  Vec2 w = window->DesignToWindow(ok.screenRect.Center());
  // This path starts from window pixels, so Pump has to map them back to design units. Cutting the
  // position to int moves it by less than a pixel.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window->Id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<int>(w.x);
    e.button.y = static_cast<int>(w.y);
    SDL_PushEvent(&e);
  }
  app->Events().Pump();
  EXPECT_EQ(clicks, 2);

  // A wider window adds bars at the sides: the button moves on the window, clicks follow it,
  // and a click in a bar hits nothing.
  SDL_SetWindowSize(window->Native(), 1080, 960);
  app->Events().Pump();
  Vec2 moved = window->DesignToWindow(ok.screenRect.Center());
  // From 540 to 1080 wide at the same height the scale stays 1, so the picture shifts by one bar:
  // (1080 - 540) / 2 = 270.
  EXPECT_FLOAT_EQ(moved.x, w.x + 270.0f);
  Click(ok.screenRect.Center());
  EXPECT_EQ(clicks, 3);
  // Window x 100 lies in the 270 pixel left bar and maps to 100 - 270 = -170: outside the design
  // area, not clamped to its edge.
  EXPECT_LT(window->WindowToDesign(100, 200).x, 0.0f);

  // A touch at the same place clicks it too (fingers come in window fractions).
  Vec2 at = window->DesignToWindow(ok.screenRect.Center());
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / 1080.0f;
    e.tfinger.y = at.y / 960.0f;
    SDL_PushEvent(&e);
  }
  app->Events().Pump();
  EXPECT_EQ(clicks, 4);
}

TEST_F(SdlFixture, AModalPopUpBlocksTheButtonUnderIt) {
  auto& ok = Get<Button>("okBtn");
  int clicks = 0;
  ok.onClick.Add([&clicks] { ++clicks; });
  main->FindDescendant("confirmPopup")->SetActive(true);
  int dimTaps = 0;
  Get<Panel>("dim").onClick.Add([&dimTaps] { ++dimTaps; });
  auto& yes = Get<Button>("yesBtn");
  int yesClicks = 0;
  yes.onClick.Add([&yesClicks] { ++yesClicks; });
  // The popup was inactive when SetUp laid out the tree, so its rectangles are computed now,
  // before the clicks use them.
  uiRoot->Layout();
  Click(ok.screenRect.Center());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(dimTaps, 1);
  Click(yes.screenRect.Center());
  EXPECT_EQ(yesClicks, 1);
}

TEST_F(SdlFixture, ARenderedFrameHasTheWidgetsPixels) {
  window->RenderFrame(*uiRoot);
  // Captured between drawing and presenting, because SDL does not define the back buffer's
  // contents after a present.
  RgbaImage img = window->Capture();
  window->Present();
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  EXPECT_GT(DistinctColours(img), 50u) << "gradients, rounded edges and text, not a flat fill";

  // The OK button is blue inside; the background around it is dark.
  auto& ok = Get<Button>("okBtn");
  // At 540 x 960 the scale is 1 and there are no bars, so design coordinates index the image
  // directly.
  Pixel inButton = At(img, static_cast<int>(ok.screenRect.x + 12), static_cast<int>(ok.screenRect.Center().y));
  EXPECT_GT(inButton.b, inButton.r + 60) << inButton.r << "," << inButton.g << "," << inButton.b;
  Pixel beside = At(img, static_cast<int>(ok.screenRect.x - 20), static_cast<int>(ok.screenRect.Center().y));
  EXPECT_LT(beside.r + beside.g + beside.b, 200);

  // The title's glyphs are light pixels in its box; "delve" in gold makes some of them yellow.
  auto& title = *main->FindDescendant("title")->GetComponent<ui::Text>();
  int light = 0, gold = 0;
  for (int y = static_cast<int>(title.screenRect.y); y < static_cast<int>(title.screenRect.Bottom()); ++y)
    for (int x = static_cast<int>(title.screenRect.x); x < static_cast<int>(title.screenRect.Right()); ++x) {
      Pixel p = At(img, x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++light;
      if (p.r > 200 && p.g > 150 && p.b < 110) ++gold;
    }
  EXPECT_GT(light, 50);
  EXPECT_GT(gold, 50);

  // In a wider window the sides are black bars.
  SDL_SetWindowSize(window->Native(), 1080, 960);
  app->Events().Pump();
  window->RenderFrame(*uiRoot);
  img = window->Capture();
  window->Present();
  ASSERT_EQ(img.width, 1080);
  // The picture now covers x 270 to 810: x 100 is in the left bar, x 540 in the middle of the
  // picture.
  Pixel bar = At(img, 100, 480);
  EXPECT_EQ(bar.r + bar.g + bar.b, 0);
  Pixel inside = At(img, 540, 5);
  EXPECT_GT(inside.r + inside.g + inside.b, 0);
}

TEST_F(SdlFixture, OnlyAChangedFrameIsDrawnAgain) {
  EXPECT_TRUE(window->RenderIfChanged(*uiRoot)) << "the first frame";
  EXPECT_FALSE(window->RenderIfChanged(*uiRoot)) << "the same again, drawn in one pass with the first";
  EXPECT_FALSE(window->RenderIfChanged(*uiRoot)) << "a still screen";
  // What any widget shows is a change: a text, a colour, a place, a widget hidden.
  auto& title = *main->FindDescendant("title")->GetComponent<ui::Text>();
  auto& ok = Get<Button>("okBtn");
  // Applied one after another without being undone, and with no call to Layout here:
  // RenderIfChanged itself has to notice the difference.
  const std::vector<std::function<void()>> changes = {
      [&] { title.SetText(title.GetText() + "!"); },
      [&] { ok.style.fill = ui::Color{0.9f, 0.1f, 0.1f, 1.0f}; },
      [&] { ok.rect.position.x += 3.0f; },
      [&] { ok.SetVisible(false); },
  };
  // Taken before the button moves. Moving it 3 units to the right leaves this point 12 - 3 = 9
  // units inside its left edge, so it still samples the button.
  const int px = static_cast<int>(ok.screenRect.x + 12), py = static_cast<int>(ok.screenRect.Center().y);
  Pixel hidden{};
  for (std::size_t i = 0; i < changes.size(); ++i) {
    changes[i]();
    EXPECT_TRUE(window->RenderIfChanged(*uiRoot)) << "change " << i;
    // Only the last change hides the button, so this pixel shows what lies behind it.
    if (i + 1 == changes.size()) hidden = At(window->Capture(), px, py);
    EXPECT_FALSE(window->RenderIfChanged(*uiRoot)) << "after change " << i;
    EXPECT_FALSE(window->RenderIfChanged(*uiRoot)) << "still after change " << i;
  }
  // The frame drawn is the changed one: the button shown again is in its pixels.
  ok.SetVisible(true);
  ASSERT_TRUE(window->RenderIfChanged(*uiRoot));
  Pixel shown = At(window->Capture(), px, py);
  EXPECT_NE(shown.r + shown.g + shown.b, hidden.r + hidden.g + hidden.b);
  window->Present();
  EXPECT_TRUE(window->RenderIfChanged(*uiRoot, true)) << "an exposed window is drawn whatever it shows";

  // The loop presents only changed frames; exposing the window draws it again.
  app->Events().Pump();
  (void)app->Events().TakeRedraw();
  // The pending redraw was taken first: one left over from the window's earlier events would make
  // this run draw although nothing changed. Run(1) plays one frame and returns the number played.
  EXPECT_EQ(app->Run(1), 1);
  EXPECT_FALSE(app->Drew());
  EXPECT_EQ(app->Run(1), 1);
  EXPECT_FALSE(app->Drew());
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_EQ(app->Run(1), 1);
  EXPECT_TRUE(app->Drew());
}

TEST_F(SdlFixture, ScriptsClickTypeAndTakeScreenshots) {
  int clicks = 0, backs = 0;
  Get<Button>("okBtn").onClick.Add([&clicks] { ++clicks; });
  uiRoot->onBack.Add([&backs] { ++backs; });
  // The process id keeps test processes that run at the same time apart; a folder left under the
  // same id is cleared first.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dd_shots_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);

  ScriptResult r = app->RunScriptFile(kData / "scripts/smoke.ui", dir);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(backs, 1);
  EXPECT_EQ(Get<ui::TextInput>("nameInput").GetText(), "Ada");
  EXPECT_FALSE(Get<ui::Toggle>("music").IsOn());
  EXPECT_GE(app->Loop().StepsRun(), 15 + 8);
  ASSERT_EQ(r.shots.size(), 2u);
  for (const auto& shot : r.shots) {
    std::string err;
    auto img = ReadPng(shot, &err);
    ASSERT_TRUE(img) << shot << ": " << err;
    EXPECT_EQ(img->width, 540);
    EXPECT_GT(DistinctColours(*img), 50u) << shot;
  }

  ui::Script bad;
  ui::ScriptStep step;
  step.kind = ui::ScriptStep::Kind::Click;
  step.arg = "confirmPopup";  // hidden
  step.line = 4;
  bad.steps.push_back(step);
  r = app->RunScript(bad, dir);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "line 4: no visible widget 'confirmPopup'");
  r = app->RunScriptFile(kData / "scripts/none.ui", dir);
  EXPECT_FALSE(r.ok);
  std::filesystem::remove_all(dir);
}

// Losing the focus and being minimised both count as background, and pause or resume is sent only
// when that combined state changes. The queue traces as: focus lost gives blur and pause,
// minimised and restored give nothing, focus gained gives focus and resume, and the last pair
// gives one pause and one resume.
TEST_F(SdlFixture, WindowEventsBecomePauseFocusAndQuit) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already in the background: no second pause
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);   // still unfocused
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  app->Events().Pump();
  EXPECT_EQ(life, (std::vector<std::string>{"blur", "pause", "focus", "resume", "pause", "resume"}));
  EXPECT_FALSE(app->Events().InBackground());

  life.clear();
  EXPECT_EQ(app->Run(3), 3);
  EXPECT_EQ(life, std::vector<std::string>{"quit"}) << "the end of the run is a quit";
  app->Quit();
  EXPECT_EQ(life.size(), 1u) << "sent once";

  // A second App keeps its own record of the quit, so the same world can be sent one more.
  App again(world, UiRootNamed(world), *window);
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  life.clear();
  // Run() has no frame limit here, so it is the queued SDL_QUIT that ends it; the queue is read
  // before a frame is counted, hence 0.
  EXPECT_EQ(again.Run(), 0) << "the window was closed before the first frame";
  EXPECT_EQ(life, std::vector<std::string>{"quit"});
}

TEST(RunWindowedTest, RunsAScriptOffscreenOrNamesTheFailingStep) {
  std::vector<std::string> life;
  gLife = &life;
  Random random{1};
  ManualWallClock wall;
  World world{WorldServices{&random, &wall, nullptr}};
  ui::PackageLibrary lib{kData / "ui"};
  auto& uiRoot = ui::CreateWidget<UiRoot>(world, "UIRoot");
  uiRoot.gameObject().AddComponent<LifeLog>();
  ASSERT_NE(lib.CreateComponent(world, "Test", "Main", &uiRoot.gameObject()), nullptr);

  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("dd_run_" + std::to_string(::getpid()));
  RunOptions options;
  options.window.offscreen = true;
  options.script = kData / "scripts/smoke.ui";
  options.screenshotDir = dir;
  std::string err;
  // RunWindowed makes its own window from the options, so no fixture is needed. It returns 0 on
  // success and 1 for a script that cannot be run, with the reason in `err`.
  EXPECT_EQ(RunWindowed(world, options, &err), 0) << err;
  EXPECT_TRUE(std::filesystem::exists(dir / "main.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "after.png"));
  EXPECT_EQ(life, std::vector<std::string>{"quit"});

  options.script = kData / "scripts/none.ui";
  EXPECT_EQ(RunWindowed(world, options, &err), 1);
  EXPECT_NE(err.find("none.ui"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
  // `life` is a local of this test, so the global must not keep its address after the return.
  gLife = nullptr;
}
