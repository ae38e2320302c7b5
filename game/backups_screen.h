// The backups screen, reached from the settings: the kept saves, newest first, with the time of
// each and its best floors and rebirths; tapping one asks to confirm and then restores it (the
// game as it is becomes a backup first) and reloads the game scene, like the settings' reset.
// Only at home. It also shows, at the first start of the app, the notice that the stored save
// could not be read and the newest good backup was loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/save/save_backups.h"
#include "platform/scene.h"

namespace dd::game {

namespace backups_ui {
inline constexpr const char* kPackage = "Backups";
inline constexpr const char* kWindow = "BackupsWindow";
inline constexpr const char* kCloseBtn = "BackupsCloseBtn";
inline constexpr const char* kTitleTxt = "BackupsTitleTxt";
inline constexpr const char* kInfoTxt = "BackupsInfoTxt";
inline constexpr const char* kEmptyTxt = "BackupsEmptyTxt";
inline constexpr const char* kList = "BackupsList";
// Rows are named "BackupRow0", "BackupRow1", ... from the newest.
inline constexpr const char* kRowPrefix = "BackupRow";
inline constexpr const char* kRowTimeTxt = "BackupTimeTxt";
inline constexpr const char* kRowFloorsTxt = "BackupFloorsTxt";
inline constexpr const char* kRowRebirthsTxt = "BackupRebirthsTxt";
// The settings' entry.
inline constexpr const char* kSettingBackupsBtn = "BackupsBtn";
// The start's notice.
inline constexpr const char* kNoticeWindow = "BackupNoticeWindow";
inline constexpr const char* kNoticeCloseBtn = "BackupNoticeCloseBtn";
inline constexpr const char* kNoticeOkBtn = "BackupNoticeOkBtn";
inline constexpr const char* kNoticeTitleTxt = "BackupNoticeTitleTxt";
inline constexpr const char* kNoticeMsgTxt = "BackupNoticeMsgTxt";
}  // namespace backups_ui

// A backup's time as the list shows it: "2027-01-04 17:59:30" in the device's zone.
std::string BackupTimeText(std::int64_t unixSeconds);
// Its best floors: the mines' floors from the first up to the last one played ("12 · 5 · 1").
std::string BackupFloorsText(const SaveSummary& s);

class BackupsManager : public platform::Component {
 public:
  void Show();
  void Close();
  // Asks to restore row `index` (newest first); at home only.
  void OnClickRow(int index);
  void CloseNotice();

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Fill();
  void Restore(const std::string& key);

  platform::Handle<platform::GameObject> window_;
  platform::Handle<platform::GameObject> notice_;
  // The keys of the rows as listed.
  std::vector<std::string> rows_;
};

// Shared by the backups and the export and import windows. The text of `key`: through the live
// localisation manager, else straight from the string table.
std::string ScreenText(const std::string& key);
// Whether the game is at home, else a warning that it is not available during a run.
bool AtHomeOrWarn();
// Shows a warning pop-up with `msg` (nothing without the UI manager).
void WarnPlayer(const std::string& msg);
// Tells the scene's subscribers that the game scene is about to reload (sceneReloading).
void AnnounceReload();
// Restores `text` through DM::ReplaceFromText, announcing the reload, and reloads the game
// scene; a refusal is shown as a warning. True when the game was replaced.
bool ReplaceGameAndReload(platform::World& world, const std::string& text);

// The windows (hidden), the settings' entry label and the manager object BackupsManager.
void BuildBackupsScreen(platform::World& world);

}  // namespace dd::game
