// The camera fit component.
#include "framework/camera_adjust.h"

#include "framework/util.h"
#include "platform/handle.h"

namespace dd::framework {

namespace {
platform::Handle<SCameraAdjust> gInstance;
}

SCameraAdjust* SCameraAdjust::instance() { return gInstance.Get(); }

void SCameraAdjust::Awake() {
  // Set on waking, so instance() already answers before this component's Start has run.
  gInstance = HandleAs<SCameraAdjust>();
  // Read before Start overwrites the camera's value; Start multiplies this remembered value.
  if (auto* camera = gameObject().GetComponent<SCamera>()) rawFieldOfView_ = camera->fieldOfView;
}

void SCameraAdjust::Start() {
  auto [w, h] = screenSize ? screenSize() : std::pair<int, int>{540, 960};
  const float scale = FitScale(w, h, _maxScale);
  Util::LogDebug("CameraAdjust.fieldOfView:", scale);
  fixScale = scale;
  if (auto* camera = gameObject().GetComponent<SCamera>()) camera->fieldOfView = scale * rawFieldOfView_;
  // Raised before the event, so a listener added from inside a callback also runs at once.
  listener.isFinishScale = true;
  listener.EmitEvent(0);
}

void SCameraAdjust::OnDestroy() {
  // An older component's destruction leaves a newer one registered.
  if (gInstance.Get() == this) gInstance.Reset();
}

}  // namespace dd::framework
