// The version numbers come from the build (the project version).
#include "game/version.h"

#include "game/presentation_screens.h"
#include "game/save/data_manager.h"
#include "platform/ui/widgets.h"

#ifndef DD_VERSION_MAJOR
// Joins three numbers fixed at compile time into a caption and writes it to the version text when
// the component starts.
#define DD_VERSION_MAJOR 0
#endif
#ifndef DD_VERSION_MINOR
#define DD_VERSION_MINOR 0
#endif
#ifndef DD_VERSION_REVISION
#define DD_VERSION_REVISION 0
#endif

namespace dd::game {

// A number the build does not define falls back to 0, giving "VER. 0.0.0(PC)" if none is set on
// desktop.
const int Version::MAJOR = DD_VERSION_MAJOR;
const int Version::MINOR = DD_VERSION_MINOR;
const int Version::REVISION = DD_VERSION_REVISION;

std::string Version::Caption(bool isPC) {
  return "VER. " + std::to_string(MAJOR) + "." + std::to_string(MINOR) + "." + std::to_string(REVISION) + "(" +
         (isPC ? "PC" : "MB") + ")";
}

void Version::Start() {
  // No data manager counts as PC.
  const bool isPC = DM::_ == nullptr || DM::_->isPC;
  if (auto* t = platform::ui::FindWidget<platform::ui::Text>(world(), presentation_ui::kVersionTxt))
    t->SetText(Caption(isPC));
}

}  // namespace dd::game
