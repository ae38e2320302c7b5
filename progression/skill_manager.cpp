// The skill screen: nodes, learning, reset, and the grade banners.
#include "progression/skill_manager.h"

#include "game/miner_debug.h"
#include "game/presentation_screens.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "game/ui_manager.h"
#include "progression/progression_links.h"
#include "progression/progression_screens.h"
#include "progression/skill_screens.h"

namespace dd::game {

namespace {

namespace sui = skill_ui;
namespace ui = platform::ui;
using platform::GameObject;

// Takes the text by value and moves it on, so callers can pass a temporary without an extra copy.
// Nothing happens when the handle no longer resolves to a widget.
void Write(const platform::Handle<ui::Text>& txt, std::string s) {
  if (auto* t = txt.Get()) t->SetText(std::move(s));
}

// The level is 1-based here, so callers holding a node index must add 1 first: node index 2 is
// shown as "Lv3".
std::string Title(SkillCate cate, int lv) { return proglink::L(SkillCateTitleKey(cate)) + " Lv" + std::to_string(lv); }

// Null until the save is there. The result points into the DB object, so it is fetched anew in
// each method instead of being kept in a member.
SkillTreeDB* TreeDb() {
  DB* db = proglink::Db();
  return db ? &db->skillTreeDB : nullptr;
}

}  // namespace

// ---- banner ----

void SkillGradeIntroAnim::Begin(SkillCate cate, int lv) {
  if (auto* t = titleTxt.Get()) t->SetText(Title(cate, lv));
  if (auto* w = window.Get()) w->SetActive(true);
  if (auto* a = msgBarTween.Get()) a->Restart();
  if (auto* a = charaTween.Get()) a->Restart();
}

void SkillGradeIntroAnim::Hide() {
  if (auto* w = window.Get()) w->SetActive(false);
}

// Answers from the window's own active flag, not from a timer, so a banner stays "shown" until
// someone calls Hide. An unbound window counts as not shown.
bool SkillGradeIntroAnim::Shown() const {
  auto* w = window.Get();
  return w != nullptr && w->ActiveSelf();
}

// ---- screen ----

std::vector<SkillTree>& SkillManager::Nodes(SkillCate cate) {
  switch (cate) {
    case SkillCate::Buff: return buffSkill.skillTreeArr;
    case SkillCate::Skip: return skipSkill.skillTreeArr;
    // Attack leaves the switch and shares the final return, which also gives any value outside the
    // enum a valid list to refer to.
    case SkillCate::Attack: break;
  }
  return atkSkill.skillTreeArr;
}

// The index is 0-based. Out of range costs 0 instead of reading past the price table.
int SkillManager::Price(int idx) {
  if (idx < 0 || idx >= kSkillNodeCnt) return 0;
  return Skills().learnPrices[static_cast<std::size_t>(idx)];
}

int SkillManager::ResetPrice() { return Skills().resetCristalPrice; }

// A tree at level lv has learned nodes 0 to lv - 1, hence the test lv > i. With levels 3, 1 and 1
// the sum is three times the price of node 0 plus the prices of nodes 1 and 2. Adding in 64 bits
// and saturating at the end keeps large table prices from overflowing an int.
int SkillManager::RefundFor(int attackLv, int buffLv, int skipLv) {
  std::int64_t sum = 0;
  for (int i = 0; i < kSkillNodeCnt; ++i)
    for (int lv : {attackLv, buffLv, skipLv})
      if (lv > i) sum += Price(i);
  return SaturateToInt(sum);
}

void SkillManager::BindNodes(SkillCate cate, const char* iconSprite) {
  platform::World& w = world();
  std::vector<SkillTree>& nodes = Nodes(cate);
  // Starting from an empty list keeps list position and node index equal, which DisplaySkillDetail
  // relies on.
  nodes.clear();
  auto self = HandleAs<SkillManager>();
  for (int i = 0; i < kSkillNodeCnt; ++i) {
    SkillTree node;
    // The Id is the tree level at which the node counts as learned, so index 0 gets Id 1.
    // SkillTree::IsLock compares the tree level with it.
    node.Id = i + 1;
    node.Cate = cate;
    node.IconSpr = iconSprite;
    const std::string name = sui::NodeName(cate, i);
    if (auto* b = ui::FindWidget<ui::Button>(w, name)) {
      node.button = b->HandleAs<ui::Button>();
      // The callback captures a handle, not this, so a click that arrives after the manager is
      // gone does nothing. The index and category are copied because the loop variable does not
      // outlive the loop.
      b->onClick.Add([self, cate, i] {
        if (SkillManager* m = self.Get()) m->DisplaySkillDetail(i, cate);
      });
    }
    node.Border = HandleUnder<ui::Panel>(w, name, sui::kNodeBorder);
    if (GameObject* dim = FindObjectUnder(w, name, sui::kNodeDim)) node.Dim = dim->GetHandle();
    if (auto* icon = FindUnder<ui::Image>(w, name, sui::kNodeIcon)) icon->sprite = iconSprite;
    // Pushed even when some widgets were not found. Skipping a node here would shift the indices
    // of all later ones.
    nodes.push_back(node);
  }
}

// Finds every widget by its fixed name, so the skill widgets must be built before this runs. A
// name that is not found leaves its handle empty, and the methods that use the handle then skip
// that widget.
void SkillManager::Awake() {
  platform::World& w = world();
  if (GameObject* o = w.FindAny(sui::kSkillWindow)) {
    window = o->GetHandle();
    windowTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  bigIconImg = HandleUnder<ui::Image>(w, sui::kSkillWindow, sui::kSkillBigIconImg);
  potionCntTxt = HandleUnder<ui::Text>(w, sui::kSkillWindow, sui::kSkillPotionCntTxt);
  titleTxt = HandleUnder<ui::Text>(w, sui::kSkillWindow, sui::kSkillTitleTxt);
  descTxt = HandleUnder<ui::Text>(w, sui::kSkillWindow, sui::kSkillDescTxt);
  priceTxt = HandleUnder<ui::Text>(w, sui::kSkillWindow, sui::kSkillPriceTxt);
  learnBtn = HandleUnder<ui::Button>(w, sui::kSkillWindow, sui::kSkillLearnBtn);
  learnEF = w.FindComponentHandle<platform::OneShotAnimation>(sui::kSkillLearnEF);
  if (GameObject* o = w.FindAny(sui::kSkillCoolTimeObj)) coolTimeObj = o->GetHandle();
  coolTimeTxt = HandleUnder<ui::Text>(w, sui::kSkillCoolTimeObj, sui::kSkillCoolTimeTxt);
  for (int g = 0; g < kSkillGradeCnt; ++g) {
    SkillGradeIntroAnim& a = introGradeAnimArr[static_cast<std::size_t>(g)];
    // The child names are the same in every banner, so each lookup is limited to the banner of its
    // own grade.
    const std::string name = sui::GradeIntroName(g);
    if (GameObject* o = w.FindAny(name)) a.window = o->GetHandle();
    a.titleTxt = HandleUnder<ui::Text>(w, name, sui::kGradeIntroTitleTxt);
    if (GameObject* o = FindObjectUnder(w, name, sui::kGradeIntroMsgBar))
      a.msgBarTween = o->GetComponentHandle<platform::OneShotAnimation>();
    if (GameObject* o = FindObjectUnder(w, name, sui::kGradeIntroChara))
      a.charaTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  BindNodes(SkillCate::Attack, sui::CateIconSprite(SkillCate::Attack));
  BindNodes(SkillCate::Buff, sui::CateIconSprite(SkillCate::Buff));
  BindNodes(SkillCate::Skip, sui::CateIconSprite(SkillCate::Skip));

  auto self = HandleAs<SkillManager>();
  // The world reference is used only while binding. The stored click callback copies the handle
  // and the handler, so it holds nothing that ends with Awake.
  auto bind = [&w, self](const std::string& root, const std::string& name, auto handler) {
    if (auto* b = FindUnder<ui::Button>(w, root, name)) b->onClick.Add([self, handler] {
        if (SkillManager* m = self.Get()) handler(*m);
      });
  };
  bind(sui::kSkillWindow, sui::kSkillLearnBtn, [](SkillManager& m) { m.OnClickLearnSkill(); });
  bind(sui::kSkillWindow, sui::kSkillResetBtn, [](SkillManager& m) { m.OnClickResetBtn(); });
  bind(sui::kSkillWindow, sui::kSkillCloseBtn, [](SkillManager& m) { m.OnClickCloseBtn(); });
  bind(presentation_ui::kMenuPopUp, sui::kMenuSkillBtn, [](SkillManager& m) {
    proglink::Sfx(proglink::SFX::Tap1SFX);
    m.ShowPopUp();
  });
}

// A routine is needed because the save may not be available yet when the component starts.
void SkillManager::Start() { StartRoutine(CoStart(), "SkillManager.CoStart"); }

platform::Routine SkillManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  // Must come before the first display, since a record with all levels at 0 would make every node
  // look locked.
  if (SkillTreeDB* db = TreeDb(); db != nullptr && IsMissingSkillTreeRecord(*db)) {
    db->Init();
    MinerDebug::Log("SkillManager: the save had no skill tree record; made one with every tree at level 1");
  }
  if (auto* o = coolTimeObj.Get()) o->SetActive(false);
  DisplaySkillDetail(0, SkillCate::Attack);
  UpdateUI();
}

void SkillManager::ShowPopUp() {
  if (auto* w = window.Get()) w->SetActive(true);
  if (auto* t = windowTween.Get()) t->Restart();
  // Every opening begins at the first attack node, whatever was selected when the window was
  // closed. UpdateUI then brings in potions gained or spent in the meantime.
  DisplaySkillDetail(0, SkillCate::Attack);
  UpdateUI();
}

void SkillManager::OnClickCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  if (auto* w = window.Get()) w->SetActive(false);
}

void SkillManager::OnClickAttackSkillIconBtn(int idx) { DisplaySkillDetail(idx, SkillCate::Attack); }
void SkillManager::OnClickBuffSkillIconBtn(int idx) { DisplaySkillDetail(idx, SkillCate::Buff); }
void SkillManager::OnClickSkipSkillIconBtn(int idx) { DisplaySkillDetail(idx, SkillCate::Skip); }

void SkillManager::InitSkillIconBorder() {
  for (SkillCate c : {SkillCate::Attack, SkillCate::Buff, SkillCate::Skip})
    for (SkillTree& n : Nodes(c)) n.InitBorderUI();
}

void SkillManager::DisplaySkillDetail(int idx, SkillCate cate) {
  if (idx < 0 || idx >= kSkillNodeCnt) return;
  proglink::Sfx(proglink::SFX::Tap1SFX);
  // The selection is stored before anything is drawn because UpdateLearnBtn, and later LearnSkill,
  // read it from these two members.
  curSelectCate = cate;
  curSelectIdx = idx;
  Write(priceTxt, std::to_string(Price(idx)));
  // All borders go back to the plain colour first. Without this the previously selected node would
  // stay highlighted next to the new one.
  InitSkillIconBorder();
  Write(titleTxt, Title(cate, idx + 1));
  std::vector<SkillTree>& nodes = Nodes(cate);
  // The lists are empty until Awake has filled them, so the index is checked against the real size
  // as well as the node count.
  if (static_cast<std::size_t>(idx) < nodes.size()) {
    SkillTree& node = nodes[static_cast<std::size_t>(idx)];
    node.SetSelectedBorderUI();
    if (auto* img = bigIconImg.Get()) img->sprite = node.IconSpr;
  }
  switch (cate) {
    case SkillCate::Attack: Write(descTxt, AttackSkillTree::GetDescription(idx)); break;
    case SkillCate::Buff: Write(descTxt, BuffSkillTree::GetDescription(idx)); break;
    case SkillCate::Skip: Write(descTxt, SkipSkillTree::GetDescription(idx)); break;
  }
  UpdateLearnBtn();
}

void SkillManager::UpdateLearnBtn() {
  const SkillTreeDB* db = TreeDb();
  // Without a save the tree is treated as level 1, meaning only node 0 is learned.
  const int lv = db ? TreeLevel(*db, curSelectCate) : 1;
  // At level 2, nodes 0 and 1 are learned and hide the button, while 2, 3 and 4 show it. It
  // therefore also appears on nodes that cannot be bought yet; LearnSkill turns those down with a
  // warning.
  if (auto* b = learnBtn.Get()) b->SetVisible(curSelectIdx >= lv);
}

void SkillManager::OnClickLearnSkill() {
  SkillTreeDB* db = TreeDb();
  if (db == nullptr) return;
  const int lv = TreeLevel(*db, curSelectCate);
  // LearnSkill returns 0 or 1 and does not change the level itself, so a refused purchase writes
  // the old level back.
  SetTreeLevel(*db, curSelectCate, lv + LearnSkill(lv));
  UpdateUI();
}

// The level is also the index of the next node for sale. At level 2 only index 2 can be bought:
// index 3 gets the warning and index 1 is ignored. As the selected index stops at 4, a purchase
// can never raise a tree above level 5.
int SkillManager::LearnSkill(int lv) {
  // Only the node right after the last learned one can be bought.
  if (lv < curSelectIdx) {
    proglink::WarningKey("UI_PrevLvSkillLearnMsg");
    return 0;
  }
  // A node already learned has nothing to sell (its button is hidden; this guards a stray tap).
  if (lv > curSelectIdx) return 0;
  StatusDB* stt = proglink::Status();
  const int price = Price(curSelectIdx);
  if (stt != nullptr && stt->GetInventoryItemVal(Enum::INV::SKILLPOTION) >= price) {
    if (auto* ef = learnEF.Get()) ef->Restart();
    // Hidden here because the UpdateUI call that follows refreshes the potion count and the dims
    // but not this button.
    if (auto* b = learnBtn.Get()) b->SetVisible(false);
    proglink::Sfx(proglink::SFX::TranscendUpgradeSFX);
    proglink::NoticeKey("UI_SkillAcquiredMsg");
    // The value passed is a change to the stock, not a new total, so the negative price spends the
    // potions.
    stt->SetInventoryItemVal(Enum::INV::SKILLPOTION, -price);
    return 1;
  }
  proglink::WarningKey("UI_NotEnoughItemMsg");
  return 0;
}

void SkillManager::OnClickResetBtn() {
  const SkillTreeDB* db = TreeDb();
  if (db == nullptr) return;
  // With every tree at level 1 there is nothing to undo, so the player is not even asked.
  if (db->attackSkillTreeLv == 1 && db->buffSkillTreeLv == 1 && db->skipSkillTreeLv == 1) return;
  UIManager* u = proglink::Ui();
  if (u == nullptr) return;
  // No advert flow exists, so the advert button stays hidden and does nothing.
  u->ShowConfirmPopUp(proglink::L("UI_Caution"), proglink::L("UI_SkillResetMsg"), false);
  auto self = HandleAs<SkillManager>();
  // The crystal balance is checked in ResetAllTrees, after the player confirms, because it is the
  // amount at that moment that counts.
  u->OnClickConfirmBtnAction = [self] {
    if (SkillManager* m = self.Get()) m->ResetAllTrees();
  };
  // Assigning an empty action also replaces one that an earlier user of the popup may have left
  // behind.
  u->OnClickConfirmAdsBtnAction = [] {};
}

void SkillManager::ResetAllTrees() {
  SkillTreeDB* db = TreeDb();
  StatusDB* stt = proglink::Status();
  if (db == nullptr || stt == nullptr) return;
  // All checks come before the first change, so a refused reset leaves crystals, potions and
  // levels as they were.
  if (stt->GetInventoryItemVal(Enum::INV::CRISTAL) < ResetPrice()) {
    proglink::WarningKey("UI_NotEnoughItemMsg");
    return;
  }
  proglink::Sfx(proglink::SFX::BlessResetSFX);
  proglink::NoticeKey("UI_SkillResetCompleteMsg");
  stt->SetInventoryItemVal(Enum::INV::CRISTAL, -ResetPrice());
  // The refund depends on the current levels and has to be worked out before Init sets them back
  // to 1.
  const int refund = RefundFor(db->attackSkillTreeLv, db->buffSkillTreeLv, db->skipSkillTreeLv);
  if (refund > 0) GrantAndShowRewards({{Enum::RWD::SKILLPOTION, refund}}, false);
  db->Init();
  UpdateUI();
  // The selected node may be unlearned now: its learn button comes back.
  UpdateLearnBtn();
}

// Refreshes only what depends on the save: the potion count and each node's dim. The learn button
// depends on the selection too, so callers that change levels must handle it themselves.
void SkillManager::UpdateUI() {
  if (const StatusDB* stt = proglink::Status())
    Write(potionCntTxt, std::to_string(stt->GetInventoryItemVal(Enum::INV::SKILLPOTION)));
  for (SkillCate c : {SkillCate::Buff, SkillCate::Attack, SkillCate::Skip})
    for (SkillTree& n : Nodes(c)) n.UpdateDimUI();
}

}  // namespace dd::game
