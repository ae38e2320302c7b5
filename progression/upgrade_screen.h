// The scaffolding every upgrade-style screen shares: a window with its opening tween and close
// button, the menu entry that opens it, an alert dot, upgrade rows with their buttons, and
// buying a level with its refusals (top level, too few items) and completion notice.
//
// UpgradeScreen carries the window, the rows' widgets and the purchase; UpgradeTableScreen adds
// a table of rows over one save record (which format each row shows, its price rule, unit and
// display offset), so a screen only lists its rows and says what else it shows.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "game/enums.h"
#include "game/game_systems.h"
#include "game/save/db.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/progression_links.h"
#include "progression/upgrade_price.h"
#include "progression/upgrade_ui_format.h"

namespace dd::game {

class UpgradeScreen : public platform::Component {
 public:
  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::OneShotAnimation> windowTween;
  // The dot on the screen's menu entry; screens without one leave it empty.
  platform::Handle<platform::GameObject> alertRedDot;
  // One per row, in the screen's row order.
  std::vector<UpgradeUIFormat> rows;

  // Opens the window, restarts its tween, runs OnShowPopUp and refreshes the screen.
  void ShowPopUp();
  // Tap sound, window hidden.
  void OnClickCloseBtn();
  bool IsOpen() const;

  // Buys the next level of `upgDt` (see Buy); the screen refreshes after a purchase.
  void Upgrade(UpgradeFormat& upgDt) { Buy(upgDt); }
  // Recomputes the prices and rewrites everything the screen shows.
  virtual void UpdateDataAndUI() = 0;

 protected:
  // `buySfx` plays on every level bought.
  explicit UpgradeScreen(proglink::SFX buySfx) : buySfx_(buySfx) {}

  // Takes the window `windowName` with its tween, and binds its close button `closeBtnName`.
  void BindWindow(const char* windowName, const char* closeBtnName);
  // Binds the button `entryName` under `root` to open the screen with a tap sound; with
  // `showTopRscGroup` the ore bar at the top shows as well.
  void BindOpenButton(const char* root, const char* entryName, bool showTopRscGroup);
  // Takes the dot `dotName` under `root`.
  void BindAlertDot(const char* root, const char* dotName);
  void SetAlertDot(bool on);
  // Takes the rows `rowNames` under the window `windowName`: each row's value and price texts,
  // and its upgrade button, which calls OnClickRow with the row's index.
  void BindRows(const char* windowName, std::span<const char* const> rowNames);

  // Hooks: a tap on row `row`'s upgrade button; opening the window (before the refresh);
  // whether the screen takes purchases now; a level was bought (after the refresh).
  virtual void OnClickRow(int row) { (void)row; }
  virtual void OnShowPopUp() {}
  virtual bool CanBuy() const { return true; }
  virtual void OnLevelBought() {}
  // Whether the screen's purchases count for the upgrade mission (announced on upgradeBought).
  virtual proglink::UpgradeCount PurchaseCount() const { return proglink::UpgradeCount::Counted; }

  // While CanBuy: refuses with the max-level or not-enough warning, else plays the screen's
  // sound, shows the completion notice, pays, raises the level (counted as PurchaseCount says),
  // refreshes the screen and runs OnLevelBought. Returns whether the level was bought.
  bool Buy(UpgradeFormat& upg);
  // The same for a level paid in mushrooms (not counted as an upgrade of the upgrade mission).
  bool Buy(UpgradeMushFormat& upg);

  static void Write(const platform::Handle<platform::ui::Text>& txt, std::string s);
  static void SetActive(const platform::Handle<platform::GameObject>& obj, bool on);

 private:
  proglink::SFX buySfx_;
};

// How a row's price follows its level (the rules of upgrade_price.h).
enum class PriceRule : int { Quadratic = 0, Linear = 1, List = 2, Balance = 3 };

// One row of an upgrade table over the save record `Record`.
template <class Record>
struct UpgradeRowDef {
  const char* rowName = "";
  // The localisation key of the row's title.
  const char* titleKey = "";
  // Exactly one is set: the row's int or fraction upgrade.
  UpgradeFormatInt Record::*intField = nullptr;
  UpgradeFormatFloat Record::*floatField = nullptr;
  PriceRule rule = PriceRule::Quadratic;
  // Shown after an int value ("sec").
  const char* unit = "";
  // Added to the shown int values (a start floor shows as level + 1).
  int defVal = 0;
  // The prices of PriceRule::List, and the slope of PriceRule::Balance.
  std::span<const int> priceList = {};
  int balanceVal = 0;
  // The system the upgrade acts on: while it is missing from the game, the row says what it is
  // for and that it is coming, and nothing is sold.
  GameSystem system = GameSystem::None;

