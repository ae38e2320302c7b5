// The in-game shop and its table.
#include "progression/shop_manager.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/game_hub.h"
#include "game/miner_debug.h"
#include "game/miner_util.h"
#include "game/presentation_screens.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "game/status_manager.h"
#include "platform/ui/bind.h"
#include "progression/fame_manager.h"
#include "progression/progression_links.h"
#include "progression/shop_screens.h"

namespace dd::game {

namespace {

namespace sui = shop_ui;
namespace ui = platform::ui;
using Cate = Enum::SHOP_CATE;

constexpr ui::Color kSelectedCateColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

Enum::RWD RewardByName(const std::string& name) {
  for (Enum::RWD r : Enum::GetEnumRWDArr())
    if (RewardEnumName(r) == name) return r;
  return Enum::RWD::NONE;
}

// The opener lives outside any shop object, so one installed once also serves the shops of scenes
// loaded later.
ShopManager::GemShopOpener& Opener() {
  static ShopManager::GemShopOpener opener;
  return opener;
}

// Set in Awake and emptied in OnDestroy. SetGemShopOpener uses it to reach the live shop from a
// static function.
platform::Handle<ShopManager>& LastShop() {
  static platform::Handle<ShopManager> last;
  return last;
}

void Write(const platform::Handle<ui::Text>& t, std::string s) {
  if (auto* text = t.Get()) text->SetText(std::move(s));
}

void SetActive(const platform::Handle<platform::GameObject>& o, bool on) {
  if (auto* obj = o.Get()) obj->SetActive(on);
}

// Null while there is no hub or no fame manager; UpdateUI then leaves the fame bar and its text as
// they are.
FameManager* Fame() { return GM::_ ? GM::_->fm.Get() : nullptr; }

}  // namespace

ShopTable ParseShopTable(const std::string& text, const std::string& source) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw GameDataError(source + ": not valid JSON");
  if (!doc.is_object() || !doc.contains("normalItems") || !doc["normalItems"].is_array())
    throw GameDataError(source + ": \"normalItems\" must be a list");
  ShopTable out;
  for (const nlohmann::json& e : doc["normalItems"]) {
    // The number of items stored so far is the index of the one being read, because each pass
    // appends its item last.
    const std::string at = source + ": normalItems[" + std::to_string(out.normalItems.size()) + "]";
    if (!e.is_object()) throw GameDataError(at + " is not an object");
    // Both the count and the price go through this check, so neither can be zero: a free item is
    // refused just like a negative one.
    const auto count = [&](const char* key) {
      if (!e.contains(key) || !e[key].is_number_integer()) throw GameDataError(at + "." + key + " must be an integer");
      const auto v = e[key].get<std::int64_t>();
      if (v < 1 || v > Enum::MAX_ITEM_CNT) throw GameDataError(at + "." + key + " is out of range");
      return static_cast<int>(v);
    };
    ShopNormalItem item;
    item.rwdCnt = count("count");
    item.goldPrice = count("goldCoin");
    if (!e.contains("reward") || !e["reward"].is_string()) throw GameDataError(at + ".reward must be a reward name");
    item.rwdType = RewardByName(e["reward"].get<std::string>());
    // REMOVE_ADS is a known reward name, but this list refuses it the same way as an unknown one.
    if (item.rwdType == Enum::RWD::NONE || item.rwdType == Enum::RWD::REMOVE_ADS)
      throw GameDataError(at + ".reward: no item is named \"" + e["reward"].get<std::string>() + "\"");
    out.normalItems.push_back(item);
  }
  // AutoplayBuyShopItem checks its index only against kShopNormalItemCnt before it reads the list,
  // so a table of any other length must not get through.
  if (out.normalItems.size() != static_cast<std::size_t>(kShopNormalItemCnt))
    throw GameDataError(source + ": normalItems holds " + std::to_string(out.normalItems.size()) + " entries, not " +
                        std::to_string(kShopNormalItemCnt));
  // The length is settled here because the loop below runs over the fixed array and reads one JSON
  // element for each of its slots.
  if (!doc.contains("goldCoinPacks") || !doc["goldCoinPacks"].is_array() ||
      doc["goldCoinPacks"].size() != static_cast<std::size_t>(kGoldCoinPackCnt))
    throw GameDataError(source + ": goldCoinPacks must list " + std::to_string(kGoldCoinPackCnt) + " gem counts");
  for (std::size_t i = 0; i < out.goldCoinPacks.size(); ++i) {
    const nlohmann::json& v = doc["goldCoinPacks"][i];
    // The type test comes first: get on a value that is not a number would throw the library's own
    // exception instead of a GameDataError.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > Enum::MAX_ITEM_CNT)
      throw GameDataError(source + ": goldCoinPacks[" + std::to_string(i) + "] must be a positive gem count");
    out.goldCoinPacks[i] = v.get<int>();
  }
  return out;
}

