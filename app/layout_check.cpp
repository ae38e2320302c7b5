// The layout check: a fresh game in an offscreen window, the script's steps, an audit per shot.
#include "app/layout_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>

#include <stdlib.h>

#include "account/account_dialogs.h"
#include "account/login_net_manager.h"
#include "app/game_setup.h"
#include "app/script_settle.h"
#include "app/shell_startup.h"
#include "bridge/loom.h"
#include "bridge/mgr.h"
#include "bridge/sdk.h"
#include "bridge/sdk_test.h"
#include "framework/dialog.h"
#include "framework/load_manager.h"
#include "framework/player.h"
#include "game/assets.h"
#include "game/game_hub.h"
#include "game/presentation_screens.h"
#include "platform/net/http.h"
#include "platform/open_url.h"
#include "game/save/db.h"
#include "game/save/db_json.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/app.h"
#include "platform/sdl/png.h"
#include "platform/sdl/window.h"
#include "platform/settings_store.h"
#include "platform/ui/layout.h"
#include "platform/ui/sprites.h"
#include "platform/wall_clock.h"

namespace dd::app {

namespace ui = platform::ui;
namespace sdl = platform::sdl;

namespace {

// A data folder of its own, removed with the game that made it (or the last game of a chain
// that starts on it).
struct CheckDataDir {
  CheckDataDir() {
    char pattern[] = "/tmp/deepdelve-layout-data-XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) path = made;
  }
  ~CheckDataDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  CheckDataDir(const CheckDataDir&) = delete;
  CheckDataDir& operator=(const CheckDataDir&) = delete;
  std::filesystem::path path;
};

// Every decoration made, every ore and the crystal at a nine-digit count, and some of every bag
// item: the fullest home and bag a player reaches.
game::DB DecoratedSave() {
  game::DB db;
  db.Init(true);
  std::fill(db.decoDB.IsBuyedArr.begin(), db.decoDB.IsBuyedArr.end(), true);
  for (int& v : db.statusDB.rscArr) v = 123'456'789;
  for (int i = static_cast<int>(game::Enum::INV::CRISTAL) + 1; i < game::Enum::INV_CNT; ++i)
    db.statusDB.SetInventoryItemVal(static_cast<game::Enum::INV>(i), 1'234'567);
  return db;
}

// A game world of its own with the shell the game starts (embedded services, settings and the
// bootstrap object) on a data folder, a still wall clock and a fixed seed, in an offscreen
// window. The framework's player and dialog manager are this game's own, so every game starts
// afresh.
struct CheckedGame {
  CheckedGame(const LayoutCheckOptions& o, std::shared_ptr<CheckDataDir> data) : dataDir(std::move(data)), random(o.seed) {
    store = platform::SqliteSettingsStore::Open(dataDir->path / "settings.sqlite3");
    if (!store) {
      error = "cannot open the settings in " + dataDir->path.string();
      return;
    }
    world = std::make_unique<platform::World>(platform::WorldServices{&random, &wall, store.get()});
    framework::LoadManager::instance().SetAssetRoot(game::AssetDir());
    game::GameSceneSettings scene = WindowSceneSettings(false, nullptr);
    scene.dataDir = dataDir->path;
    game::RegisterGameScene(*world, std::move(scene));
    // A launch of its own: the bridge is chosen again from this launch's configuration (the
    // address of this game's services).
    bridge::Mgr::UseBridge(nullptr);
    bridge::Sdk::Reset();
    bridge::SdkAb::Reset();
    bridge::SdkTest::Reset();
    services = StartShell(*world, ShellStart{dataDir->path, "", false, o.iapModel, {}});
    // No browser opens: a pay page the game opens is paid the way its form does (see PayOpenedPage).
    platform::SetUrlOpener([link = openedLink](const std::string& url) {
      *link = url;
      return true;
    });
    if (o.awaySeconds > 0)
      store->SetInt(game::kPassedTimeStoreKey, static_cast<std::int32_t>(wall.UnixSeconds() - o.awaySeconds));
    if (o.decoratedHome) store->SetString(game::kDbStoreKey, game::DbToJsonText(DecoratedSave()));
    world->LoadScene(game::kGameSceneName);
    sdl::WindowOptions w;
    w.offscreen = true;
    w.width = o.width;
    w.height = o.height;
    window = sdl::Window::Create(w, &error);
    if (window) app = std::make_unique<sdl::App>(*world, sdl::UiRootNamed(*world, game::kUiRootName), *window);
  }
  ~CheckedGame() {
    platform::SetUrlOpener(nullptr);
    if (app) app->Quit();
    app.reset();
    dialogs.Clear();
    world.reset();
  }
  ui::UiRoot* Root() { return ui::FindWidget<ui::UiRoot>(*world, game::kUiRootName); }

