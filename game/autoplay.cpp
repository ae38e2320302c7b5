// The headless player.
#include "game/autoplay.h"

#include <cstdio>

#include <algorithm>

#include "game/challenge_manager.h"
#include "game/game_hub.h"
#include "game/play_manager.h"
#include "game/run_links.h"
#include "game/save/data_manager.h"
#include "game/select_stage_manager.h"
#include "game/stage_manager.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

// Drives the game through its own buttons, one run per PlayOne call, and adds the results to the
// caller's summary. Methods that can fail return false once Stuck has noted the reason. It holds
// references only, so world, loop, options and summary must outlive it.
class Player {
 public:
  Player(platform::World& world, platform::FrameLoop& loop, const AutoplayOptions& options, AutoplaySummary& out)
      : world_(world), loop_(loop), options_(options), out_(out) {}

  bool PlayOne() {
    budget_ = options_.maxFramesPerRun;
    // GM::_ is tested on each poll because it may still be null in the first frames.
    if (!WaitFor([] { return GM::_ != nullptr && GM::_->Started() && GM::_->gameState == GameState::HOME; },
                 "the game never came home"))
      return false;
    if (!Tap("GameStartBtn")) return false;
    // Unlocking comes before the mine is chosen, so a mine opened here can be played in this same
    // run.
    if (options_.unlockMines) UnlockWhatPays();
    const bool challenge = options_.challenge && options_.challenge() && RedTickets() > 0;
    if (challenge) {
      ChallengeManager* clm = GM::_ ? GM::_->clm.Get() : nullptr;
      if (clm == nullptr) return Stuck("no challenge mine");
      clm->ShowPopUp();
      if (!Tap("ChallengeEnterBtn")) return false;
    } else {
      // The index counts from zero but the object names count from one: index 2 taps
      // StgInfo3/EnterBtn.
      int mine = NewestOpenMine();
      if (!WaitFor([] { return Tickets() > 0; }, "no ore ticket came")) return false;
      if (!Tap("StgInfo" + std::to_string(mine + 1) + "/EnterBtn")) return false;
    }
    if (!Tap("EmployPlayBtn")) return false;
    if (!challenge) ++out_.ticketsPaid;
    const double startedAt = world_.Time().time;
    if (!Tap("GachaPlayBtn")) return false;
    // The run lasts what the save's run time allows (the challenge mine a fixed minute); skips and
    // a faster clock only shorten it.
    budget_ = options_.maxFramesPerRun +
              60 * static_cast<std::int64_t>(std::max(runlink::ExtraIncTimer(), PlayManager::CHANLLENGE_PLAYTIME_SEC));
    // The budget above allows 60 frames for each second of run time, so 120 seconds add 7200
    // frames to maxFramesPerRun.
    if (!WaitFor([] { return GM::_ && GM::_->gameState == GameState::TIMEOVER; }, "the run never ended")) return false;

    AutoplayRun run;
    // GM::_ needs no null test here: the wait has just seen it set, and no frame has passed since.
    PlayManager* pm = GM::_->pm.Get();
    StageManager* stgm = GM::_->stgm.Get();
    run.mine = stgm ? stgm->OreType() : Enum::RSC::ORE1;
    run.floor = stgm ? stgm->Floor() : 0;
    if (pm) run.tally = pm->playResRwdArr;
    run.seconds = world_.Time().time - startedAt;
    // Recorded before the hooks run, so the summary already counts this run when they are called,
    // with the result still on show.
    Record(run);
    for (const auto& hook : options_.runEnded)
      if (hook) hook(run);

    Frames(30);  // the result screen is on show for half a second
    if (!CloseResult()) return false;
    return WaitFor([] { return GM::_ && GM::_->gameState == GameState::HOME; }, "the result screen did not lead home");
  }

  // Lets the frames pass while the systems above the core are busy at home.
  bool WaitWhileBusy() {
    if (!options_.busy) return true;
    // A fresh budget, so frames spent in the last run don't shorten this wait.
    budget_ = options_.maxFramesPerRun;
    return WaitFor([this] { return !options_.busy(); }, "the player stayed busy at home");
  }