// A failed read or parse throws before the pointer is set, so a later call tries again. Once
// loaded, the table is never replaced and references to it stay valid.
const ShopTable& ShopItems() {
  static std::unique_ptr<ShopTable> loaded;
  if (!loaded) {
    const auto path = AssetPath(kShopFile);
    const auto text = ReadTextFile(path);
    if (!text) throw GameDataError(path.string() + ": cannot be read");
    loaded = std::make_unique<ShopTable>(ParseShopTable(*text, kShopFile));
  }
  return *loaded;
}

// The 0 for a bad index also serves as a refusal: OnClickInAppPurchase_GoldCoinBtn grants nothing
// when it gets it.
int GoldCoinPackCnt(int idx) {
  if (idx < 0 || idx >= kGoldCoinPackCnt) return 0;
  return ShopItems().goldCoinPacks[static_cast<std::size_t>(idx)];
}

// ---- the gem-pack link ----

void ShopManager::SetGemShopOpener(GemShopOpener opener) {
  // Stored before the refresh, since UpdateInAppTab asks HasGemShopOpener which state to show.
  // Passing an empty function puts the tab back to unavailable.
  Opener() = std::move(opener);
  if (ShopManager* s = LastShop().Get()) s->UpdateInAppTab();
}

bool ShopManager::HasGemShopOpener() { return static_cast<bool>(Opener()); }

platform::Handle<ShopManager> ShopManager::Instance() { return LastShop(); }

// ---- widgets ----

