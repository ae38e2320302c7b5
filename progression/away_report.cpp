// The "while you were away" pop-up: sums the catch-up grants and shows them once.
#include "progression/away_report.h"

#include <algorithm>

#include "game/game_hub.h"
#include "game/game_systems.h"
#include "game/miner_util.h"
#include "game/presentation_screens.h"
#include "game/save/launch_offline_time.h"
#include "platform/ui/bind.h"
#include "progression/auto_mining_manager.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

// Turns the grants that arrive as events at start into one pop-up text. A grant goes from the
// event subscription to OnGranted, is summed into the report, and once the awaited systems have
// all reported, Show fills the texts and opens the window. BuildAwayReport has to run before
// AttachAwayReport, which finds the manager by its object name and does nothing when there is
// none. Widgets are held through handles, so one that is gone is skipped.
std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
  // The limit is tested by subtraction because a + b itself could overflow, which is undefined for
  // signed integers. With a = INT64_MAX - 5 and b = 10 the result is INT64_MAX. A negative b
  // counts as 0, so a total never shrinks.
  if (b > 0 && a > INT64_MAX - b) return INT64_MAX;
  return a + std::max<std::int64_t>(b, 0);
}

// Rows count from 0 but the text keys from 1: row 0 gives "ORE1". The crystal row has a key of its
// own.
std::string RowItemKey(int row) {
  return row == ToInt(Enum::RSC::CRISTAL) ? std::string("CRISTAL") : "ORE" + std::to_string(row + 1);
}

std::string Line(const std::string& label, std::int64_t amount) { return label + "  +" + std::to_string(amount); }

}  // namespace

void AwayReport::Add(const OfflineGranted& g) {
  // The absences overlap, so the longest is kept instead of a sum: reports of 3600 and 3590
  // seconds give 3600, not 7190.
  awaySeconds = std::max(awaySeconds, g.awaySeconds);
  switch (g.source) {
    case OfflineSource::Tickets:
      for (std::int64_t a : g.amounts) tickets = SatAdd(tickets, a);
      break;
    case OfflineSource::AutoMining:
      // Both sizes bound the loop: a shorter list leaves the remaining rows as they are, and extra
      // entries are dropped.
      for (std::size_t i = 0; i < g.amounts.size() && i < mined.size(); ++i) mined[i] = SatAdd(mined[i], g.amounts[i]);
      break;
    case OfflineSource::TimePieces:
      for (std::int64_t a : g.amounts) timePieces = SatAdd(timePieces, a);
      break;
  }
}

// Time away alone does not count; without a positive amount this is false however large
// awaySeconds is.
bool AwayReport::Any() const {
  return tickets > 0 || timePieces > 0 || std::any_of(mined.begin(), mined.end(), [](std::int64_t v) { return v > 0; });
}

std::string AwayReport::Lines() const {
  std::string out;
  // The line break goes before each line except the first, so nothing trails, and an empty result
  // means no grants, which Show relies on.
  auto add = [&out](const std::string& line) {
    if (!out.empty()) out += "\n";
    out += line;
  };
  for (int i = 0; i < Enum::RSC_CNT; ++i)
    if (mined[static_cast<std::size_t>(i)] > 0) add(Line(proglink::L(RowItemKey(i)), mined[static_cast<std::size_t>(i)]));
  if (tickets > 0) add(Line(proglink::L("UI_AwayTickets"), tickets));
  if (timePieces > 0) add(Line(proglink::L("UI_AwayTimePieces"), timePieces));
  return out;
}

void AwayReportManager::Awake() {
  platform::World& w = world();
  if (platform::GameObject* o = w.FindAny(away_ui::kWindow)) window_ = o->GetHandle();
  if (platform::GameObject* o = w.FindAny(away_ui::kTimeTxt)) timeTxt_ = o->GetComponentHandle<platform::ui::Text>();
  if (platform::GameObject* o = w.FindAny(away_ui::kBodyTxt)) bodyTxt_ = o->GetComponentHandle<platform::ui::Text>();
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(w, away_ui::kCloseBtn), *this,
                          &AwayReportManager::Close);
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(w, away_ui::kOkBtn), *this,
                          &AwayReportManager::Close);
}

