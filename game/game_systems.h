// The progression systems a build may or may not have yet, and whether this game has each: a
// system is present when its manager joined the scene (the object the hub fills its handle
// from). Screens offer what belongs to a missing system as coming, and sell nothing for it;
// when the system's library lands, its manager is there and the same rows become buyable.
#pragma once

#include <string>

#include "game/enums.h"
#include "platform/scene.h"

namespace dd::game {

enum class GameSystem : int {
  None = 0,  // belongs to no optional system: always present
  Skill = 1,
  Fame = 2,
  Blessing = 3,
  Shop = 4,
  Decoration = 5,
  Transcend = 6,
  Mushroom = 7,
  Alchemy = 8,
  TimePiece = 9,
};

// The system an inventory item is for (None: items the core uses itself).
GameSystem SystemOfItem(Enum::INV item);

// The scene object of the system's manager ("SkillManager", "FameManager"...).
const char* SystemManagerName(GameSystem s);
bool SystemPresent(const platform::World& world, GameSystem s);
// Through the running hub's world; false without a hub (except None).
bool SystemPresent(GameSystem s);
// "Skills are coming in a later update." and the like: what a row or an item of a missing
// system says.
std::string SystemComingText(GameSystem s);

}  // namespace dd::game