void ShopManager::Awake() {
  // The newest shop takes the place of any earlier one; OnDestroy relies on this when it decides
  // whether to clear the handle.
  LastShop() = HandleAs<ShopManager>();
  platform::World& w = world();
  const char* win = sui::kShopWindow;
  if (platform::GameObject* o = w.FindAny(win)) {
    window = o->GetHandle();
    windowTween = o->GetComponentHandle<platform::OneShotAnimation>();
  }
  // Looks only below the shop window. A name that isn't found gives an empty handle, and the
  // helpers above pass over those.
  auto object = [&w, win](const std::string& name) {
    platform::GameObject* o = FindObjectUnder(w, win, name);
    return o ? o->GetHandle() : platform::Handle<platform::GameObject>{};
  };
  charaLockFrame = object(sui::kShopLockFrame);
  body = object(sui::kShopBody);
  fameSupplyRedDot = object(sui::kFameSupplyTabRedDot);
  rebornSupplyRedDot = object(sui::kRebornSupplyTabRedDot);
  inAppTab = object(sui::CateBtnName(ToInt(Cate::INAPP)));
  // The loop index is also the SHOP_CATE value: UpdateCatetory compares it with cateIdx and
  // OnClickCategoryBtn casts it back. The click handlers capture it by value because they outlive
  // the loop.
  for (int c = 0; c < 4; ++c) {
    const auto ci = static_cast<std::size_t>(c);
    cateContents[ci] = object(sui::CateContentName(c));
    cateTxts[ci] = HandleUnder<ui::Text>(w, win, sui::CateTxtName(c));
    ui::BindClick(FindUnder<ui::Button>(w, win, sui::CateBtnName(c)), *this,
                  [c](ShopManager& s) { s.OnClickCategoryBtn(c); });
  }
  ui::BindClick(FindUnder<ui::Button>(w, win, sui::kShopCloseBtn), *this, &ShopManager::OnClickCloseBtn);
  fameLvTxt = HandleUnder<ui::Text>(w, win, sui::kFameLvTxt);
  fameExpBar = HandleUnder<ui::Image>(w, win, sui::kFameExpBar);
  fameExpTxt = HandleUnder<ui::Text>(w, win, sui::kFameExpTxt);
  extraFameTxt = HandleUnder<ui::Text>(w, win, sui::kExtraFameTxt);
  goldCntTxts[0] = HandleUnder<ui::Text>(w, win, sui::GoldCoinTxtName(0));
  goldCntTxts[1] = HandleUnder<ui::Text>(w, win, sui::GoldCoinTxtName(1));
  fameSupplyTimerTxt = HandleUnder<ui::Text>(w, win, sui::kFameSupplyTimerTxt);
  goldPointTxt = HandleUnder<ui::Text>(w, win, sui::kGoldPointTxt);
  inAppStatusTxt = HandleUnder<ui::Text>(w, win, sui::kInAppStatusTxt);
  for (int i = 0; i < kGoldCoinPackCnt; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The buy button has the same name in every pack, so it is searched for under its own pack's
    // object rather than under the window.
    inAppPackBtns[k] = HandleUnder<ui::Button>(w, sui::InAppPackName(i), sui::kBuyBtn);
    ui::BindClick(inAppPackBtns[k].Get(), *this, [i](ShopManager& s) { s.OnClickInAppPackBtn(i); });
  }

  // The menu entry and its dot.
  menuShopBtn = HandleUnder<ui::Button>(w, presentation_ui::kMenuPopUp, sui::kMenuShopBtn);
  // The sound is played here because ShowPopUp makes none itself.
  ui::BindClick(menuShopBtn.Get(), *this, [](ShopManager& s) {
    proglink::Sfx(proglink::SFX::Tap1SFX);
    s.ShowPopUp();
  });
  if (platform::GameObject* d = FindObjectUnder(w, presentation_ui::kMenuPopUp, sui::kShopAlertRedDot))
    shopIconRedDot = d->GetHandle();

  // The normal items: one button per child of the normal content's list, in child order.
  normalItemBtns.clear();
  // Children without a button are skipped, so an index in normalItemBtns counts buttons, not
  // children. CoStart pairs that index with the row of the item table.
  if (platform::GameObject* list = FindObjectUnder(w, win, sui::kNormalItemList))
    for (const auto& c : list->Children())
      if (auto h = c->GetComponentHandle<ui::Button>(); h.Get() != nullptr) normalItemBtns.push_back(h);
  fameSupplyBtns.clear();
  // InitSupplyButtons pairs these buttons with table rows by their position in the vector, so the
  // order of the names matters and the scene needs an object for each of them. The rebirth list
  // below works the same way.
  for (int i = 0; i < ShopDB::FAME_SUPPLY_ARRCNT; ++i)
    if (platform::GameObject* o = FindObjectUnder(w, win, sui::FameSupplyBtnName(i)))
      fameSupplyBtns.push_back(o->GetComponentHandle<FameSupplyBtn>());
  rebornSupplyBtns.clear();
  for (int i = 0; i < ShopDB::REBORN_SUPPLY_ARRCNT; ++i)
    if (platform::GameObject* o = FindObjectUnder(w, win, sui::RebornSupplyBtnName(i)))
      rebornSupplyBtns.push_back(o->GetComponentHandle<RebornSupplyBtn>());
}

void ShopManager::OnDestroy() {
  // When a new scene's shop has already registered itself, the old one must not wipe that entry,
  // so the handle is cleared only if it still points here.
  if (LastShop().Get() == this) LastShop() = {};
}

void ShopManager::Start() { StartRoutine(CoStart(), "ShopManager.CoStart"); }

// Waits frame by frame for the save, then works in a fixed order: the claim lists are repaired
// before any button reads them, the buttons get their values, and only then does ready_ let
// UpdateUI refresh them.
platform::Routine ShopManager::CoStart() {
  while (proglink::Db() == nullptr) co_await platform::NextFrame();
  SetActive(inAppTab, true);
  // A save from before the supply lists existed (or with other lengths) gets the full lists.
  proglink::Db()->shopDB.CheckNewDataErr();
  cateIdx = Cate::NORMAL;
  const auto& items = ShopItems().normalItems;
  // The shorter of the two lists sets the limit, so a surplus button stays unbound and a surplus
  // item has no button.
  for (std::size_t i = 0; i < normalItemBtns.size() && i < items.size(); ++i) {
    // Copied so that each click handler carries its own reward, count and price.
    const ShopNormalItem item = items[i];
    ui::BindClick(normalItemBtns[i].Get(), *this,
                  [item](ShopManager& s) { s.OnClickNormalItemBtn(item.rwdType, item.rwdCnt, item.goldPrice); });
  }
  InitSupplyButtons();
  ready_ = true;
  UpdateUI();
  // The fame system catches its reset clock up on the time away; the timer text follows it.
}

