// Entry point: opens the settings store, loads the game scene and runs it in the window, or
// headless with a summary.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/game_setup.h"
#include "app/options.h"
#include "app/script_settle.h"
#include "app/shell_startup.h"
#include "app/sound_bank_sdl.h"
#include "game/assets.h"
#include "game/autoplay.h"
#include "game/enums.h"
#include "game/game_data.h"
#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/presentation_screens.h"
#include "game/window_art.h"
#include "game/save/data_manager.h"
#include "platform/data_folder_lock.h"
#include "platform/frame_loop.h"
#include "platform/log.h"
#include "platform/open_url.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/sdl/app.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/settings_store.h"
#include "platform/ui/sprites.h"
#include "platform/ui/package.h"
#include "platform/wall_clock.h"
#include "progression/fame_manager.h"
#include "progression/alchemy_data.h"
#include "progression/auto_mining_manager.h"
#include "progression/autoplay_strategy.h"
#include "progression/deco_art.h"
#include "progression/progression_screens.h"
#include "progression/skill_screens.h"
#include "progression/skill_view.h"
#include "progression/stats_history.h"

namespace {

const char* StateName(dd::game::GameState s) {
  switch (s) {
    case dd::game::GameState::HOME: return "HOME";
    case dd::game::GameState::PLAY: return "PLAY";
    case dd::game::GameState::TIMEOVER: return "TIMEOVER";
    case dd::game::GameState::STOP: return "STOP";
  }
  return "?";
}

// After the quit's save: 0 when the game is saved, else 3 with what was lost and why.
int SaveOutcome(const std::filesystem::path& dataDir) {
  const dd::game::DM* dm = dd::game::DM::_;
  if (dm == nullptr || !dm->SaveFailing()) return 0;
  std::fprintf(stderr,
               "deepdelve: the game could not be saved: %s. This session's progress is lost (%d save(s) failed); "
               "the last save that was written is still in %s\n",
               dm->SaveError().c_str(), dm->FailedSaveCount(), dataDir.string().c_str());
  return 3;
}

// Whether the launch has credited the time away (the automatic mining storages are filled).
bool AwayCredited() {
  dd::game::GM* gm = dd::game::GM::_;
  dd::game::AutoMiningManager* amm = gm ? gm->amm.Get() : nullptr;
  return amm == nullptr || amm->Ready();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dd;
  std::string error;
  auto options = app::ParseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "deepdelve: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(app::HelpText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("deepdelve %s\n", DD_VERSION);
    return 0;
  }
  if (options->debug) platform::Logger::Get().SetMinLevel(platform::LogLevel::Debug);

  // What the game writes (saves, settings, backups, the services' keys and logs) is the
  // player's alone: folders 0700, files 0600.
  ::umask(077);
  std::filesystem::path dataDir =
      options->dataDir.empty() ? platform::DefaultDataDir() : std::filesystem::path(options->dataDir);
  // One game per data folder: a second one would overwrite the first one's saves.
  std::string problem;
  platform::sdl::InstallRaiseRequestHandler();
  long holder = 0;
  auto folderLock = platform::DataFolderLock::Acquire(dataDir, problem, &holder);
  if (!folderLock) {
    std::fprintf(stderr, "deepdelve: %s\n", problem.c_str());
    const bool desktop = !options->headless && !options->offscreen && options->script.empty();
    // The running game brings its window to the front (see InstallRaiseRequestHandler).
    if (desktop && holder > 1) ::kill(static_cast<pid_t>(holder), SIGUSR1);
    // Started from the desktop's menu, a line on stderr is seen by nobody: say it in a box.
    if (desktop)
      platform::sdl::ShowErrorMessage(
          "Deepdelve", (problem.rfind("another copy", 0) == 0 ? "Deepdelve is already running: " : "Deepdelve cannot start: ") +
                           problem + ".");
    return 1;
  }
  // The default folder made by an older version may still be open to other users.
  if (options->dataDir.empty()) {
    ::chmod(dataDir.c_str(), S_IRWXU);
    ::chmod((dataDir / "settings.sqlite3").c_str(), S_IRUSR | S_IWUSR);
  }
  auto store = platform::SqliteSettingsStore::Open(dataDir / "settings.sqlite3", &problem);
  if (!store) {
    std::fprintf(stderr, "deepdelve: cannot start: %s\n", problem.c_str());
    return 1;
  }
  // The system clock; a headless session with nights away moves it on over each night.
  platform::ShiftedWallClock wallClock;
  platform::Random random(options->seedGiven ? options->seed
                                             : static_cast<std::uint64_t>(wallClock.UnixMillis()));

