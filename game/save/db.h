// The root save record: every piece of game state, one sub-record per feature.
#pragma once

#include "game/save/records.h"
#include "game/save/status_db.h"
#include "game/save/upgrade_format.h"

namespace dd::game {

// Settings-store keys of the save.
inline constexpr const char* kDbStoreKey = "DB";                  // the whole DB as JSON text
inline constexpr const char* kPassedTimeStoreKey = "PASSEDTIME";  // Unix seconds of the last save
// The same time as decimal text, in 64 bits: the int key saturates in January 2038. Readers
// prefer it while it agrees with the int key (see AutoMiningDB::GetPassedSecData).
inline constexpr const char* kPassedTime64StoreKey = "PASSEDTIME64";

struct DB {
  int languageIdx = 0;
  int rebornCnt = 0;
  int bestTotalFloor = 0;
  int challengeBestFloor = 0;
  float bgmVolume = 0.0f;
  float sfxVolume = 0.0f;
  bool isShowedReview = false;
  StatusDB statusDB;
  UpgradeDB upgradeDB;
  MissionDB missionDB;
  OreBlessDB oreBlessDB;
  OreProficiencyDB proficiencyDB;
  AutoMiningDB autoMiningDB;
  TranscendDB transcendDB;
  MushDB mushDB;
  DecoDB decoDB;
  StageDB stageDB;
  TimePieceDB timePieceDB;
  SkillTreeDB skillTreeDB;
  RebornDB rebornDB;
  ShopDB shopDB;

  // Sets the defaults of a new game and re-creates every sub-record with its defaults.
  // `isPC` selects the desktop variants (the fame supply timer).
  void Init(bool isPC);

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Plain("languageIdx", s.languageIdx);
    v.Plain("rebornCnt", s.rebornCnt);
    v.Plain("bestTotalFloor", s.bestTotalFloor);
    v.Plain("challengeBestFloor", s.challengeBestFloor);
    v.Plain("bgmVolume", s.bgmVolume);
    v.Plain("sfxVolume", s.sfxVolume);
    v.Plain("isShowedReview", s.isShowedReview);
    v.Plain("statusDB", s.statusDB);
    v.Plain("upgradeDB", s.upgradeDB);
    v.Plain("missionDB", s.missionDB);
    v.Plain("oreBlessDB", s.oreBlessDB);
    v.Plain("proficiencyDB", s.proficiencyDB);
    v.Plain("autoMiningDB", s.autoMiningDB);
    v.Plain("transcendDB", s.transcendDB);
    v.Plain("mushDB", s.mushDB);
    v.Plain("decoDB", s.decoDB);
    v.Plain("stageDB", s.stageDB);
    v.Plain("timePieceDB", s.timePieceDB);
    v.Plain("skillTreeDB", s.skillTreeDB);
    v.Plain("rebornDB", s.rebornDB);
    v.Plain("shopDB", s.shopDB);
  }

  bool operator==(const DB&) const = default;
};

}  // namespace dd::game
