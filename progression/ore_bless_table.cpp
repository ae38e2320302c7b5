// The ore-bless tuning file and the rules of a roll.
#include "progression/ore_bless_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/numeric.h"
#include "game/reward_ui_manager.h"

namespace dd::game {

namespace {

using nlohmann::json;
using ABT = Enum::OREBLESS_ABT;

// The names the tuning file gives the ability types, in type order.
constexpr std::array<const char*, kOreBlessIntTypeCnt + kOreBlessFloatTypeCnt> kTypeNames{
    "INC_TIMER",        "INC_CRISTAL",      "INC_POPULATION",      "ATK_PER",          "ATKSPD_PER",
    "MOVSPD_PER",       "BAG_STG_PER",      "NEXT_STG_SKIP_PER",   "INC_CHEST_SPAWN_PER", "INC_ORE1_RWD_PER",
    "INC_ORE2_RWD_PER", "INC_ORE3_RWD_PER", "INC_ORE4_RWD_PER",    "INC_ORE5_RWD_PER", "INC_ORE6_RWD_PER",
    "INC_ORE7_RWD_PER", "INC_ORE8_RWD_PER",
};

// Typed access to the parsed tuning. A method either returns a checked value or throws, so the
// parser below needs no error branches. Member and Array return references into the document,
// which must therefore outlive them.
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // Marked noreturn because callers carry on after a failed check as if the value were good. A
  // message reads like "ore_bless.json: rerollCosts[2].count is out of range".
  [[noreturn]] void Fail(const std::string& at, const std::string& what) const {
    throw GameDataError(source_ + ": " + at + " " + what);
  }

  // The key test must come before the lookup: on a const json object, operator[] with a missing
  // key is undefined behaviour.
  const json& Member(const json& obj, const char* key, const std::string& at) const {
    if (!obj.is_object() || !obj.contains(key)) Fail(at, std::string("has no \"") + key + "\"");
    return obj[key];
  }

  // The size must match exactly, since callers use positions in the list as indices into
  // fixed-size arrays.
  const json& Array(const json& obj, const char* key, std::size_t size, const std::string& at) const {
    const json& a = Member(obj, key, at);
    if (!a.is_array() || a.size() != size)
      Fail(at + "." + key, "must be a list of " + std::to_string(size) + " values");
    return a;
  }

  // The number is read as 64 bits and compared before it is narrowed, so 3000000000 is refused
  // instead of wrapping into a valid-looking int. A number written 5.0 counts as fractional and is
  // refused too.
  int Int(const json& v, const std::string& at, std::int64_t min, std::int64_t max) const {
    if (!v.is_number_integer()) Fail(at, "must be an integer");
    const auto n = v.get<std::int64_t>();
    if (n < min || n > max) Fail(at, "is out of range");
    return static_cast<int>(n);
  }

  // Whole numbers are accepted here as well. The range test is negated so that a NaN would also
  // fail it.
  float Float(const json& v, const std::string& at) const {
    if (!v.is_number()) Fail(at, "must be a number");
    const double d = v.get<double>();
    if (!(d >= 0.0 && d <= 100.0)) Fail(at, "is out of range");
    return static_cast<float>(d);
  }

  std::string String(const json& v, const std::string& at) const {
    if (!v.is_string() || v.get<std::string>().empty()) Fail(at, "must be a text");
    return v.get<std::string>();
  }

 private:
  std::string source_;
};

// Compares the name with the reward name of the same number, so it relies on items having equal
// numbers in INV and RWD. ORE1 is also a real answer, so the caller must look at `found` to tell a
// match from a miss.
Enum::INV ItemByName(const std::string& name, bool& found) {
  for (Enum::INV i : Enum::GetEnumINVArr())
    if (RewardEnumName(static_cast<Enum::RWD>(ToInt(i))) == name) {
      found = true;
      return i;
    }
  found = false;
  return Enum::INV::ORE1;
}

// Shared by both kinds of table: `read` converts and bounds one value. Comparing top with bottom
// is left to the caller, because the rule differs between integer and fractional ranges.
template <typename Table, typename Read>
void ReadRanges(const Reader& r, const json& entry, const std::string& at, Table& t, Read read) {
  const json& mins = r.Array(entry, "min", kGradeKinds, at);
  const json& maxs = r.Array(entry, "max", kGradeKinds, at);
  for (std::size_t g = 0; g < static_cast<std::size_t>(kGradeKinds); ++g) {
    const std::string gat = at + "[grade " + std::to_string(g) + "]";
    t.minArr[g] = read(mins[g], gat + ".min");
    t.maxArr[g] = read(maxs[g], gat + ".max");
  }
}

}  // namespace

