// The layout check: a fresh game in an offscreen window, the script's steps, an audit per shot.
#include "app/layout_check.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/game_setup.h"
#include "framework/dialog.h"
#include "framework/load_manager.h"
#include "game/assets.h"
#include "game/game_hub.h"
#include "game/presentation_screens.h"
#include "game/save/db.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/app.h"
#include "platform/sdl/png.h"
#include "platform/sdl/window.h"
#include "platform/settings_store.h"
#include "platform/ui/sprites.h"
#include "platform/wall_clock.h"

namespace dd::app {

namespace ui = platform::ui;
namespace sdl = platform::sdl;

namespace {

// A game world of its own with a memory save, a still wall clock and a fixed seed, in an
// offscreen window.
struct CheckedGame {
  explicit CheckedGame(const LayoutCheckOptions& o) : random(o.seed) {
    framework::LoadManager::instance().SetAssetRoot(game::AssetDir());
    game::RegisterGameScene(world, WindowSceneSettings(false, nullptr));
    if (o.awaySeconds > 0)
      store.SetInt(game::kPassedTimeStoreKey, static_cast<std::int32_t>(wall.UnixSeconds() - o.awaySeconds));
    world.LoadScene(game::kGameSceneName);
    sdl::WindowOptions w;
    w.offscreen = true;
    w.width = o.width;
    w.height = o.height;
    window = sdl::Window::Create(w, &error);
    if (window) app = std::make_unique<sdl::App>(world, sdl::UiRootNamed(world, game::kUiRootName), *window);
  }
  ~CheckedGame() {
    if (app) app->Quit();
    framework::SDialogManager::instance().Clear();
  }
  ui::UiRoot* Root() { return ui::FindWidget<ui::UiRoot>(world, game::kUiRootName); }

  platform::MemorySettingsStore store;
  platform::ManualWallClock wall{1'750'000'000};
  platform::Random random;
  platform::World world{platform::WorldServices{&random, &wall, &store}};
  std::unique_ptr<sdl::Window> window;
  std::unique_ptr<sdl::App> app;
  std::string error;
};

ui::Color PixelAt(const sdl::RgbaImage& img, int x, int y) {
  const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
}

// The background is the mean of the frame drawn without texts; the text's colour is the drawn
// pixel that differs most from it among those the text changed (the core of a glyph, past the
// blended edges).
std::optional<float> TextContrast(const sdl::RgbaImage& shown, const sdl::RgbaImage& under, const sdl::Letterbox& lb,
                                  const ui::Rect& r) {
  if (shown.width != under.width || shown.height != under.height || shown.width == 0) return std::nullopt;
  int x0 = std::clamp(static_cast<int>(std::floor(lb.x + r.x * lb.scale)), 0, shown.width - 1);
  int y0 = std::clamp(static_cast<int>(std::floor(lb.y + r.y * lb.scale)), 0, shown.height - 1);
  int x1 = std::clamp(static_cast<int>(std::ceil(lb.x + r.Right() * lb.scale)), x0 + 1, shown.width);
  int y1 = std::clamp(static_cast<int>(std::ceil(lb.y + r.Bottom() * lb.scale)), y0 + 1, shown.height);
  double sum[3] = {0, 0, 0};
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      ui::Color c = PixelAt(under, x, y);
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
      ++n;
    }
  ui::Color bg{static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n), 1};
  float best = 0.0f;
  bool any = false;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      ui::Color a = PixelAt(shown, x, y), b = PixelAt(under, x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.06f) continue;
      any = true;
      best = std::max(best, ui::ContrastRatio(a, bg));
    }
  if (!any) return std::nullopt;
  return best;
}

std::string Stem(const std::filesystem::path& p) { return p.stem().string(); }

// The script's "# away SECONDS" line, 0 without one.
std::int64_t AwaySecondsOf(const std::filesystem::path& script) {
  std::ifstream in(script, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view kTag = "# away ";
    if (line.rfind(kTag, 0) == 0) {
      try {
        return std::max<std::int64_t>(0, std::stoll(line.substr(kTag.size())));
      } catch (const std::exception&) {
        return 0;
      }
    }
  }
  return 0;
}

// Whether step `at` of the script is its last step.
bool FinalShotIs(const std::filesystem::path& script, std::size_t at) {
  std::ifstream in(script, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto parsed = ui::ParseScript(ss.str(), error);
  return parsed && at + 1 == parsed->steps.size();
}

// Where a check's own script shots go: under the output folder, one folder per script and size.
std::filesystem::path ShotDir(const std::filesystem::path& script, const LayoutCheckOptions& o, const char* pass) {
  std::filesystem::path base = o.outDir.empty() ? std::filesystem::temp_directory_path() / "deepdelve-layout-check" : o.outDir;
  return base / "shots" / (Stem(script) + "-" + std::to_string(o.width) + "x" + std::to_string(o.height) + "-" + pass);
}

// Audits the screen as it is now.
ScreenReport AuditScreen(CheckedGame& g, const ui::VisibilityClock& clock, const std::string& script,
                         const std::string& shot, const LayoutCheckOptions& o) {
  ScreenReport r{script, shot, o.width, o.height, {}, {}};
  ui::UiRoot* root = g.Root();
  if (root == nullptr) {
    r.findings.push_back({"no screen", "", "no UI root"});
    return r;
  }
  sdl::SdlDrawContext& draw = g.window->Draw();
  ui::AuditDrawContext audit(draw, draw, &ui::SpriteLibrary::Shared());
  g.window->RenderFrame(*root, &audit);
  sdl::RgbaImage shown = g.window->Capture();
  ui::AuditDrawContext bare(draw, draw, &ui::SpriteLibrary::Shared());
  bare.drawTexts = false;
  g.window->RenderFrame(*root, &bare);
  sdl::RgbaImage under = g.window->Capture();
  g.window->Present();
  sdl::Letterbox lb = g.window->CurrentLetterbox();

  ui::AuditSettings settings;
  settings.designArea = {0, 0, root->designSize.x, root->designSize.y};
  auto add = [&r](std::vector<ui::AuditFinding> f) { r.findings.insert(r.findings.end(), f.begin(), f.end()); };
  add(ui::AuditTextPlacement(audit, settings));
  add(ui::AuditContrast(audit, [&](const ui::Rect& d) { return TextContrast(shown, under, lb, d); }, settings));
  add(ui::AuditWindowOrder(root->gameObject(), clock));
  if (platform::GameObject* top = ui::TopmostWindow(root->gameObject()); top && !ui::TopmostCloseControl(root->gameObject()))
    r.findings.push_back({"no close", ui::WidgetPath(*top), "the topmost window has no visible close control"});

  if (!r.findings.empty() && !o.outDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.outDir, ec);
    r.image = o.outDir / (script + "-" + shot + "-" + std::to_string(o.width) + "x" + std::to_string(o.height) + ".png");
    (void)sdl::WritePng(r.image, shown);
  }
  return r;
}

}  // namespace

