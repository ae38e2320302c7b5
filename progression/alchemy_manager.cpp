// The alchemy screen.
#include "progression/alchemy_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/game_hub.h"
#include "game/home_manager.h"
#include "game/item_catalogue.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/text_colors.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "game/ui_manager.h"
#include "platform/ui/bind.h"
#include "progression/alchemy_screens.h"
#include "progression/mushroom_manager.h"
#include "progression/progression_links.h"
#include "progression/transcend_manager.h"

namespace dd::game {

namespace {

namespace aui = alchemy_ui;
namespace ui = platform::ui;
using Cate = Enum::ALCHEMY_CATE;
using INV = Enum::INV;

// Turns held items into what the selected recipe makes, and keeps the screen in step with the
// save. The pair cateIdx and itemBtnIdx picks the recipe; UpdateUI redraws it and works out
// creatableMax, and the slider turns that into createCnt. OnClickCreateBtn checks both against the
// current counts, takes the ingredients, grants the result and redraws. Create drives the same
// path from code, so its selection and limits are those of a player's press. Decorations differ
// throughout: one unit, no slider, and a flag in the save instead of an inventory count.
int Held(INV item) {
  const DB* db = proglink::Db();
  if (db == nullptr) return 0;
  return std::max(0, db->statusDB.GetInventoryItemVal(item));
}

// What recipe `idx` of `cate` makes, as an inventory item (decorations make none).
INV MadeItem(Cate cate, int idx) {
  // Relies on the items of each group being consecutive in INV and in recipe order: material
  // recipe 2 gives MAT1 + 2, which is MAT3.
  switch (cate) {
    case Cate::MATERIAL: return static_cast<INV>(ToInt(INV::MAT1) + idx);
    case Cate::CONSUME_ITEM: return static_cast<INV>(ToInt(INV::ORE_TICKET) + idx);
    case Cate::EXCHANGE: return static_cast<INV>(ToInt(INV::ORE1) + idx);
    case Cate::DECORATION: break;
  }
  // Only a filler for decorations. MadeCount and OnClickCreateBtn both handle that category
  // without using this value.
  return INV::ORE1;
}

// Takes a fraction and gives the number without its sign: 0.25 becomes the text for 25, and the
// caller adds the "%".
std::string Percent(float v) { return MinerUtil::FloatToStr(SingleProduct(v, 100.0f)); }

// Widens before multiplying, because two ordinary ints can overflow: 50,000 × 100,000 is
// 5,000,000,000, beyond a 32-bit int. The product is then held within int range.
int Times(int a, int b) { return SaturateToInt(static_cast<std::int64_t>(a) * b); }

}  // namespace

AlchemyManager::AlchemyManager() : UpgradeScreen(proglink::SFX::ProductionSFX), recipes_(&AlchemyRecipeTable()) {}

// Finds the widgets by name and binds their handlers. A recipe's position in its list is also its
// button's index, so the loops follow the recipe counts rather than the layout.
void AlchemyManager::Awake() {
  platform::World& w = world();
  const char* win = aui::kAlchemyWindow;
  BindWindow(win, aui::kAlchemyCloseBtn);
  BindOpenButton(presentation_ui::kMenuPopUp, aui::kMenuAlchemyBtn, true);
  for (int c = 0; c < kCateCnt; ++c) {
    const auto ci = static_cast<std::size_t>(c);
    cateTabs[ci] = HandleUnder<ui::Button>(w, win, aui::CategoryTabName(c));
    ui::BindClick(cateTabs[ci].Get(), *this, [c](AlchemyManager& m) { m.OnClickCategoryBtn(c); });
    if (platform::GameObject* o = FindObjectUnder(w, win, aui::CategoryListName(c))) cateLists[ci] = o->GetHandle();
    itemBtns[ci].clear();
    for (int i = 0; i < recipes_->Count(static_cast<Cate>(c)); ++i) {
      itemBtns[ci].push_back(HandleUnder<ui::Button>(w, win, aui::ItemBtnName(c, i)));
      ui::BindClick(itemBtns[ci].back().Get(), *this, [c, i](AlchemyManager& m) {
        // A press on a recipe of another category switches category first. That switch selects
        // recipe 0, so the wanted recipe has to be chosen after it.
        if (ToInt(m.cateIdx) != c) m.OnClickCategoryBtn(c);
        m.OnClickScrollItemBtn(i);
      });
    }
  }
  // The decorations stand in the home scene, not in the alchemy window, so they are looked up in
  // the whole world.
  for (int id = 0; id < Enum::DECO_CNT; ++id)
    if (platform::GameObject* o = w.FindAny(aui::HomeDecoName(id))) decoObjArr[static_cast<std::size_t>(id)] = o->GetHandle();
  targetImg = HandleUnder<ui::Image>(w, win, aui::kAlchemyTargetImg);
  infoTxt = HandleUnder<ui::Text>(w, win, aui::kAlchemyInfoTxt);
  needItemUIArr.assign(aui::kNeedRowCnt, NeedItemUIFormat{});
  for (int i = 0; i < aui::kNeedRowCnt; ++i) {
    if (platform::GameObject* o = FindObjectUnder(w, win, aui::NeedRowName(i))) {
      needItemUIArr[static_cast<std::size_t>(i)].obj = o->GetHandle();
      if (platform::GameObject* t = o->FindDescendant(aui::kNeedTxt))
        needItemUIArr[static_cast<std::size_t>(i)].cntTxt = t->GetComponentHandle<ui::Text>();
    }
  }
  slider = HandleUnder<ui::Slider>(w, win, aui::kAlchemySlider);
  if (auto* s = slider.Get()) ui::BindSignal(s->onValueChanged, *this, &AlchemyManager::OnSliderValueChanged);
  amountTxt = HandleUnder<ui::Text>(w, win, aui::kAlchemyAmountTxt);
  createBtn = HandleUnder<ui::Button>(w, win, aui::kAlchemyCreateBtn);
  ui::BindClick(createBtn.Get(), *this, &AlchemyManager::OnClickCreateBtn);
}

void AlchemyManager::Start() { StartRoutine(CoStart(), "AlchemyManager.CoStart"); }

// Waits frame by frame until the save exists, since the owned decorations are read from it.
platform::Routine AlchemyManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  createCnt = 1;
  cateIdx = Cate::MATERIAL;
  ShowOwnedDecorations();
  // The home refresh runs once at start: the screen follows what is owned (transcend opens
  // while decoration 2 stands), and a blessing whose floor a save reached before it was closed
  // (on the result screen, say) opens now, not only after the next run.
  if (GM::_ != nullptr)
    if (auto* hm = GM::_->hm.Get()) hm->Active();
}

