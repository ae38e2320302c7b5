// Viewport, drawing order and background scrolling.
#include "game/display_helpers.h"

#include <cmath>
#include <cstdint>

#include "game/numeric.h"

namespace dd::game {

namespace {
// Works out where the camera draws, which character is in front and where the background sits,
// each recomputed per frame by its component. Bad screen sizes are filtered before any division,
// so the last good viewport survives them.
bool Usable(float v) { return std::isfinite(v) && v > 0.0f; }
}  // namespace

Viewport ComputeViewport(float screenW, float screenH, float targetAspect) {
  if (!Usable(screenW) || !Usable(screenH) || !Usable(targetAspect)) return Viewport{};
  // A 1024 by 768 screen with a 16:9 target gives a = 0.75, hence height 0.75 and y = 0.125.
  const float a = (screenW / screenH) / targetAspect;
  // Two usable sizes can still divide to zero or infinity, which would spoil 1 / a below.
  if (!Usable(a)) return Viewport{};
  if (a < 1.0f) return Viewport{0.0f, (1.0f - a) / 2.0f, 1.0f, a};
  const float w = 1.0f / a;
  return Viewport{(1.0f - w) / 2.0f, 0.0f, w, 1.0f};
}

int SortingOrderForY(float y) {
  // Negated in 64 bits: the lowest int has no positive counterpart.
  return SaturateToInt(-static_cast<std::int64_t>(RoundHalfEven(y)));
}

void AspectRatio::Update() {
  if (!Usable(screenWidth) || !Usable(screenHeight) || !Usable(targetAspectRatio)) return;
  viewport = ComputeViewport(screenWidth, screenHeight, targetAspectRatio);
}

void CharaSortingLayer::Update() { sortingOrder = SortingOrderForY(gameObject().WorldPosition().y); }

void BgPatternController::Start() { startPos_ = gameObject().localPosition; }

void BgPatternController::Update() {
  platform::GameObject& o = gameObject();
  o.localPosition = o.localPosition + dir * (speed * static_cast<float>(world().Time().deltaTime));
  if (o.localPosition.y < -startPos_.y) o.localPosition = startPos_;
}

}  // namespace dd::game
