// The ore-bless screen, its slots, unlocks and rerolls.
#include "progression/ore_bless_manager.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "game/setting_manager.h"
#include "game/ui_manager.h"
#include "platform/log.h"
#include "platform/open_url.h"
#include "platform/ui/bind.h"
#include "progression/bless_screens.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

namespace bui = bless_ui;
namespace ui = platform::ui;
using platform::GameObject;

// A null row, a missing child and a child without a W all have to be expected by users of the
// result: the first two give an empty handle here. The helpers below test Get() before each use,
// so an unbound widget is skipped rather than dereferenced.
template <typename W>
platform::Handle<W> Child(GameObject* row, const char* name) {
  GameObject* o = row ? row->FindDescendant(name) : nullptr;
  return o ? o->GetComponentHandle<W>() : platform::Handle<W>{};
}

void Write(const platform::Handle<ui::Text>& txt, std::string s) {
  if (auto* t = txt.Get()) t->SetText(std::move(s));
}

void SetActive(const platform::Handle<GameObject>& obj, bool on) {
  if (auto* o = obj.Get()) o->SetActive(on);
}

// Mines count from 0 in code and from 1 in the text keys: mine 0 reads UI_MineStage1.
std::string MineName(int i) { return proglink::L("UI_MineStage" + std::to_string(i + 1)); }

// The reroll button's two looks.
void PaintResetBtn(ui::Button& b, bool yellow) {
  b.style.fill = yellow ? ui::Color{0.95f, 0.70f, 0.24f, 1.0f} : ui::Color{0.42f, 0.44f, 0.47f, 1.0f};
  b.style.gradient = yellow ? ui::Color{0.85f, 0.55f, 0.16f, 1.0f} : ui::Color{0.31f, 0.33f, 0.36f, 1.0f};
}

// AbilityList returns a reference, so the case without a save entry needs a list that outlives the
// call.
const std::vector<OreBlessAbilityData> kNoAbilities;

// The gift of the one-time review request.
const RewardUIManager::RewardList& ReviewGift() {
  // These amounts are also written out by hand in the pop-up text of OfferReviewGift; change both
  // together.
  static const RewardUIManager::RewardList kGift{{Enum::RWD::ORE_CHEST, 20},
                                                 {Enum::RWD::TREASURE_CHEST, 10},
                                                 {Enum::RWD::SKILLPOTION, 10},
                                                 {Enum::RWD::TIMEPOTION, 10}};
  return kGift;
}

}  // namespace

// ---- OreBlessFormat ----

void OreBlessFormat::Bind(GameObject* slot) {
  // Cleared first so that binding again to a slot without the panel leaves no handle to the old
  // one.
  lockedPanel = {};
  if (GameObject* o = slot ? slot->FindDescendant(bui::kLockedPanel) : nullptr) lockedPanel = o->GetHandle();
  titleTxt = Child<ui::Text>(slot, bui::kTitleTxt);
  abilityTxt = Child<ui::Text>(slot, bui::kAbilityTxt);
  unlockFloorTxt = Child<ui::Text>(slot, bui::kUnlockFloorTxt);
  resetBtn = Child<ui::Button>(slot, bui::kResetBtn);
  resetNeedItemTxt = Child<ui::Text>(slot, bui::kResetNeedItemTxt);
}

// Looked up afresh on each call because the pointer goes into a vector that CoStart may resize;
// don't keep it across such a change. The test for a negative id comes before the cast, which
// would turn it into a huge index.
OreBlessSaveData* OreBlessFormat::Entry() const {
  DB* db = proglink::Db();
  if (db == nullptr || id < 0 || static_cast<std::size_t>(id) >= db->oreBlessDB.saveDts.size()) return nullptr;
  return &db->oreBlessDB.saveDts[static_cast<std::size_t>(id)];
}

bool OreBlessFormat::IsUnlock() const {
  const OreBlessSaveData* e = Entry();
  return e != nullptr && e->isUnlock;
}

