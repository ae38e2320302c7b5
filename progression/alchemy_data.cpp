// Alchemy recipes and their discounts.
#include "progression/alchemy_data.h"

#include <array>
#include <cstdint>
#include <memory>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/game_hub.h"
#include "game/numeric.h"
#include "game/reward_ui_manager.h"
#include "game/save/db.h"
#include "game/status_manager.h"
#include "progression/progression_links.h"

namespace dd::game {

namespace {

using json = nlohmann::json;
using Cate = Enum::ALCHEMY_CATE;

// Loads the alchemy recipes from JSON, checks them strictly, and works out what an ingredient
// costs after discounts. AlchemyRecipeTable reads the file on first use and hands the text to
// ParseAlchemyRecipes, which walks four lists and lets ReadRecipe fill the part that all recipes
// share. A recipe's position in its list decides what it makes; the names in the file only confirm
// it, and a mismatch throws GameDataError. Purchase flags and discounts are not part of the table:
// they are read from the save when asked for.
Enum::INV InvByName(const std::string& name) {
  for (Enum::INV i : Enum::GetEnumINVArr())
    if (RewardEnumName(static_cast<Enum::RWD>(i)) == name) return i;
  return static_cast<Enum::INV>(-1);
}

// Returns a reference into `doc`, so the document must outlive the list. The exact count matters
// because a recipe's index becomes its kind: a missing entry would shift the ones after it.
const json& ListMember(const json& doc, const char* key, const std::string& source, std::size_t count) {
  if (!doc.contains(key) || !doc[key].is_array()) throw GameDataError(source + ": \"" + key + "\" must be a list");
  const json& list = doc[key];
  if (list.size() != count)
    throw GameDataError(source + ": \"" + key + "\" holds " + std::to_string(list.size()) + " recipes, not " +
                        std::to_string(count));
  return list;
}

// Reads "make" (which must name `expect`), "sprite" and the ingredients of one recipe.
void ReadRecipe(const json& e, const std::string& at, const std::string& expect, AlchemyDataSO& out,
                std::string& sprite) {
  if (!e.is_object()) throw GameDataError(at + " is not an object");
  // "make" chooses nothing; it guards against reordered entries, since the caller has already
  // derived the expected name from the position.
  if (!e.contains("make") || !e["make"].is_string() || e["make"].get<std::string>() != expect)
    throw GameDataError(at + ".make must be \"" + expect + "\"");
  sprite = e.contains("sprite") && e["sprite"].is_string() ? e["sprite"].get<std::string>() : expect;
  if (!e.contains("needs") || !e["needs"].is_array() || e["needs"].empty())
    throw GameDataError(at + ".needs must be a list of ingredients");
  if (e["needs"].size() > 4) throw GameDataError(at + ".needs holds more than 4 ingredients");
  for (const json& n : e["needs"]) {
    // The number of ingredients stored so far equals the index of the current one, as each
    // accepted entry adds exactly one. This holds only if `out` arrives with an empty list.
    const std::string nat = at + ".needs[" + std::to_string(out.needItemDataArr.size()) + "]";
    if (!n.is_object() || !n.contains("item") || !n["item"].is_string())
      throw GameDataError(nat + ".item must be an item name");
    const Enum::INV item = InvByName(n["item"].get<std::string>());
    // InvByName answers -1 for an unknown name; stopping here keeps that value out of the table,
    // where it would later be used as an item.
    if (ToInt(item) < 0) throw GameDataError(nat + ".item: no item is named \"" + n["item"].get<std::string>() + "\"");
    if (!n.contains("val") || !n["val"].is_number_integer()) throw GameDataError(nat + ".val must be an integer");
    // Read as 64 bits so that an oversized amount reaches the range check below before it is
    // narrowed to int.
    const auto v = n["val"].get<std::int64_t>();
    if (v < 1 || v > Enum::MAX_ITEM_CNT) throw GameDataError(nat + ".val is out of range (1 or more)");
    out.needItemDataArr.push_back({item, static_cast<int>(v)});
  }
}

const char* AbilityName(Enum::DECO_ABT a) {
  switch (a) {
    case Enum::DECO_ABT::ATK_PER: return "ATK_PER";
    case Enum::DECO_ABT::ATKSPD_PER: return "ATKSPD_PER";
    case Enum::DECO_ABT::MOVSPD_PER: return "MOVSPD_PER";
    case Enum::DECO_ABT::INC_POPULATION: return "INC_POPULATION";
    case Enum::DECO_ABT::INC_FAME: return "INC_FAME";
  }
  return "";
}

}  // namespace

bool AlchemyDataSO_Deco::IsBuyed(const DB& db) const {
  const auto& arr = db.decoDB.IsBuyedArr;
  // An id past the end of a short saved list reads as not bought, so an old save needs no
  // conversion before it is queried.
  return id >= 0 && static_cast<std::size_t>(id) < arr.size() && arr[static_cast<std::size_t>(id)];
}

void AlchemyDataSO_Deco::SetIsBuyed(DB& db, bool v) const {
  auto& arr = db.decoDB.IsBuyedArr;
  // Checked against DECO_CNT and not the list's size, because the saved list may still be short
  // and is only extended below.
  if (id < 0 || id >= Enum::DECO_CNT) return;
  // A save from before the decorations existed has a short list: give it the full one.
  if (arr.size() < static_cast<std::size_t>(Enum::DECO_CNT)) arr.resize(Enum::DECO_CNT, false);
  arr[static_cast<std::size_t>(id)] = v;
}

float AlchemyDataSO_Deco::AbilityVal(const DB& db) const { return IsBuyed(db) ? abilityVal : 0.0f; }

int AlchemyRecipes::Count(Cate cate) const {
  switch (cate) {
    case Cate::MATERIAL: return static_cast<int>(materialData.size());
    case Cate::CONSUME_ITEM: return static_cast<int>(consumeItemData.size());
    case Cate::EXCHANGE: return static_cast<int>(exchangeItemData.size());
    case Cate::DECORATION: return static_cast<int>(decoItemData.size());
  }
  return 0;
}

const AlchemyDataSO* AlchemyRecipes::Recipe(Cate cate, int idx) const {
  // Count gives 0 for a category outside the enum, so this test also turns that case into null.
  // The pointers returned below point into the vectors and stay valid only while those are not
  // changed.
  if (idx < 0 || idx >= Count(cate)) return nullptr;
  const auto i = static_cast<std::size_t>(idx);
  switch (cate) {
    case Cate::MATERIAL: return &materialData[i];
    case Cate::CONSUME_ITEM: return &consumeItemData[i];
    case Cate::EXCHANGE: return &exchangeItemData[i];
    case Cate::DECORATION: return &decoItemData[i];
  }
  return nullptr;
}

std::string DecoName(int id) {
  // Indexed by id, while the number at the end of a name is id + 1: id 3 is GORILLA_4. The names
  // must match "make" in the recipe file and also serve as text keys on the alchemy screen.
  static constexpr std::array<const char*, Enum::DECO_CNT> kNames{
      "PURPLE_ORE_PILE_1", "TREE_BRANCH_2", "SNOWED_TREE_3",       "GORILLA_4",
      "PLATINUM_ORE_PILE_5", "ICE_SHEET_6", "DARK_CRISTAL_PILE_7", "CANYON_ROCK_8",
  };
  return id >= 0 && id < Enum::DECO_CNT ? kNames[static_cast<std::size_t>(id)] : "";
}

std::string DecoSprite(int id) { return "DECO_" + DecoName(id); }

Enum::DECO_ABT DecoAbilityAt(int id) {
  switch (id) {
    case 0: return Enum::DECO_ABT::ATK_PER;
    case 1: return Enum::DECO_ABT::MOVSPD_PER;
    case 4: return Enum::DECO_ABT::ATKSPD_PER;
    case 3: case 6: return Enum::DECO_ABT::INC_FAME;
    // Covers ids 2, 5 and 7, but also an id outside the table, so callers must check the range
    // themselves.
    default: return Enum::DECO_ABT::INC_POPULATION;
  }
}

Bonus DecoBonus(int id) {
  // Goes through DecoAbilityAt instead of keeping a second table by id, so the bonus total and the
  // ability checked by the parser cannot drift apart.
  switch (DecoAbilityAt(id)) {
    case Enum::DECO_ABT::ATK_PER: return Bonus::AttackPer;
    case Enum::DECO_ABT::ATKSPD_PER: return Bonus::AttackSpeedPer;
    case Enum::DECO_ABT::MOVSPD_PER: return Bonus::MoveSpeedPer;
    case Enum::DECO_ABT::INC_POPULATION: return Bonus::Population;
    case Enum::DECO_ABT::INC_FAME: return Bonus::Fame;
  }
  return Bonus::Population;
}

AlchemyRecipes ParseAlchemyRecipes(const std::string& text, const std::string& source) {
  // The last two arguments turn exceptions off and allow comments in the file. Malformed text
  // therefore yields a discarded value, which the next line reports as a GameDataError with the
  // source name.
  const json doc = json::parse(text, nullptr, false, true);
  if (doc.is_discarded() || !doc.is_object()) throw GameDataError(source + ": not a JSON object");
  AlchemyRecipes r;
  {
    const json& list = ListMember(doc, "materials", source, Enum::MATE_CNT);
    for (std::size_t i = 0; i < list.size(); ++i) {
      AlchemyDataSO_Material m;
      m.type = static_cast<Enum::MATE>(i);
      // The kind's name is looked up by number: entry 0 is MAT1, entry 2 is two places further.
      // This relies on RWD and INV giving the same number to the same item.
      const std::string make(RewardEnumName(static_cast<Enum::RWD>(ToInt(Enum::INV::MAT1) + static_cast<int>(i))));
      // The recipe is passed twice, as its base part for the ingredients and as its own sprite
      // string, because the base type has no sprite.
      ReadRecipe(list[i], source + ": materials[" + std::to_string(i) + "]", make, m, m.sprite);
      r.materialData.push_back(std::move(m));
    }
  }
  {
    const json& list = ListMember(doc, "consumables", source, 7);
    for (std::size_t i = 0; i < list.size(); ++i) {
      AlchemyDataSO_Consume c;
      c.type = static_cast<Enum::CONSUME>(i);
      const std::string make(RewardEnumName(static_cast<Enum::RWD>(ToInt(Enum::INV::ORE_TICKET) + static_cast<int>(i))));
      ReadRecipe(list[i], source + ": consumables[" + std::to_string(i) + "]", make, c, c.sprite);
      r.consumeItemData.push_back(std::move(c));
    }
  }
  {
    const json& list = ListMember(doc, "exchanges", source, 8);
    for (std::size_t i = 0; i < list.size(); ++i) {
      AlchemyDataSO_Exchange x;
      x.type = static_cast<Enum::EXCHANGE>(i);
      // No offset is added here: exchange i must carry the name of reward number i.
      const std::string make(RewardEnumName(static_cast<Enum::RWD>(i)));
      ReadRecipe(list[i], source + ": exchanges[" + std::to_string(i) + "]", make, x, x.sprite);
      r.exchangeItemData.push_back(std::move(x));
    }
  }
  {
    const json& list = ListMember(doc, "decorations", source, Enum::DECO_CNT);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string at = source + ": decorations[" + std::to_string(i) + "]";
      AlchemyDataSO_Deco d;
      d.id = static_cast<int>(i);
      d.type = static_cast<Enum::DECO>(i);
      const json& e = list[i];
      ReadRecipe(e, at, DecoName(d.id), d, d.sprite);
      // ReadRecipe falls back to the bare name, but home-scene pictures carry a prefix, so an
      // entry without a sprite gets DECO_GORILLA_4 and not GORILLA_4.
      if (!e.contains("sprite")) d.sprite = DecoSprite(d.id);
      d.abilityType = DecoAbilityAt(d.id);
      const char* ability = AbilityName(d.abilityType);
      // The ability comes from the position, and the file has to repeat it. Moving a decoration to
      // another slot thus fails at load instead of silently changing its bonus.
      if (!e.contains("ability") || !e["ability"].is_string() || e["ability"].get<std::string>() != ability)
        throw GameDataError(at + ".ability must be \"" + ability + "\", the bonus its position is read as");
      if (!e.contains("abilityVal") || !e["abilityVal"].is_number()) throw GameDataError(at + ".abilityVal must be a number");
      d.abilityVal = e["abilityVal"].get<float>();
      if (!(d.abilityVal > 0.0f) || d.abilityVal > 100.0f) throw GameDataError(at + ".abilityVal is out of range");
      r.decoItemData.push_back(std::move(d));
    }
  }
  return r;
}