// The index passed to Init becomes the button's id, the place of its claim flag in the save.
// Reordering a table would therefore attach existing claims to other rewards.
void ShopManager::InitSupplyButtons() {
  const auto& fame = FameSupply().entries;
  for (std::size_t i = 0; i < fameSupplyBtns.size() && i < fame.size(); ++i)
    if (FameSupplyBtn* b = fameSupplyBtns[i].Get())
      b->Init(static_cast<int>(i), fame[i].unlockedLv, fame[i].rwdType, fame[i].rwdCnt);
  const auto& reborn = RebornSupplyTable();
  for (std::size_t i = 0; i < rebornSupplyBtns.size() && i < reborn.size(); ++i)
    if (RebornSupplyBtn* b = rebornSupplyBtns[i].Get())
      b->Init(static_cast<int>(i), reborn[i].unlockedGoldPoint, reborn[i].rwdType, reborn[i].rwdCnt);
}

// ---- state ----

bool ShopManager::IsUnlocked() const {
  // No save counts as locked, so purchases and claims are refused until one is loaded.
  const DB* db = proglink::Db();
  return db != nullptr && db->rebornCnt >= 1;
}

bool ShopManager::IsOpen() const {
  const platform::GameObject* w = window.Get();
  return w != nullptr && w->ActiveSelf();
}

int ShopManager::GoldPoint() const {
  const DB* db = proglink::Db();
  return db ? db->statusDB.GoldPoint() : 0;
}

int ShopManager::FameSupplyTime() const {
  const DB* db = proglink::Db();
  return db ? db->shopDB.fameSupplyTime : 0;
}

// ---- screen ----

void ShopManager::ShowPopUp() {
  // The full refresh follows each opening because balances, fame and claims may have changed while
  // the window was closed.
  SetActive(window, true);
  if (auto* t = windowTween.Get()) t->Restart();
  UpdateUI();
}

void ShopManager::OnClickCloseBtn() {
  proglink::Sfx(proglink::SFX::Tap2SFX);
  SetActive(window, false);
}

void ShopManager::OnClickCategoryBtn(int idx) {
  // The bound keeps the cast below within the tabs that exist, 0 up to INAPP.
  if (idx < 0 || idx > ToInt(Cate::INAPP)) return;
  proglink::Sfx(proglink::SFX::Tap1SFX);
  cateIdx = static_cast<Cate>(idx);
  // Switching tabs changes only colours, contents and dots, so the full refresh isn't needed.
  UpdateCatetory();
}

void ShopManager::OnClickGemShopBtn() {
  proglink::Sfx(proglink::SFX::Tap1SFX);
  ShowPopUp();
  // ShowPopUp has just painted the tab that was selected before, so the new choice needs its own
  // UpdateCatetory call.
  cateIdx = Cate::INAPP;
  UpdateCatetory();
}

bool ShopManager::OnClickNormalItemBtn(Enum::RWD rwdType, int rwdCnt, int goldPrice) {
  DB* db = proglink::Db();
  // A negative price has to be stopped here: the charge below is -goldPrice, so -50 would add 50
  // gems. A price of 0 passes.
  if (db == nullptr || !IsUnlocked() || rwdCnt < 1 || goldPrice < 0) return false;
  // Having exactly the price is enough: 300 gems buy an item for 300 and leave 0.
  if (db->statusDB.GoldCoin() < goldPrice) {
    proglink::WarningKey("UI_NotEnoughItemMsg");
    return false;
  }
  // One change through the counted-item record: the gems go down, the gem points up, and the
  // gem balance's followers hear of it.
  db->statusDB.SetInventoryItemVal(Enum::INV::GOLDCOIN, -goldPrice);
  proglink::Sfx(proglink::SFX::FameCompleteSFX);
  GrantAndShowRewards({{rwdType, rwdCnt}}, false);
  // A full refresh, not just the balance: the gem points have gone up, which may open rebirth
  // supply rewards and light their dots.
  UpdateUI();
  return true;
}

// Buys through the same call as a tap on the button, so the lock, the balance check and the
// warning apply here too.
bool ShopManager::BuyNormalItem(int idx) {
  const auto& items = ShopItems().normalItems;
  if (idx < 0 || idx >= static_cast<int>(items.size())) return false;
  const ShopNormalItem& item = items[static_cast<std::size_t>(idx)];
  return OnClickNormalItemBtn(item.rwdType, item.rwdCnt, item.goldPrice);
}