 private:
  static int Tickets() {
    // Without a data manager or save the count is 0, so a wait for tickets goes on polling.
    DB* db = DM::_ ? DM::_->DB() : nullptr;
    return db ? db->statusDB.OreTicket() : 0;
  }
  static int RedTickets() {
    DB* db = DM::_ ? DM::_->DB() : nullptr;
    return db ? db->statusDB.RedTicket() : 0;
  }

  // Every frame the player runs passes through here, which keeps the summary's count and the
  // remaining budget in step.
  void Frames(std::int64_t n) {
    loop_.RunFrames(n);
    out_.frames += n;
    budget_ -= n;
  }

  template <typename F>
  bool WaitFor(F done, const char* reason) {
    // The condition is tested before the budget, so one that already holds costs no frame, and one
    // met by the last allowed frame still succeeds.
    while (!done()) {
      if (budget_ <= 0) return Stuck(reason);
      Frames(1);
    }
    return true;
  }

  bool Stuck(const std::string& reason) {
    // Only the first reason is kept; later failures don't overwrite it.
    if (out_.stuck.empty()) out_.stuck = reason;
    return false;
  }

  platform::ui::Button* FindButton(const std::string& path) const {
    // A path is split at its first slash: StgInfo3/EnterBtn looks up StgInfo3, then its child
    // EnterBtn. This tells apart buttons that share a name under different mines.
    std::size_t slash = path.find('/');
    if (slash == std::string::npos) return platform::ui::FindWidget<platform::ui::Button>(world_, path);
    platform::GameObject* root = world_.FindAny(path.substr(0, slash));
    platform::GameObject* o = root ? root->FindChild(path.substr(slash + 1)) : nullptr;
    return o ? o->GetComponent<platform::ui::Button>() : nullptr;
  }

  // Taps a button as a player would (a hidden or disabled button refuses), then lets a frame pass.
  bool Tap(const std::string& path) {
    platform::ui::Button* b = FindButton(path);
    if (b == nullptr) return Stuck("no button " + path);
    if (!b->Click()) return Stuck("button " + path + " refused the tap");
    Frames(1);
    return true;
  }

  void UnlockWhatPays() {
    SelectStageManager* ssm = GM::_ ? GM::_->ssm.Get() : nullptr;
    DB* db = DM::_ ? DM::_->DB() : nullptr;
    if (ssm == nullptr || db == nullptr) return;
    for (auto& h : ssm->stgInfoArr) {
      StgInfo* info = h.Get();
      // Id 0 must be skipped: the price is looked up at id - 1, which would be -1.
      if (info == nullptr || info->IsUnlocked() || info->id <= 0) continue;
      // The mine with id 2 is paid from inventory item 1 and opened by a button under StgInfo3. A
      // balance equal to the price is enough, and it is read anew for each mine.
      if (db->statusDB.GetInventoryItemVal(static_cast<Enum::INV>(info->id - 1)) < info->UnlockPrice()) continue;
      if (Tap("StgInfo" + std::to_string(info->id + 1) + "/UnlockPriceBtn") && info->IsUnlocked()) ++out_.minesUnlocked;
    }
  }

  static int NewestOpenMine() {
    DB* db = DM::_ ? DM::_->DB() : nullptr;
    int mine = 0;
    if (db == nullptr) return mine;
    // The highest open index wins even across gaps: open, closed, open gives 2. With none open the
    // result stays 0.
    for (std::size_t i = 0; i < db->stageDB.isUnlockArr.size() && i < StageDB::kStageCnt; ++i)
      if (db->stageDB.isUnlockArr[i]) mine = static_cast<int>(i);
    return mine;
  }

  bool CloseResult() {
    if (platform::ui::Button* dim = platform::ui::FindWidget<platform::ui::Button>(world_, "RewardDimScreenBtn");
        dim != nullptr && dim->Visible())
      return Tap("RewardDimScreenBtn");
    // A scene without the reward pop-up: the result's close leads home the same way.
    if (PlayManager* pm = GM::_ ? GM::_->pm.Get() : nullptr) pm->OnResultClosed();
    Frames(1);
    return true;
  }