void AlchemyManager::ShowOwnedDecorations() {
  const DB* db = proglink::Db();
  if (db == nullptr) return;
  for (const AlchemyDataSO_Deco& d : recipes_->decoItemData)
    SetActive(decoObjArr[static_cast<std::size_t>(d.id)], d.IsBuyed(*db));
}

bool AlchemyManager::IsDecoBuyed(int id) const {
  const DB* db = proglink::Db();
  // The id is used as a position in the list. This holds because the recipes are parsed in kind
  // order, one per kind. Without a save, or with an id out of range, the decoration counts as not
  // bought.
  if (db == nullptr || id < 0 || id >= static_cast<int>(recipes_->decoItemData.size())) return false;
  return recipes_->decoItemData[static_cast<std::size_t>(id)].IsBuyed(*db);
}

float AlchemyManager::DecoAbilityVal(int id) const {
  const DB* db = proglink::Db();
  if (db == nullptr || id < 0 || id >= static_cast<int>(recipes_->decoItemData.size())) return 0.0f;
  return recipes_->decoItemData[static_cast<std::size_t>(id)].AbilityVal(*db);
}

// Reads the discounts anew on each call, so a price can change between drawing and pressing. With
// a discount of 0.25, an amount of 10 costs 7.5, rounded to the even 8; an amount of 1 stays 1.
int AlchemyManager::ApplyDecValPer(Cate cate, int needItemVal) {
  return dd::game::ApplyDecValPer(cate, needItemVal, LiveAlchemyDiscounts());
}

