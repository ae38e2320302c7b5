// The save's value ranges: finding, and bringing into range, what no game can reach.
#include "game/save/save_ranges.h"

#include <cmath>
#include <string>
#include <type_traits>

#include "game/enums.h"

namespace dd::game {

namespace {

// The level fields of one leveled upgrade, wherever it sits in the save.
struct LevelRef {
  std::string path;
  int* lv = nullptr;
  int* maxLv = nullptr;
  int* price = nullptr;
  int* priceDef = nullptr;  // null for the mushroom upgrades, which do not store it
};

// Walks the records' field lists and lists every leveled upgrade in field order, so the lists
// of a save and of a new game pair up entry by entry.
struct LevelCollector {
  std::string path;
  std::vector<LevelRef>* out = nullptr;

  template <class T>
  void Plain(const char* name, T& v) { Visit(name, v); }
  template <class T>
  void Backed(const char* name, T& v) { Visit(name, v); }

  template <class T>
  void Visit(const char* name, T& v) {
    if constexpr (std::is_base_of_v<UpgradeFormat, T>) {
      out->push_back({path + name, &v.Lv, &v.MaxLv, &v.Price, &v.PriceDef});
    } else if constexpr (std::is_base_of_v<UpgradeMushFormat, T>) {
      out->push_back({path + name, &v.Lv, &v.MaxLv, &v.Price, nullptr});
    } else if constexpr (std::is_class_v<T> && requires(T& t, LevelCollector& c) { T::Fields(t, c); }) {
      LevelCollector sub{path + name + ".", out};
      T::Fields(v, sub);
    }
  }
};

std::vector<LevelRef> Levels(DB& db) {
  std::vector<LevelRef> out;
  LevelCollector c{"", &out};
  DB::Fields(db, c);
  return out;
}

class Checker {
 public:
  explicit Checker(bool repair) : repair_(repair) {}

  // `v` within lo..hi; outside it is noted and, when repairing, moved to the nearest end.
  void Within(const std::string& what, int& v, int lo, int hi) {
    if (v >= lo && v <= hi) return;
    const int to = v < lo ? lo : hi;
    Note(what + " is " + std::to_string(v) + ", not within " + std::to_string(lo) + ".." + std::to_string(hi));
    if (repair_) v = to;
  }
  void AtLeast(const std::string& what, int& v, int lo) {
    if (v >= lo) return;
    Note(what + " is " + std::to_string(v) + ", below " + std::to_string(lo));
    if (repair_) v = lo;
  }
  void Count(const std::string& what, int& v) { Within(what, v, 0, Enum::MAX_ITEM_CNT); }
  void Volume(const std::string& what, float& v, float def) {
    if (v >= 0.0f && v <= 1.0f) return;  // false for NaN too
    Note(what + " is " + std::to_string(v) + ", not within 0..1");
    if (repair_) v = std::isnan(v) ? def : (v < 0.0f ? 0.0f : 1.0f);
  }
  // An array of another length than a new game's: cut, or filled from the new game's entries.
  // With `keep` false the array is re-created from the new game's instead.
  template <class T>
  void Length(const std::string& what, std::vector<T>& v, const std::vector<T>& fresh, bool keep = true) {
    if (v.size() == fresh.size()) return;
    Note(what + " has " + std::to_string(v.size()) + " entries, a game has " + std::to_string(fresh.size()));
    if (!repair_) return;
    if (!keep) {
      v = fresh;
      return;
    }
    const std::size_t had = v.size();
    v.resize(fresh.size());
    for (std::size_t i = had; i < fresh.size(); ++i) v[i] = fresh[i];
  }
  // Counts in an array; read after Length, so a repaired array is walked at its right length.
  void Counts(const std::string& what, std::vector<int>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) Count(what + "[" + std::to_string(i) + "]", v[i]);
  }

  void Upgrade(const LevelRef& u, const LevelRef& fresh) {
    const int gameTop = *fresh.maxLv;
    // A top level above the game's own (or below 0) is the game's; a top of 0 is a record the
    // save lacks, which stays as read.
    if (*u.maxLv < 0 || *u.maxLv > gameTop) {
      Note(u.path + ".MaxLv is " + std::to_string(*u.maxLv) + ", the game's top is " + std::to_string(gameTop));
      if (repair_) *u.maxLv = gameTop;
    }
    const int top = *u.maxLv >= 0 && *u.maxLv <= gameTop ? *u.maxLv : gameTop;
    Within(u.path + ".Lv", *u.lv, 0, top);
    // The price is recomputed before use; a negative one never stands even until then.
    AtLeast(u.path + ".Price", *u.price, 0);
    if (u.priceDef != nullptr && *u.priceDef < 0) {
      Note(u.path + ".PriceDef is " + std::to_string(*u.priceDef) + ", below 0");
      if (repair_) *u.priceDef = *fresh.priceDef;
    }
  }

  std::vector<std::string> lines;

