// The backups screen: the list of kept saves, the restore after a confirmation, and the notice of
// a save replaced by its newest good backup at start.
#include "game/backups_screen.h"

#include <cstdio>

#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/localization.h"
#include "game/presentation_screens.h"
#include "game/save/data_manager.h"
#include "game/save/save_transfer.h"
#include "game/sound_manager.h"
#include "game/ui_manager.h"
#include "platform/settings_store.h"
#include "platform/timezone.h"
#include "platform/ui/bind.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

namespace ui = platform::ui;

// Awake finds the windows and buttons by name and binds the clicks, and Start writes the texts.
// Show calls Fill, which puts the backups' keys into rows_; a tapped row is turned back into its
// key, and that key alone travels through the confirm pop-up to Restore. Restore hands the stored
// text to ReplaceGameAndReload, which swaps the save and then loads the game scene again. Each
// step looks the key up afresh, because the set of backups can change between two of them.
void SetText(platform::GameObject* root, const char* name, const std::string& text) {
  if (platform::GameObject* o = root ? root->FindDescendant(name) : nullptr)
    if (auto* t = o->GetComponent<ui::Text>()) t->SetText(text);
}

void Sfx() {
  if (SoundManager::_ != nullptr) SoundManager::_->PlaySfx(SoundManager::SFX::Tap2SFX);
}

UIManager* Ui() { return GM::_ != nullptr ? GM::_->ui.Get() : nullptr; }

}  // namespace

// An empty answer from L counts as missing, so a blank translation shows the English text too.
std::string ScreenText(const std::string& key) {
  std::string t = L(key);
  return t.empty() ? EnglishTable().Get(key) : t;
}

std::string BackupTimeText(std::int64_t unixSeconds) {
  const platform::CivilTime t = platform::SystemTimeZone().ToLocal(unixSeconds);
  // The text takes 19 characters and the terminator for a four-digit year; snprintf cuts a longer
  // one off instead of writing past the buffer.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

std::string BackupFloorsText(const SaveSummary& s) {
  // The ore mines only (the challenge's floor is the last entry); unplayed mines at the end read
  // as 1 and are left out.
  std::size_t n = std::min<std::size_t>(s.bestFloors.size(), StageDB::kStageCnt);
  while (n > 1 && s.bestFloors[n - 1] <= 1) --n;
  // Floors {12, 1, 5, 1} give "12 · 1 · 5": a 1 in the middle stays, so each position still tells
  // its mine. {1, 1, 1} gives "1", and so does an empty list.
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i ? " · " : "") + std::to_string(s.bestFloors[i]);
  return out.empty() ? "1" : out;
}

// Without a game manager there is no run to disturb, so this counts as home. Show, OnClickRow and
// Restore each ask again, since a run may have begun after the step before.
bool AtHomeOrWarn() {
  if (GM::_ == nullptr || GM::_->gameState == GameState::HOME) return true;
  WarnPlayer(ScreenText(LM::UI_NotAvailableInPlayMsg));
  return false;
}

void WarnPlayer(const std::string& msg) {
  if (UIManager* u = Ui()) u->ShowWarningMsgPopUp(msg);
}

void AnnounceReload() {
  if (GM::_ != nullptr) GM::_->events.sceneReloading.Emit();
}

// Without a data manager this returns false and shows nothing. On a refusal the player sees the
// reason left in `why` and the present scene keeps running; the reload comes only after the
// replacement has succeeded.
bool ReplaceGameAndReload(platform::World& world, const std::string& text) {
  if (DM::_ == nullptr) return false;
  std::string why;
  // Subscribers hear of the reload while the old save is still in place, as with a reset.
  const bool replaced = DM::_->ReplaceFromText(text, &why, AnnounceReload);
  if (!replaced) {
    WarnPlayer(why);
    return false;
  }
  world.LoadScene(kGameSceneName);
  return true;
}

