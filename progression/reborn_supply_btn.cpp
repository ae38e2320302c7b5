// Rebirth supply buttons and their list.
#include "progression/reborn_supply_btn.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/reward_ui_manager.h"
#include "game/game_hub.h"
#include "game/save/db.h"
#include "platform/ui/bind.h"
#include "progression/progression_links.h"
#include "progression/shop_manager.h"

namespace dd::game {

namespace {

// A plain search through the reward enum. An unmatched name gives NONE, which the parser below
// turns into an error, so NONE can't be used as a reward in the data.
Enum::RWD RewardByName(const std::string& name) {
  for (Enum::RWD r : Enum::GetEnumRWDArr())
    if (RewardEnumName(r) == name) return r;
  return Enum::RWD::NONE;
}

}  // namespace

std::vector<RebornSupplyEntry> ParseRebornSupplyTable(const std::string& text, const std::string& source) {
  // The false switches off the library's exceptions: malformed text comes back as a discarded
  // value, and the caller sees a GameDataError with the source in it.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw GameDataError(source + ": not valid JSON");
  if (!doc.is_object() || !doc.contains("rebornSupply") || !doc["rebornSupply"].is_array())
    throw GameDataError(source + ": \"rebornSupply\" must be a list");
  std::vector<RebornSupplyEntry> out;
  for (const nlohmann::json& e : doc["rebornSupply"]) {
    // Entries are appended only at the end of a pass, so the size is the index of the entry being
    // read: with two stored, the message says rebornSupply[2].
    const std::string at = source + ": rebornSupply[" + std::to_string(out.size()) + "]";
    if (!e.is_object()) throw GameDataError(at + " is not an object");
    // The range is checked on the 64-bit value, before the cast to int could change it.
    const auto intMember = [&](const char* key, int min) {
      if (!e.contains(key) || !e[key].is_number_integer()) throw GameDataError(at + "." + key + " must be an integer");
      const auto v = e[key].get<std::int64_t>();
      if (v < min || v > Enum::MAX_ITEM_CNT) throw GameDataError(at + "." + key + " is out of range");
      return static_cast<int>(v);
    };
    RebornSupplyEntry entry;
    // Zero is allowed here, for a reward that opens at no gem points at all, while a count must be
    // at least 1.
    entry.unlockedGoldPoint = intMember("goldPoint", 0);
    entry.rwdCnt = intMember("count", 1);
    if (!e.contains("reward") || !e["reward"].is_string()) throw GameDataError(at + ".reward must be a reward name");
    entry.rwdType = RewardByName(e["reward"].get<std::string>());
    if (entry.rwdType == Enum::RWD::NONE)
      throw GameDataError(at + ".reward: no reward is named \"" + e["reward"].get<std::string>() + "\"");
    out.push_back(entry);
  }
  // An entry's position becomes its button's id and so its index in the saved claim flags, which
  // is why the length has to match exactly.
  if (out.size() != static_cast<std::size_t>(ShopDB::REBORN_SUPPLY_ARRCNT))
    throw GameDataError(source + ": rebornSupply holds " + std::to_string(out.size()) + " entries, not " +
                        std::to_string(ShopDB::REBORN_SUPPLY_ARRCNT));
  return out;
}

const std::vector<RebornSupplyEntry>& RebornSupplyTable() {
  static std::unique_ptr<std::vector<RebornSupplyEntry>> loaded;
  // The pointer is set only after a successful parse. A throw leaves it null, so the next call
  // reads the file again.
  if (!loaded) {
    const auto path = AssetPath(kRebornSupplyFile);
    const auto text = ReadTextFile(path);
    if (!text) throw GameDataError(path.string() + ": cannot be read");
    loaded = std::make_unique<std::vector<RebornSupplyEntry>>(ParseRebornSupplyTable(*text, kRebornSupplyFile));
  }
  return *loaded;
}

// A missing save, a negative id or a flag list that is too short all read as not claimed.
bool RebornSupplyBtn::IsAccept() const {
  const DB* db = proglink::Db();
  if (db == nullptr || id < 0) return false;
  const auto& arr = db->shopDB.IsAcceptRebornSupplyArr;
  return static_cast<std::size_t>(id) < arr.size() && arr[static_cast<std::size_t>(id)];
}

void RebornSupplyBtn::SetIsAccept(bool v) {
  DB* db = proglink::Db();
  if (db == nullptr || id < 0) return;
  db->shopDB.CheckNewDataErr();  // a save with a short list gets the full one first
  // Taken after the repair, so the size test looks at the repaired list.
  auto& arr = db->shopDB.IsAcceptRebornSupplyArr;
  if (static_cast<std::size_t>(id) < arr.size()) arr[static_cast<std::size_t>(id)] = v;
}

// Without a save the button counts as locked. Reaching the threshold is enough: at 300, a player
// with 299 points is locked out and one with 300 is not.
bool RebornSupplyBtn::IsLocked() const {
  const DB* db = proglink::Db();
  return db == nullptr || db->statusDB.GoldPoint() < unlockedGoldPoint;
}

void RebornSupplyBtn::Init(int id_, int unlockedGoldPoint_, Enum::RWD rwdType_, int rwdCnt_) {
  id = id_;
  unlockedGoldPoint = unlockedGoldPoint_;
  rwdType = rwdType_;
  rwdCnt = rwdCnt_;
  platform::GameObject& o = gameObject();
  // A missing child gives an empty handle, which UpdateUI skips.
  auto text = [&o](const char* name) {
    platform::GameObject* c = o.FindDescendant(name);
    return c ? c->GetComponentHandle<platform::ui::Text>() : platform::Handle<platform::ui::Text>{};
  };
  itemTxt = text("ItemTxt");
  unlockTxt = text("UnlockTxt");
  if (platform::GameObject* c = o.FindDescendant("RedDot")) redDot = c->GetHandle();
  if (platform::GameObject* c = o.FindDescendant("LockedPanel")) lockedPanel = c->GetHandle();
  btn = o.GetComponentHandle<platform::ui::Button>();
  UpdateUI();
  // Init may run again with new values; hooked_ keeps the click from being bound a second time.
  if (auto* b = btn.Get(); b != nullptr && !hooked_) {
    hooked_ = true;
    platform::ui::BindClick(b, *this, &RebornSupplyBtn::OnClickRewardItemBtn);
  }
}

void RebornSupplyBtn::UpdateUI() {
  if (auto* t = unlockTxt.Get()) t->SetText("<sprite name=GOLDCOIN>" + std::to_string(unlockedGoldPoint));
  if (auto* t = itemTxt.Get())
    t->SetText("<sprite name=" + std::string(RewardEnumName(rwdType)) + ">\n" + std::to_string(rwdCnt));
  // An open, unclaimed reward shows the dot. A claimed one loses the dot and its button goes dead,
  // and a locked one is covered by the panel.
  const bool locked = IsLocked();
  const bool accepted = IsAccept();
  if (auto* p = lockedPanel.Get()) p->SetActive(locked);
  if (auto* b = btn.Get()) b->interactable = !accepted;
  if (auto* d = redDot.Get()) d->SetActive(!locked && !accepted);
  // The shop's tab and menu dots follow every button.
  if (ShopManager* shop = GM::_ ? GM::_->spm.Get() : nullptr) shop->UpdateCatetory();
}

void RebornSupplyBtn::OnClickRewardItemBtn() {
  // The locked panel covers the button; a claim waits for the next rebirth.
  if (IsLocked() || IsAccept()) return;
  proglink::Sfx(proglink::SFX::FameCompleteSFX);
  GrantAndShowRewards({{rwdType, rwdCnt}}, false);
  // The flag has to be set before the refresh, which reads it back to disable the button and clear
  // the dots.
  SetIsAccept(true);
  UpdateUI();
}

}  // namespace dd::game