int AlchemyManager::UpdateNeedItem(const AlchemyDataSO& recipe, int idx, int cnt) {
  if (idx < 0 || static_cast<std::size_t>(idx) >= recipe.needItemDataArr.size()) return 0;
  const NeedItemData& n = recipe.needItemDataArr[static_cast<std::size_t>(idx)];
  const int need = ApplyDecValPer(cateIdx, n.val);
  const int held = Held(n.type);
  // An ingredient beyond the rows on screen is not drawn, but it still limits the units through
  // the return value.
  if (static_cast<std::size_t>(idx) < needItemUIArr.size()) {
    const NeedItemUIFormat& row = needItemUIArr[static_cast<std::size_t>(idx)];
    SetActive(row.obj, true);
    // The row shows the held count against the cost of cnt units, while the colour compares with
    // the cost of one unit. Red-or-green therefore answers whether the recipe can be made at all,
    // not whether the chosen amount can.
    Write(row.cntTxt, "<sprite name=" + std::string(RewardEnumName(static_cast<Enum::RWD>(n.type))) + "> " +
                          std::to_string(held) + " / <color=" +
                          (held < need ? game::InkHex(game::Ink::OverCap, game::Surface::Paper) : "green") + ">" +
                          std::to_string(Times(cnt, need)) + "</color>");
  }
  return UnitsAllowed(held, need);
}

void AlchemyManager::SetSlider() {
  auto* s = slider.Get();
  if (s == nullptr) {
    // Without a slider the choice defaults to the most that can be afforded.
    if (creatableMax > 0) createCnt = creatableMax;
    return;
  }
  s->interactable = creatableMax > 0;
  // Starts at the full amount, or at zero when nothing can be made. The value is set silently and
  // the handler called by hand, so it runs even when the value did not change.
  s->SetValueWithoutNotify(creatableMax > 0 ? 1.0f : 0.0f);
  OnSliderValueChanged();
}

void AlchemyManager::OnSliderValueChanged() {
  auto* s = slider.Get();
  const float v = s ? s->Value() : 1.0f;
  MinerDebug::Log("AlchemyManager.OnSliderValueChanged(" + MinerUtil::FloatToStr(v) + ")");
  SetCreateEnabled(v > 0.0f);
  if (creatableMax <= 0) return;
  // Turns the slider's fraction into whole units, then moves the knob to the matching step. With
  // creatableMax 8 and the slider at 0.4, 3.2 rounds to 3 and the knob goes to 0.375. Setting it
  // without notification keeps this handler from calling itself.
  createCnt = RoundProduct(v, static_cast<float>(creatableMax));
  if (s != nullptr) s->SetValueWithoutNotify(static_cast<float>(createCnt) / static_cast<float>(creatableMax));
  // A nudge that rounds to no unit leaves nothing to make.
  SetCreateEnabled(createCnt > 0);
  // The label counts items, not units: 3 units of an exchange show as 300 ore, while createCnt
  // stays 3.
  const int shown = cateIdx == Cate::EXCHANGE ? Times(createCnt, AlchemyDataSO_Exchange::kOrePerUnit) : createCnt;
  Write(amountTxt, std::to_string(shown));
  if (cateIdx == Cate::DECORATION) return;
  if (const AlchemyDataSO* r = Selected())
    for (int i = 0; i < static_cast<int>(r->needItemDataArr.size()); ++i) UpdateNeedItem(*r, i, createCnt);
}

void AlchemyManager::SetCatetory() {
  // Only repaints the tabs and shows the matching list. Choosing a recipe and computing its limits
  // is left to UpdateUI.
  for (int c = 0; c < kCateCnt; ++c) {
    const bool on = c == ToInt(cateIdx);
    if (auto* t = cateTabs[static_cast<std::size_t>(c)].Get())
      t->style.fill = t->style.gradient = on ? kSelectedCateColor : kUnselectedCateColor;
    SetActive(cateLists[static_cast<std::size_t>(c)], on);
  }
}