// Type numbers run on from the integer tables into the fractional ones: type 3 is
// Float_Abilities[0], type 16 is Float_Abilities[13], and 17 gets kNone. kNone is static so that
// the returned reference stays valid.
const std::string& OreBlessData::AbilityName(Enum::OREBLESS_ABT type) const {
  static const std::string kNone;
  const int t = ToInt(type);
  if (t >= 0 && t < kOreBlessIntTypeCnt) return Int_Abilities[static_cast<std::size_t>(t)].abtName;
  const int f = t - kOreBlessIntTypeCnt;
  if (f >= 0 && f < kOreBlessFloatTypeCnt) return Float_Abilities[static_cast<std::size_t>(f)].abtName;
  return kNone;
}

OreBlessData ParseOreBlessData(const std::string& text, const std::string& source) {
  // Exceptions are off and comments in the text are allowed. A syntax error yields a discarded
  // value, which the check below turns into the same GameDataError as any other fault.
  const json doc = json::parse(text, nullptr, false, true);
  const Reader r(source);
  if (doc.is_discarded() || !doc.is_object()) r.Fail("the text", "is not a JSON object");
  OreBlessData out;

  const json& floors = r.Array(doc, "unlockFloors", kOreBlessSlotCnt, "the file");
  for (std::size_t i = 0; i < floors.size(); ++i)
    out.UnlockFloorArr[i] = r.Int(floors[i], "unlockFloors[" + std::to_string(i) + "]", 1, 1'000'000);

  const json& costs = r.Array(doc, "rerollCosts", kOreBlessSlotCnt, "the file");
  for (std::size_t i = 0; i < costs.size(); ++i) {
    const std::string at = "rerollCosts[" + std::to_string(i) + "]";
    const std::string item = r.String(r.Member(costs[i], "item", at), at + ".item");
    bool found = false;
    out.resetNeedItems[i].type = ItemByName(item, found);
    if (!found) r.Fail(at + ".item", "names no item (\"" + item + "\")");
    out.resetNeedItems[i].val = r.Int(r.Member(costs[i], "count", at), at + ".count", 1, Enum::MAX_ITEM_CNT);
  }

  const json& abilities = r.Array(doc, "abilities", kTypeNames.size(), "the file");
  for (std::size_t i = 0; i < abilities.size(); ++i) {
    const json& e = abilities[i];
    const std::string at = "abilities[" + std::to_string(i) + "]";
    const std::string type = r.String(r.Member(e, "type", at), at + ".type");
    // Position is identity: DrawAbility and AbilityName both index the tables by type number, so a
    // swapped entry would show one ability's name with another's values.
    if (type != kTypeNames[i]) r.Fail(at + ".type", "must be " + std::string(kTypeNames[i]) + " (the tables go in type order)");
    const std::string name = r.String(r.Member(e, "name", at), at + ".name");
    if (static_cast<int>(i) < kOreBlessIntTypeCnt) {
      OreBlessAbilityDBInt& t = out.Int_Abilities[i];
      t.type = static_cast<ABT>(i);
      t.abtName = name;
      ReadRanges(r, e, at, t, [&r](const json& v, const std::string& vat) { return r.Int(v, vat, 0, 1'000'000); });
      // The top is left out of an integer range, so it must lie above the bottom.
      for (std::size_t g = 0; g < t.minArr.size(); ++g)
        if (t.maxArr[g] <= t.minArr[g]) r.Fail(at + "[grade " + std::to_string(g) + "]", "has an empty range");
    } else {
      // Entry 3 of the file, ATK_PER, lands in Float_Abilities[0] but keeps type number 3.
      OreBlessAbilityDBFloat& t = out.Float_Abilities[i - kOreBlessIntTypeCnt];
      t.type = static_cast<ABT>(i);
      t.abtName = name;
      ReadRanges(r, e, at, t, [&r](const json& v, const std::string& vat) { return r.Float(v, vat); });
      // Equal ends are allowed here, unlike for integers, and give a fixed value.
      for (std::size_t g = 0; g < t.minArr.size(); ++g)
        if (t.maxArr[g] < t.minArr[g]) r.Fail(at + "[grade " + std::to_string(g) + "]", "has its top below its bottom");
    }
  }
  return out;
}

// `loaded` is set only after a successful parse, so a read or parse that throws leaves it empty
// and the next call tries again. OreBlessManager calls this while it is being constructed, so a
// bad file surfaces there.
const OreBlessData& OreBlessTable() {
  static std::unique_ptr<OreBlessData> loaded;
  if (!loaded) {
    const auto path = AssetPath(kOreBlessDataFile);
    const auto text = ReadTextFile(path);
    if (!text) throw GameDataError(path.string() + ": cannot be read");
    loaded = std::make_unique<OreBlessData>(ParseOreBlessData(*text, kOreBlessDataFile));
  }
  return *loaded;
}

