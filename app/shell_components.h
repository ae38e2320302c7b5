// Components of the framework's persistent player object: the framework audio component, which
// holds the shell's own sounds off while the app is in the background, and the payment client's
// component.
#pragma once

#include "platform/scene.h"

namespace dd::app {

class SAudioManager : public platform::Component {
 public:
  // The shell's sounds play at this volume in the foreground, muted in the background.
  float volume = 1.0f;
  bool inBackground() const { return background_; }

 protected:
  void OnApplicationPause(bool paused) override { background_ = paused; }

 private:
  bool background_ = false;
};

// The web payment client's place on the player object: it makes the client on its persistent
// object "WebPayObject" as it wakes.
class WebPayClientComponent : public platform::Component {
 protected:
  void Awake() override;
};

}  // namespace dd::app