void AlchemyManager::OnClickCategoryBtn(int cate) {
  if (cate < 0 || cate >= kCateCnt) return;
  proglink::Sfx(proglink::SFX::Tap1SFX);
  cateIdx = static_cast<Cate>(cate);
  SetCatetory();
  itemBtnIdx = 0;
  UpdateUI(0);
}

void AlchemyManager::OnClickScrollItemBtn(int idx) {
  if (idx < 0 || idx >= recipes_->Count(cateIdx)) return;
  proglink::Sfx(proglink::SFX::Tap2SFX);
  itemBtnIdx = idx;
  UpdateUI(idx);
}

int AlchemyManager::MadeCount() const {
  if (cateIdx == Cate::DECORATION) return 0;
  return Held(MadeItem(cateIdx, itemBtnIdx));
}

void AlchemyManager::WriteInfo(const AlchemyDataSO& recipe) {
  if (cateIdx != Cate::DECORATION) {
    Write(infoTxt, proglink::L("UI_Ammount") + ": " + std::to_string(MadeCount()));
    return;
  }
  // The cast is valid because the recipe passed in is the selected one and the category is the
  // decorations. The percentage kinds store fractions and go through Percent; crew size and fame
  // are plain counts.
  const auto& d = static_cast<const AlchemyDataSO_Deco&>(recipe);
  switch (d.abilityType) {
    case Enum::DECO_ABT::ATK_PER: Write(infoTxt, proglink::L("UI_Attack") + " +" + Percent(d.abilityVal) + "%"); break;
    case Enum::DECO_ABT::ATKSPD_PER:
      Write(infoTxt, proglink::L("UI_AttackSpeed") + " +" + Percent(d.abilityVal) + "%");
      break;
    case Enum::DECO_ABT::MOVSPD_PER:
      Write(infoTxt, proglink::L("UI_MoveSpeed") + " +" + Percent(d.abilityVal) + "%");
      break;
    case Enum::DECO_ABT::INC_POPULATION:
      Write(infoTxt, proglink::L("UI_IncPopulation") + " +" + MinerUtil::FloatToStr(d.abilityVal));
      break;
    case Enum::DECO_ABT::INC_FAME:
      Write(infoTxt, proglink::L("UI_ExtraFame") + " +" + MinerUtil::FloatToStr(d.abilityVal));
      break;
  }
}

void AlchemyManager::UpdateUI(int idx) {
  // Hides each row first, because the new recipe may have fewer ingredients than the last;
  // UpdateNeedItem shows again the ones it fills.
  for (const NeedItemUIFormat& row : needItemUIArr) SetActive(row.obj, false);
  if (auto* s = slider.Get()) s->SetVisible(true);
  SetCreateEnabled(true);
  // Must be set before Selected(), which reads it. An index with no recipe gives null and ends the
  // redraw before the lists below are indexed.
  itemBtnIdx = idx;
  const AlchemyDataSO* r = Selected();
  const DB* db = proglink::Db();
  if (r == nullptr || db == nullptr) return;

  auto& btns = itemBtns[static_cast<std::size_t>(ToInt(cateIdx))];
  for (std::size_t i = 0; i < btns.size(); ++i)
    if (auto* b = btns[i].Get()) b->style.fill = static_cast<int>(i) == idx ? kSelectedItemColor : kUnselectedItemColor;
  std::string sprite;
  switch (cateIdx) {
    case Cate::MATERIAL: sprite = recipes_->materialData[static_cast<std::size_t>(idx)].sprite; break;
    case Cate::CONSUME_ITEM: sprite = recipes_->consumeItemData[static_cast<std::size_t>(idx)].sprite; break;
    case Cate::EXCHANGE: sprite = recipes_->exchangeItemData[static_cast<std::size_t>(idx)].sprite; break;
    case Cate::DECORATION: sprite = recipes_->decoItemData[static_cast<std::size_t>(idx)].sprite; break;
  }
  if (auto* img = targetImg.Get()) img->sprite = sprite;

  const int ingredients = static_cast<int>(r->needItemDataArr.size());
  // Draws each row for one unit and returns the smallest number of units that any ingredient
  // allows. If the ingredients allow 7, 3 and 12 units, the answer is 3. A recipe without
  // ingredients gives 0 rather than the int maximum.
  auto smallestUnits = [&] {
    int units = ingredients > 0 ? std::numeric_limits<int>::max() : 0;
    for (int i = 0; i < ingredients; ++i) units = std::min(units, UpdateNeedItem(*r, i, 1));
    return units;
  };
  if (cateIdx != Cate::DECORATION) {
    creatableMax = smallestUnits();
    SetSlider();
  } else {
    const auto& d = static_cast<const AlchemyDataSO_Deco&>(*r);
    if (d.IsBuyed(*db)) {
      Write(amountTxt, proglink::L("UI_Owned"));
      SetCreateEnabled(false);
      creatableMax = 0;
    } else {
      Write(amountTxt, "");
      // A decoration is made once, so plenty of ingredients still gives 1. When it cannot be
      // afforded the button stays pressable, and the press shows the warning.
      creatableMax = std::min(smallestUnits(), 1);
    }
    createCnt = 1;
    if (auto* s = slider.Get()) s->SetVisible(false);
  }
  WriteInfo(*r);
}