namespace {

// Presses Esc on the game as it is: a finding when the topmost window stays open.
void PressEscOnTopWindow(CheckedGame& g, const std::filesystem::path& script, const std::string& shot,
                         const LayoutCheckOptions& o, std::vector<ScreenReport>& out) {
  ui::UiRoot* root = g.Root();
  if (root == nullptr) return;
  root->Layout();
  platform::GameObject* top = ui::TopmostWindow(root->gameObject());
  if (top == nullptr) return;
  const std::string window = ui::WidgetPath(*top);
  ui::Script esc;
  esc.steps.push_back({ui::ScriptStep::Kind::Key, "esc", 0.0, 0, ui::Key::Escape, 0});
  esc.steps.push_back({ui::ScriptStep::Kind::Wait, "", 1.0, 0, ui::Key::Other, 0});
  (void)g.app->RunScript(esc, ShotDir(script, o, "back"));
  if ((root = g.Root()) == nullptr) return;
  root->Layout();
  platform::GameObject* now = ui::TopmostWindow(root->gameObject());
  if (now != nullptr && ui::WidgetPath(*now) == window)
    out.push_back({Stem(script), shot, o.width, o.height, {{"no close", window, "Esc leaves the window open"}}, {}});
}

}  // namespace

std::vector<ScreenReport> CheckScriptScreens(const std::filesystem::path& script, const LayoutCheckOptions& options) {
  LayoutCheckOptions o = options;
  if (o.awaySeconds == 0) o.awaySeconds = AwaySecondsOf(script);
  std::vector<ScreenReport> out;
  auto game = std::make_unique<CheckedGame>(o);
  CheckedGame& g = *game;
  if (!g.app) {
    out.push_back({Stem(script), "", o.width, o.height, {{"no window", "", g.error}}, {}});
    return out;
  }
  ui::VisibilityClock clock;
  if (ui::UiRoot* root = g.Root()) {
    root->Layout();
    clock.Tick(root->gameObject());
  }
  // Shots that show a window, by step, for the Esc check.
  std::vector<std::pair<std::size_t, std::string>> windowShots;
  sdl::ScriptResult result = g.app->RunScriptFile(script, ShotDir(script, o, "audit"), [&](const ui::ScriptStep& step, std::size_t i) {
    ui::UiRoot* root = g.Root();
    if (root == nullptr) return true;
    root->Layout();
    if (step.kind == ui::ScriptStep::Kind::Shot) {
      ScreenReport r = AuditScreen(g, clock, Stem(script), step.arg, o);
      if (!r.findings.empty()) out.push_back(std::move(r));
      if (ui::TopmostWindow(root->gameObject()) != nullptr) windowShots.emplace_back(i, step.arg);
    }
    clock.Tick(root->gameObject());
    return true;
  });
  if (!result.ok) {
    out.push_back({Stem(script), "", o.width, o.height, {{"script", "", result.error}}, {}});
    return out;
  }
  if (!o.checkBackKey || windowShots.empty()) return out;
  // Esc on a window shot as the script's last step costs nothing more; earlier windows are
  // reached again on a fresh game.
  const bool lastIsFinal = FinalShotIs(script, windowShots.back().first);
  if (lastIsFinal) PressEscOnTopWindow(g, script, windowShots.back().second, o, out);
  game.reset();  // one game at a time: the hub and the data manager are one per process
  for (std::size_t k = 0; k + (lastIsFinal ? 1 : 0) < windowShots.size(); ++k) {
    CheckedGame replay(o);
    if (!replay.app) break;
    const std::size_t at = windowShots[k].first;
    replay.app->SetDrawingSteps(false);
    (void)replay.app->RunScriptFile(script, ShotDir(script, o, "back"),
                                    [at](const ui::ScriptStep&, std::size_t i) { return i < at; });
    PressEscOnTopWindow(replay, script, windowShots[k].second, o, out);
  }
  return out;
}

std::string FormatReports(const std::vector<ScreenReport>& reports) {
  std::ostringstream o;
  for (const ScreenReport& r : reports)
    for (const auto& f : r.findings) {
      o << r.script << " " << r.shot << " " << r.width << "x" << r.height << ": " << f.kind << ": " << f.widgets << ": "
        << f.detail;
      if (!r.image.empty()) o << " (" << r.image.string() << ")";
      o << "\n";
    }
  return o.str();
}

}  // namespace dd::app
