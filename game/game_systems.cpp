// Which optional systems joined the scene.
#include "game/game_systems.h"

#include "game/game_hub.h"
#include "game/localize_hook.h"

namespace dd::game {

// Ties optional systems to the scene by object name: a system counts as present when an object
// with its manager's name is found, whatever components it holds. SystemOfItem leads from an
// inventory item to its system, which SystemPresent can then test and SystemComingText can
// describe. Nothing is cached, so each answer follows the scene as it is at the call.
const char* SystemManagerName(GameSystem s) {
  switch (s) {
    case GameSystem::None: return "";
    case GameSystem::Skill: return "SkillManager";
    case GameSystem::Fame: return "FameManager";
    case GameSystem::Blessing: return "OreBlessManager";
    case GameSystem::Shop: return "ShopManager";
    // Decorations are made at the alchemy screen: they come with its manager.
    case GameSystem::Decoration: return "AlchemyManager";
    case GameSystem::Transcend: return "TranscendManager";
    case GameSystem::Mushroom: return "MushroomManager";
    case GameSystem::Alchemy: return "AlchemyManager";
    case GameSystem::TimePiece: return "TimePieceManager";
  }
  return "";
}

GameSystem SystemOfItem(Enum::INV item) {
  using INV = Enum::INV;
  const int i = static_cast<int>(item);
  // Both range tests rely on MAT1 to MAT8 and MUSH1 to MUSH8 being unbroken runs; another item
  // numbered inside one would be taken for that system.
  if (i >= static_cast<int>(INV::MAT1) && i <= static_cast<int>(INV::MAT8)) return GameSystem::Alchemy;
  if (i >= static_cast<int>(INV::MUSH1) && i <= static_cast<int>(INV::MUSH8)) return GameSystem::Mushroom;
  switch (item) {
    case INV::MUSH_BOX1:
    case INV::MUSH_BOX2:
    case INV::MUSH_BOX3: return GameSystem::Mushroom;
    case INV::SKILLPOTION: return GameSystem::Skill;
    case INV::TIMEPOTION: return GameSystem::TimePiece;
    case INV::GOLDCOIN: return GameSystem::Shop;
    default: return GameSystem::None;
  }
}

bool SystemPresent(const platform::World& world, GameSystem s) {
  if (s == GameSystem::None) return true;
  const platform::GameObject* o = world.FindAny(SystemManagerName(s));
  return o != nullptr && !o->IsDestroyed();
}

bool SystemPresent(GameSystem s) {
  if (s == GameSystem::None) return true;
  // The null test must come first, since world() is reached through the hub.
  return GM::_ != nullptr && SystemPresent(GM::_->world(), s);
}

std::string SystemComingText(GameSystem s) {
  // The key is built from the manager name, so Decoration and Alchemy share
  // "UI_Coming_AlchemyManager".
  return Localize("UI_Coming_" + std::string(SystemManagerName(s)));
}

}  // namespace dd::game