// Without a save entry the flag is dropped, yet the panel and button still take the look of `v`.
void OreBlessFormat::SetIsUnlock(bool v) {
  if (OreBlessSaveData* e = Entry()) e->isUnlock = v;
  SetActive(lockedPanel, !v);
  // A locked slot has nothing to reroll: its button is hidden under the lock, not drawn dimmed.
  if (auto* b = resetBtn.Get()) {
    b->interactable = v;
    b->SetVisible(v);
  }
}

int OreBlessFormat::AbilityCnt() const {
  const OreBlessSaveData* e = Entry();
  return e ? e->abilityCnt : 0;
}

void OreBlessFormat::SetAbilityCnt(int v) {
  if (OreBlessSaveData* e = Entry()) e->abilityCnt = v;
}

const std::vector<OreBlessAbilityData>& OreBlessFormat::AbilityList() const {
  const OreBlessSaveData* e = Entry();
  return e ? e->abilityList : kNoAbilities;
}

// Replaces the list alone. The saved count and the text on screen stay as they were, so the caller
// brings them in line, as ResetAbilities does.
void OreBlessFormat::SetAbilityList(std::vector<OreBlessAbilityData> list) {
  if (OreBlessSaveData* e = Entry()) e->abilityList = std::move(list);
}

void OreBlessFormat::SetResetNeedItemTxtUI() {
  // The cost is an inventory item but the sprite is named after the reward with the same number,
  // so the two enums must agree on each item used as a reroll cost.
  Write(resetNeedItemTxt, "<sprite name=" + std::string(RewardEnumName(static_cast<Enum::RWD>(ToInt(resetNeedItem.type)))) +
                              "> " + std::to_string(resetNeedItem.val));
}

// Holding exactly the cost is enough: 3000 held against a cost of 3000 can pay. Without a status
// record the answer is no.
bool OreBlessFormat::CanPayReset() const {
  const StatusDB* stt = proglink::Status();
  return stt != nullptr && stt->GetInventoryItemVal(resetNeedItem.type) >= resetNeedItem.val;
}

void OreBlessFormat::SetResetBtnColorUI() {
  // A locked slot keeps its last look and flag, which is why CheckUnlock sets the unlock flag
  // before calling this.
  if (!IsUnlock()) return;
  resetBtnYellow_ = CanPayReset();
  if (auto* b = resetBtn.Get()) PaintResetBtn(*b, resetBtnYellow_);
}

// ---- OreBlessManager ----

float OreBlessManager::SumAbilityValue(const OreBlessDB& db, Enum::OREBLESS_ABT type) {
  // The unlock flag is not consulted: a locked slot adds nothing as long as its list is empty.
  // Several abilities of one type add up, within a slot and across slots, so 0.021 and 0.035 give
  // 0.056.
  float sum = 0.0f;
  for (const OreBlessSaveData& slot : db.saveDts)
    for (const OreBlessAbilityData& a : slot.abilityList)
      if (a.type == type) sum += a.val;
  return sum;
}

float OreBlessManager::GetAbilityValue(Enum::OREBLESS_ABT type) const {
  const DB* db = proglink::Db();
  return db ? SumAbilityValue(db->oreBlessDB, type) : 0.0f;
}

OreBlessFormat* OreBlessManager::Slot(int idx) {
  if (idx < 0 || idx >= kOreBlessSlotCnt) return nullptr;
  return &oreBlessFormatArr[static_cast<std::size_t>(idx)];
}