void AwayReportManager::OnGranted(const OfflineGranted& g) {
  // The source's number is its index in the flags, so one outside the array is ignored.
  const auto idx = static_cast<std::size_t>(g.source);
  if (idx >= reported_.size() || reported_[idx]) return;  // each system's catch-up counts once
  reported_[idx] = true;
  report_.Add(g);
  // If the last awaited report leaves every amount at zero and there is no clock notice, no pop-up
  // opens.
  if (!shown_ && AllReported() && (report_.Any() || ClockBehindToTell())) Show();
}

bool AwayReportManager::ClockBehindToTell() const {
  platform::GameObject* o = world().FindAny(kLaunchOfflineTimeObject);
  const LaunchOfflineTime* t = o ? o->GetComponent<LaunchOfflineTime>() : nullptr;
  return t != nullptr && t->tellClockBehind;
}

// Tickets are always awaited, the other two only when their system is present; with neither, the
// ticket report alone is enough.
bool AwayReportManager::AllReported() const {
  const GM* gm = GM::_;
  const bool autoMining = gm != nullptr && gm->amm.Get() != nullptr;
  const bool timePieces = SystemPresent(world(), GameSystem::TimePiece);
  return reported_[static_cast<std::size_t>(OfflineSource::Tickets)] &&
         (!autoMining || reported_[static_cast<std::size_t>(OfflineSource::AutoMining)]) &&
         (!timePieces || reported_[static_cast<std::size_t>(OfflineSource::TimePieces)]);
}

void AwayReportManager::Show() {
  shown_ = true;
  // Capped before the cast, since a larger 64-bit value would not fit the int that the formatter
  // is given.
  const int seconds = static_cast<int>(std::min<std::int64_t>(report_.awaySeconds, INT32_MAX));
  if (auto* t = timeTxt_.Get()) t->SetText(proglink::L("UI_AwayTime") + " " + MinerUtil::ConvertTimeFormat(seconds));
  std::string body = report_.Lines();
  if (ClockBehindToTell()) {
    body = proglink::L("UI_AwayClockBehind") + (body.empty() ? "" : "\n" + body);
    // Told once: a reload of the scene does not say it again.
    if (platform::GameObject* o = world().FindAny(kLaunchOfflineTimeObject))
      if (auto* t = o->GetComponent<LaunchOfflineTime>()) t->tellClockBehind = false;
  }
  if (auto* t = bodyTxt_.Get()) t->SetText(body);
  if (auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), away_ui::kTitleTxt))
    t->SetText(proglink::L("UI_AwayTitle"));
  if (auto* o = window_.Get()) o->SetActive(true);
}

void AwayReportManager::Close() {
  // Both buttons lead here; the active check keeps the sound from playing for a window that is
  // already closed.
  if (auto* o = window_.Get(); o != nullptr && o->ActiveSelf()) {
    proglink::Sfx(proglink::SFX::Tap2SFX);
    o->SetActive(false);
  }
}

void BuildAwayReport(platform::World& world) {
  // The window is made first because the manager's Awake looks up its parts by name.
  if (platform::GameObject* window = CreateScreen(world, away_ui::kPackage, away_ui::kWindow)) window->SetActive(false);
  world.CreateObject("AwayReportManager").AddComponent<AwayReportManager>();
}

void AttachAwayReport(GM& gm) {
  platform::GameObject* o = gm.world().FindAny("AwayReportManager");
  auto h = o ? o->GetComponentHandle<AwayReportManager>() : platform::Handle<AwayReportManager>{};
  AwayReportManager* m = h.Get();
  if (m == nullptr) return;
  // The handler resolves the handle at each event instead of keeping the raw pointer, so a grant
  // that comes after the manager is destroyed is dropped.
  gm.events.offlineGranted.Subscribe(*m, [h](const OfflineGranted& g) {
    if (auto* r = h.Get()) r->OnGranted(g);
  });
}

}  // namespace dd::game