void AlchemyManager::PurchaseMushBoxAtFirst() {
  DB* db = proglink::Db();
  // The saved flag makes this happen once per save; later boxes return here without a sound or a
  // pop-up.
  if (db == nullptr || db->mushDB.isUnlock) return;
  proglink::Sfx(proglink::SFX::UnlockSFX);
  db->mushDB.isUnlock = true;
  if (GM::_ != nullptr)
    if (auto* mrm = GM::_->mrm.Get()) mrm->Unlock();
  if (UIManager* u = proglink::Ui())
    u->ShowUnlockContentPopUp(aui::kMushroomUnlockIcon, proglink::L("UI_UnlockMushroomDicTitleMsg"),
                              proglink::L("UI_UnlockMushroomDicContentMsg"));
}

// A create button that cannot be pressed turns a dark slate, so its grayed caption still reads.
void AlchemyManager::SetCreateEnabled(bool on) {
  auto* b = createBtn.Get();
  if (b == nullptr) return;
  // Remembers the button's own colours on the first call, before anything is painted over them.
  // Taken later, they could be the disabled slate.
  if (!createFill_) createFill_ = std::make_pair(b->style.fill, b->style.gradient);
  b->interactable = on;
  b->style.fill = on ? createFill_->first : kDisabledCreateColor;
  b->style.gradient = on ? createFill_->second : kDisabledCreateColor;
}

