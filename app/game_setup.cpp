// The window app's game scene.
#include "app/game_setup.h"

#include "app/shell_startup.h"
#include "app/sound_bank_sdl.h"
#include "game/presentation_screens.h"
#include "game/window_art.h"
#include "platform/ui/sprites.h"
#include "progression/deco_art.h"
#include "progression/progression_screens.h"
#include "progression/skill_view.h"

namespace dd::app {

namespace {
// Declares the sound manager's clips with their synthesised sounds each time the scene is built
// (the sound manager registers its clips as it wakes, which replaces earlier sounds). The
// samples themselves are made once, in the background, and kept by the device.
game::GameSceneExtension SynthesisedSounds(platform::sdl::SdlAudioDevice& device) {
  game::GameSceneExtension ext;
  ext.name = "synthesised sounds";
  ext.build = [&device](platform::World&) { RegisterSynthesisedSounds(device); };
  return ext;
}
}  // namespace

game::GameSceneSettings WindowSceneSettings(bool debugMode, platform::sdl::SdlAudioDevice* audio) {
  game::GameSceneSettings scene = game::WithProgression(game::GameSceneSettings{debugMode, true});
  scene = game::WithFieldView(std::move(scene));
  // The skills' shake, cracks, meteors and portal over the field, and the skill icons.
  scene = game::WithSkillView(std::move(scene));
  // The decorations' pictures at home.
  game::RegisterDecoArt(platform::ui::SpriteLibrary::Shared());
  if (audio != nullptr) scene.extensions.push_back(SynthesisedSounds(*audio));
  scene.extensions.push_back(ShellDialogs());
  return scene;
}

}  // namespace dd::app
