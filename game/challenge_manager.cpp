// The challenge mine's window and entry.
#include "game/challenge_manager.h"

#include "game/game_hub.h"
#include "game/run_links.h"
#include "game/save/db.h"
#include "game/stage_manager.h"
#include "platform/ui/bind.h"

namespace dd::game {

namespace {
// Runs the challenge window between the save data and the stage manager. Awake binds labels and
// buttons by object name, and a routine fills the labels once the database exists. The level lives
// in the last cell of the stage record's best floor array, while red tickets go through the status
// record. Entering checks the ticket balance, then points the stage manager at the crystal mine
// with this window as the screen behind the hiring step.
constexpr std::size_t kChallengeCell = StageDB::kBestFloorCnt - 1;
}

void ChallengeManager::Awake() {
  if (platform::GameObject* o = world().FindAny("ChallengeWindow")) window = o->GetHandle();
  if (platform::GameObject* o = world().FindAny("MenuPopUp")) menuPopUp = o->GetHandle();
  if (auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), "RedTicketCntTxt"))
    redTicketCntTxt = t->gameObject().GetComponentHandle<platform::ui::Text>();
  if (auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), "ChallengeLevelTxt"))
    bestFloorTxt = t->gameObject().GetComponentHandle<platform::ui::Text>();
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "ChallengeEnterBtn"), *this,
                          &ChallengeManager::OnClickEnterBtn);
  platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), "ChallengeCloseBtn"), *this,
                          &ChallengeManager::OnClickCloseBtn);
}

void ChallengeManager::Start() { StartRoutine(CoStart(), "Challenge.CoStart"); }

// UpdateUI works without a database too, but would then show 0 tickets and level 1, so the first
// refresh waits, one frame at a time, until the save is there.
platform::Routine ChallengeManager::CoStart() {
  while (runlink::Db() == nullptr) co_await platform::NextFrame();
  UpdateUI();
}

int ChallengeManager::BestFloor() const {
  DB* db = runlink::Db();
  // The cell is read only when the array is longer than its index; a shorter array counts as level
  // 1.
  if (db == nullptr || db->stageDB.bestFloorArr.size() <= kChallengeCell) return 1;
  return db->stageDB.bestFloorArr[kChallengeCell];
}

void ChallengeManager::SetBestFloor(int v) {
  DB* db = runlink::Db();
  if (db == nullptr) return;
  auto& arr = db->stageDB.bestFloorArr;
  // Growing the array gives each added cell the starting floor 1 and leaves the existing cells as
  // they were.
  if (arr.size() <= kChallengeCell) arr.resize(StageDB::kBestFloorCnt, 1);
  arr[kChallengeCell] = v;
}

int ChallengeManager::CurRedTicketCnt() const {
  StatusDB* stt = runlink::Status();
  return stt ? stt->RedTicket() : 0;
}

void ChallengeManager::SetCurRedTicketCnt(int v) {
  if (StatusDB* stt = runlink::Status()) stt->SetRedTicket(v);
}

void ChallengeManager::ShowPopUp() {
  if (auto* w = window.Get()) w->SetActive(true);
  runlink::ShowTopRscGroup(true);
  UpdateUI();
  if (GM::_ != nullptr) GM::_->events.minesChanged.Emit();
}

void ChallengeManager::UpdateUI() {
  if (auto* t = redTicketCntTxt.Get()) t->SetText(std::to_string(CurRedTicketCnt()));
  if (auto* t = bestFloorTxt.Get()) t->SetText(runlink::L("UI_ChallengeLevel") + " " + std::to_string(BestFloor()));
}

// The balance is only checked here. The ticket is taken in
// EmployManager::CheckAndUpdateTicketByMode when a crew is drawn, so leaving the hiring screen
// before a draw costs nothing.
void ChallengeManager::OnClickEnterBtn() {
  // Without a red ticket the challenge is refused here, before the hiring screen opens.
  if (CurRedTicketCnt() <= 0) {
    runlink::Warning(runlink::L("UI_NotEnoughItemMsg"));
    return;
  }
  runlink::Sfx(runlink::SFX::EnterSFX);
  StageManager* stgm = runlink::Stage();
  if (stgm == nullptr) return;
  // The menu the challenge was opened from closes too, so the hiring screen is on top.
  if (auto* menu = menuPopUp.Get()) menu->SetActive(false);
  stgm->SetOreType(Enum::RSC::CRISTAL);
  stgm->SetSelectMap();
  stgm->SetGachaUI(window.Get());
  UpdateUI();
}

void ChallengeManager::OnClickCloseBtn() {
  if (auto* w = window.Get()) w->SetActive(false);
}

}  // namespace dd::game