const AlchemyRecipes& AlchemyRecipeTable() {
  // Filled only after a successful parse, so a load that throws leaves it empty and the next call
  // tries again. Once set it is not replaced, which lets callers keep the reference or a pointer
  // to it.
  static std::unique_ptr<AlchemyRecipes> loaded;
  if (!loaded) {
    const auto path = AssetPath(kAlchemyRecipesFile);
    const auto text = ReadTextFile(path);
    if (!text) throw GameDataError(path.string() + ": cannot be read");
    loaded = std::make_unique<AlchemyRecipes>(ParseAlchemyRecipes(*text, kAlchemyRecipesFile));
  }
  return *loaded;
}

AlchemyDiscounts LiveAlchemyDiscounts() {
  AlchemyDiscounts d;
  const DB* db = proglink::Db();
  if (db == nullptr) return d;
  d.consume = db->rebornDB.upgDecConsumePricePer.Val();
  d.deco = db->rebornDB.upgDecDecoPricePer.Val();
  const StatusManager* sttm = GM::_ ? GM::_->sttm.Get() : nullptr;
  // With a status manager its total is used; without one, only the saved transcend upgrade counts.
  // When there is no save at all, the early return above leaves the three fractions at 0.
  d.material = sttm ? sttm->DecAlchemyMaterialPer() : db->transcendDB.upgDecAlchemyMaterialPer.Val();
  return d;
}

int ApplyDecValPer(Cate cate, int needItemVal, const AlchemyDiscounts& d) {
  if (needItemVal == 1) return 1;
  float per = 0.0f;
  switch (cate) {
    case Cate::DECORATION: per = d.deco; break;
    case Cate::CONSUME_ITEM: per = d.consume; break;
    case Cate::MATERIAL: per = d.material; break;
    case Cate::EXCHANGE: return needItemVal;
  }
  // Skips the float arithmetic when there is no discount, so the amount comes back exactly as
  // stored.
  if (per == 0.0f) return needItemVal;
  // At a discount of 0.25 an amount of 20 costs 15. At 0.9 an amount of 4 gives 0.4, which rounds
  // to 0 and is lifted to 1 below.
  const int cost = RoundProduct(1.0f - per, static_cast<float>(needItemVal));
  // A discount of 50 % or more could round an amount to 0: an ingredient always costs one.
  return cost < 1 ? 1 : cost;
}

int UnitsAllowed(int held, int need) {
  // Guards the division, and makes a negative holding count as none. Otherwise the quotient is cut
  // down: 7 held at 3 each allows 2 units.
  if (need <= 0 || held <= 0) return 0;
  return held / need;
}

}  // namespace dd::game