void AlchemyManager::OnClickCreateBtn() {
  DB* db = proglink::Db();
  const AlchemyDataSO* r = Selected();
  if (db == nullptr || r == nullptr) return;
  // The counts may have changed since the screen was drawn: never make more than is affordable.
  int affordable = r->needItemDataArr.empty() ? 0 : std::numeric_limits<int>::max();
  for (const NeedItemData& n : r->needItemDataArr)
    affordable = std::min(affordable, UnitsAllowed(Held(n.type), ApplyDecValPer(cateIdx, n.val)));
  if (cateIdx == Cate::DECORATION && static_cast<const AlchemyDataSO_Deco&>(*r).IsBuyed(*db)) affordable = 0;
  // Lowers the drawn limit but does not raise it: drawn for 5 units with ingredients left for 3,
  // the limit becomes 3; with enough for 9, it stays 5.
  creatableMax = std::min(creatableMax, affordable);
  if (creatableMax <= 0) {
    proglink::WarningKey("UI_NotEnoughItemMsg");
    return;
  }
  // createCnt may predate the lowered limit, so it is clamped to it.
  const int units = cateIdx == Cate::DECORATION ? 1 : std::clamp(createCnt, 0, creatableMax);
  if (units <= 0) return;
  proglink::Sfx(proglink::SFX::ProductionSFX);
  // Each ingredient is passed as a negative amount: a discounted cost of 8 for 3 units gives -24.
  // The price is worked out as in the check above, and the payment comes before the grant.
  for (const NeedItemData& n : r->needItemDataArr)
    db->statusDB.SetInventoryItemVal(n.type, -Times(ApplyDecValPer(cateIdx, n.val), units));

  switch (cateIdx) {
    case Cate::MATERIAL:
      GrantAndShowRewards({{static_cast<Enum::RWD>(MadeItem(cateIdx, itemBtnIdx)), units}}, false);
      break;
    case Cate::CONSUME_ITEM: {
      const INV item = MadeItem(cateIdx, itemBtnIdx);
      if (item == INV::MUSH_BOX1 || item == INV::MUSH_BOX2 || item == INV::MUSH_BOX3) PurchaseMushBoxAtFirst();
      GrantAndShowRewards({{static_cast<Enum::RWD>(item), units}}, false);
      break;
    }
    case Cate::EXCHANGE:
      MinerDebug::Log("Exchange:: type=" + std::to_string(itemBtnIdx));
      GrantAndShowRewards({{static_cast<Enum::RWD>(MadeItem(cateIdx, itemBtnIdx)),
                            Times(units, AlchemyDataSO_Exchange::kOrePerUnit)}},
                          false);
      break;
    case Cate::DECORATION: {
      const auto& d = static_cast<const AlchemyDataSO_Deco&>(*r);
      d.SetIsBuyed(*db, true);
      SetActive(decoObjArr[static_cast<std::size_t>(d.id)], true);
      proglink::Sfx(proglink::SFX::UnlockDecoSFX);
      UIManager* u = proglink::Ui();
      if (u != nullptr) {
        u->ShowUnlockContentPopUp(d.sprite, proglink::L(DecoName(d.id)), proglink::L("UI_DecoCompleteMsg"));
        const int id = d.id;
        // The pop-up can be closed long after this call, so the callback holds a handle and does
        // nothing if the manager is gone by then.
        u->OnClickUnlockPopUpDimScreen = [self = HandleAs<AlchemyManager>(), id] {
          if (AlchemyManager* m = self.Get()) m->OnDecoPopUpClosed(id);
        };
      } else {
        // With no UI there is no pop-up to close, so the follow-up runs at once and transcend
        // still opens.
        OnDecoPopUpClosed(d.id);
      }
      break;
    }
  }
  // The payment, and perhaps the reward, changed the held counts, so the rows, limit and slider
  // are computed again.
  UpdateUI(itemBtnIdx);
  if (auto* s = slider.Get(); s != nullptr && cateIdx != Cate::DECORATION && creatableMax > 0) {
    s->SetValueWithoutNotify(1.0f);
    OnSliderValueChanged();
  }
}

// Opening transcend waits until the decoration's own pop-up is closed, so that its announcement
// follows the first one.
void AlchemyManager::OnDecoPopUpClosed(int id) {
  if (id != kTranscendDecoId) return;
  proglink::Sfx(proglink::SFX::UnlockSFX);
  if (GM::_ != nullptr)
    if (auto* tsm = GM::_->tsm.Get()) tsm->Unlock();
  if (UIManager* u = proglink::Ui())
    u->ShowUnlockContentPopUp(aui::kTranscendUnlockIcon, proglink::L("UI_UnlockTranscendTitleMsg"),
                              proglink::L("UI_UnlockTranscendContentMsg"));
}

int AlchemyManager::Create(Cate cate, int idx, int units) {
  if (idx < 0 || idx >= recipes_->Count(cate) || units <= 0) return 0;
  if (ToInt(cateIdx) != ToInt(cate)) {
    cateIdx = cate;
    SetCatetory();
  }
  // Computes creatableMax for this recipe. It also resets createCnt, which is why the requested
  // units are set only afterwards.
  UpdateUI(idx);
  if (creatableMax <= 0) return 0;
  createCnt = cate == Cate::DECORATION ? 1 : std::min(units, creatableMax);
  // Kept before the press, because OnClickCreateBtn ends with a redraw that overwrites createCnt.
  // Asking for 10 units when 4 are affordable makes and returns 4.
  const int made = createCnt;
  OnClickCreateBtn();
  return made;
}

}  // namespace dd::game