void OreBlessManager::Awake() {
  platform::World& w = world();
  if (GameObject* o = w.FindAny(bui::kOreBlessWindow)) {
    window = o->GetHandle();
    windowTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  if (GameObject* o = w.FindAny(bui::kOreBlessAlertRedDot)) alertRedDot = o->GetHandle();
  // One index ties everything together: slot i is save entry i, mine i, resource number i and row
  // i of the tuning. Reordering any of these would pair a slot with another mine's floor or cost.
  for (int i = 0; i < kOreBlessSlotCnt; ++i) {
    OreBlessFormat& slot = oreBlessFormatArr[static_cast<std::size_t>(i)];
    slot.id = i;
    slot.Type = static_cast<Enum::RSC>(i);
    slot.resetNeedItem = data_->resetNeedItems[static_cast<std::size_t>(i)];
    const std::string name = bui::OreBlessSlotName(i);
    slot.Bind(FindObjectUnder(w, bui::kOreBlessWindow, name));
    // The index is captured by value, since the click comes long after the loop variable is gone.
    ui::BindClick(FindUnder<ui::Button>(w, name, bui::kResetBtn), *this,
                  [i](OreBlessManager& m) { m.OnClickAbilityResetBtn(i); });
  }
  ui::BindClick(FindUnder<ui::Button>(w, bui::kOreBlessWindow, bui::kOreBlessCloseBtn), *this,
                &OreBlessManager::OnClickCloseBtn);
  // The tap sound belongs to the button, so other callers of ShowPopUp open the window without it.
  ui::BindClick(FindUnder<ui::Button>(w, presentation_ui::kMenuPopUp, bui::kMenuOreBlessBtn), *this,
                [](OreBlessManager& m) {
                  proglink::Sfx(proglink::SFX::Tap1SFX);
                  m.ShowPopUp();
                });
}

// The save may not be loaded yet when the scene starts, so the set-up that needs it waits in a
// coroutine.
void OreBlessManager::Start() { StartRoutine(CoStart(), "OreBlessManager.CoStart"); }

platform::Routine OreBlessManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  // A save from before the slots existed gets them as a new game has them: locked and empty.
  auto& entries = proglink::Db()->oreBlessDB.saveDts;
  // Grows a short list but never cuts a longer one, so entries beyond the slot count are kept.
  if (entries.size() < static_cast<std::size_t>(kOreBlessSlotCnt)) entries.resize(kOreBlessSlotCnt);
  for (int i = 0; i < kOreBlessSlotCnt; ++i) {
    OreBlessFormat& slot = oreBlessFormatArr[static_cast<std::size_t>(i)];
    // The cost, title and unlock floor are written once here; UpdateUI does not refresh them.
    slot.SetResetNeedItemTxtUI();
    Write(slot.titleTxt, MineName(i));
    Write(slot.unlockFloorTxt, proglink::L("UI_BlessUnlockFloorMsg") + " " +
                                   std::to_string(data_->UnlockFloorArr[static_cast<std::size_t>(i)]) +
                                   proglink::L("UI_Floor"));
  }
  UpdateUI();
}

// The refresh matters on each opening because the held items may have changed while the window was
// closed, and with them the reroll buttons' colours.
void OreBlessManager::ShowPopUp() {
  if (auto* w = window.Get()) w->SetActive(true);
  if (auto* t = windowTween.Get()) t->Restart();
  UpdateUI();
  SetActive(alertRedDot, false);
}

void OreBlessManager::OnClickCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  if (auto* w = window.Get()) w->SetActive(false);
}

bool OreBlessManager::IsOpen() const {
  const GameObject* w = window.Get();
  return w != nullptr && w->ActiveSelf();
}

void OreBlessManager::CheckUnlock() {
  DB* db = proglink::Db();
  if (db == nullptr) return;
  const auto& floors = db->stageDB.bestFloorArr;
  // The smallest of the three sizes bounds the loop, as the save may hold fewer floors or entries
  // than there are slots: with 5 recorded floors, slots 0 to 4 are looked at.
  const int n = std::min<int>({kOreBlessSlotCnt, static_cast<int>(floors.size()),
                               static_cast<int>(db->oreBlessDB.saveDts.size())});
  std::vector<int> unlocked;
  for (int i = 0; i < n; ++i) {
    OreBlessFormat& slot = oreBlessFormatArr[static_cast<std::size_t>(i)];
    // Reaching the floor exactly opens the slot. Skipping slots already open makes repeated calls
    // harmless to them; otherwise each call would replace their abilities with a new free roll.
    if (floors[static_cast<std::size_t>(i)] < data_->UnlockFloorArr[static_cast<std::size_t>(i)] || slot.IsUnlock())
      continue;
    slot.SetIsUnlock(true);
    ResetAbilities(i);  // the first roll is free
    slot.SetResetBtnColorUI();
    unlocked.push_back(i);
    // Index 2 is the third mine. The saved flag is set before the offer, so declining the pop-up
    // does not bring it back at a later check.
    if (i == 2 && !proglink::IsPC() && !db->isShowedReview) {
      db->isShowedReview = true;
      OfferReviewGift();
    }
    SetActive(alertRedDot, true);
  }
  // Leaving here keeps a check that opened nothing silent; a batch of several slots plays the
  // sound once.
  if (unlocked.empty()) return;
  proglink::Sfx(proglink::SFX::UnlockSFX);
  // Several mines may open at once (a save that reached their floors before): each is shown.
  ShowUnlockPopUps(std::move(unlocked), 0);
}