// Grants nothing by itself. With no opener installed, the tap only repaints the tab in its
// unavailable state.
void ShopManager::OnClickInAppPackBtn(int idx) {
  if (idx < 0 || idx >= kGoldCoinPackCnt) return;
  proglink::Sfx(proglink::SFX::Tap1SFX);
  // Copied: the opener may install another one while it runs.
  if (GemShopOpener open = Opener()) open(idx);
  else UpdateInAppTab();
}

void ShopManager::OnClickInAppPurchase_GoldCoinBtn(int idx) {
  const int cnt = GoldCoinPackCnt(idx);
  // Covers an index outside the packs. The shop's lock is not asked for here, so a pack is granted
  // even before the first rebirth.
  if (cnt <= 0) return;
  proglink::Sfx(proglink::SFX::SummonMythSFX);
  GrantAndShowRewards({{Enum::RWD::GOLDCOIN, cnt}}, false);
  UpdateUI();
}

void ShopManager::SetFameSupplyTimer() {
  Write(fameSupplyTimerTxt, proglink::L("UI_ShopFameSupplyReset") + " " + MinerUtil::ConvertTimeFormat(FameSupplyTime()));
}

// Run on each full refresh and whenever an opener is installed, so the buttons and the status text
// always agree on whether packs can be bought.
void ShopManager::UpdateInAppTab() {
  const bool connected = HasGemShopOpener();
  for (int i = 0; i < kGoldCoinPackCnt; ++i) {
    ui::Button* b = inAppPackBtns[static_cast<std::size_t>(i)].Get();
    if (b == nullptr) continue;
    b->interactable = connected;
    b->label = proglink::L("UI_ShopInAppBuy");
    // The gem count is not part of the button: it is written to the text beside it, reached
    // through the button's parent.
    if (platform::GameObject* row = b->gameObject().Parent())
      if (platform::GameObject* t = row->FindChild(sui::kItemTxt))
        if (auto* txt = t->GetComponent<ui::Text>())
          txt->SetText("<sprite name=GOLDCOIN> " + std::to_string(GoldCoinPackCnt(i)));
  }
  Write(inAppStatusTxt, proglink::L(connected ? "UI_ShopInAppInfoMsg" : "UI_ShopInAppUnavailableMsg"));
}

void ShopManager::UpdateUI() {
  DB* db = proglink::Db();
  // A fame level-up inside the refresh refreshes the shop again; that pass is the one shown.
  if (db == nullptr || updating_) return;
  // Set for the whole refresh. It stops UpdateUI from re-entering itself, and it makes
  // UpdateCatetory ignore the request each supply button sends after its own update.
  updating_ = true;
  // The lock frame stands in for the shop's body: nothing half-seen sits under it.
  SetActive(charaLockFrame, !IsUnlocked());
  SetActive(body, IsUnlocked());
  const std::string gems = "<sprite name=GOLDCOIN> " + std::to_string(db->statusDB.GoldCoin());
  for (const auto& t : goldCntTxts) Write(t, gems);

  const int fameLv = db->statusDB.FameLv();
  Write(fameLvTxt, proglink::L("UI_Fame") + " Lv" + std::to_string(fameLv));
  FameManager* fm = Fame();
  if (fm != nullptr) {
    if (auto* b = fameExpBar.Get()) b->fillAmount = fm->GetFameExpSliderVal();
    Write(fameExpTxt, fm->GetFameExpSliderStr());
  }
  const StatusManager* sttm = GM::_ ? GM::_->sttm.Get() : nullptr;
  // Without a status manager the bonus is shown as +0.
  Write(extraFameTxt, "(" + proglink::L("UI_ExtraFame") + " +" + std::to_string(sttm ? sttm->IncFame() : 0) + ")");
  if (fm != nullptr) fm->UpdateFameMapExp();

  Write(goldPointTxt, proglink::L("UI_UsedGoldCoinPoint") + " : " + std::to_string(db->statusDB.GoldPoint()));
  SetFameSupplyTimer();
  UpdateInAppTab();
  // Before CoStart has called Init, the supply buttons still hold their default id, reward and
  // count, and a refresh would write those on screen.
  if (ready_) {
    for (const auto& h : fameSupplyBtns)
      if (FameSupplyBtn* b = h.Get()) b->UpdateUI();
    for (const auto& h : rebornSupplyBtns)
      if (RebornSupplyBtn* b = h.Get()) b->UpdateUI();
  }
  // Must be cleared before the next call, as UpdateCatetory returns at once while it is set and
  // the tabs and dots would stay out of date.
  updating_ = false;
  UpdateCatetory();
}