 private:
  void Note(std::string line) { lines.push_back(std::move(line)); }
  bool repair_;
};

void CheckStatus(Checker& c, StatusDB& s, const StatusDB& fresh) {
  c.Length("statusDB.rscArr", s.rscArr, fresh.rscArr);
  c.Length("statusDB.matArr", s.matArr, fresh.matArr);
  c.Length("statusDB.msrArr", s.msrArr, fresh.msrArr);
  c.Counts("statusDB.rscArr", s.rscArr);
  c.Counts("statusDB.matArr", s.matArr);
  c.Counts("statusDB.msrArr", s.msrArr);
  const struct {
    const char* name;
    int& v;
  } counts[] = {{"oreTicket", s.oreTicket},     {"redTicket", s.redTicket},     {"oreChest", s.oreChest},
                {"treasureChest", s.treasureChest}, {"mushBox1", s.mushBox1}, {"mushBox2", s.mushBox2},
                {"mushBox3", s.mushBox3},       {"skillPotion", s.skillPotion}, {"lightStone", s.lightStone},
                {"timePotion", s.timePotion},   {"fame", s.fame}};
  for (const auto& k : counts) c.Count(std::string("statusDB.") + k.name, k.v);
  // Gems come from the wallet and may pass the item cap; they and the spent total only never
  // go below 0. A fame level starts at 1.
  c.AtLeast("statusDB.goldCoin", s.goldCoin, 0);
  c.AtLeast("statusDB.goldPoint", s.goldPoint, 0);
  c.AtLeast("statusDB.fameLv", s.fameLv, 1);
}

template <class Entry>
void CheckLeveledEntries(Checker& c, const std::string& path, std::vector<Entry>& v, const std::vector<Entry>& fresh) {
  c.Length(path, v, fresh);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::string at = path + "[" + std::to_string(i) + "]";
    c.AtLeast(at + ".Lv", v[i].Lv, 1);
    c.AtLeast(at + ".Exp", v[i].Exp, 0);
  }
}

}  // namespace

std::vector<std::string> CheckRanges(DB& db, const DB& fresh, bool repair) {
  Checker c(repair);
  c.AtLeast("rebornCnt", db.rebornCnt, 0);
  c.AtLeast("bestTotalFloor", db.bestTotalFloor, 0);
  c.AtLeast("challengeBestFloor", db.challengeBestFloor, 0);
  c.Volume("bgmVolume", db.bgmVolume, fresh.bgmVolume);
  c.Volume("sfxVolume", db.sfxVolume, fresh.sfxVolume);
  CheckStatus(c, db.statusDB, fresh.statusDB);

  DB freshCopy = fresh;
  const std::vector<LevelRef> levels = Levels(db), freshLevels = Levels(freshCopy);
  for (std::size_t i = 0; i < levels.size() && i < freshLevels.size(); ++i) c.Upgrade(levels[i], freshLevels[i]);

  CheckLeveledEntries(c, "missionDB.saveDts", db.missionDB.saveDts, fresh.missionDB.saveDts);
  CheckLeveledEntries(c, "proficiencyDB.saveDts", db.proficiencyDB.saveDts, fresh.proficiencyDB.saveDts);
  c.Length("oreBlessDB.saveDts", db.oreBlessDB.saveDts, fresh.oreBlessDB.saveDts);
  for (std::size_t i = 0; i < db.oreBlessDB.saveDts.size(); ++i)
    c.AtLeast("oreBlessDB.saveDts[" + std::to_string(i) + "].abilityCnt", db.oreBlessDB.saveDts[i].abilityCnt, 0);
  c.Length("autoMiningDB.saveDts", db.autoMiningDB.saveDts, fresh.autoMiningDB.saveDts);
  for (std::size_t i = 0; i < db.autoMiningDB.saveDts.size(); ++i) {
    AutoMiningSaveData& a = db.autoMiningDB.saveDts[i];
    const std::string at = "autoMiningDB.saveDts[" + std::to_string(i) + "]";
    c.AtLeast(at + ".Lv", a.Lv, 1);
    c.AtLeast(at + ".Time", a.Time, 0);
    c.AtLeast(at + ".CurStorage", a.CurStorage, 0);
  }
  c.Length("decoDB.IsBuyedArr", db.decoDB.IsBuyedArr, fresh.decoDB.IsBuyedArr);
  c.Length("stageDB.isUnlockArr", db.stageDB.isUnlockArr, fresh.stageDB.isUnlockArr);
  c.Length("stageDB.bestFloorArr", db.stageDB.bestFloorArr, fresh.stageDB.bestFloorArr);
  for (std::size_t i = 0; i < db.stageDB.bestFloorArr.size(); ++i)
    c.AtLeast("stageDB.bestFloorArr[" + std::to_string(i) + "]", db.stageDB.bestFloorArr[i], 1);
  c.AtLeast("timePieceDB.curStorage", db.timePieceDB.curStorage, 0);
  c.AtLeast("skillTreeDB.attackSkillTreeLv", db.skillTreeDB.attackSkillTreeLv, 1);
  c.AtLeast("skillTreeDB.buffSkillTreeLv", db.skillTreeDB.buffSkillTreeLv, 1);
  c.AtLeast("skillTreeDB.skipSkillTreeLv", db.skillTreeDB.skipSkillTreeLv, 1);
  c.AtLeast("shopDB.fameSupplyTime", db.shopDB.fameSupplyTime, 0);
  // The supply claims of another length start over, all open, as the shop's own repair has it.
  c.Length("shopDB.IsAcceptFameSupplyArr", db.shopDB.IsAcceptFameSupplyArr, fresh.shopDB.IsAcceptFameSupplyArr, false);
  c.Length("shopDB.IsAcceptRebornSupplyArr", db.shopDB.IsAcceptRebornSupplyArr, fresh.shopDB.IsAcceptRebornSupplyArr,
           false);
  return std::move(c.lines);
}

std::string FirstOutOfRange(const DB& db, const DB& fresh) {
  DB copy = db;
  std::vector<std::string> lines = CheckRanges(copy, fresh, false);
  return lines.empty() ? std::string() : lines.front();
}

}  // namespace dd::game