void OreBlessManager::ShowUnlockPopUps(std::vector<int> mines, std::size_t at) {
  UIManager* u = proglink::Ui();
  if (u == nullptr || at >= mines.size()) return;
  const int i = mines[at];
  u->ShowUnlockContentPopUp(bui::kBlessUnlockIconSprite, MineName(i) + " " + proglink::L("UI_UnlockBlessTitleMsg"),
                            proglink::L("UI_CongraturationMsg") + " " + MineName(i) + " " +
                                proglink::L("UI_UnlockBlessContentMsg"));
  // The last mine installs no handler, leaving the one already set in place.
  if (at + 1 >= mines.size()) return;
  // What was to run when the pop-up closes still runs, before the next mine shows.
  std::function<void()> before = std::move(u->OnClickUnlockPopUpDimScreen);
  // The manager is held through a handle because it may be gone by the time the pop-up is closed.
  // The list travels with the handler, since the caller's copy ends with the call.
  u->OnClickUnlockPopUpDimScreen = [self = HandleAs<OreBlessManager>(), before = std::move(before),
                                    mines = std::move(mines), at] {
    if (before) before();
    if (OreBlessManager* m = self.Get()) m->ShowUnlockPopUps(mines, at + 1);
  };
}

void OreBlessManager::OfferReviewGift() {
  UIManager* u = proglink::Ui();
  if (u == nullptr) return;
  u->ShowConfirmPopUp("<sprite name=CRISTAL> " + proglink::L("UI_HappyPresentTitle") + " <sprite name=CRISTAL>",
                      "<size=200%><sprite name=ORE_CHEST>20 <sprite name=TREASURE_CHEST>10 <sprite name=SKILLPOTION>10 "
                      "<sprite name=TIMEPOTION>10\n<size=100%>" +
                          proglink::L("UI_ReviewMsg") + "</size>",
                      false);
  u->OnClickConfirmBtnAction = [] {
    // With no hub or settings the link stays empty and OpenUrl is not tried. A page that does not
    // open is logged, and the gift is granted all the same.
    const SettingManager* stm = GM::_ ? GM::_->stm.Get() : nullptr;
    const std::string link = stm ? stm->Settings().reviewLinkPhone : std::string();
    if (link.empty() || !platform::OpenUrl(link))
      platform::Logger::Get().Warning("ore bless", "the store page could not be opened");
    proglink::Sfx(proglink::SFX::OpenTreasureChestSFX);
    GrantAndShowRewards(ReviewGift(), false);
  };
  // Replaces any action left by an earlier pop-up with one that does nothing but can still be
  // called, unlike an empty std::function.
  u->OnClickConfirmAdsBtnAction = [] {};
}

// Repeats the range check of Slot, which is not const and cannot be called from here.
bool OreBlessManager::CanReroll(int idx) const {
  if (idx < 0 || idx >= kOreBlessSlotCnt) return false;
  const OreBlessFormat& slot = oreBlessFormatArr[static_cast<std::size_t>(idx)];
  return slot.IsUnlock() && slot.CanPayReset();
}

