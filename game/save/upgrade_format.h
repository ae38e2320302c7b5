// Leveled upgrades as the save stores them: level, top level, what pays for the next level,
// and a value that grows linearly with the level. Price rules live with the upgrade screens;
// these records only carry the stored fields and the value.
#pragma once

#include <cstdint>

#include "game/enums.h"
#include "game/numeric.h"

namespace dd::game {

// Field lists. Every save record lists its members once, in stored order, in a static
// `Fields(self, visitor)`; the JSON reader and writer both walk that list. `Backed` marks a
// member stored under the wrapped key "<Name>k__BackingField", `Plain` one stored under its name.

// Upgrade paid with an inventory item.
struct UpgradeFormat {
  int Lv = 0;
  int MaxLv = 0;
  Enum::INV NeedRsc = Enum::INV::ORE1;
  int Price = 0;  // price of the next level; recomputed by the owning screen before use
  int PriceDef = 0;

  bool IsMax() const { return Lv >= MaxLv; }

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Backed("Lv", s.Lv);
    v.Backed("MaxLv", s.MaxLv);
    v.Backed("NeedRsc", s.NeedRsc);
    v.Backed("Price", s.Price);
    v.Backed("PriceDef", s.PriceDef);
  }

  bool operator==(const UpgradeFormat&) const = default;
};

struct UpgradeFormatInt : UpgradeFormat {
  int DefVal = 0;
  int Unit = 0;

  // DefVal + Unit × Lv, saturating at the int range.
  int Val() const { return ValAt(Lv); }
  int GetNextVal() const { return ValAt(static_cast<std::int64_t>(Lv) + 1); }

  // A level-0 upgrade; Price stays 0 until its screen computes it.
  static UpgradeFormatInt Make(int maxLv, Enum::INV needRsc, int priceDef, int defVal, int unit) {
    UpgradeFormatInt u;
    u.MaxLv = maxLv;
    u.NeedRsc = needRsc;
    u.PriceDef = priceDef;
    u.DefVal = defVal;
    u.Unit = unit;
    return u;
  }

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    UpgradeFormat::Fields(s, v);
    v.Backed("DefVal", s.DefVal);
    v.Backed("Unit", s.Unit);
  }

  bool operator==(const UpgradeFormatInt&) const = default;

 private:
  int ValAt(std::int64_t lv) const { return SaturateToInt(DefVal + lv * Unit); }
};

struct UpgradeFormatFloat : UpgradeFormat {
  float DefVal = 0.0f;
  float Unit = 0.0f;

  // DefVal + Unit × Lv in single precision.
  float Val() const { return DefVal + Unit * static_cast<float>(Lv); }
  float GetNextVal() const { return DefVal + Unit * (static_cast<float>(Lv) + 1.0f); }

  static UpgradeFormatFloat Make(int maxLv, Enum::INV needRsc, int priceDef, float defVal, float unit) {
    UpgradeFormatFloat u;
    u.MaxLv = maxLv;
    u.NeedRsc = needRsc;
    u.PriceDef = priceDef;
    u.DefVal = defVal;
    u.Unit = unit;
    return u;
  }

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    UpgradeFormat::Fields(s, v);
    v.Backed("DefVal", s.DefVal);
    v.Backed("Unit", s.Unit);
  }

  bool operator==(const UpgradeFormatFloat&) const = default;
};

// Upgrade paid with mushrooms. Its price curve does not use a base price, so PriceDef is kept
// in memory only and not stored: a record read from a save has PriceDef 0.
struct UpgradeMushFormat {
  int Lv = 0;
  int MaxLv = 0;
  Enum::MUSH NeedMush = Enum::MUSH::MUSH1;
  int Price = 0;
  int PriceDef = 0;  // not stored

  bool IsMax() const { return Lv >= MaxLv; }

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    v.Backed("Lv", s.Lv);
    v.Backed("MaxLv", s.MaxLv);
    v.Backed("NeedMush", s.NeedMush);
    v.Backed("Price", s.Price);
  }

  // Equal as stored: the in-memory PriceDef does not take part.
  bool operator==(const UpgradeMushFormat& o) const {
    return Lv == o.Lv && MaxLv == o.MaxLv && NeedMush == o.NeedMush && Price == o.Price;
  }
};

struct UpgradeMushFormatInt : UpgradeMushFormat {
  int DefVal = 0;
  int Unit = 0;

  int Val() const { return ValAt(Lv); }
  int GetNextVal() const { return ValAt(static_cast<std::int64_t>(Lv) + 1); }

  static UpgradeMushFormatInt Make(int maxLv, Enum::MUSH needMush, int priceDef, int defVal, int unit) {
    UpgradeMushFormatInt u;
    u.MaxLv = maxLv;
    u.NeedMush = needMush;
    u.PriceDef = priceDef;
    u.DefVal = defVal;
    u.Unit = unit;
    return u;
  }

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    UpgradeMushFormat::Fields(s, v);
    v.Backed("DefVal", s.DefVal);
    v.Backed("Unit", s.Unit);
  }

  bool operator==(const UpgradeMushFormatInt&) const = default;

 private:
  int ValAt(std::int64_t lv) const { return SaturateToInt(DefVal + lv * Unit); }
};

struct UpgradeMushFormatFloat : UpgradeMushFormat {
  float DefVal = 0.0f;
  float Unit = 0.0f;

  float Val() const { return DefVal + Unit * static_cast<float>(Lv); }
  float GetNextVal() const { return DefVal + Unit * (static_cast<float>(Lv) + 1.0f); }

  static UpgradeMushFormatFloat Make(int maxLv, Enum::MUSH needMush, int priceDef, float defVal, float unit) {
    UpgradeMushFormatFloat u;
    u.MaxLv = maxLv;
    u.NeedMush = needMush;
    u.PriceDef = priceDef;
    u.DefVal = defVal;
    u.Unit = unit;
    return u;
  }

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    UpgradeMushFormat::Fields(s, v);
    v.Backed("DefVal", s.DefVal);
    v.Backed("Unit", s.Unit);
  }

  bool operator==(const UpgradeMushFormatFloat&) const = default;
};

}  // namespace dd::game
