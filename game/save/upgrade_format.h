// Leveled upgrades as the save stores them: level, top level, what pays for the next level,
// and a value that grows linearly with the level. Price rules live with the upgrade screens;
// these records only carry the stored fields and the value.
#pragma once

#include <cstdint>
#include <type_traits>

#include "game/enums.h"
#include "game/numeric.h"

namespace dd::game {

// Field lists. Every save record lists its members once, in stored order, in a static
// `Fields(self, visitor)`; the JSON reader and writer both walk that list. `Backed` marks a
// member stored under the wrapped key "<Name>k__BackingField", `Plain` one stored under its name.

// The levels of an upgrade paid with an inventory item.
struct UpgradeFormat {
  using Need = Enum::INV;

  int Lv = 0;
  int MaxLv = 0;
  Enum::INV NeedRsc = Enum::INV::ORE1;
  int Price = 0;  // price of the next level; recomputed by the owning screen before use
  int PriceDef = 0;

  bool IsMax() const { return Lv >= MaxLv; }
  void SetNeed(Need n) { NeedRsc = n; }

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

// The levels of an upgrade paid with mushrooms. Its price curve does not use a base price, so
// PriceDef is kept in memory only and not stored: a record read from a save has PriceDef 0.
struct UpgradeMushFormat {
  using Need = Enum::MUSH;

  int Lv = 0;
  int MaxLv = 0;
  Enum::MUSH NeedMush = Enum::MUSH::MUSH1;
  int Price = 0;
  int PriceDef = 0;  // not stored

  bool IsMax() const { return Lv >= MaxLv; }
  void SetNeed(Need n) { NeedMush = n; }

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

// An upgrade's value over the levels of `Levels` (one of the two records above): DefVal +
// Unit × Lv. The int form saturates at the int range; the float form is computed in single
// precision, as the stored fractions are (0.05 means 5 %).
template <class Levels, class T>
struct UpgradeValueFormat : Levels {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, float>, "an upgrade value is an int or a float");

  T DefVal = T{};
  T Unit = T{};

  T Val() const {
    if constexpr (std::is_same_v<T, int>) return ValAt(this->Lv);
    else return DefVal + Unit * static_cast<float>(this->Lv);
  }
  T GetNextVal() const {
    if constexpr (std::is_same_v<T, int>) return ValAt(static_cast<std::int64_t>(this->Lv) + 1);
    else return DefVal + Unit * (static_cast<float>(this->Lv) + 1.0f);
  }

  // A level-0 upgrade; Price stays 0 until its screen computes it.
  static UpgradeValueFormat Make(int maxLv, typename Levels::Need need, int priceDef, T defVal, T unit) {
    UpgradeValueFormat u;
    u.MaxLv = maxLv;
    u.SetNeed(need);
    u.PriceDef = priceDef;
    u.DefVal = defVal;
    u.Unit = unit;
    return u;
  }

  template <class Self, class V>
  static void Fields(Self& s, V& v) {
    Levels::Fields(s, v);
    v.Backed("DefVal", s.DefVal);
    v.Backed("Unit", s.Unit);
  }

  bool operator==(const UpgradeValueFormat&) const = default;

 private:
  int ValAt(std::int64_t lv) const { return SaturateToInt(DefVal + lv * Unit); }
};

using UpgradeFormatInt = UpgradeValueFormat<UpgradeFormat, int>;
using UpgradeFormatFloat = UpgradeValueFormat<UpgradeFormat, float>;
using UpgradeMushFormatInt = UpgradeValueFormat<UpgradeMushFormat, int>;
using UpgradeMushFormatFloat = UpgradeValueFormat<UpgradeMushFormat, float>;

}  // namespace dd::game
