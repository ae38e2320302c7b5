// Reading and checking the fame tuning file.
#include "progression/fame_data.h"

#include <limits>
#include <memory>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/numeric.h"
#include "game/reward_ui_manager.h"

namespace dd::game {

namespace {

using nlohmann::json;

// Turns the fame tuning file into checked rules and evaluates its curves and reward counts. Get
// reads the file and hands the text to Parse, which walks the JSON through a Reader; the first
// value out of place throws a GameDataError with its path. The limits set while reading are what
// the arithmetic in At and CountAt relies on. The names here are in mission order, and the file
// must list its missions the same way.
constexpr std::array<const char*, kMissionCnt> kMissionNames{
    "MINING_ORE_CNT", "MINING_TIME", "UPGRADE_CNT", "STAGE_CLEAR_CNT", "MINING_CHEST_CNT", "CHALLENGE_CLEAR_CNT",
};

// Values in the file stay small enough that every product below is computed exactly in 64 bits.
constexpr int kMaxCoefficient = 1'000'000;

// Carries the source name for the messages. Each check takes the path of the value (`at`), and
// callers extend it as they go down, giving for example "missions[2].exp.linear".
class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  [[noreturn]] void Fail(const std::string& at, const std::string& what) const {
    throw GameDataError(source_ + ": " + at + " " + what);
  }
  // The key is tested first because operator[] on a const JSON object is undefined for a missing
  // key. The result refers into the document, so the parsed root must outlive it.
  const json& Member(const json& o, const std::string& at, const char* key) const {
    if (!o.is_object()) Fail(at, "must be an object");
    if (!o.contains(key)) Fail(at + "." + key, "is missing");
    return o[key];
  }
  // Accepts JSON integers only, so 5.0 is refused. The range is checked in 64 bits, before the
  // value is narrowed.
  int Int(const json& v, const std::string& at, int min, int max) const {
    if (!v.is_number_integer()) Fail(at, "must be a whole number");
    const auto n = v.get<std::int64_t>();
    if (n < min || n > max) Fail(at, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    return static_cast<int>(n);
  }
  const json& Array(const json& v, const std::string& at) const {
    if (!v.is_array()) Fail(at, "must be a list");
    return v;
  }
  FameCurve Curve(const json& o, const std::string& at) const {
    FameCurve c;
    c.quadratic = Int(Member(o, at, "quadratic"), at + ".quadratic", 0, kMaxCoefficient);
    c.linear = Int(Member(o, at, "linear"), at + ".linear", 0, kMaxCoefficient);
    c.constant = Int(Member(o, at, "constant"), at + ".constant", 0, kMaxCoefficient);
    return c;
  }
  FameRewardRule Reward(const json& o, const std::string& at) const {
    FameRewardRule r;
    const json& name = Member(o, at, "reward");
    if (!name.is_string()) Fail(at + ".reward", "must be a reward name");
    // An unknown name matches nothing and leaves NONE, which the next check refuses together with
    // REMOVE_ADS.
    for (Enum::RWD k : Enum::GetEnumRWDArr())
      if (RewardEnumName(k) == name.get<std::string>()) r.reward = k;
    if (r.reward == Enum::RWD::NONE || r.reward == Enum::RWD::REMOVE_ADS)
      Fail(at + ".reward", "names no reward that counts: \"" + name.get<std::string>() + "\"");
    r.perLevel = Int(Member(o, at, "perLevel"), at + ".perLevel", 0, kMaxCoefficient);
    // The base may be negative, to let a reward start at a later level: perLevel 2 and base -5 pay
    // 0 at level 2 and 1 at level 3.
    r.base = Int(Member(o, at, "base"), at + ".base", -kMaxCoefficient, kMaxCoefficient);
    return r;
  }

 private:
  std::string source_;
};

}  // namespace

// With quadratic 10, linear 20 and constant 5, level 4 gives half = 6 and so 60 + 80 + 5 = 145.
int FameCurve::At(int lv) const {
  const std::int64_t l = lv;
  // l × (l − 1) is even, so halving first is exact; past the int range the result saturates.
  const std::int64_t half = l * (l - 1) / 2;
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  // Reached from level 65537 on. Any positive quadratic would exceed int there, so the product is
  // skipped; below it, half × quadratic is at most about 2.1e15 for coefficients within the file's
  // limit.
  if (half > kMax) return quadratic > 0 ? std::numeric_limits<int>::max() : SaturateToInt(std::int64_t{linear} * l + constant);
  return SaturateToInt(half * quadratic + std::int64_t{linear} * l + constant);
}

// Summed in 64 bits and clamped before the cast, so neither a negative base nor a high level gives
// a count out of range.
int FameRewardRule::CountAt(int lv) const {
  const std::int64_t n = std::int64_t{perLevel} * lv + base;
  return static_cast<int>(Clamp64(n, 0, Enum::MAX_ITEM_CNT));
}

FameData FameData::Parse(const std::string& text, const std::string& source) {
  // Exceptions are switched off, so bad syntax comes back as a discarded value and is reported as
  // a GameDataError like other faults. Comments in the file are allowed.
  const json root = json::parse(text, nullptr, false, true);
  const Reader r(source);
  if (root.is_discarded()) r.Fail("", "is not valid JSON");
  FameData d;
  d.maxLevel = r.Int(r.Member(root, "", "maxLevel"), "maxLevel", 1, 1000);
  d.levelExp = r.Curve(r.Member(root, "", "levelExp"), "levelExp");
  // At level 1 the quadratic term is 0, so linear + constant must be positive. As no coefficient
  // is negative, every higher level then needs experience too.
  if (d.levelExp.At(1) <= 0) r.Fail("levelExp", "must need some experience at level 1");

  const json& bundle = r.Array(r.Member(root, "", "levelUpBundle"), "levelUpBundle");
  // This list may be empty, unlike a mission's rewards.
  for (std::size_t i = 0; i < bundle.size(); ++i)
    d.levelUpBundle.push_back(r.Reward(bundle[i], "levelUpBundle[" + std::to_string(i) + "]"));

  const json& missions = r.Array(r.Member(root, "", "missions"), "missions");
  if (missions.size() != static_cast<std::size_t>(kMissionCnt))
    r.Fail("missions", "must hold the " + std::to_string(kMissionCnt) + " missions in order");
  for (int m = 0; m < kMissionCnt; ++m) {
    const std::string at = "missions[" + std::to_string(m) + "]";
    const json& o = missions[static_cast<std::size_t>(m)];
    const json& name = r.Member(o, at, "mission");
    // The position decides which mission an entry describes; the name only confirms it, so two
    // swapped entries are refused instead of trading their curves.
    if (!name.is_string() || name.get<std::string>() != kMissionNames[static_cast<std::size_t>(m)])
      r.Fail(at + ".mission", std::string("must be ") + kMissionNames[static_cast<std::size_t>(m)]);
    MissionRule& rule = d.missions[static_cast<std::size_t>(m)];
    rule.mission = static_cast<Enum::MISSION>(m);
    const json& title = r.Member(o, at, "titleKey");
    if (!title.is_string() || title.get<std::string>().empty()) r.Fail(at + ".titleKey", "must be a string key");
    rule.titleKey = title.get<std::string>();
    rule.exp = r.Curve(r.Member(o, at, "exp"), at + ".exp");
    if (rule.exp.At(1) <= 0) r.Fail(at + ".exp", "must need some experience at level 1");
    const json& rewards = r.Array(r.Member(o, at, "rewards"), at + ".rewards");
    if (rewards.empty()) r.Fail(at + ".rewards", "must pay something");
    for (std::size_t i = 0; i < rewards.size(); ++i)
      rule.rewards.push_back(r.Reward(rewards[i], at + ".rewards[" + std::to_string(i) + "]"));
  }

  const json& odds = r.Array(r.Member(root, "", "hiringOddsByFameLevel"), "hiringOddsByFameLevel");
  // Row 0 belongs to level 1, so raising maxLevel in the file also takes a new row here.
  if (odds.size() != static_cast<std::size_t>(d.maxLevel))
    r.Fail("hiringOddsByFameLevel", "must hold one row per fame level (" + std::to_string(d.maxLevel) + ")");
  for (std::size_t lv = 0; lv < odds.size(); ++lv) {
    const std::string at = "hiringOddsByFameLevel[" + std::to_string(lv) + "]";
    const json& row = r.Array(odds[lv], at);
    if (row.size() != static_cast<std::size_t>(kGradeCnt)) r.Fail(at, "must hold six weights, common to myth");
    std::array<int, kGradeCnt> w{};
    std::int64_t sum = 0;
    for (int g = 0; g < kGradeCnt; ++g) {
      w[static_cast<std::size_t>(g)] = r.Int(row[static_cast<std::size_t>(g)], at + "[" + std::to_string(g) + "]", 0, kMaxCoefficient);
      sum += w[static_cast<std::size_t>(g)];
    }
    // Weights are relative and need no fixed sum: 70, 20, 10, 0, 0, 0 is fine, and a single grade
    // may be 0. A row of zeros would leave nothing to draw.
    if (sum <= 0) r.Fail(at, "must have a weight above 0");
    d.hiringOddsByFameLevel.push_back(w);
  }
  return d;
}

const FameData& FameData::Get() {
  static std::unique_ptr<FameData> loaded;
  if (!loaded) {
    const auto path = AssetPath(kFameDataFile);
    const auto text = ReadTextFile(path);
    if (!text) throw GameDataError(path.string() + ": cannot be read");
    // Assigned only after Parse succeeds, so a failed load leaves the pointer null and the next
    // call tries again. After a success the file isn't read again.
    loaded = std::make_unique<FameData>(Parse(*text, kFameDataFile));
  }
  return *loaded;
}

}  // namespace dd::game