  // The run's data must be there before the scene is built; a bad file stops the game here.
  try {
    (void)game::GameData::Get();
    (void)game::AlchemyRecipeTable();
  } catch (const game::GameDataError& e) {
    std::fprintf(stderr, "deepdelve: %s\n", e.what());
    return 1;
  }
  // So are the screens' layouts: a refused one stops the start with its file and place.
  {
    platform::ui::PackageLibrary& ui = platform::ui::PackageLibrary::Shared();
    if (ui.Directory().empty()) ui.SetDirectory(game::AssetDir() / "ui");
    if (std::string bad = ui.LoadFolder(); !bad.empty()) {
      std::fprintf(stderr, "deepdelve: %s\n", bad.c_str());
      return 1;
    }
  }

  // The window's sound; a missing or muted audio device leaves it silent, never stops the game.
  // It must outlive the world. Headless runs keep the sound manager's silent device.
  std::unique_ptr<platform::sdl::SdlAudioDevice> audio;
  if (!options->headless) {
    platform::sdl::AudioOptions sound;
    sound.assetDir = game::AssetDir();
    // Offscreen runs are silent unless the script run asks for a driver or a sound file.
    if (options->offscreen) sound.driver = "dummy";
    if (!options->audioDriver.empty()) sound.driver = options->audioDriver;
    if (!options->audioFile.empty()) {
      sound.driver = "disk";
      sound.diskFile = options->audioFile;
    }
    audio = std::make_unique<platform::sdl::SdlAudioDevice>(sound);
    // The sounds are made on the device's thread while the game starts.
    app::StartSoundSynthesis(*audio);
  }

  // The embedded services (if any) run until after the world is gone.
  app::ShellServices services;
  auto worldPtr = std::make_unique<platform::World>(platform::WorldServices{&random, &wallClock, store.get(), audio.get()});
  platform::World& world = *worldPtr;
  // The progression screens (upgrades, automatic mining, rebirth) join the game scene; in the
  // window also the game's art, the ore field and the synthesised sounds.
  game::GameSceneSettings scene;
  if (options->headless) {
    scene = game::WithProgression(game::GameSceneSettings{options->debug, true});
    scene.extensions.push_back(app::ShellDialogs());
  } else {
    scene = app::WindowSceneSettings(options->debug, audio.get());
  }
  scene.dataDir = dataDir;
  game::RegisterGameScene(world, scene);
  services = app::StartShell(
      world, app::ShellStart{dataDir, options->services, !options->headless && !options->offscreen && options->script.empty(),
                             options->iapModel,
                             // The default folders follow the desktop's conventions (logs in the
                             // state folder); a folder given with --data-dir keeps everything.
                             options->dataDir.empty() ? platform::DefaultStateDir() : std::filesystem::path()});
  if (!options->script.empty()) {
    // A scripted run opens no browser: the pay page address goes into the data folder, where
    // the screenshot tool's browser picks it up.
    const std::filesystem::path linkFile = dataDir / "pay_link.txt";
    platform::SetUrlOpener([linkFile](const std::string& url) {
      std::ofstream(linkFile) << url << "\n";
      return true;
    });
  }
  world.LoadScene(game::kGameSceneName);