// A window that isn't found leaves its handle empty, and the methods below test the handle before
// they use it.
void BackupsManager::Awake() {
  platform::World& w = world();
  if (platform::GameObject* o = w.FindAny(backups_ui::kWindow)) window_ = o->GetHandle();
  if (platform::GameObject* o = w.FindAny(backups_ui::kNoticeWindow)) notice_ = o->GetHandle();
  ui::BindClick(ui::FindWidget<ui::Button>(w, backups_ui::kCloseBtn), *this, &BackupsManager::Close);
  ui::BindClick(FindUnder<ui::Button>(w, presentation_ui::kSettingWindow, backups_ui::kSettingBackupsBtn), *this,
                &BackupsManager::Show);
  ui::BindClick(ui::FindWidget<ui::Button>(w, backups_ui::kNoticeCloseBtn), *this, &BackupsManager::CloseNotice);
  ui::BindClick(ui::FindWidget<ui::Button>(w, backups_ui::kNoticeOkBtn), *this, &BackupsManager::CloseNotice);
  if (auto* list = ui::FindWidget<ui::List>(w, backups_ui::kList)) {
    // The list keeps this callback, so it holds a handle and not `this`: once the component is
    // gone, Get answers null and the tap does nothing.
    auto self = HandleAs<BackupsManager>();
    list->onClickItem.Add([self](int i) {
      if (BackupsManager* m = self.Get()) m->OnClickRow(i);
    });
  }
}

void BackupsManager::Start() {
  platform::GameObject* window = window_.Get();
  SetText(window, backups_ui::kTitleTxt, ScreenText("UI_BackupsTitle"));
  SetText(window, backups_ui::kInfoTxt, ScreenText("UI_BackupsInfo"));
  SetText(window, backups_ui::kEmptyTxt, ScreenText("UI_BackupsNone"));
  if (auto* b = FindUnder<ui::Button>(world(), presentation_ui::kSettingWindow, backups_ui::kSettingBackupsBtn))
    b->label = ScreenText("UI_BackupsBtn");
  // The notice of a save replaced at start, once per app run (a reload does not repeat it).
  if (DM::_ != nullptr && !DM::_->LoadNotice().empty()) {
    platform::GameObject* notice = notice_.Get();
    SetText(notice, backups_ui::kNoticeTitleTxt, ScreenText("UI_BackupNoticeTitle"));
    SetText(notice, backups_ui::kNoticeMsgTxt, DM::_->LoadNotice());
    if (auto* ok = ui::FindWidget<ui::Button>(world(), backups_ui::kNoticeOkBtn)) ok->label = ScreenText("UI_Ok");
    if (notice != nullptr) notice->SetActive(true);
    // The text belongs to the data manager, so emptying it here, after the window has received it,
    // is what keeps the next Start from showing the notice again.
    DM::_->ClearLoadNotice();
  }
}

// rows_ must be complete before the list gets its item count, because the renderer turns an index
// into a key through it.
void BackupsManager::Fill() {
  rows_.clear();
  auto* list = ui::FindWidget<ui::List>(world(), backups_ui::kList);
  if (DM::_ != nullptr)
    for (const BackupInfo& b : DM::_->Backups().List()) rows_.push_back(b.key);
  if (list != nullptr) {
    // The renderer reads the backup at drawing time through its key. If the component, the row or
    // the backup no longer exists, it returns early and leaves the item as it was.
    list->itemRenderer = [self = HandleAs<BackupsManager>()](int i, platform::GameObject& item) {
      const BackupsManager* m = self.Get();
      if (m == nullptr || i < 0 || static_cast<std::size_t>(i) >= m->rows_.size()) return;
      const BackupInfo* b = DM::_ ? DM::_->Backups().Find(m->rows_[static_cast<std::size_t>(i)]) : nullptr;
      if (b == nullptr) return;
      item.SetName(backups_ui::kRowPrefix + std::to_string(i));
      SetText(&item, backups_ui::kRowTimeTxt, BackupTimeText(b->time));
      SetText(&item, backups_ui::kRowRebirthsTxt, ScreenText("UI_BackupRebirths") + ": " + std::to_string(b->summary.rebirths));
      SetText(&item, backups_ui::kRowFloorsTxt, ScreenText("UI_BackupFloors") + ": " + BackupFloorsText(b->summary));
    };
    // Back to the top, so that reopening the window starts at the newest backup and not where the
    // player last scrolled to.
    list->scroll = 0.0f;
    list->SetNumItems(static_cast<int>(rows_.size()));
  }
  if (platform::GameObject* empty = world().FindAny(backups_ui::kEmptyTxt)) empty->SetActive(rows_.empty());
}

