// The home screen's entry into a run.
#pragma once

#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class HomeManager : public platform::Component {
 public:
  // The start button: a tap sound, then the stage selection.
  void OnClickGameStartBtn();
  // Shows the home window and refreshes what depends on progress (after a run, after hiring).
  void Active();

  platform::Handle<platform::GameObject> homeWindow;
  int startClicks = 0;

 protected:
  void Awake() override;
};

}  // namespace dd::game
