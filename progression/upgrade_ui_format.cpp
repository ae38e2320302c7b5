// Upgrade rows.
#include "progression/upgrade_ui_format.h"

#include <cstdint>

#include "game/miner_util.h"
#include "game/numeric.h"
#include "game/reward_ui_manager.h"
#include "game/save/data_manager.h"

namespace dd::game {

namespace {

// Fills an upgrade row's two texts from the upgrade's level, value and price, and tints the price
// and its button by whether the save holds enough of the item. Bind has to come first, since the
// update methods write through the two handles it takes; a text it did not find is skipped.
// Holdings are read at each update, so the tint is as old as the last one. With no save loaded the
// held count is 0 and a price above 0 looks short.
int Held(Enum::INV item) {
  const DB* db = DM::_ ? DM::_->DB() : nullptr;
  return db ? db->statusDB.GetInventoryItemVal(item) : 0;
}

void Write(const platform::Handle<platform::ui::Text>& txt, std::string s) {
  if (auto* t = txt.Get()) t->SetText(std::move(s));
}

// A fraction as percent with one decimal, from the single-precision product.
std::string Percent(float v) {
  return MinerUtil::FloatToStr(SingleProduct(v, 100.0f));
}

// defVal + DefVal + Unit × lv without wrapping.
std::string IntValAt(const UpgradeFormatInt& u, int defVal, std::int64_t lv) {
  // DefVal 30 and Unit 10 with defVal 0 give 30 at level 0 and 40 at level 1.
  return std::to_string(SaturateToInt(std::int64_t{defVal} + u.DefVal + std::int64_t{u.Unit} * lv));
}

}  // namespace

void UpgradeUIFormat::Bind(platform::GameObject* row) {
  // Cleared first, so that binding again to a null row or one without these children does not
  // leave the handles on the old row.
  InfoTxt = {};
  PriceTxt = {};
  if (row == nullptr) return;
  if (platform::GameObject* o = row->FindDescendant("InfoTxt")) InfoTxt = o->GetComponentHandle<platform::ui::Text>();
  if (platform::GameObject* o = row->FindDescendant("PriceTxt")) PriceTxt = o->GetComponentHandle<platform::ui::Text>();
}

void UpgradeUIFormat::MarkAffordable(platform::ui::Button& b, bool affordable) {
  b.style.fill = affordable ? kBuyFill : kShortFill;
  b.style.gradient = affordable ? kBuyGradient : kShortGradient;
}

std::string UpgradeUIFormat::GetNeedPriceTxtWithColor(Enum::INV needRscType, int price) {
  if (auto* t = PriceTxt.Get()) {
    const bool short_ = Held(needRscType) < price;
    t->color = short_ ? kUnaffordableColor : kAffordableColor;
    if (platform::GameObject* parent = t->gameObject().Parent())
      if (auto* b = parent->GetComponent<platform::ui::Button>()) MarkAffordable(*b, !short_);
  }
  return "<sprite name=" + std::string(RewardEnumName(static_cast<Enum::RWD>(needRscType))) + "> " +
         std::to_string(price);
}

void UpgradeUIFormat::UpdateUI(const UpgradeFormatInt& upgFormat, const std::string& unitName, int defVal) {
  if (!upgFormat.IsMax()) {
    Write(PriceTxt, GetNeedPriceTxtWithColor(upgFormat.NeedRsc, upgFormat.Price));
    // The level is widened before the + 1, so the next level cannot overflow an int.
    Write(InfoTxt, IntValAt(upgFormat, defVal, upgFormat.Lv) + " => " +
                       IntValAt(upgFormat, defVal, std::int64_t{upgFormat.Lv} + 1) + unitName);
  } else {
    Write(PriceTxt, kMaxPriceTxt);
    Write(InfoTxt, IntValAt(upgFormat, defVal, upgFormat.Lv));
  }
}

void UpgradeUIFormat::UpdateUI(const UpgradeFormatFloat& upgFormat) {
  if (!upgFormat.IsMax()) {
    Write(PriceTxt, GetNeedPriceTxtWithColor(upgFormat.NeedRsc, upgFormat.Price));
    Write(InfoTxt, Percent(upgFormat.Val()) + " => " + Percent(upgFormat.GetNextVal()) + "%");
  } else {
    Write(PriceTxt, kMaxPriceTxt);
    Write(InfoTxt, Percent(upgFormat.Val()) + "%");
  }
}

// Call it after UpdateUI, as UpdateRows does: it replaces the texts and tint that call has just
// written.
void UpgradeUIFormat::ShowComing(const std::string& what, const std::string& price) {
  Write(InfoTxt, what);
  Write(PriceTxt, price);
  if (auto* t = PriceTxt.Get()) {
    t->color = kUnaffordableColor;
    if (platform::GameObject* parent = t->gameObject().Parent())
      if (auto* b = parent->GetComponent<platform::ui::Button>()) MarkAffordable(*b, false);
  }
}

}  // namespace dd::game
