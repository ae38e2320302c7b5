// Fitting a camera's field of view to the screen's aspect ratio against the 1080 x 1920 design.
// SCameraAdjust is the component on the camera's object: when it wakes it remembers the
// camera's field of view (SCamera, on the same object); when it starts it scales that by the
// fit, keeps the scale in fixScale and tells its listeners once (late listeners hear it at once).
#pragma once

#include <functional>
#include <utility>

#include "framework/event_dispatch.h"
#include "platform/scene.h"

namespace dd::framework {

// A camera's field of view in degrees, as a renderer would read it.
class SCamera : public platform::Component {
 public:
  float fieldOfView = 60.0f;
};

class SCameraAdjust : public platform::Component {
 public:
  static constexpr int kDesignWidth = 1080;
  static constexpr int kDesignHeight = 1920;
  static constexpr float kDefaultMaxScale = 1.5f;

  // On a relatively taller screen the design height grows to 1080 / width x height (rounded,
  // halves to even), and the scale is that height over 1920, capped at maxScale.
  static float FitScale(int screenWidth, int screenHeight, float maxScale = kDefaultMaxScale);

  class Listener : public SEventDispatch<int> {
   public:
    bool isFinishScale = false;
    // Runs the callback at once when the scale is already applied, and registers it in either case.
    void OnFieldOfViewUpdate(ObjKey objKey, Action callback) {
      if (isFinishScale && callback) callback();
      Add(objKey, 0, std::move(callback));
    }
  };

  // The last component that woke.
  static SCameraAdjust* instance();

  // A per-scene setting.
  float _maxScale = kDefaultMaxScale;
  // The screen in pixels; by default the design portrait (540 x 960).
  std::function<std::pair<int, int>()> screenSize;
  float fixScale = 1.0f;
  float rawFieldOfView() const { return rawFieldOfView_; }
  Listener listener;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  float rawFieldOfView_ = 60.0f;
};

}  // namespace dd::framework
