// Fame supply buttons, their list and the reset clock.
#include "progression/fame_supply_btn.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "progression/fame_screens.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

namespace fui = fame_ui;

// Goes through the reward enumeration and compares names, so the spelling in the list must match
// RewardEnumName() exactly. NONE doubles as the "not found" answer, which the parser turns into an
// error.
Enum::RWD RewardByName(const std::string& name) {
  for (Enum::RWD r : Enum::GetEnumRWDArr())
    if (RewardEnumName(r) == name) return r;
  return Enum::RWD::NONE;
}

}  // namespace

// Validates while it reads and throws at the first problem, so a caller gets either a complete
// table or none. Each entry is checked in full before it is appended.
FameSupplyTable ParseFameSupplyTable(const std::string& text, const std::string& source) {
  // The last argument turns off the library's own exceptions: bad text comes back as a discarded
  // value and is reported as a GameDataError like the other failures.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw GameDataError(source + ": not valid JSON");
  if (!doc.is_object() || !doc.contains("fameSupply") || !doc["fameSupply"].is_array())
    throw GameDataError(source + ": \"fameSupply\" must be a list");
  FameSupplyTable out;
  // The range is tested on the 64-bit value before the narrowing to int below. The lower limit of
  // 1 also matters to the tick, which reloads the clock with this number.
  if (!doc.contains("resetSeconds") || !doc["resetSeconds"].is_number_integer() ||
      doc["resetSeconds"].get<std::int64_t>() < 1 || doc["resetSeconds"].get<std::int64_t>() > 10'000'000)
    throw GameDataError(source + ": resetSeconds must be a whole number of seconds from 1 to 10000000");
  out.resetSeconds = doc["resetSeconds"].get<int>();
  for (const nlohmann::json& e : doc["fameSupply"]) {
    // Earlier entries have either been appended or ended the parse, so the size of `out.entries`
    // is the zero-based index of the current one.
    const std::string at = source + ": fameSupply[" + std::to_string(out.entries.size()) + "]";
    if (!e.is_object()) throw GameDataError(at + " is not an object");
    // Reads one required whole number with inclusive limits. A fraction such as 2.0 is refused,
    // because the library stores it as a floating-point number.
    const auto intMember = [&](const char* key, int min, int max) {
      if (!e.contains(key) || !e[key].is_number_integer()) throw GameDataError(at + "." + key + " must be an integer");
      const auto v = e[key].get<std::int64_t>();
      if (v < min || v > max) throw GameDataError(at + "." + key + " is out of range");
      return static_cast<int>(v);
    };
    FameSupplyEntry entry;
    entry.unlockedLv = intMember("fameLv", 1, 1000);
    entry.rwdCnt = intMember("count", 1, Enum::MAX_ITEM_CNT);
    if (!e.contains("reward") || !e["reward"].is_string()) throw GameDataError(at + ".reward must be a reward name");
    entry.rwdType = RewardByName(e["reward"].get<std::string>());
    if (entry.rwdType == Enum::RWD::NONE)
      throw GameDataError(at + ".reward: no reward is named \"" + e["reward"].get<std::string>() + "\"");
    out.entries.push_back(entry);
  }
  if (out.entries.size() != static_cast<std::size_t>(ShopDB::FAME_SUPPLY_ARRCNT))
    throw GameDataError(source + ": fameSupply holds " + std::to_string(out.entries.size()) + " entries, not " +
                        std::to_string(ShopDB::FAME_SUPPLY_ARRCNT));
  return out;
}

const FameSupplyTable& FameSupply() {
  // Assigned only after a successful parse. If reading or parsing throws, it stays null and the
  // next call tries again; afterwards the returned reference stays valid.
  static std::unique_ptr<FameSupplyTable> loaded;
  if (!loaded) {
    const auto path = AssetPath(kFameSupplyFile);
    const auto text = ReadTextFile(path);
    if (!text) throw GameDataError(path.string() + ": cannot be read");
    loaded = std::make_unique<FameSupplyTable>(ParseFameSupplyTable(*text, kFameSupplyFile));
  }
  return *loaded;
}

bool TickFameSupplyTimer(ShopDB& shop, int resetSeconds) {
  // Counts down without going below 0. With 2 left the tick leaves 1 and returns false; with 1
  // left it reaches 0, so the clock is reloaded and the claims are cleared. A stored 0 or negative
  // time resets at once.
  shop.fameSupplyTime = shop.fameSupplyTime > 0 ? shop.fameSupplyTime - 1 : 0;
  if (shop.fameSupplyTime > 0) return false;
  shop.fameSupplyTime = resetSeconds;
  shop.InitIsAcceptFameSupplyArr();
  return true;
}

// Only moves the clock; clearing the claims is left to TickFameSupplyTimer(). With 100 seconds
// left, 30 away leaves 70, while 500 away leaves 1, so the next tick resets once however long the
// absence was.
void CatchUpFameSupplyTimer(ShopDB& shop, std::int64_t passedSeconds) {
  if (passedSeconds <= 0) return;
  // The else branch runs only when the time away is no more than the int time left, so the cast
  // cannot lose anything.
  if (shop.fameSupplyTime < passedSeconds) shop.fameSupplyTime = 1;
  else shop.fameSupplyTime -= static_cast<int>(passedSeconds);
}

// Without a save the button counts as locked. The opening level itself is enough: with unlockedLv
// 5, fame level 4 is locked and 5 is not.
bool FameSupplyBtn::IsLocked() const {
  const DB* db = proglink::Db();
  return db == nullptr || db->statusDB.FameLv() < unlockedLv;
}

// The level and the icon handle are stored before InitCommon(), so an override that it calls
// already finds them. A button without an advert icon keeps an empty handle, which UpdateExtras()
// skips.
void FameSupplyBtn::Init(int id_, int unlockedLv_, Enum::RWD rwdType_, int rwdCnt_) {
  unlockedLv = unlockedLv_;
  if (platform::GameObject* c = gameObject().FindDescendant(fui::kAdIcon)) adIcon = c->GetHandle();
  InitCommon(id_, rwdType_, rwdCnt_);
}

std::string FameSupplyBtn::UnlockText() const { return proglink::L("UI_Fame") + " Lv" + std::to_string(unlockedLv); }

void FameSupplyBtn::UpdateExtras() {
  if (auto* a = adIcon.Get()) a->SetActive(!proglink::IsPC());
}

}  // namespace dd::game
