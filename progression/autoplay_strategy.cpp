// The greedy spender of the headless player.
#include "progression/autoplay_strategy.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include "game/game_hub.h"
#include "game/inventory_description_manager.h"
#include "game/reward_ui_manager.h"
#include "game/save/data_manager.h"
#include "game/select_stage_manager.h"
#include "progression/alchemy_manager.h"
#include "progression/auto_mining_manager.h"
#include "progression/fame_manager.h"
#include "progression/mushroom_manager.h"
#include "progression/ore_bless_manager.h"
#include "progression/ore_proficiency_manager.h"
#include "progression/reborn_manager.h"
#include "progression/skill_manager.h"
#include "progression/time_piece_manager.h"
#include "progression/transcend_manager.h"
#include "progression/upgrade_manager.h"

namespace dd::game {

namespace {

using Cate = Enum::ALCHEMY_CATE;
using INV = Enum::INV;

// Rounds of buying in one visit home; each round tries every system once.
constexpr int kMaxRounds = 200;
// A purchase paid in the ore the next mine costs is made anyway when it is this small a share
// of the mine's price, so the first upgrades are not held back for the whole saving.
constexpr std::int64_t kSmallShare = 10;

// Null before the data manager exists as well as before a save is loaded, so callers have one
// check for both.
DB* Db() { return DM::_ ? DM::_->DB() : nullptr; }

// Runs without a new best floor before the lazy player reborns.
constexpr int kLazyRuns = 15;

// Indexed by the numeric value of AutoplayKind, so the order here must follow the enumeration;
// AutoplayKindByName turns the position back into the kind.
constexpr std::array<const char*, kAutoplayKindCnt> kKindNames = {
    "greedy", "greedy-challenge", "cheapest", "newest-mine", "lazy-rebirth", "no-skills", "no-alchemy", "no-bless"};

// Ore waiting in the automatic mining storages (crystals apart).
std::int64_t StoredOre() {
  DB* db = Db();
  if (db == nullptr) return 0;
  std::int64_t sum = 0;
  // The loop ends before the crystal row, and also at the end of a save with fewer entries. The
  // sum is 64-bit because several int storages are added.
  for (std::size_t i = 0; i < db->autoMiningDB.saveDts.size() && i < static_cast<std::size_t>(AutoMiningManager::kCristalIdx); ++i)
    sum += db->autoMiningDB.saveDts[i].CurStorage;
  return sum;
}

int Held(INV item) {
  // Without a save the player holds nothing, so a purchase with a positive price looks
  // unaffordable.
  DB* db = Db();
  return db ? db->statusDB.GetInventoryItemVal(item) : 0;
}

}  // namespace

const char* AutoplayKindName(AutoplayKind kind) {
  const int i = ToInt(kind);
  return i >= 0 && i < kAutoplayKindCnt ? kKindNames[static_cast<std::size_t>(i)] : "?";
}

std::optional<AutoplayKind> AutoplayKindByName(std::string_view name) {
  for (int i = 0; i < kAutoplayKindCnt; ++i)
    if (name == kKindNames[static_cast<std::size_t>(i)]) return static_cast<AutoplayKind>(i);
  return std::nullopt;
}

// The pointer leads into `marks_`, and a later Note may move the elements. Use the result before
// noting anything else.
const PacingMark* AutoplayStrategy::Mark(const std::string& what, bool later) const {
  for (const PacingMark& m : marks_)
    if (m.what == what && m.afterRebirth == later) return &m;
  return nullptr;
}

void AutoplayStrategy::Note(const std::string& what) {
  // Firsts of the first cycle, and the firsts that only a rebirth makes possible.
  const bool later = rebirths_ > 0;
  // One milestone gets one mark for the whole session: something first reached in cycle one is not
  // noted again after a rebirth.
  if (Mark(what) == nullptr && Mark(what, true) == nullptr) marks_.push_back({what, runs_, runSeconds_, later});
}

void AutoplayStrategy::Count(const std::string& what, int n) {
  // Callers pass differences and returned amounts directly, so zero or less means nothing happened
  // and must not create a "first" mark.
  if (n <= 0) return;
  bought_[what] += n;
  // The spelling "upgrade" selects the purchases that enter the first-hour figure; other kinds
  // such as "transcend upgrade" stay out.
  if (what == "upgrade" && runSeconds_ <= 3600) firstHourUpgrades_ += n;
  Note("first " + what);
}

void AutoplayStrategy::OnRunEnded(const AutoplayRun& run) {
  // A mine opened as this run began: it counts after the runs before it.
  NoteNewMines();
  ++runs_;
  runSeconds_ += run.seconds;
  const std::size_t mine = static_cast<std::size_t>(ToInt(run.mine));
  // Equalling the old best is no record. Reaching floor 40 again with 40 already seen raises
  // `runsSinceRecord_`, which the lazy player waits on in TryRebirth.
  if (mine < bestSeen_.size() && run.floor > bestSeen_[mine]) {
    bestSeen_[mine] = run.floor;
    runsSinceRecord_ = 0;
  } else {
    ++runsSinceRecord_;
  }
  std::int64_t ore = 0;
  // The first eight tally entries are taken as ore; anything after them stays out of the income.
  for (std::size_t i = 0; i < 8 && i < run.tally.size(); ++i) ore += run.tally[i];
  income_.push_back({runSeconds_, ore});
  // The run's own time is already added, so a run that crosses the hour is left out whole: 3500
  // seconds before it and 200 in it give 3700.
  if (runSeconds_ <= 3600) {
    ++firstHourRuns_;
    firstHourRunOre_ += ore;
  }
}

// Must run before Collect empties the storages, since the night's worth is read from what is still
// waiting in them.
void AutoplayStrategy::OnRelaunch() {
  // What the time away filled the storages with, against the ore income of the hour before.
  const double from = runSeconds_ - 3600;
  std::int64_t earned = 0;
  for (const auto& [at, ore] : income_)
    if (at > from) earned += ore;
  // Under an hour of play the divisor is the time actually played. For example, 60000 ore in 1800
  // seconds is 2000 a minute, and 50000 stored ore is then worth 25 minutes. Without income the
  // night is worth 0.
  const double perMinute = static_cast<double>(earned) / (std::min(runSeconds_, 3600.0) / 60.0);
  nights_.push_back({runSeconds_, perMinute > 0 ? static_cast<double>(StoredOre()) / perMinute : 0});
  lastNightAt_ = runSeconds_;
}

void AutoplayStrategy::Observe() {
  DB* db = Db();
  if (db == nullptr) return;
  // Every level passed since the last look gets its mark, so a jump from 3 to 5 notes 4 and 5.
  // `fameSeen_` does not go down, which keeps old levels from being walked again.
  for (int lv = fameSeen_ + 1; lv <= db->statusDB.FameLv(); ++lv) Note("fame level " + std::to_string(lv));
  fameSeen_ = std::max(fameSeen_, db->statusDB.FameLv());
  // The same number is used as an inventory item and as a reward, so the two enumerations must
  // agree up to GOLDCOIN for the name to fit the count.
  for (int i = 0; i <= ToInt(INV::GOLDCOIN); ++i) {
    const double share = static_cast<double>(Held(static_cast<INV>(i))) / Enum::MAX_ITEM_CNT;
    if (share > highestShare_) {
      highestShare_ = share;
      highestItem_ = Enum::GetRewardItemName(static_cast<Enum::RWD>(i));
    }
  }
}

void AutoplayStrategy::NoteNewMines() {
  DB* db = Db();
  if (db == nullptr) return;
  // Index 0 is the first mine and is skipped; index 1 becomes "mine 2". Calling this often is
  // harmless because Note ignores marks it already has.
  for (std::size_t i = 1; i < db->stageDB.isUnlockArr.size() && i < StageDB::kStageCnt; ++i)
    if (db->stageDB.isUnlockArr[i]) Note("mine " + std::to_string(i + 1));
}

// Does nothing when no reward window is open, so it can follow any action whether or not that
// action showed one.
void AutoplayStrategy::CloseRewardPopUp() {
  if (GM::_ == nullptr) return;
  if (RewardUIManager* rwm = GM::_->rwm.Get(); rwm != nullptr && rwm->IsOpen()) rwm->OnClickDimScreenBtn();
}

int AutoplayStrategy::Reserve(INV item) const {
  SelectStageManager* ssm = GM::_ ? GM::_->ssm.Get() : nullptr;
  if (ssm == nullptr) return 0;
  // The search stops at the first locked mine in array order. If that is id 3, item index 2
  // returns its unlock price and every other item returns 0; with all mines open the result is 0
  // as well.
  for (auto& h : ssm->stgInfoArr) {
    StgInfo* info = h.Get();
    if (info == nullptr || info->id <= 0 || info->IsUnlocked()) continue;
    // The first locked mine is the next one; it is paid in the ore of the mine before it.
    return ToInt(item) == info->id - 1 ? info->UnlockPrice() : 0;
  }
  return 0;
}

// This judges the reserve, not whether the price can be paid: the first and last conditions can
// pass with too little held. Callers must compare Held with the price themselves.
bool AutoplayStrategy::MaySpend(INV item, std::int64_t price) const {
  if (kind_ == AutoplayKind::CHEAPEST) return true;
  const std::int64_t reserve = Reserve(item);
  // The newest-mine player has no small-share exception: while an ore is being saved for a mine,
  // it is not spent on anything that asks here.
  if (kind_ == AutoplayKind::NEWEST_MINE) return reserve == 0;
  // With a reserve of 10000 and 12000 held, a price of 1500 passes because 10500 remain. A price
  // of 3000 fails both tests, while 1000 passes whatever is left, being a tenth of the reserve.
  return Held(item) - price >= reserve || price * kSmallShare <= reserve;
}

void AutoplayStrategy::Collect() {
  if (GM::_ == nullptr) return;
  if (AutoMiningManager* amm = GM::_->amm.Get()) {
    // Recorded before the click below, which empties the storages. OnRelaunch therefore counts
    // collected ore as income next to the ore of the runs.
    if (const std::int64_t stored = StoredOre(); stored > 0) income_.push_back({runSeconds_, stored});
    amm->OnClickAcceptAllBtn();
    CloseRewardPopUp();
    amm->OnClickTakeStorageBtn(AutoMiningManager::kCristalIdx);
    CloseRewardPopUp();
  }
  if (InventoryDescriptionManager* idm = GM::_->idm.Get()) {
    DB* db = Db();
    auto ores = [] {
      std::int64_t sum = 0;
      for (int i = 0; i < 8; ++i) sum += Held(static_cast<INV>(i));
      return sum;
    };
    // Taken after the storages are collected, so the difference measured below comes from the two
    // kinds of chests alone.
    const std::int64_t before = ores();
    // The limit of 20 ends the loop even if a call opens nothing and the chest count stays the
    // same.
    for (int guard = 0; guard < 20 && db && db->statusDB.OreChest() > 0; ++guard) {
      Count("ore chest opened", idm->OpenOreChests());
      CloseRewardPopUp();
    }
    for (int guard = 0; guard < 20 && db && db->statusDB.TreasureChest() > 0; ++guard) {
      Count("treasure chest opened", idm->OpenTreasureChests());
      CloseRewardPopUp();
    }
    if (runSeconds_ <= 3600) firstHourChestOre_ += std::max<std::int64_t>(0, ores() - before);
    for (INV box : {INV::MUSH_BOX1, INV::MUSH_BOX2, INV::MUSH_BOX3})
      for (int guard = 0; guard < 20 && Held(box) > 0; ++guard) {
        Count("mushroom box opened", idm->OpenMushBoxes(box));
        CloseRewardPopUp();
      }
  }
}

void AutoplayStrategy::Claim() {
  if (GM::_ == nullptr) return;
  DB* db = Db();
  if (db != nullptr) {
    int before = 0;
    // Claims are counted by the rise of the summed mission levels: 12 before and 15 after are
    // three missions.
    for (const MissionSaveData& m : db->missionDB.saveDts) before += m.Lv;
    AutoplayClaimMissions();
    int after = 0;
    for (const MissionSaveData& m : db->missionDB.saveDts) after += m.Lv;
    Count("mission claimed", after - before);
    Observe();
  }
  if (OreProficiencyManager* pfm = GM::_->pfm.Get()) {
    // One pass asks every row once, and passes repeat while something is claimable. A pass that
    // claims nothing ends the loop even if the count still says otherwise.
    for (int guard = 0; guard < 1000 && pfm->ClaimableCount() > 0; ++guard) {
      bool any = false;
      for (int i = 0; i < static_cast<int>(pfm->proficiencyArr.size()); ++i)
        if (pfm->ClaimLevel(i)) {
          Count("proficiency level claimed");
          any = true;
        }
      if (!any) break;
    }
  }
}

bool AutoplayStrategy::BuyUpgrades() {
  bool any = false;
  // One level of every row whose price is affordable without touching the next mine's ore.
  auto table = [this](auto* screen) {
    if (screen == nullptr) return;
    // Prices and levels in the row formats are refreshed before they are read, and again after
    // each purchase, so the next row is judged on current figures.
    screen->UpdateDataAndUI();
    for (int row = 0; row < screen->RowCount(); ++row) {
      UpgradeFormat* f = screen->RowFormat(row);
      if (f == nullptr || f->IsMax() || Held(f->NeedRsc) < f->Price || !MaySpend(f->NeedRsc, f->Price)) continue;
      screen->Upgrade(*f);
      screen->UpdateDataAndUI();
    }
  };
  if (GM::_ == nullptr) return false;
  DB* db = Db();
  if (db == nullptr) return false;
  // Adds the `Lv` of the listed fields of one record. Purchases are counted by comparing this sum
  // before and after, so an upgrade field missing from a list would be bought without being
  // counted.
  auto sum = [](const auto& record, auto... fields) { return (std::int64_t{0} + ... + (record.*fields).Lv); };
  const UpgradeDB& u = db->upgradeDB;
  // `u` is a reference into the save, so calling this again after the purchases sees the new
  // levels.
  auto levels = [&] {
    return sum(u, &UpgradeDB::upgAttack, &UpgradeDB::upgIncTimer, &UpgradeDB::upgAttackSpeed, &UpgradeDB::upgBagStorage,
               &UpgradeDB::upgNextStageSkip, &UpgradeDB::upgIncPopulation, &UpgradeDB::upgMoveSpeed,
               &UpgradeDB::upgIncCristal);
  };
  const std::int64_t up0 = levels();
  table(GM::_->ugm.Get());
  const std::int64_t up1 = levels();
  Count("upgrade", static_cast<int>(up1 - up0));
  any |= up1 > up0;

  const TranscendDB& t = db->transcendDB;
  auto transcendLv = [&] {
    return sum(t, &TranscendDB::upgIncAutoOrePer, &TranscendDB::upgIncAutoCristalPer,
               &TranscendDB::upgDecAlchemyMaterialPer, &TranscendDB::upgIncTreasureChest,
               &TranscendDB::upgIncAutoOreBagStoragePer, &TranscendDB::upgIncAutoCristalBagStoragePer,
               &TranscendDB::upgIncStartFloor, &TranscendDB::upgIncFame);
  };
  if (TranscendManager* tsm = GM::_->tsm.Get(); tsm != nullptr) {
    // The lock state is refreshed first, so that a condition met since the last visit opens the
    // screen in this same round.
    tsm->RefreshLock();
    if (!tsm->IsLocked()) {
      Note("transcend open");
      const std::int64_t a = transcendLv();
      table(tsm);
      const std::int64_t b = transcendLv();
      Count("transcend upgrade", static_cast<int>(b - a));
      any |= b > a;
    }
  }
  const TimePieceDB& tp = db->timePieceDB;
  const std::int64_t tp0 = sum(tp, &TimePieceDB::upgFillVal, &TimePieceDB::upgIncStorage, &TimePieceDB::upgIncTimeScale);
  table(GM::_->tpm.Get());
  const std::int64_t tp1 = sum(tp, &TimePieceDB::upgFillVal, &TimePieceDB::upgIncStorage, &TimePieceDB::upgIncTimeScale);
  Count("time piece upgrade", static_cast<int>(tp1 - tp0));
  any |= tp1 > tp0;

  // Rebirth upgrades are recognised by the light stones they use. However many rows are bought in
  // this pass, the count rises by one.
  const std::int64_t lightStones = db->statusDB.LightStone();
  table(GM::_->rbm.Get());
  if (db->statusDB.LightStone() < lightStones) {
    Count("rebirth upgrade");
    any = true;
  }

  if (AutoMiningManager* amm = GM::_->amm.Get()) {
    for (int i = 0; i < AutoMiningManager::kRowCnt; ++i) {
      if (!amm->autoMiningArr[static_cast<std::size_t>(i)].IsUnlock()) continue;
      // The ore index is used directly as the inventory item. For the crystal row it changes with
      // the row's level, so it is asked anew each time.
      const auto pay = static_cast<INV>(amm->PayingOreIdx(i));
      const int price = amm->UpgradePrice(i);
      if (Held(pay) < price || !MaySpend(pay, price)) continue;
      // The click returns nothing, so a higher level afterwards is the proof that the purchase
      // went through.
      const int lv = amm->autoMiningArr[static_cast<std::size_t>(i)].Lv();
      amm->OnClickUpgradeBtn(i);
      if (amm->autoMiningArr[static_cast<std::size_t>(i)].Lv() > lv) {
        Count("automatic mining upgrade");
        any = true;
      }
    }
  }
  return any;
}

// Gathers the affordable offers of all systems, then carries out one of them. MaySpend is not
// asked, because this kind of player keeps no reserve.
bool AutoplayStrategy::BuyCheapest() {
  if (GM::_ == nullptr || Db() == nullptr) return false;
  struct Offer {
    std::int64_t price = 0;
    std::function<bool()> buy;  // true when the purchase went through
    std::string what;
  };
  std::optional<Offer> best;
  auto offer = [&best](INV item, std::int64_t price, std::string what, std::function<bool()> buy) {
    // Prices are compared as bare numbers whatever the item: 300 of one beats 500 of another. At
    // equal prices the earlier offer stays, so the order of the sections below decides ties.
    if (price <= 0 || Held(item) < price || (best && best->price <= price)) return;
    best = Offer{price, std::move(buy), std::move(what)};
  };
  auto table = [&](auto* screen, const char* what) {
    if (screen == nullptr) return;
    screen->UpdateDataAndUI();
    for (int row = 0; row < screen->RowCount(); ++row) {
      UpgradeFormat* f = screen->RowFormat(row);
      if (f == nullptr || f->IsMax()) continue;
      // The closure keeps pointers to the screen and row; it runs before this function returns,
      // while both are still in place.
      offer(f->NeedRsc, f->Price, what, [screen, f] {
        const int lv = f->Lv;
        screen->Upgrade(*f);
        screen->UpdateDataAndUI();
        return f->Lv > lv;
      });
    }
  };
  table(GM::_->ugm.Get(), "upgrade");
  if (TranscendManager* tsm = GM::_->tsm.Get(); tsm != nullptr) {
    tsm->RefreshLock();
    if (!tsm->IsLocked()) {
      Note("transcend open");
      table(tsm, "transcend upgrade");
    }
  }
  table(GM::_->tpm.Get(), "time piece upgrade");
  table(GM::_->rbm.Get(), "rebirth upgrade");
  if (AutoMiningManager* amm = GM::_->amm.Get())
    for (int i = 0; i < AutoMiningManager::kRowCnt; ++i) {
      auto& row = amm->autoMiningArr[static_cast<std::size_t>(i)];
      if (!row.IsUnlock()) continue;
      offer(static_cast<INV>(amm->PayingOreIdx(i)), amm->UpgradePrice(i), "automatic mining upgrade", [amm, &row, i] {
        const int lv = row.Lv();
        amm->OnClickUpgradeBtn(i);
        return row.Lv() > lv;
      });
    }
  if (OreBlessManager* obm = GM::_->obm.Get())
    for (int i = 0; i < kOreBlessSlotCnt; ++i) {
      // Noted here too, since Spend does not call Reroll for the cheapest player.
      if (obm->oreBlessFormatArr[static_cast<std::size_t>(i)].IsUnlock()) Note("blessing " + std::to_string(i + 1));
      const ResetNeedItem& cost = obm->Data().resetNeedItems[static_cast<std::size_t>(i)];
      if (obm->CanReroll(i)) offer(cost.type, cost.val, "blessing rerolled", [obm, i] { return obm->RerollSlot(i); });
    }
  // Each locked mine is offered in the ore of the mine before it, and not just the next one; this
  // takes the place of the unlocking that UseStrategy switches off.
  if (SelectStageManager* ssm = GM::_->ssm.Get())
    for (auto& h : ssm->stgInfoArr) {
      StgInfo* info = h.Get();
      if (info == nullptr || info->id <= 0 || info->IsUnlocked()) continue;
      offer(static_cast<INV>(info->id - 1), info->UnlockPrice(), "mine unlocked", [info] {
        info->OnClickUnlockPriceBtn();
        return info->IsUnlocked();
      });
    }
  // A failed purchase is not replaced by the second cheapest offer. It returns false, and Spend
  // then turns to alchemy for that round.
  if (!best || !best->buy()) return false;
  Count(best->what);
  return true;
}

bool AutoplayStrategy::BuySkills() {
  SkillManager* skm = GM::_ ? GM::_->skm.Get() : nullptr;
  DB* db = Db();
  if (skm == nullptr || db == nullptr) return false;
  bool any = false;
  SkillTreeDB& s = db->skillTreeDB;
  struct Tree {
    // Pointers to members let one loop body serve the three trees: one names the level in the
    // save, the other the click that selects a node.
    int SkillTreeDB::*lv;
    void (SkillManager::*select)(int);
  };
  // Attack first (it clears floors), then the skip, then the buff.
  for (const Tree& tree : {Tree{&SkillTreeDB::attackSkillTreeLv, &SkillManager::OnClickAttackSkillIconBtn},
                           Tree{&SkillTreeDB::skipSkillTreeLv, &SkillManager::OnClickSkipSkillIconBtn},
                           Tree{&SkillTreeDB::buffSkillTreeLv, &SkillManager::OnClickBuffSkillIconBtn}}) {
    const int lv = s.*tree.lv;
    // The tree's level doubles as the index of the next node, so it must be at least 1 and below
    // the node count. A tree at level 3 selects node 3.
    if (lv < 1 || lv >= kSkillNodeCnt || Held(INV::SKILLPOTION) < SkillManager::Price(lv)) continue;
    (skm->*tree.select)(lv);
    // Learns the node selected just before, so the selection has to come first. Each tree gains at
    // most one purchase per call, and the next round tries again.
    skm->OnClickLearnSkill();
    if (s.*tree.lv > lv) {
      Count("skill learned");
      any = true;
    }
  }
  return any;
}

bool AutoplayStrategy::BuyAlchemy() {
  AlchemyManager* acm = GM::_ ? GM::_->acm.Get() : nullptr;
  DB* db = Db();
  if (acm == nullptr || db == nullptr) return false;
  const AlchemyRecipes& r = acm->Recipes();
  // Whether every ingredient of `units` of `recipe` may be paid now.
  auto payable = [this](Cate cate, const AlchemyDataSO& recipe, int units) {
    // Each ingredient is tested by itself, after the discount and in 64 bits: 3 units at a
    // discounted 40 need 120. One that is short or reserved rejects the whole recipe.
    for (const NeedItemData& n : recipe.needItemDataArr) {
      const std::int64_t need = static_cast<std::int64_t>(AlchemyManager::ApplyDecValPer(cate, n.val)) * units;
      if (Held(n.type) < need || !MaySpend(n.type, need)) return false;
    }
    return true;
  };
  // Makes the materials `recipe` lacks (one level down only), when they may be paid.
  auto makeMaterials = [&](Cate cate, const AlchemyDataSO& recipe) {
    for (const NeedItemData& n : recipe.needItemDataArr) {
      // The distance from MAT1 is the material's recipe index. Ingredients outside that range,
      // such as ores, cannot be made here and are skipped.
      const int mat = ToInt(n.type) - ToInt(INV::MAT1);
      if (mat < 0 || mat >= r.Count(Cate::MATERIAL)) continue;
      // Only the shortfall is made: with 10 needed and 4 held, 6 are ordered. A material can be
      // made even while another ingredient of the recipe is still missing.
      const int lack = AlchemyManager::ApplyDecValPer(cate, n.val) - Held(n.type);
      const AlchemyDataSO* m = r.Recipe(Cate::MATERIAL, mat);
      if (lack <= 0 || m == nullptr || !payable(Cate::MATERIAL, *m, lack)) continue;
      Count("material made", acm->Create(Cate::MATERIAL, mat, lack));
      CloseRewardPopUp();
    }
  };
  // Materials made on the way do not set this, so they alone do not cause another round in Spend.
  bool any = false;
  // The decorations in order: the next one not yet made.
  for (int i = 0; i < r.Count(Cate::DECORATION); ++i) {
    const auto& deco = r.decoItemData[static_cast<std::size_t>(i)];
    if (deco.IsBuyed(*db)) continue;
    makeMaterials(Cate::DECORATION, deco);
    if (payable(Cate::DECORATION, deco, 1) && acm->Create(Cate::DECORATION, i, 1) > 0) {
      CloseRewardPopUp();
      Count("decoration made");
      Note("decoration " + std::to_string(i + 1));
      any = true;
    }
    // Stops at the first decoration not yet owned, made or not, so later ones wait for it and one
    // call makes at most one.
    break;
  }
  // Mushroom boxes: the first opens the mushrooms; later ones feed the mushroom upgrades.
  for (Enum::CONSUME box : {Enum::CONSUME::MUSH_BOX1, Enum::CONSUME::MUSH_BOX2, Enum::CONSUME::MUSH_BOX3}) {
    const int idx = ToInt(box);
    const AlchemyDataSO* recipe = r.Recipe(Cate::CONSUME_ITEM, idx);
    if (recipe == nullptr) continue;
    makeMaterials(Cate::CONSUME_ITEM, *recipe);
    // One box of each kind per call. Spend's next Collect opens them, so their contents are there
    // for BuyMushrooms in the following round.
    if (payable(Cate::CONSUME_ITEM, *recipe, 1) && acm->Create(Cate::CONSUME_ITEM, idx, 1) > 0) {
      CloseRewardPopUp();
      Count("mushroom box made");
      any = true;
    }
  }
  return any;
}

bool AutoplayStrategy::BuyMushrooms() {
  MushroomManager* mrm = GM::_ ? GM::_->mrm.Get() : nullptr;
  if (mrm == nullptr || mrm->IsLocked()) return false;
  Note("mushrooms open");
  bool any = false;
  // Upgrades are tried without asking MaySpend, one attempt per mushroom; further levels come in
  // later rounds.
  for (int i = 0; i < MushroomManager::kMushCnt; ++i)
    if (mrm->UpgradeMush(i)) {
      Count("mushroom upgrade");
      any = true;
    }
  return any;
}

bool AutoplayStrategy::Reroll() {
  OreBlessManager* obm = GM::_ ? GM::_->obm.Get() : nullptr;
  if (obm == nullptr) return false;
  bool any = false;
  for (int i = 0; i < kOreBlessSlotCnt; ++i) {
    if (obm->oreBlessFormatArr[static_cast<std::size_t>(i)].IsUnlock()) Note("blessing " + std::to_string(i + 1));
    const ResetNeedItem& cost = obm->Data().resetNeedItems[static_cast<std::size_t>(i)];
    // The game's own condition comes first, then the reserve, so a reroll paid in the next mine's
    // ore waits unless it is a small share.
    if (!obm->CanReroll(i) || !MaySpend(cost.type, cost.val)) continue;
    if (obm->RerollSlot(i)) {
      Count("blessing rerolled");
      any = true;
    }
  }
  return any;
}

void AutoplayStrategy::UseTimePiece() {
  TimePieceManager* tpm = GM::_ ? GM::_->tpm.Get() : nullptr;
  if (tpm == nullptr) return;
  // The piece switches itself on as each run starts.
  if (!tpm->IsOnAutoActive()) {
    // The button is a toggle, so it is pressed only when the piece is off; pressing it again would
    // switch it off.
    tpm->OnToogleAutoActiveToggleBtn();
    if (tpm->IsOnAutoActive()) Note("time piece on");
  }
  for (int guard = 0; guard < 100 && Held(INV::TIMEPOTION) > 0 && tpm->curStorage < tpm->MaxStorage(); ++guard) {
    const int before = Held(INV::TIMEPOTION);
    tpm->OnClickUseTimePotion();
    // A click that used no potion ends the loop, as another would change nothing.
    if (Held(INV::TIMEPOTION) >= before) break;
    Count("time potion used");
  }
}

void AutoplayStrategy::TryRebirth() {
  DB* db = Db();
  RebornManager* rbm = GM::_ ? GM::_->rbm.Get() : nullptr;
  if (db == nullptr || rbm == nullptr || rebirthPending_) return;
  if (db->stageDB.GetTotalBestFloor() < RebornManager::REBORN_MIN_FLOOR) return;
  // Runs that only repeat old floors add up until 15 in a row have brought no record; the other
  // kinds go on as soon as the minimum floor total is reached.
  if (kind_ == AutoplayKind::LAZY_REBIRTH && runsSinceRecord_ < kLazyRuns) return;
  // The cycle's figures are taken before the confirmation, because the rebirth resets the save
  // they come from.
  PacingCycle cycle{runs_, runSeconds_, 0, db->stageDB.GetTotalBestFloor()};
  for (std::size_t i = 0; i < db->stageDB.isUnlockArr.size() && i < StageDB::kStageCnt; ++i)
    cycle.mines += db->stageDB.isUnlockArr[i] ? 1 : 0;
  // Read before confirming, so that Busy can recognise the new scene by a changed count.
  sceneLoadsAtRebirth_ = rbm->world().SceneLoadCount();
  rbm->OnConfirmReborn();
  // Without the trigger the rebirth did not begin, and neither the counters nor the pending flag
  // may change.
  if (!rbm->isRebornTrigger) return;
  if (rebirths_ == 0) Note("first rebirth");  // a first of the first cycle
  ++rebirths_;
  for (int n : {2, 5, 10})
    if (rebirths_ == n) Note("rebirth " + std::to_string(n));
  cycles_.push_back(cycle);
  // Floors start over after a rebirth, so the old bests would otherwise hide every record of the
  // new cycle.
  bestSeen_.fill(0);
  runsSinceRecord_ = 0;
  Count("rebirth");
  rebirthPending_ = true;
}

bool AutoplayStrategy::Busy() {
  if (!rebirthPending_) return false;
  GM* gm = GM::_;
  // With a rebirth pending, a missing game manager means waiting rather than being finished.
  if (gm == nullptr) return true;
  // The rebirth's reward pop-up closes into the new scene.
  if (gm->world().SceneLoadCount() == sceneLoadsAtRebirth_) {
    if (RebornManager* rbm = gm->rbm.Get(); rbm != nullptr && rbm->isRebornTrigger) CloseRewardPopUp();
    return true;
  }
  // The new scene has loaded, but the pending flag stays until it has started and is at home,
  // where Spend can act.
  if (!gm->Started() || gm->gameState != GameState::HOME) return true;
  rebirthPending_ = false;
  return false;
}

void AutoplayStrategy::Spend() {
  if (GM::_ == nullptr || GM::_->gameState != GameState::HOME || rebirthPending_) return;
  NoteNewMines();
  Collect();
  Claim();
  UseTimePiece();
  // The cheapest player gets 2000 rounds instead of 200 because one round buys a single offer for
  // it. The limit also ends a visit in which something always remains affordable.
  for (int round = 0; round < kMaxRounds * (kind_ == AutoplayKind::CHEAPEST ? 10 : 1); ++round) {
    bool any = false;
    if (kind_ != AutoplayKind::NO_SKILLS) any |= BuySkills();
    any |= BuyMushrooms();
    if (kind_ == AutoplayKind::CHEAPEST) {
      // One ore purchase at a time, the cheapest first; alchemy only with nothing else to buy.
      if (BuyCheapest()) any = true;
      else any |= BuyAlchemy();
    } else {
      if (kind_ != AutoplayKind::NO_ALCHEMY) any |= BuyAlchemy();
      any |= BuyUpgrades();
      if (kind_ != AutoplayKind::NO_BLESS) any |= Reroll();
    }
    // Purchases can complete missions or make boxes, so their rewards are taken in before the next
    // round weighs its prices.
    Collect();
    Claim();
    if (!any) break;
  }
  CloseRewardPopUp();
  Observe();
  // Comes last, so that everything affordable has been bought and observed before the save is
  // reset.
  TryRebirth();
}

std::string AutoplayStrategy::Report() const {
  std::string s = "pacing (runs, minutes of run time):";
  char line[160];
  // The rebirth count only rises and marks are appended, so all later marks follow the first-cycle
  // ones and the heading is printed once.
  bool later = false;
  for (const PacingMark& m : marks_) {
    if (m.afterRebirth && !later) {
      s += "\n  after the first rebirth:";
      later = true;
    }
    std::snprintf(line, sizeof line, "\n  %-28s %5d runs %7.1f min", m.what.c_str(), m.runs, m.runSeconds / 60.0);
    s += line;
  }
  s += "\nbought:";
  for (const auto& [what, n] : bought_) s += " " + what + " " + std::to_string(n) + ";";
  return s;
}

void UseStrategy(AutoplayOptions& options, const std::shared_ptr<AutoplayStrategy>& strategy) {
  // Runs first because it sets the shared hooks; the lines below then add what depends on the kind
  // of player.
  UseGreedyStrategy(options, strategy);
  // The cheapest player opens its mines itself, as one purchase among the others.
  options.unlockMines = strategy->Kind() != AutoplayKind::CHEAPEST;
  // The wish is tested once here to decide whether the hook exists, and again at each call.
  if (strategy->WantsChallenge()) options.challenge = [strategy] { return strategy->WantsChallenge(); };
}

void UseGreedyStrategy(AutoplayOptions& options, const std::shared_ptr<AutoplayStrategy>& strategy) {
  // Each lambda holds its own shared pointer, so the strategy lives as long as the options do. The
  // list hooks are appended to, while `busy` and `stop` replace what was set before.
  options.runEnded.push_back([strategy](const AutoplayRun& run) { strategy->OnRunEnded(run); });
  options.afterRun.push_back([strategy] { strategy->Spend(); });
  options.busy = [strategy] { return strategy->Busy(); };
  options.stop = [strategy] { return strategy->Done(); };
  options.report.push_back([strategy] { return strategy->Report(); });
}

}  // namespace dd::game
