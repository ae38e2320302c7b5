// The skill trees: tuning table, levels, per-level and per-grade values, descriptions, nodes.
#include "progression/skill_tree.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_data.h"
#include "game/game_hub.h"
#include "game/numeric.h"
#include "game/save/db.h"
#include "progression/progression_links.h"
#include "progression/skill_controller.h"

namespace dd::game {

namespace {

using nlohmann::json;

// Reads checked values out of the JSON and throws GameDataError with the source and full key, such
// as "attack.meteorSecondsByLevel[2]". It only refers to the source name, so a Reader must not
// outlive that string.
struct Reader {
  const std::string& source;

  const json& Member(const json& obj, const char* key, const std::string& at) const {
    // Both tests are needed before the lookup: indexing a const json object with a key it does not
    // have is undefined in this library.
    if (!obj.is_object() || !obj.contains(key)) throw GameDataError(source + ": " + at + key + " is missing");
    return obj[key];
  }
  int Int(const json& obj, const char* key, const std::string& at, int min, int max) const {
    const json& v = Member(obj, key, at);
    if (!v.is_number_integer()) throw GameDataError(source + ": " + at + key + " must be an integer");
    // Read as 64 bits and range-checked before narrowing. A value like 4294967297 is refused
    // instead of wrapping to 1.
    const auto n = v.get<std::int64_t>();
    if (n < min || n > max) throw GameDataError(source + ": " + at + key + " is out of range");
    return static_cast<int>(n);
  }
  float Float(const json& obj, const char* key, const std::string& at, float min, float max) const {
    const json& v = Member(obj, key, at);
    // Whole numbers are accepted too, so the table may say 1 where 1.0 is meant.
    if (!v.is_number()) throw GameDataError(source + ": " + at + key + " must be a number");
    const auto f = v.get<float>();
    // Written as a negated test so that a NaN, for which every comparison is false, is refused as
    // well.
    if (!(f >= min && f <= max)) throw GameDataError(source + ": " + at + key + " is out of range");
    return f;
  }
  // The list must have exactly N entries; a short one is not padded. T is deduced from both the
  // array and the bounds, so a float list needs float bounds such as 0.0f.
  template <typename T, std::size_t N>
  void List(const json& obj, const char* key, const std::string& at, std::array<T, N>& out, T min, T max) const {
    const json& v = Member(obj, key, at);
    if (!v.is_array() || v.size() != N)
      throw GameDataError(source + ": " + at + key + " must be a list of " + std::to_string(N) + " numbers");
    for (std::size_t i = 0; i < N; ++i) {
      const std::string where = source + ": " + at + key + "[" + std::to_string(i) + "]";
      // Integer lists refuse fractions, and even 5.0, while float lists take any number.
      if (!v[i].is_number() || (std::is_integral_v<T> && !v[i].is_number_integer()))
        throw GameDataError(where + " must be a number");
      const T x = v[i].get<T>();
      if (!(x >= min && x <= max)) throw GameDataError(where + " is out of range");
      out[i] = x;
    }
  }
};

constexpr int kMaxDamage = 100'000'000;

// The format must contain exactly two int conversions. Output longer than 63 characters is cut.
std::string Fmt(const char* f, int a, int b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

template <std::size_t N>
std::array<std::string, kSkillGradeCnt> AsTexts(const std::array<int, N>& v) {
  std::array<std::string, kSkillGradeCnt> out;
  // Stops at the shorter of the two sizes: missing grades stay empty strings and surplus values
  // are dropped.
  for (std::size_t i = 0; i < out.size() && i < N; ++i) out[i] = std::to_string(v[i]);
  return out;
}

// Replaces the first tag only. A translated text without the tag comes back unchanged.
std::string ReplaceTag(std::string text, const std::string& list) {
  static const std::string kTag = "DETAILTAG";
  const std::size_t at = text.find(kTag);
  if (at != std::string::npos) text.replace(at, kTag.size(), list);
  return text;
}

const SkillTreeDB* TreeDb() {
  const DB* db = proglink::Db();
  return db ? &db->skillTreeDB : nullptr;
}

// The buff counts as off while there is no hub or controller, so the bonuses fall back to 0
// outside a run scene.
bool BuffActive() {
  if (GM::_ == nullptr) return false;
  const SkillController* skc = GM::_->skc.Get();
  return skc != nullptr && skc->isActiveBuff;
}

}  // namespace

SkillTable ParseSkillTable(const std::string& text, const std::string& source) {
  // The last argument turns parser exceptions off. Bad JSON then yields a discarded value, which
  // is reported below as a GameDataError like every other problem in the table.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) throw GameDataError(source + ": not valid JSON");
  if (!doc.is_object()) throw GameDataError(source + ": must be an object");
  const Reader r{source};
  // Filled step by step but returned only at the end, so an error part of the way through never
  // hands out a half-read table.
  SkillTable t;
  t.cooldownSeconds = r.Int(doc, "cooldownSeconds", "", 1, 3600);
  t.minRunSecondsToFire = r.Int(doc, "minRunSecondsToFire", "", 0, 3600);
  r.List(doc, "learnPrices", "", t.learnPrices, 0, Enum::MAX_ITEM_CNT);
  t.resetCristalPrice = r.Int(doc, "resetCristalPrice", "", 0, Enum::MAX_ITEM_CNT);

  const json& atk = r.Member(doc, "attack", "");
  r.List(atk, "earthquakeDamageByGrade", "attack.", t.earthquakeDamage, 0, kMaxDamage);
  r.List(atk, "meteorDamageByGrade", "attack.", t.meteorDamage, 0, kMaxDamage);
  r.List(atk, "meteorSecondsByLevel", "attack.", t.meteorSeconds, 0, 600);
  r.List(atk, "allClearMaxByLevel", "attack.", t.allClearMax, 1, 1000);
  // The upper bound is one above the highest level. With five nodes a minimum of 6 is allowed and
  // is never reached by learning, which lets the table turn the feature off. The other minimum
  // levels work the same way.
  t.allClearBannerMinLevel = r.Int(atk, "allClearBannerMinLevel", "attack.", 1, kSkillNodeCnt + 1);

  const json& buff = r.Member(doc, "buff", "");
  r.List(buff, "secondsByLevel", "buff.", t.buffSeconds, 1, 3600);
  t.buffBaseFraction = r.Float(buff, "baseFraction", "buff.", 0.0f, 10.0f);
  t.buffFractionPerGrade = r.Float(buff, "fractionPerGrade", "buff.", 0.0f, 10.0f);
  t.buffAttackSpeedMinLevel = r.Int(buff, "attackSpeedMinLevel", "buff.", 1, kSkillNodeCnt + 1);
  t.buffAttackMinLevel = r.Int(buff, "attackMinLevel", "buff.", 1, kSkillNodeCnt + 1);

  const json& skip = r.Member(doc, "skip", "");
  r.List(skip, "floorsByGrade", "skip.", t.skipFloors, 1, 1000);
  // These are fractions that remain, not fractions that are lost: 0.7 keeps 70% of the time.
  r.List(skip, "keptTimeByLevel", "skip.", t.skipKeptTime, 0.0f, 1.0f);
  r.List(skip, "cooldownFactorByLevel", "skip.", t.skipCooldownFactor, 0.0f, 1.0f);
  t.skipBonusChestMinLevel = r.Int(skip, "bonusChestMinLevel", "skip.", 1, kSkillNodeCnt + 1);
  t.skipBonusOreChests = r.Int(skip, "bonusOreChests", "skip.", 0, Enum::MAX_ITEM_CNT);
  t.skipBonusTreasureChests = r.Int(skip, "bonusTreasureChests", "skip.", 0, Enum::MAX_ITEM_CNT);
  return t;
}

// The file is read on the first call and the same table is returned afterwards, so edits to the
// file need a restart. If loading throws, nothing is stored and the next call tries again.
const SkillTable& Skills() {
  static std::unique_ptr<SkillTable> loaded;
  if (!loaded) {
    const auto path = AssetPath(kSkillTableFile);
    const auto text = ReadTextFile(path);
    if (!text) throw GameDataError(path.string() + ": cannot be read");
    loaded = std::make_unique<SkillTable>(ParseSkillTable(*text, kSkillTableFile));
  }
  return *loaded;
}

// Turns a 1-based level into a table index and clamps it: level 0 gives 0, level 3 gives 2 and
// level 9 gives 4.
int LevelIndex(int lv) { return std::clamp(lv, 1, kSkillNodeCnt) - 1; }
int GradeIndex(Enum::GRADE g) { return std::clamp(ToInt(g), 0, kSkillGradeCnt - 1); }

// Returns the stored level without clamping, so a record that was never set up reads as 0.
int TreeLevel(const SkillTreeDB& db, SkillCate cate) {
  switch (cate) {
    case SkillCate::Attack: return db.attackSkillTreeLv;
    case SkillCate::Buff: return db.buffSkillTreeLv;
    case SkillCate::Skip: return db.skipSkillTreeLv;
  }
  return 0;
}

// Stores the level as given; keeping it within the node count is up to the caller. SkillManager
// does so by selling only the next node.
void SetTreeLevel(SkillTreeDB& db, SkillCate cate, int lv) {
  switch (cate) {
    case SkillCate::Attack: db.attackSkillTreeLv = lv; break;
    case SkillCate::Buff: db.buffSkillTreeLv = lv; break;
    case SkillCate::Skip: db.skipSkillTreeLv = lv; break;
  }
}

bool IsMissingSkillTreeRecord(const SkillTreeDB& db) {
  // Initialised trees start at level 1, so zeros in all three mean the record was never made. A
  // single 0 is not enough, which protects progress in the other trees from being wiped.
  return db.attackSkillTreeLv == 0 && db.buffSkillTreeLv == 0 && db.skipSkillTreeLv == 0;
}

// The first grade stays in the text's normal colour and the other five get their own colour tags.
// The fixed indices need at least six grades.
std::string GradeList(const std::array<std::string, kSkillGradeCnt>& v) {
  return "(" + v[0] + "/<color=grade1>" + v[1] + "</color>/<color=grade2>" + v[2] + "</color>/<color=grade3>" + v[3] +
         "</color>/<color=grade4>" + v[4] + "</color>/<color=grade5>" + v[5] + "</color>)";
}

const char* SkillCateTitleKey(SkillCate cate) {
  switch (cate) {
    case SkillCate::Attack: return "UI_AttackSkillTitle";
    case SkillCate::Buff: return "UI_BuffSkillTitle";
    case SkillCate::Skip: return "UI_SkipSkillTitle";
  }
  return "";
}

// ---- nodes ----

bool SkillTree::IsLock() const {
  const SkillTreeDB* db = TreeDb();
  // Without a save no node is shown as locked.
  if (db == nullptr) return false;
  // At tree level 2 the nodes with Id 1 and 2 are open and Id 3 is the first locked one.
  return TreeLevel(*db, Cate) < Id;
}

// Removes the selection highlight. It is applied to all nodes before one is marked, since a node
// does not know whether another was selected.
void SkillTree::InitBorderUI() {
  if (auto* b = Border.Get()) b->style.border = platform::ui::Color::White();
}

void SkillTree::SetSelectedBorderUI() {
  if (auto* b = Border.Get()) b->style.border = {1.0f, 0.92156863f, 0.015686275f, 1.0f};
}

void SkillTree::UpdateDimUI() {
  // The dim is an overlay on the node, active exactly while the node is locked.
  if (auto* d = Dim.Get()) d->SetActive(IsLock());
}

// ---- attack ----

int AttackSkillTree::Lv() {
  const SkillTreeDB* db = TreeDb();
  // Level 1 is the fallback without a save, the same level a new record starts with.
  return db ? db->attackSkillTreeLv : 1;
}

int AttackSkillTree::EarthQuakeBaseDmg(Enum::GRADE g) { return Skills().earthquakeDamage[GradeIndex(g)]; }
int AttackSkillTree::MeteoBaseDmg(Enum::GRADE g) { return Skills().meteorDamage[GradeIndex(g)]; }

// The flat bonus is added first, and the percentage then applies to the sum: base 100, extra 20
// and 0.5 give 1.5 * 120 = 180. The addition saturates instead of overflowing. The product is in
// float, so totals above about 16.7 million lose exact units.
int AttackSkillTree::ScaledDmg(int base, int extraAtk, float extraAtkPer) {
  return RoundProduct(extraAtkPer + 1.0f, static_cast<float>(SaturatingAdd(base, extraAtk)));
}

// Uses the grade and the run's attack bonuses at the time of the call, so damage can change while
// a skill is still running.
int AttackSkillTree::EarthQuakeDmg() const {
  return ScaledDmg(EarthQuakeBaseDmg(skillGrade), runlink::ExtraAtk(), runlink::ExtraAtkPer());
}

int AttackSkillTree::MeteoDmg() const {
  return ScaledDmg(MeteoBaseDmg(skillGrade), runlink::ExtraAtk(), runlink::ExtraAtkPer());
}

// Below level 1 there is no meteor time at all. The check comes first because LevelIndex would
// turn level 0 into the first entry.
int AttackSkillTree::MeteoTime(int lv) { return lv < 1 ? 0 : Skills().meteorSeconds[LevelIndex(lv)]; }
// Unlike MeteoTime, a level below 1 gets the value of level 1 here.
int AttackSkillTree::AllClearBonusMax(int lv) { return Skills().allClearMax[LevelIndex(lv)]; }
bool AttackSkillTree::ShowsAllClearBanner(int lv) { return lv >= Skills().allClearBannerMinLevel; }

void AttackSkillTree::SetAllClearBonusCntMax() {
  // Refills only when the count is used up, so bonuses left over from an earlier use are neither
  // lost nor topped up.
  if (allClearBonusCnt <= 0) allClearBonusCnt = AllClearBonusMax();
}

bool AttackSkillTree::CheckAllClearBonusCnt() const {
  // True only for a count that has been started but not finished. With a maximum of 3 that means 1
  // or 2, not 0 or 3.
  return 0 < allClearBonusCnt && allClearBonusCnt < AllClearBonusMax();
}

std::string AttackSkillTree::AllClearBonusText() const {
  std::string s = "ALL CLEAR BONUS !\n";
  // The counter line is left out when nothing remains. With 2 of 3 left it reads "( 2 / 3 )".
  if (allClearBonusCnt > 0) s += Fmt("( %d / %d ) ", allClearBonusCnt, AllClearBonusMax());
  return s;
}

// The index is that of the node, so it is one less than the level in the text key. Only the first
// two texts get a list of values by grade, taken from the table so that they follow its tuning.
std::string AttackSkillTree::GetDescription(int idx) {
  const SkillTable& t = Skills();
  switch (idx) {
    case 0: return ReplaceTag(proglink::L("UI_AttackSkillLv1Msg"), GradeList(AsTexts(t.earthquakeDamage)));
    case 1: return ReplaceTag(proglink::L("UI_AttackSkillLv2Msg"), GradeList(AsTexts(t.meteorDamage)));
    case 2: return proglink::L("UI_AttackSkillLv3Msg");
    case 3: return proglink::L("UI_AttackSkillLv4Msg");
    case 4: return proglink::L("UI_AttackSkillLv5Msg");
    default: return "";
  }
}

// ---- buff ----

namespace {
// Fixed text, not built from the skill table: changing baseFraction or fractionPerGrade there does
// not change these percentages.
constexpr const char* kBuffList =
    "(10/<color=grade1>20</color>/<color=grade2>30</color>/<color=grade3>40</color>/<color=grade4>50</color>/"
    "<color=grade5>60</color>)%";
}  // namespace

int BuffSkillTree::Lv() {
  const SkillTreeDB* db = TreeDb();
  return db ? db->buffSkillTreeLv : 1;
}

int BuffSkillTree::Time(int lv) { return Skills().buffSeconds[LevelIndex(lv)]; }

// The basic buff value, which the two attack bonuses reuse. With a base of 0.1 and 0.1 per grade,
// grade 3 gives 0.1 + 0.1 * 3 = 0.4. An inactive buff gives 0 before the table is even read.
float BuffSkillTree::MoveSpeedPer(bool active, Enum::GRADE g) {
  if (!active) return 0.0f;
  const SkillTable& t = Skills();
  return t.buffBaseFraction + t.buffFractionPerGrade * static_cast<float>(GradeIndex(g));
}

// The same fraction as the move speed, but only from the minimum level in the table onwards. Below
// it the result is 0 even while the buff runs.
float BuffSkillTree::AttackSpeedPer(bool active, Enum::GRADE g, int lv) {
  return lv >= Skills().buffAttackSpeedMinLevel ? MoveSpeedPer(active, g) : 0.0f;
}

float BuffSkillTree::AttackPer(bool active, Enum::GRADE g, int lv) {
  return lv >= Skills().buffAttackMinLevel ? MoveSpeedPer(active, g) : 0.0f;
}

// These three are what the hub's bonus functions call. They look up the buff state and level each
// time and store nothing.
float BuffSkillTree::ExtraMoveSpeedPer() const { return MoveSpeedPer(BuffActive(), skillGrade); }
float BuffSkillTree::ExtraAttackSpeedPer() const { return AttackSpeedPer(BuffActive(), skillGrade, Lv()); }
float BuffSkillTree::ExtraAttackPer() const { return AttackPer(BuffActive(), skillGrade, Lv()); }

std::string BuffSkillTree::GetDescription(int idx) {
  switch (idx) {
    case 0: return ReplaceTag(proglink::L("UI_BuffSkillLv1Msg"), kBuffList);
    case 1: return ReplaceTag(proglink::L("UI_BuffSkillLv2Msg"), kBuffList);
    case 2: return proglink::L("UI_BuffSkillLv3Msg");
    // The fourth node uses the list again, while the third and fifth texts are shown as they are.
    case 3: return ReplaceTag(proglink::L("UI_BuffSkillLv4Msg"), kBuffList);
    case 4: return proglink::L("UI_BuffSkillLv5Msg");
    default: return "";
  }
}

// ---- skip ----

int SkipSkillTree::Lv() {
  const SkillTreeDB* db = TreeDb();
  return db ? db->skipSkillTreeLv : 1;
}

int SkipSkillTree::MoveNextFloor(Enum::GRADE g) { return Skills().skipFloors[GradeIndex(g)]; }
// Despite its name this is the share of the timer that is kept; LostSeconds subtracts it from 1.
float SkipSkillTree::DecTimerPer(int lv) { return Skills().skipKeptTime[LevelIndex(lv)]; }
float SkipSkillTree::DecSkillCoolTimePer(int lv) { return Skills().skipCooldownFactor[LevelIndex(lv)]; }
bool SkipSkillTree::IsBonusChest(int lv) { return lv >= Skills().skipBonusChestMinLevel; }

int SkipSkillTree::LostSeconds(int timerVal, int lv) {
  // Rounded down separately from KeptSeconds, so the two need not add up to the timer: with 101
  // seconds and a kept share of 0.5 both give 50.
  return TruncToInt((1.0f - DecTimerPer(lv)) * static_cast<float>(timerVal));
}

int SkipSkillTree::KeptSeconds(int timerVal, int lv) {
  return TruncToInt(DecTimerPer(lv) * static_cast<float>(timerVal));
}

// Minutes and seconds with two digits each: 75 lost seconds become "-01 : 15". Minutes are not
// split into hours, so 3600 gives "-60 : 00".
std::string SkipSkillTree::LostText(int lost) { return Fmt("-%02d : %02d", lost / 60, lost % 60); }

std::string SkipSkillTree::GetDescription(int idx) {
  switch (idx) {
    // Only the first node lists values by grade, the number of floors skipped. An index outside 0
    // to 4 gives an empty text.
    case 0: return ReplaceTag(proglink::L("UI_SkipSkillLv1Msg"), GradeList(AsTexts(Skills().skipFloors)));
    case 1: return proglink::L("UI_SkipSkillLv2Msg");
    case 2: return proglink::L("UI_SkipSkillLv3Msg");
    case 3: return proglink::L("UI_SkipSkillLv4Msg");
    case 4: return proglink::L("UI_SkipSkillLv5Msg");
    default: return "";
  }
}

}  // namespace dd::game
