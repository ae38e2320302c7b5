// "While you were away": collects what each system granted at start for the time away (ore
// tickets, automatic mining storage per mine and crystals, time piece points), as they report
// it on the hub's offlineGranted event, and shows it in one pop-up once every present system
// has reported. It grants nothing itself: the numbers are the ones the systems added. The same
// pop-up tells the player, once, that the device clock stood behind the last save, so nothing
// was counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/enums.h"
#include "game/game_events.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class GM;

namespace away_ui {
inline constexpr const char* kPackage = "AwayReport";
inline constexpr const char* kWindow = "AwayReportWindow";
inline constexpr const char* kCloseBtn = "AwayReportCloseBtn";
inline constexpr const char* kOkBtn = "AwayReportOkBtn";
inline constexpr const char* kTimeTxt = "AwayReportTimeTxt";
inline constexpr const char* kBodyTxt = "AwayReportBodyTxt";
inline constexpr const char* kTitleTxt = "AwayReportTitleTxt";
}  // namespace away_ui

// What was granted for the time away, summed over the systems' reports.
struct AwayReport {
  std::int64_t awaySeconds = 0;
  std::int64_t tickets = 0;
  std::array<std::int64_t, Enum::RSC_CNT> mined{};  // automatic mining, per row (crystals last)
  std::int64_t timePieces = 0;

  void Add(const OfflineGranted& g);
  bool Any() const;
  // One line per non-zero grant: "Copper Ore +120", in the order of the rows.
  std::string Lines() const;
};

class AwayReportManager : public platform::Component {
 public:
  const AwayReport& Report() const { return report_; }
  bool Shown() const { return shown_; }
  // A system's catch-up; shows the pop-up once every present system has reported.
  void OnGranted(const OfflineGranted& g);
  void Close();

 protected:
  void Awake() override;

 private:
  bool AllReported() const;
  // The launch found the clock behind the last save and the player is yet to hear of it.
  bool ClockBehindToTell() const;
  void Show();

  AwayReport report_;
  std::array<bool, 3> reported_{};
  bool shown_ = false;
  platform::Handle<platform::GameObject> window_;
  platform::Handle<platform::ui::Text> timeTxt_;
  platform::Handle<platform::ui::Text> bodyTxt_;
};

// The pop-up (hidden) and the manager object AwayReportManager.
void BuildAwayReport(platform::World& world);
// Joins the manager to the hub's offlineGranted event.
void AttachAwayReport(GM& gm);

}  // namespace dd::game