  void Record(const AutoplayRun& run) {
    // A slot beyond the end of the tally reads as 0, so a run recorded without a play manager,
    // whose tally is empty, adds nothing.
    auto cell = [&run](Enum::RWD r) {
      std::size_t i = static_cast<std::size_t>(ToInt(r));
      return i < run.tally.size() ? run.tally[i] : 0;
    };
    // The cast relies on the first RSC_CNT rewards being the ores, in the same order as the
    // resources.
    for (int i = 0; i < Enum::RSC_CNT; ++i) out_.ores[static_cast<std::size_t>(i)] += cell(static_cast<Enum::RWD>(i));
    out_.ticketsReturned += cell(Enum::RWD::ORE_TICKET);
    out_.oreChests += cell(Enum::RWD::ORE_CHEST);
    out_.treasureChests += cell(Enum::RWD::TREASURE_CHEST);
    out_.runSeconds += run.seconds;
    out_.runs.push_back(run);
  }

  platform::World& world_;
  platform::FrameLoop& loop_;
  const AutoplayOptions& options_;
  AutoplaySummary& out_;
  std::int64_t budget_ = 0;
};

}  // namespace

// Stop and pause are asked only between runs, once home is no longer busy, so neither cuts a run
// short. A run that fails ends the loop without its afterRun steps.
AutoplaySummary RunAutoplay(platform::World& world, platform::FrameLoop& loop, const AutoplayOptions& options) {
  AutoplaySummary summary;
  Player player(world, loop, options, summary);
  for (int i = 0; i < options.runs; ++i) {
    if (!player.WaitWhileBusy()) break;
    if (options.stop && options.stop()) break;
    if (options.pause && options.pause()) {
      summary.paused = true;
      break;
    }
    if (!player.PlayOne()) break;
    for (const auto& step : options.afterRun)
      if (step) step();
  }
  // A step still under way after the last run (a rebirth) finishes before the summary.
  if (summary.stuck.empty()) player.WaitWhileBusy();
  // The report lines are gathered even after an early stop, so the notes also describe a stuck
  // session.
  for (const auto& line : options.report)
    if (line) summary.notes.push_back(line());
  return summary;
}

std::string AutoplaySummary::Format() const {
  std::string s;
  // Holds one formatted piece at a time; notes and the stuck reason have no fixed length, so they
  // are appended directly.
  char line[256];
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].mine == Enum::RSC::CRISTAL)
      std::snprintf(line, sizeof line, "run %zu: challenge mine, floor %d\n", i + 1, runs[i].floor);
    else
      std::snprintf(line, sizeof line, "run %zu: mine %d, floor %d\n", i + 1, ToInt(runs[i].mine) + 1, runs[i].floor);
    s += line;
  }
  s += "ores delivered:";
  for (int i = 0; i < Enum::RSC_CNT; ++i) {
    // Indexes 0 to 7 print as ore1 to ore8 and a later one as crystal. The temporary string lives
    // until the call ends, so its c_str stays valid.
    std::snprintf(line, sizeof line, " %s %lld", i < 8 ? ("ore" + std::to_string(i + 1)).c_str() : "crystal",
                  static_cast<long long>(ores[static_cast<std::size_t>(i)]));
    s += line;
  }
  std::snprintf(line, sizeof line,
                "\ntickets paid %lld, returned %lld; ore chests %lld, treasure chests %lld; mines unlocked %d; "
                "frames %lld; run time %.1f min\n",
                static_cast<long long>(ticketsPaid), static_cast<long long>(ticketsReturned),
                static_cast<long long>(oreChests), static_cast<long long>(treasureChests), minesUnlocked,
                static_cast<long long>(frames), runSeconds / 60.0);
  s += line;
  for (const std::string& note : notes) s += note + "\n";
  if (!stuck.empty()) s += "stopped early: " + stuck + "\n";
  return s;
}

}  // namespace dd::game