  std::shared_ptr<CheckDataDir> dataDir;
  // The last address the game asked the desktop to open.
  std::shared_ptr<std::string> openedLink = std::make_shared<std::string>();
  framework::SPlayer player;
  framework::SDialogManager dialogs{&player};
  // The services outlive the world, as in the game.
  ShellServices services;
  std::unique_ptr<platform::SqliteSettingsStore> store;
  platform::ManualWallClock wall{1'750'000'000};
  platform::Random random;
  std::unique_ptr<platform::World> world;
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

// The text after the script's first line "# TAG ", if it has one.
std::optional<std::string> HeaderOf(const std::filesystem::path& script, std::string_view tag) {
  std::ifstream in(script, std::ios::binary);
  const std::string prefix = "# " + std::string(tag) + " ";
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  return std::nullopt;
}

// The script's "# away SECONDS" line, 0 without one.
std::int64_t AwaySecondsOf(const std::filesystem::path& script) {
  auto away = HeaderOf(script, "away");
  if (!away) return 0;
  try {
    return std::max<std::int64_t>(0, std::stoll(*away));
  } catch (const std::exception&) {
    return 0;
  }
}

// The script's "# store web|sandbox" line; none without one (or with another word).
std::optional<bool> StoreModeOf(const std::filesystem::path& script) {
  auto mode = HeaderOf(script, "store");
  if (mode == "sandbox") return true;
  if (mode == "web") return false;
  return std::nullopt;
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

// Stands in for the player's browser on a hosted pay page the game opened: posts the page's own
// form ("<base>/hpay/pay/<order>" with the page's token and action=pay), as pressing Pay does.
void PayOpenedPage(CheckedGame& g) {
  std::string link = std::exchange(*g.openedLink, std::string());
  if (link.empty()) return;
  link = link.substr(0, link.find('?'));
  const std::string marker = "/hpay/pay/";
  const std::size_t at = link.find(marker);
  const std::size_t slash = at == std::string::npos ? std::string::npos : link.find('/', at + marker.size());
  if (slash == std::string::npos) return;  // not a pay page: nothing to do
  platform::HttpRequest post;
  post.method = platform::HttpRequest::Method::Post;
  post.url = link.substr(0, slash);
  post.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  post.body = "token=" + platform::UrlEncode(link.substr(slash + 1)) + "&action=pay";
  post.timeoutSeconds = 10.0;
  (void)platform::HttpClient().Perform(post);
}

// A wait of the script also lasts until the game's requests have been answered (see
// script_settle.h); a pay page the game opened is paid first.
void SettleRequests(CheckedGame& g, const ui::ScriptStep& step) {
  if (step.kind != ui::ScriptStep::Kind::Wait && step.kind != ui::ScriptStep::Kind::Frames) return;
  PayOpenedPage(g);
  app::SettleRequests(*g.app, step);
}

// Every decoration standing at home shows: no control of the home lies over much of it (a
// decoration is a picture, which the text checks do not see).
std::vector<ui::AuditFinding> AuditHomeDecorations(platform::GameObject& root) {
  std::vector<const ui::Widget*> decos;
  std::vector<const ui::Button*> buttons;
  std::function<void(platform::GameObject&)> walk = [&](platform::GameObject& o) {
    if (!o.ActiveSelf()) return;
    if (const ui::Widget* w = ui::WidgetOf(o)) {
      if (o.Name().rfind("HomeDeco", 0) == 0 && o.Name() != "HomeDecoLayer") decos.push_back(w);
      if (const auto* b = o.GetComponent<ui::Button>()) buttons.push_back(b);
    }
    for (const auto& c : o.Children()) walk(*c);
  };
  walk(root);
  std::vector<ui::AuditFinding> out;
  for (const ui::Widget* d : decos) {
    const ui::Rect r = d->screenRect;
    const float area = r.w * r.h;
    if (area <= 0) continue;
    for (const ui::Button* b : buttons) {
      const ui::Rect both = r.Intersect(b->screenRect);
      if (both.w <= 0 || both.h <= 0 || both.w * both.h < 0.15f * area) continue;
      out.push_back({"hidden", ui::WidgetPath(d->gameObject()) + " / " + ui::WidgetPath(b->gameObject()),
                     "the decoration is covered by the control " + b->gameObject().Name()});
    }
  }
  return out;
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
  if (!ui::TopmostWindow(root->gameObject())) add(AuditHomeDecorations(root->gameObject()));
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

namespace {

// A script named "<name>-restart" is the game's next start on the data folder that
// "<name>.script" left behind.
std::optional<std::filesystem::path> EarlierStart(const std::filesystem::path& script) {
  const std::string stem = Stem(script);
  const std::string suffix = "-restart";
  if (stem.size() <= suffix.size() || stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) != 0)
    return std::nullopt;
  return script.parent_path() / (stem.substr(0, stem.size() - suffix.size()) + script.extension().string());
}

// A game for the script on a fresh data folder; for a restart script, on the folder its
// earlier start left (that script is played first, unaudited). Null with `error` on failure.
std::unique_ptr<CheckedGame> StartGame(const std::filesystem::path& script, const LayoutCheckOptions& o,
                                       std::string& error) {
  auto data = std::make_shared<CheckDataDir>();
  if (data->path.empty()) {
    error = "cannot make a data folder";
    return nullptr;
  }
  if (auto first = EarlierStart(script)) {
    CheckedGame before(o, data);
    if (!before.app) {
      error = before.error;
      return nullptr;
    }
    before.app->SetDrawingSteps(false);
    sdl::ScriptResult r = before.app->RunScriptFile(*first, ShotDir(script, o, "earlier-start"),
                                                    [&before](const ui::ScriptStep& step, std::size_t) {
                                                      SettleRequests(before, step);
                                                      return true;
                                                    });
    if (!r.ok) {
      error = Stem(*first) + ".script: " + r.error;
      return nullptr;
    }
  }
  auto game = std::make_unique<CheckedGame>(o, data);
  if (!game->app) {
    error = game->error;
    return nullptr;
  }
  return game;
}

}  // namespace

std::vector<ScreenReport> CheckScriptScreens(const std::filesystem::path& script, const LayoutCheckOptions& options) {
  LayoutCheckOptions o = options;
  if (o.awaySeconds == 0) o.awaySeconds = AwaySecondsOf(script);
  if (!o.iapModel) o.iapModel = StoreModeOf(script);
  if (HeaderOf(script, "home") == "decorated") o.decoratedHome = true;
  std::vector<ScreenReport> out;
  std::string error;
  std::unique_ptr<CheckedGame> game = StartGame(script, o, error);
  if (!game) {
    out.push_back({Stem(script), "", o.width, o.height, {{"no game", "", error}}, {}});
    return out;
  }
  CheckedGame& g = *game;
  ui::VisibilityClock clock;
  if (ui::UiRoot* root = g.Root()) {
    root->Layout();
    clock.Tick(root->gameObject());
  }
  // Shots that show a window, by step, for the Esc check.
  std::vector<std::pair<std::size_t, std::string>> windowShots;
  sdl::ScriptResult result = g.app->RunScriptFile(script, ShotDir(script, o, "audit"), [&](const ui::ScriptStep& step, std::size_t i) {
    SettleRequests(g, step);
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
    std::unique_ptr<CheckedGame> replay = StartGame(script, o, error);
    if (!replay) break;
    const std::size_t at = windowShots[k].first;
    replay->app->SetDrawingSteps(false);
    CheckedGame& r = *replay;
    (void)r.app->RunScriptFile(script, ShotDir(script, o, "back"), [at, &r](const ui::ScriptStep& step, std::size_t i) {
      SettleRequests(r, step);
      return i < at;
    });
    PressEscOnTopWindow(*replay, script, windowShots[k].second, o, out);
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