// ---- rules ----

Enum::GRADE GradeOfDraw(int r) {
  // The bounds are cumulative and must stay in ascending order: 84 is RARE, 85 is UNIQUE, and 99
  // passes every test and becomes MYTH.
  if (r < 40) return Enum::GRADE::COMMON;
  if (r < 70) return Enum::GRADE::UNCOMMON;
  if (r < 85) return Enum::GRADE::RARE;
  if (r < 95) return Enum::GRADE::UNIQUE;
  if (r < 99) return Enum::GRADE::LEGEND;
  return Enum::GRADE::MYTH;
}

// The integer range leaves out its top, hence the + 1: a minCnt of 2 draws from Range(2, 4),
// giving 2 or 3. A minCnt of 0 counts as 1, and 5 counts as 3.
int DrawAbilityCnt(platform::Random& rnd, int minCnt) {
  const int lo = std::clamp(minCnt, 1, kOreBlessMaxAbilityCnt);
  return rnd.Range(lo, kOreBlessMaxAbilityCnt + 1);
}

// Works through whole thousandths: 0.0213 becomes 21.3, then 21, then 0.021.
float RoundToThousandths(float v) {
  return SingleQuotient(NearestHalfEven(SingleProduct(v, 1000.0f)), 1000.0f);
}

OreBlessAbilityData DrawAbility(platform::Random& rnd, const OreBlessData& data, int dataType, Enum::GRADE grade) {
  // An out-of-range grade is clamped so that it cannot index past the tables, and the ability
  // stores the clamped grade.
  const auto g = static_cast<std::size_t>(std::clamp(ToInt(grade), 0, kGradeKinds - 1));
  OreBlessAbilityData a;
  a.grade = static_cast<Enum::GRADE>(g);
  // Any dataType other than 1 draws an integer ability.
  if (dataType == 1) {
    const auto& t = data.Float_Abilities[static_cast<std::size_t>(rnd.Range(0, kOreBlessFloatTypeCnt))];
    a.type = t.type;
    a.val = RoundToThousandths(rnd.Range(t.minArr[g], t.maxArr[g]));
  } else {
    const auto& t = data.Int_Abilities[static_cast<std::size_t>(rnd.Range(0, kOreBlessIntTypeCnt))];
    a.type = t.type;
    // Integer values share the float field without loss: the parser caps them at 1000000, and a
    // float holds every whole number up to 16777216.
    a.val = static_cast<float>(rnd.Range(t.minArr[g], t.maxArr[g]));
  }
  return a;
}

// Abilities are drawn independently, so one roll may hold the same type twice; both then count in
// the status totals.
std::vector<OreBlessAbilityData> RollAbilities(platform::Random& rnd, const OreBlessData& data, int minCnt) {
  const int cnt = DrawAbilityCnt(rnd, minCnt);
  std::vector<OreBlessAbilityData> out;
  out.reserve(static_cast<std::size_t>(cnt));
  for (int i = 0; i < cnt; ++i) {
    // Kind and grade are drawn in separate statements because the evaluation order of function
    // arguments is unspecified. Changing the order of draws changes what a given random sequence
    // yields.
    const int dataType = rnd.Range(0, 2);
    const Enum::GRADE grade = GradeOfDraw(rnd.Range(0, 100));
    out.push_back(DrawAbility(rnd, data, dataType, grade));
  }
  return out;
}

std::string AbilityValueText(const OreBlessAbilityData& a) {
  if (IsIntAbility(a.type)) return std::to_string(TruncToInt(a.val));
  // Three decimals at most, without trailing zeros.
  char buf[64];
  // 0.021 is written "2.100" and trimmed to "2.1"; 0.1 becomes "10.000", then "10." and "10". The
  // decimal point stops the trimming, so zeros of the whole part survive. The buffer has room for
  // the largest float.
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(SingleProduct(a.val, 100.0f)));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative value prints as "-0.000" and would otherwise be left as "-0".
  if (s == "-0") s = "0";
  return s;
}

const char* AbilityUnit(Enum::OREBLESS_ABT type) {
  if (type == ABT::INC_TIMER) return "sec";
  return IsIntAbility(type) ? "" : "%";
}

// Each line carries its own line break, so a slot's text can be built by appending lines.
std::string AbilityLine(const OreBlessAbilityData& a, const std::string& name) {
  return "<color=" + Enum::GetGradeTagColor(a.grade) + ">" + name + " +" + AbilityValueText(a) + AbilityUnit(a.type) +
         "</color>\n";
}

}  // namespace dd::game