void ShopManager::UpdateCatetory() {
  // The supply buttons ask for this after each of their refreshes; a full refresh does it once.
  if (updating_) return;
  // Exactly one content object is left active, the one whose index equals cateIdx.
  for (int c = 0; c < 4; ++c) {
    const auto ci = static_cast<std::size_t>(c);
    const bool selected = c == ToInt(cateIdx);
    if (auto* t = cateTxts[ci].Get()) t->color = selected ? kSelectedCateColor : ui::Color::White();
    SetActive(cateContents[ci], selected);
  }
  // The dots are worked out afresh from the buttons, which read the save, so no separate state has
  // to be kept in step with the claims. One open, unclaimed reward is enough to light a dot.
  bool fameDot = false;
  for (const auto& h : fameSupplyBtns)
    if (const FameSupplyBtn* b = h.Get(); b != nullptr && !b->IsLocked() && !b->IsAccept()) fameDot = true;
  bool rebornDot = false;
  for (const auto& h : rebornSupplyBtns)
    if (const RebornSupplyBtn* b = h.Get(); b != nullptr && !b->IsLocked() && !b->IsAccept()) rebornDot = true;
  // Nothing to claim in a shop that is still closed.
  if (!IsUnlocked()) fameDot = rebornDot = false;
  SetActive(fameSupplyRedDot, fameDot);
  SetActive(rebornSupplyRedDot, rebornDot);
  // The menu dot stands for both lists, so it goes out only when neither has anything left to
  // claim.
  SetActive(shopIconRedDot, fameDot || rebornDot);
}

int ShopManager::ClaimAllSupplies() {
  // Until CoStart has finished, the buttons don't know their rewards, so nothing is claimed before
  // then.
  if (!ready_ || !IsUnlocked()) return 0;
  int claims = 0;
  // Each button is asked about its state only when its turn comes, so if one claim opens a later
  // button, that one is claimed in the same pass.
  for (const auto& h : fameSupplyBtns)
    if (FameSupplyBtn* b = h.Get(); b != nullptr && !b->IsLocked() && !b->IsAccept()) {
      b->OnClickRewardItemBtn();
      // The click returns nothing, so the claim flag is read back and only claims that were really
      // recorded are counted.
      claims += b->IsAccept() ? 1 : 0;
    }
  for (const auto& h : rebornSupplyBtns)
    if (RebornSupplyBtn* b = h.Get(); b != nullptr && !b->IsLocked() && !b->IsAccept()) {
      b->OnClickRewardItemBtn();
      claims += b->IsAccept() ? 1 : 0;
    }
  UpdateUI();
  return claims;
}

// ---- the headless player ----

namespace {

// The one gate for both autoplay calls: it gives null unless the shop exists, its buttons are set
// up, a rebirth has been made and the game is at home.
ShopManager* HomeShop() {
  ShopManager* s = GM::_ ? GM::_->spm.Get() : nullptr;
  if (s == nullptr || !s->Ready() || !s->IsUnlocked() || proglink::State() != GameState::HOME) return nullptr;
  return s;
}

// Closes the pop-up the way a tap on the dimmed screen does, and does nothing when none is open.
void CloseRewardPopUp() {
  if (RewardUIManager* rwm = GM::_ ? GM::_->rwm.Get() : nullptr; rwm != nullptr && rwm->IsOpen())
    rwm->OnClickDimScreenBtn();
}

}  // namespace

bool AutoplayBuyShopItem(int idx) {
  ShopManager* s = HomeShop();
  // The index is checked before the price lookup below, which reads the table directly.
  if (s == nullptr || idx < 0 || idx >= kShopNormalItemCnt) return false;
  const StatusDB* st = proglink::Status();
  // A purchase the gems cannot pay is not tried: the warning is for a player's tap.
  if (st == nullptr || st->GoldCoin() < ShopItems().normalItems[static_cast<std::size_t>(idx)].goldPrice) return false;
  // The lock and the balance were checked just above, so this call shows no warning for too few
  // gems.
  const bool bought = s->BuyNormalItem(idx);
  CloseRewardPopUp();
  return bought;
}

int AutoplayClaimShopSupplies() {
  ShopManager* s = HomeShop();
  if (s == nullptr) return 0;
  const int claims = s->ClaimAllSupplies();
  // With no claims this call has opened no pop-up, so one that is already showing is left alone.
  if (claims > 0) CloseRewardPopUp();
  return claims;
}

}  // namespace dd::game