void BackupsManager::Show() {
  if (!AtHomeOrWarn()) return;
  Sfx();
  Fill();
  if (auto* o = window_.Get()) o->SetActive(true);
}

void BackupsManager::Close() {
  if (auto* o = window_.Get(); o != nullptr && o->ActiveSelf()) {
    Sfx();
    o->SetActive(false);
  }
}

void BackupsManager::CloseNotice() {
  if (auto* o = notice_.Get(); o != nullptr && o->ActiveSelf()) {
    Sfx();
    o->SetActive(false);
  }
}

// The index refers to rows_ as Fill left it. If the backup behind the key has been dropped since
// then, Find gives null and the tap has no effect.
void BackupsManager::OnClickRow(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= rows_.size() || DM::_ == nullptr) return;
  if (!AtHomeOrWarn()) return;
  const BackupInfo* b = DM::_->Backups().Find(rows_[static_cast<std::size_t>(index)]);
  UIManager* u = Ui();
  if (b == nullptr || u == nullptr) return;
  // A backup that would be refused says so now, before the question.
  CheckedSave checked = CheckSaveText(world().settings().GetString(b->key), DM::_->isPC);
  if (!checked.ok()) {
    WarnPlayer(ScreenText(SaveTextFaultKey(checked.fault)));
    return;
  }
  std::string msg = ScreenText("UI_AskRestoreBackupMsg");
  // The 3 is the length of "{0}". A translation without the placeholder is shown unchanged.
  if (auto at = msg.find("{0}"); at != std::string::npos) msg.replace(at, 3, BackupTimeText(b->time));
  u->ShowConfirmPopUp(ScreenText("UI_BackupRestoreTitle"), msg, false);
  // The key is copied because `b` points into the backup store, which may change before the player
  // answers.
  const std::string key = b->key;
  auto self = HandleAs<BackupsManager>();
  // Assigned, not added, so confirming runs the action of the latest question.
  u->OnClickConfirmBtnAction = [self, key] {
    if (BackupsManager* m = self.Get()) m->Restore(key);
  };
}

// The checks of OnClickRow are made again, since the answer may come much later: a run may have
// started, or the backup may have been rotated out.
void BackupsManager::Restore(const std::string& key) {
  if (!AtHomeOrWarn() || DM::_ == nullptr || DM::_->Backups().Find(key) == nullptr) return;
  // A copy: the restore keeps the game as a backup first, and the rotation may drop this one.
  const std::string text = world().settings().GetString(key);
  // The result can be ignored here, because a refusal has already been shown as a warning.
  ReplaceGameAndReload(world(), text);
}

// The windows are created before the manager, whose Awake looks them up by name. In the other
// order its handles would stay empty and the buttons unbound.
void BuildBackupsScreen(platform::World& world) {
  if (platform::GameObject* o = CreateScreen(world, backups_ui::kPackage, backups_ui::kWindow)) o->SetActive(false);
  if (platform::GameObject* o = CreateScreen(world, backups_ui::kPackage, backups_ui::kNoticeWindow)) o->SetActive(false);
  world.CreateObject("BackupsManager").AddComponent<BackupsManager>();
}

}  // namespace dd::game
