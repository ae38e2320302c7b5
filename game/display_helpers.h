// Small display helpers: the camera viewport that keeps the target aspect ratio (letterbox or
// pillarbox), the drawing order of characters by height, and the scrolling background.
#pragma once

#include "platform/scene.h"

namespace dd::game {

// A camera viewport in screen fractions (0..1).
struct Viewport {
  float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
  bool operator==(const Viewport&) const = default;
};

// The viewport that shows `targetAspect` (width / height) on a screen of the given size: bars
// above and below on a narrower screen, left and right on a wider one. A screen or target with
// no usable size (zero, negative, not finite) gives the full viewport.
Viewport ComputeViewport(float screenW, float screenH, float targetAspect);

// Drawing order of a character at height `y`: -round(y), halves to even, saturating at the int
// range.
int SortingOrderForY(float y);

// On the game camera: recomputes the viewport every frame from the screen size the window
// layer reports. A screen of no size (a minimised window) keeps the last good viewport.
class AspectRatio : public platform::Component {
 public:
  float targetAspectRatio = 16.0f / 9.0f;
  float screenWidth = 1920.0f;
  float screenHeight = 1080.0f;
  Viewport viewport;

 protected:
  void Update() override;
};

// On a character: its drawing order follows its height every frame.
class CharaSortingLayer : public platform::Component {
 public:
  int sortingOrder = 0;

 protected:
  void Update() override;
};

// A scrolling background: moves along `dir` at `speed` units per second of game time and jumps
// back to where it started once its local y falls below minus its starting y.
class BgPatternController : public platform::Component {
 public:
  platform::Vec3 dir{0.0f, -1.0f, 0.0f};
  float speed = 1.5f;

 protected:
  void Start() override;
  void Update() override;

 private:
  platform::Vec3 startPos_;
};

}  // namespace dd::game