  if (!options->headless) {
    platform::sdl::RunOptions run;
    run.window.offscreen = options->offscreen;
    run.window.width = options->width;
    run.window.height = options->height;
    if (!options->offscreen) run.window.fullscreen = store->GetInt(platform::sdl::kFullscreenSettingKey, 0) != 0;
    run.script = options->script;
    if (!options->screenshotDir.empty()) run.screenshotDir = options->screenshotDir;
    run.uiRootName = game::kUiRootName;
    // A script's waits also wait for the services' answers, as in the layout check.
    if (!options->script.empty())
      run.afterStep = [](platform::sdl::App& app, const platform::ui::ScriptStep& step, std::size_t) {
        app::SettleRequests(app, step);
        return true;
      };
    // Going to the background (focus lost, minimised) saves through the data manager; closing
    // the window or the quit button sends the quit, which saves too.
    // A script hears every sound it plays, so it waits for them all to be made.
    if (!options->script.empty() && audio) audio->WaitForBackground();
    std::string why;
    int rc = platform::sdl::RunWindowed(world, run, &why);
    if (rc == 2) {
      std::fprintf(stderr, "deepdelve: cannot open the window (%s); --headless runs without one\n", why.c_str());
      return 1;
    }
    if (rc != 0) {
      std::fprintf(stderr, "deepdelve: the script stopped: %s\n", why.c_str());
      return 1;
    }
    return SaveOutcome(dataDir);
  }
  if (options->autoplayRuns > 0) {
    game::AutoplayOptions play;
    play.runs = options->autoplayRuns;
    // Between runs the strategy collects, claims and buys across every system (and reborns when
    // it can); the summary ends with its pacing table and the fame reached.
    const auto kind = game::AutoplayKindByName(options->strategy.empty() ? "greedy-challenge" : options->strategy);
    auto strategy = std::make_shared<game::AutoplayStrategy>(kind.value_or(game::AutoplayKind::GREEDY_CHALLENGE));
    strategy->stopAtRunSeconds = options->runHours * 3600.0;
    game::UseStrategy(play, strategy);
    play.report.push_back(game::FameSummaryLine);
    // The skills report what they did over the runs.
    play.report.push_back(game::SkillsFiredLine);
    if (options->nights) play.pause = [strategy] { return strategy->NightDue(); };
    auto loop = std::make_unique<platform::FrameLoop>(*worldPtr);
    game::AutoplaySummary summary;
    for (int left = options->autoplayRuns;;) {
      play.runs = left;
      game::AutoplaySummary part = game::RunAutoplay(*worldPtr, *loop, play);
      left -= static_cast<int>(part.runs.size());
      summary.runs.insert(summary.runs.end(), part.runs.begin(), part.runs.end());
      for (int i = 0; i < game::Enum::RSC_CNT; ++i) summary.ores[static_cast<std::size_t>(i)] += part.ores[static_cast<std::size_t>(i)];
      summary.ticketsPaid += part.ticketsPaid;
      summary.ticketsReturned += part.ticketsReturned;
      summary.oreChests += part.oreChests;
      summary.treasureChests += part.treasureChests;
      summary.minesUnlocked += part.minesUnlocked;
      summary.frames += part.frames;
      summary.runSeconds += part.runSeconds;
      summary.notes = part.notes;
      summary.stuck = part.stuck;
      if (!part.paused || left <= 0) break;
      // A night away: the game quits (saving), the clock moves on eight hours and the game is
      // launched again on the same data folder, which credits the time away.
      worldPtr->SendApplicationQuit();
      if (int saved = SaveOutcome(dataDir); saved != 0) return saved;
      loop.reset();
      worldPtr.reset();
      services = {};
      wallClock.Advance(8 * 3600);
      worldPtr = std::make_unique<platform::World>(platform::WorldServices{&random, &wallClock, store.get(), audio.get()});
      game::RegisterGameScene(*worldPtr, scene);
      services = app::StartShell(*worldPtr, app::ShellStart{dataDir, options->services, false, options->iapModel, {}});
      worldPtr->LoadScene(game::kGameSceneName);
      loop = std::make_unique<platform::FrameLoop>(*worldPtr);
      // Home again with the storages filled by the time away, before anything is collected.
      for (int guard = 0; guard < 60 * 60 && !(game::GM::_ && game::GM::_->Started() &&
                                                 game::GM::_->gameState == game::GameState::HOME && AwayCredited());
           ++guard)
        loop->RunFrames(1);
      strategy->OnRelaunch();
    }
    worldPtr->SendApplicationQuit();
    if (options->pacingTable) {
      std::printf("strategy %s, seed %llu\n%s", game::AutoplayKindName(strategy->Kind()),
                  static_cast<unsigned long long>(options->seed), strategy->PacingColumn().c_str());
      if (!summary.stuck.empty()) std::printf("stopped early: %s\n", summary.stuck.c_str());
    } else {
      std::fputs(summary.Format().c_str(), stdout);
    }
    if (!options->statsCsv.empty()) {
      // The same history the statistics screen shows, as it stands after the runs.
      std::ofstream csv(options->statsCsv, std::ios::binary | std::ios::trunc);
      csv << game::StatsHistory::Load(*store).ToCsv();
      if (!csv.flush()) {
        std::fprintf(stderr, "deepdelve: cannot write %s\n", options->statsCsv.c_str());
        return 1;
      }
    }
    if (int saved = SaveOutcome(dataDir); saved != 0) return saved;
    return summary.stuck.empty() ? 0 : 1;
  }
  platform::FrameLoop loop(world);
  loop.RunFrames(options->frames);
  world.SendApplicationQuit();

  game::GM* gm = game::GM::_;
  game::DB* db = game::DM::_ ? game::DM::_->DB() : nullptr;
  std::printf("ore tickets: %d, game state: %s, frames: %lld\n", db ? db->statusDB.OreTicket() : 0,
              gm ? StateName(gm->gameState) : "none", static_cast<long long>(loop.StepsRun()));
  return SaveOutcome(dataDir);
}
