// One block of the ore field: its hit points, the miners assigned to it, its damaged look and
// HP bar, and what breaking it gives (ore blocks feed the miners' bags, chests pay at once).
#pragma once

#include <array>
#include <string>

#include "game/enums.h"
#include "game/game_data.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class Ore : public platform::Component {
 public:
  // Indexes of OreSprs: the block looks smaller as it loses hit points.
  static constexpr int OreLarge = 0;
  static constexpr int OreMedium = 1;
  static constexpr int OreSmall = 2;

  Enum::RSC OreType = Enum::RSC::ORE1;
  int Lv = 0;
  int MaxHp = 0;
  int Hp = 0;
  bool IsDestroied = false;
  // Miners currently assigned to this block (kept by the miners, released when it breaks).
  int MiningCnt = 0;
  std::array<std::string, 3> OreSprs;

  platform::Handle<platform::SpriteRenderer> spr;
  platform::Handle<platform::OneShotAnimation> hitEF;
  platform::Handle<platform::ui::Slider> HpSlider;
  platform::Handle<platform::ui::Text> HpSliderTxt;
  bool colliderEnabled = true;

  // Readies a new block with `maxHp`: full HP, large sprite, drawing order from its height,
  // HP bar hidden, nobody assigned.
  void Setup(int maxHp);
  // A hit. Ignored once broken; at 0 HP or below the block breaks and is destroyed.
  void DecreaseHp(int dmg, bool isNoSFX);
  bool IsTreasureChest() const;
  // The sprite index that `hp` of `maxHp` shows.
  static int SpriteIndexFor(int hp, int maxHp);

  // Builds a block from its template under `parent` at `pos` (z = 0) and readies it.
  static Ore& Create(platform::World& world, const OreTemplate& tpl, platform::GameObject* parent,
                     platform::Vec3 pos, int maxHp);

 private:
  void Break();
};

}  // namespace dd::game