  UpgradeFormat& FormatIn(Record& r) const {
    if (intField != nullptr) return r.*intField;
    return r.*floatField;
  }
};

// A screen whose rows are a table over the save record `Record` (reached as `DB::*record`):
// every row's price uses the screen's discount type, and a tap on a row buys its upgrade.
template <class Record>
class UpgradeTableScreen : public UpgradeScreen {
 public:
  using RowDef = UpgradeRowDef<Record>;

  int RowCount() const { return static_cast<int>(defs_.size()); }
  // Row `row`'s format in the live save (the screen never copies it), or null before loading.
  UpgradeFormat* RowFormat(int row) const {
    Record* r = LiveRecord();
    if (r == nullptr || row < 0 || row >= RowCount()) return nullptr;
    return &defs_[static_cast<std::size_t>(row)].FormatIn(*r);
  }

 protected:
  UpgradeTableScreen(proglink::SFX buySfx, Enum::DEC_UPG_TYPE discount, Record DB::*record,
                     std::span<const RowDef> defs)
      : UpgradeScreen(buySfx), discount_(discount), record_(record), defs_(defs) {}

  // Takes the table's rows under `windowName`.
  void BindTableRows(const char* windowName) {
    std::vector<const char*> names;
    for (const RowDef& d : defs_) names.push_back(d.rowName);
    BindRows(windowName, names);
  }

  // Every row's price by its rule, in table order, then every row's texts.
  void UpdateRows() {
    DB* db = proglink::Db();
    if (db == nullptr) return;
    Record& r = db->*record_;
    for (const RowDef& d : defs_) UpdateRowPrice(d, d.FormatIn(r), &db->rebornDB);
    for (std::size_t i = 0; i < defs_.size() && i < rows.size(); ++i) {
      const RowDef& d = defs_[i];
      if (d.intField != nullptr) rows[i].UpdateUI(r.*d.intField, d.unit, d.defVal);
      else rows[i].UpdateUI(r.*d.floatField);
      if (!SystemPresent(d.system)) rows[i].ShowComing(SystemComingText(d.system), proglink::L("UI_ComingPrice"));
    }
  }

  // Some row's last computed price is affordable (the level is not looked at).
  bool AnyRowAffordable() const {
    DB* db = proglink::Db();
    if (db == nullptr) return false;
    for (const RowDef& d : defs_)
      if (SystemPresent(d.system) && CheckPossibleUpgrade(d.FormatIn(db->*record_), db->statusDB)) return true;
    return false;
  }

  // A row of a missing system refuses with what it is for; nothing is paid.
  void OnClickRow(int row) override {
    if (row >= 0 && row < RowCount() && !SystemPresent(defs_[static_cast<std::size_t>(row)].system)) {
      proglink::Warning(SystemComingText(defs_[static_cast<std::size_t>(row)].system));
      return;
    }
    if (UpgradeFormat* f = RowFormat(row)) Upgrade(*f);
  }

 private:
  Record* LiveRecord() const {
    DB* db = proglink::Db();
    return db ? &(db->*record_) : nullptr;
  }

  void UpdateRowPrice(const RowDef& d, UpgradeFormat& f, const RebornDB* reborn) const {
    switch (d.rule) {
      case PriceRule::Quadratic: UpdatePrice(f, discount_, reborn); break;
      case PriceRule::Linear: UpdatePriceArithmetic(f, discount_, reborn); break;
      case PriceRule::List: UpdatePriceFreeSet(f, d.priceList); break;
      case PriceRule::Balance: UpdatePriceBalance(f, d.balanceVal); break;
    }
  }

  Enum::DEC_UPG_TYPE discount_;
  Record DB::*record_;
  std::span<const RowDef> defs_;
};

}  // namespace dd::game
