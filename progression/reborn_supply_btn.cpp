// Rebirth supply buttons and their list.
#include "progression/reborn_supply_btn.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

// A linear search that compares each listed reward's RewardEnumName with the text. NONE doubles as
// "not found", so a table entry that names NONE itself is refused by the parser as well.
Enum::RWD RewardByName(const std::string& name) {
  for (Enum::RWD r : Enum::GetEnumRWDArr())
    if (RewardEnumName(r) == name) return r;
  return Enum::RWD::NONE;
}

}  // namespace

std::vector<RebornSupplyEntry> ParseRebornSupplyTable(const std::string& text, const std::string& source) {
  // With exceptions turned off, malformed text gives a discarded value instead of a library
  // exception, so the failure can be reported as a GameDataError carrying the source name.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw GameDataError(source + ": not valid JSON");
  if (!doc.is_object() || !doc.contains("rebornSupply") || !doc["rebornSupply"].is_array())
    throw GameDataError(source + ": \"rebornSupply\" must be a list");
  std::vector<RebornSupplyEntry> out;
  for (const nlohmann::json& e : doc["rebornSupply"]) {
    // Every earlier entry was either pushed or ended the parse, so the size of the output is also
    // the index of the current entry: the third one is reported as rebornSupply[2].
    const std::string at = source + ": rebornSupply[" + std::to_string(out.size()) + "]";
    if (!e.is_object()) throw GameDataError(at + " is not an object");
    // The value is read as 64 bits and range-checked before it is narrowed to int. A number
    // written with a fraction, such as 5.0, is not an integer here and is refused.
    const auto intMember = [&](const char* key, int min) {
      if (!e.contains(key) || !e[key].is_number_integer()) throw GameDataError(at + "." + key + " must be an integer");
      const auto v = e[key].get<std::int64_t>();
      if (v < min || v > Enum::MAX_ITEM_CNT) throw GameDataError(at + "." + key + " is out of range");
      return static_cast<int>(v);
    };
    RebornSupplyEntry entry;
    entry.unlockedGoldPoint = intMember("goldPoint", 0);
    entry.rwdCnt = intMember("count", 1);
    if (!e.contains("reward") || !e["reward"].is_string()) throw GameDataError(at + ".reward must be a reward name");
    entry.rwdType = RewardByName(e["reward"].get<std::string>());
    if (entry.rwdType == Enum::RWD::NONE)
      throw GameDataError(at + ".reward: no reward is named \"" + e["reward"].get<std::string>() + "\"");
    out.push_back(entry);
  }
  // BuildShopScreen makes exactly REBORN_SUPPLY_ARRCNT buttons, so a shorter or longer list could
  // not be matched to them one to one.
  if (out.size() != static_cast<std::size_t>(ShopDB::REBORN_SUPPLY_ARRCNT))
    throw GameDataError(source + ": rebornSupply holds " + std::to_string(out.size()) + " entries, not " +
                        std::to_string(ShopDB::REBORN_SUPPLY_ARRCNT));
  return out;
}

const std::vector<RebornSupplyEntry>& RebornSupplyTable() {
  static std::unique_ptr<std::vector<RebornSupplyEntry>> loaded;
  // The pointer is set only after reading and parsing have succeeded. A throw leaves it null, and
  // the next call tries the file again.
  if (!loaded) {
    const auto path = AssetPath(kRebornSupplyFile);
    const auto text = ReadTextFile(path);
    if (!text) throw GameDataError(path.string() + ": cannot be read");
    loaded = std::make_unique<std::vector<RebornSupplyEntry>>(ParseRebornSupplyTable(*text, kRebornSupplyFile));
  }
  return *loaded;
}

bool RebornSupplyBtn::IsLocked() const {
  const DB* db = proglink::Db();
  // Without a save the button counts as locked. Reaching the threshold exactly opens it: for 300,
  // a total of 299 is locked and 300 is open.
  return db == nullptr || db->statusDB.GoldPoint() < unlockedGoldPoint;
}

void RebornSupplyBtn::Init(int id_, int unlockedGoldPoint_, Enum::RWD rwdType_, int rwdCnt_) {
  // Stored before InitCommon, so that IsLocked and UnlockText already see the real threshold if
  // they are asked during the setup.
  unlockedGoldPoint = unlockedGoldPoint_;
  InitCommon(id_, rwdType_, rwdCnt_);
}

std::string RebornSupplyBtn::UnlockText() const { return "<sprite name=GOLDCOIN>" + std::to_string(unlockedGoldPoint); }

}  // namespace dd::game
