// New-game defaults of the save records and their small helpers.
#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "game/numeric.h"
#include "game/save/db.h"
#include "platform/settings_store.h"

namespace dd::game {

using INV = Enum::INV;
using MUSH = Enum::MUSH;
using UInt = UpgradeFormatInt;
using UFloat = UpgradeFormatFloat;
using MInt = UpgradeMushFormatInt;
using MFloat = UpgradeMushFormatFloat;

// Every Make below reads (MaxLv, paid with, PriceDef, DefVal, Unit), as the default tables list them.

void DB::Init(bool isPC) {
  // Init also works on a record already in use, since every value is set outright. A DB member not
  // named in this function keeps what it held, so a new field needs its own line here.
  languageIdx = 0;
  rebornCnt = 0;
  bestTotalFloor = 0;
  challengeBestFloor = 0;
  bgmVolume = 0.5f;
  sfxVolume = 0.4f;
  isShowedReview = false;
  // Each sub-record is first replaced by a freshly constructed one and then given its new-game
  // values, so a member its own Init does not mention also loses its old value. The order matters:
  // the blank assignment would wipe the defaults if it came second.
  statusDB = {};
  statusDB.Init();
  upgradeDB = {};
  upgradeDB.Init();
  missionDB = {};
  missionDB.Init();
  oreBlessDB = {};
  oreBlessDB.Init();
  proficiencyDB = {};
  proficiencyDB.Init();
  autoMiningDB = {};
  autoMiningDB.Init();
  transcendDB = {};
  transcendDB.Init();
  mushDB = {};
  mushDB.Init();
  decoDB = {};
  decoDB.Init();
  stageDB = {};
  stageDB.Init();
  timePieceDB = {};
  timePieceDB.Init();
  skillTreeDB = {};
  skillTreeDB.Init();
  rebornDB = {};
  rebornDB.Init();
  shopDB = {};
  // The shop is the only record whose defaults depend on the platform.
  shopDB.Init(isPC);
}

void StatusDB::Init() {
  // These lengths are also the reference for loaded saves: CompareShapes reports an array whose
  // length differs from the one set here, so a changed count makes saves written before it show up
  // as unusual.
  rscArr.assign(Enum::RSC_CNT, 0);
  matArr.assign(Enum::MATE_CNT, 0);
  msrArr.assign(Enum::MUSH_CNT, 0);
  oreTicket = 5;
  redTicket = 0;
  oreChest = 0;
  treasureChest = 5;
  mushBox1 = 0;
  mushBox2 = 0;
  mushBox3 = 0;
  skillPotion = 0;
  lightStone = 0;
  timePotion = 0;
  goldCoin = 0;
  fameLv = 1;
  fame = 0;
  goldPoint = 0;
}

void UpgradeDB::Init() {
  upgAttack = UInt::Make(1000, INV::ORE1, 200, 0, 1);
  upgIncTimer = UInt::Make(3000, INV::ORE2, 200, 30, 10);
  upgAttackSpeed = UFloat::Make(20, INV::ORE3, 200, 0.0f, 0.05f);
  upgBagStorage = UFloat::Make(40, INV::ORE4, 200, 0.0f, 0.05f);
  upgNextStageSkip = UFloat::Make(50, INV::ORE5, 200, 0.0f, 0.002f);
  upgIncPopulation = UInt::Make(7, INV::ORE6, 200, 3, 1);
  upgMoveSpeed = UFloat::Make(20, INV::ORE7, 200, 0.0f, 0.05f);
  upgIncCristal = UInt::Make(100, INV::ORE8, 200, 0, 1);
}

void MissionDB::Init() {
  constexpr int kMissionCnt = 6;  // MINING_ORE_CNT .. CHALLENGE_CLEAR_CNT
  // Emptied first because the loop appends; without this a second Init would leave twelve entries
  // instead of six. Each entry also stores its own enum value, equal to its index.
  saveDts.clear();
  for (int i = 0; i < kMissionCnt; ++i) saveDts.push_back({static_cast<Enum::MISSION>(i), 1, 0});
}

void OreBlessDB::Init() {
  constexpr int kOreCnt = 8;
  saveDts.assign(kOreCnt, OreBlessSaveData{});
}

void OreProficiencyDB::Init() {
  constexpr int kProficiencyCnt = 10;  // ORE1..ORE8, ORE_CHEST, TREASURE_CHEST
  saveDts.clear();
  for (int i = 0; i < kProficiencyCnt; ++i) saveDts.push_back({static_cast<Enum::PROFICIENCY>(i), 1, 0});
}

void AutoMiningDB::Init() {
  // Has to precede the two unlocks, as assign overwrites every entry.
  saveDts.assign(Enum::RSC_CNT, AutoMiningSaveData{false, 1, 0, 0});
  // Ore 1 and the crystal mine automatically from the start.
  saveDts[ToInt(Enum::RSC::ORE1)].IsUnlock = true;
  saveDts[ToInt(Enum::RSC::CRISTAL)].IsUnlock = true;
}

// With no save time stored, the answer is the current time, which makes the time since the last
// save 0.
std::int64_t LastSaveSeconds(const platform::SettingsStore& store, std::int64_t nowSec) {
  if (!store.HasKey(kPassedTimeStoreKey)) return nowSec;
  const std::int32_t stored = store.GetInt(kPassedTimeStoreKey, SaturateToInt(nowSec));
  // The 64-bit companion counts while the int key says the same time, or has saturated at its
  // top; an int key that says another time was written without the companion (by an older
  // version of the game) and is the newer of the two.
  const std::string wide = store.GetString(kPassedTime64StoreKey);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(wide.data(), wide.data() + wide.size(), value);
  // The whole string must be one number: "12x" stops before its end, an empty string has no
  // digits, and a value beyond 64 bits sets ec. Each of these falls back to the int key.
  const bool readable = !wide.empty() && ec == std::errc() && end == wide.data() + wide.size();
  // For example, a wide value of 3000000000 saturates to 2147483647; if the int key holds that
  // too, the wide value is returned. With 1000 in the wide key and 5000 in the int key they
  // disagree, and 5000 is returned.
  if (readable && SaturateToInt(value) == stored) return value;
  return stored;
}

// The result is negative when the clock stands before the last save, and is deliberately not
// clamped: LaunchOfflineSeconds needs the sign. With now at 1000 and the save at 1600 it gets
// -600, records 600 seconds behind and counts 0.
std::int64_t AutoMiningDB::GetPassedSecData(const platform::SettingsStore& store, std::int64_t nowSec) {
  if (!store.HasKey(kPassedTimeStoreKey)) return 0;
  return nowSec - LastSaveSeconds(store, nowSec);
}

void TranscendDB::Init() {
  upgIncAutoOrePer = UFloat::Make(1000, INV::MAT1, 10, 0.0f, 0.1f);
  upgIncAutoCristalPer = UFloat::Make(1000, INV::MAT2, 10, 0.0f, 0.1f);
  upgDecAlchemyMaterialPer = UFloat::Make(90, INV::RED_TICKET, 10, 0.0f, 0.01f);
  upgIncTreasureChest = UInt::Make(1000, INV::ORE_TICKET, 10, 0, 1);
  upgIncAutoOreBagStoragePer = UFloat::Make(1000, INV::MAT4, 10, 0.0f, 0.1f);
  upgIncAutoCristalBagStoragePer = UFloat::Make(1000, INV::MAT3, 10, 0.0f, 0.1f);
  upgIncStartFloor = UInt::Make(30, INV::CRISTAL, 100, 0, 1);
  upgIncFame = UInt::Make(1000, INV::MAT8, 5, 0, 1);
}

void MushDB::Init() {
  isUnlock = false;
  ms1_UpgAttack = MInt::Make(1000, MUSH::MUSH1, 1, 0, 1);
  ms2_UpgMovSpeedPer = MFloat::Make(1000, MUSH::MUSH2, 1, 0.0f, 0.01f);
  ms3_UpgBagStoragePer = MFloat::Make(1000, MUSH::MUSH3, 1, 0.0f, 0.01f);
  ms4_UpgNextStageSkipPer = MFloat::Make(1000, MUSH::MUSH4, 1, 0.0f, 0.001f);
  ms5_UpgIncTimer = MInt::Make(1000, MUSH::MUSH5, 1, 0, 30);
  ms6_UpgChestSpawnPer = MFloat::Make(1000, MUSH::MUSH6, 1, 0.0f, 0.005f);
  ms7_UpgAtkSpeedPer = MFloat::Make(1000, MUSH::MUSH7, 1, 0.0f, 0.05f);
  ms8_IncPopulation = MInt::Make(20, MUSH::MUSH8, 1, 0, 1);
}

void DecoDB::Init() { IsBuyedArr.assign(Enum::DECO_CNT, false); }

void StageDB::Init() {
  isUnlockArr.assign(kStageCnt, false);
  isUnlockArr[0] = true;  // the first mine is open from the start
  // Floors start at 1, not 0, so GetTotalBestFloor of a new game gives the number of entries.
  bestFloorArr.assign(kBestFloorCnt, 1);
}

// Summed in 64 bits and clamped only at the end: two floors of 2000000000 add up to 4000000000 and
// return 2147483647. An empty array gives 0.
int StageDB::GetTotalBestFloor() const {
  std::int64_t sum = 0;
  for (int floor : bestFloorArr) sum += floor;  // cannot overflow int64 for any array a save can hold
  return SaturateToInt(sum);
}

void TimePieceDB::Init() {
  isAutoActiveTimePiece = false;
  // Same number as the DefVal of upgIncStorage below; the two belong together.
  curStorage = 1000;
  upgFillVal = UInt::Make(1000, INV::LIGHTSTONE, 10, 100, 10);
  upgIncStorage = UInt::Make(1000, INV::LIGHTSTONE, 10, 1000, 100);
  upgIncTimeScale = UFloat::Make(28, INV::LIGHTSTONE, 30, 1.2f, 0.1f);
}

void SkillTreeDB::Init() {
  attackSkillTreeLv = 1;
  buffSkillTreeLv = 1;
  skipSkillTreeLv = 1;
}

void RebornDB::Init() {
  upgIncLightStonePer = UFloat::Make(9999, INV::CRISTAL, 1000, 0.0f, 0.1f);
  upgIncOrePer = UFloat::Make(9999, INV::LIGHTSTONE, 10, 0.0f, 0.1f);
  upgDecSkillTime = UInt::Make(30, INV::LIGHTSTONE, 10, 0, 1);
  upgMinOreBlessCnt = UInt::Make(2, INV::LIGHTSTONE, 10, 1, 1);
  // For this and the three price cuts below, MaxLv times Unit stays under 1 (99 x 0.01 = 0.99, 9 x
  // 0.1 = 0.9). Raising a cap or a unit alone can take that product to 1 or more.
  upgDecUpgradePricePer = UFloat::Make(99, INV::LIGHTSTONE, 20, 0.0f, 0.01f);
  upgDecConsumePricePer = UFloat::Make(9, INV::LIGHTSTONE, 100, 0.0f, 0.1f);
  upgDecDecoPricePer = UFloat::Make(9, INV::LIGHTSTONE, 100, 0.0f, 0.1f);
  upgDecTranscendPircePer = UFloat::Make(9, INV::LIGHTSTONE, 200, 0.0f, 0.1f);
}

void ShopDB::Init(bool isPC) {
  isRemoveAds = false;
  fameSupplyTime = isPC ? kFameSupplyTimeDefPC : kFameSupplyTimeDef;
  InitIsAcceptFameSupplyArr();
  InitIsAcceptRebornSupplyArr();
}

// Brings the two arrays of a loaded record to the expected length. An array of the right length
// keeps its flags; one that is too short, too long or empty is replaced whole, so its accepted
// flags are lost. The other shop members stay untouched.
void ShopDB::CheckNewDataErr() {
  if (IsAcceptFameSupplyArr.size() != FAME_SUPPLY_ARRCNT) InitIsAcceptFameSupplyArr();
  if (IsAcceptRebornSupplyArr.size() != REBORN_SUPPLY_ARRCNT) InitIsAcceptRebornSupplyArr();
}

// Shared by Init and CheckNewDataErr, so a new game and a corrected record start from the same
// state.
void ShopDB::InitIsAcceptFameSupplyArr() { IsAcceptFameSupplyArr.assign(FAME_SUPPLY_ARRCNT, false); }

void ShopDB::InitIsAcceptRebornSupplyArr() { IsAcceptRebornSupplyArr.assign(REBORN_SUPPLY_ARRCNT, false); }

}  // namespace dd::game