bool OreBlessManager::OnClickAbilityResetBtn(int idx) {
  OreBlessFormat* slot = Slot(idx);
  StatusDB* stt = proglink::Status();
  // A locked slot's button sits under its locked panel: nothing to reroll there.
  if (slot == nullptr || stt == nullptr || !slot->IsUnlock()) return false;
  if (!slot->CanPayReset()) {
    proglink::WarningKey("UI_NotEnoughItemMsg");
    return false;
  }
  proglink::Sfx(proglink::SFX::BlessResetSFX);
  // The amount passed is a change, not a new total: a cost of 3000 passes -3000. All refusals come
  // before this point, so a refused click costs nothing.
  stt->SetInventoryItemVal(slot->resetNeedItem.type, -slot->resetNeedItem.val);
  ResetAbilities(idx);
  UpdateUI();
  proglink::NoticeKey("UI_BlessResetCompleteMsg");
  return true;
}

// Checks neither the lock nor the cost; the callers do. Without a save entry it returns before
// drawing, which leaves the random sequence untouched.
void OreBlessManager::ResetAbilities(int idx) {
  OreBlessFormat* slot = Slot(idx);
  if (slot == nullptr || slot->Entry() == nullptr) return;
  // List and text are both emptied first because SetRandomAbilities appends to both.
  slot->SetAbilityList({});
  Write(slot->abilityTxt, "");
  platform::Random& rnd = world().random();
  const DB* db = proglink::Db();
  // The rebirth upgrade raises the minimum: at 2 the roll gives 2 or 3 abilities, at 3 always 3.
  const int cnt = DrawAbilityCnt(rnd, db ? db->rebornDB.upgMinOreBlessCnt.Val() : 1);
  slot->SetAbilityCnt(cnt);
  for (int i = 0; i < cnt; ++i) {
    // Range leaves out its upper bound, hence the + 1 so that both kinds can come up. Kind, grade
    // and then value are drawn in this order; swapping them changes what a given random sequence
    // yields.
    const int dataType = rnd.Range(INT_TYPE, FLOAT_TYPE + 1);
    // Draws run from 0 to 99: 72 falls in 70 to 84 and is rare, 99 alone is myth.
    const Enum::GRADE grade = GradeOfDraw(rnd.Range(0, 100));
    SetRandomAbilities(dataType, ToInt(grade), idx);
  }
}

void OreBlessManager::SetRandomAbilities(int dataType, int gradeIdx, int idx) {
  OreBlessFormat* slot = Slot(idx);
  OreBlessSaveData* e = slot ? slot->Entry() : nullptr;
  if (e == nullptr) return;
  const OreBlessAbilityData a = DrawAbility(world().random(), *data_, dataType, static_cast<Enum::GRADE>(gradeIdx));
  // The saved count is not raised here; ResetAbilities has already stored it for the whole roll.
  e->abilityList.push_back(a);
  // The line joins whatever the widget shows, so the text must match the list before the call.
  if (auto* t = slot->abilityTxt.Get()) t->SetText(t->GetText() + AbilityLine(a, proglink::L(data_->AbilityName(a.type))));
}

void OreBlessManager::WriteAbilityText(OreBlessFormat& slot) const {
  // Gathers the lines first and sets the text once, so an empty list clears the widget.
  std::string text;
  for (const OreBlessAbilityData& a : slot.AbilityList()) {
    const std::string line = AbilityLine(a, proglink::L(data_->AbilityName(a.type)));
    if (MinerDebug::IsDebugging()) MinerDebug::Log("ore bless " + std::to_string(slot.id) + ": " + line);
    text += line;
  }
  Write(slot.abilityTxt, std::move(text));
}

void OreBlessManager::UpdateUI() {
  const DB* db = proglink::Db();
  if (db == nullptr) return;
  // Slots without a save entry are left alone, as when this runs before CoStart has grown the
  // list.
  const int n = std::min<int>(kOreBlessSlotCnt, static_cast<int>(db->oreBlessDB.saveDts.size()));
  for (int i = 0; i < n; ++i) {
    OreBlessFormat& slot = oreBlessFormatArr[static_cast<std::size_t>(i)];
    // Writing the flag back to itself leaves the save unchanged; the call is made for its other
    // effect, bringing the lock panel and button in line with the save.
    slot.SetIsUnlock(slot.IsUnlock());
    Write(slot.abilityTxt, "");
    slot.SetResetBtnColorUI();
    WriteAbilityText(slot);
  }
}

}  // namespace dd::game
