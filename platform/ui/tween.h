// Tweens: a property of a widget (or any function) moves from one value to another over a
// duration along an easing curve, driven by the frame time, scaled or unscaled per tween.
// Transitions are named sets of tweens on one object (a pop-up's "open" and "close") that can
// be played again from their start at any time.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"

namespace dd::platform::ui {

enum class Easing : int {
  Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InCirc, OutCirc, InBack, OutBack, OutBounce, InOutSine,
};

// The eased fraction for `t` in [0, 1] (clamped); every curve maps 0 to 0 and 1 to 1.
float Ease(Easing easing, float t);
// Names as written in layout files: "linear", "in-quad", "out-quad", "in-out-quad", "in-cubic",
// "out-cubic", "in-circ", "out-circ", "in-back", "out-back", "out-bounce", "in-out-sine".
std::optional<Easing> ParseEasing(std::string_view name);
std::string_view EasingName(Easing easing);

// What a tween moves. Widget properties act on the object's widget (alpha, rect scale, rect
// position, rect size, an image's fill amount); without a widget, x and y move the object's
// local position. Custom calls the tween's setter.
enum class TweenProperty : int { Alpha, Scale, ScaleX, ScaleY, X, Y, Width, Height, Fill, Custom };
std::optional<TweenProperty> ParseTweenProperty(std::string_view name);

float ReadProperty(const GameObject& obj, TweenProperty p);
void WriteProperty(GameObject& obj, TweenProperty p, float value);

struct TweenSpec {
  TweenProperty property = TweenProperty::Alpha;
  // Unset: the value the property has when the tween starts.
  std::optional<float> from;
  float to = 1.0f;
  float duration = 0.3f;
  float delay = 0.0f;
  Easing easing = Easing::Linear;
  // Real time instead of game time (keeps running while the game is paused).
  bool unscaled = false;
  // For transitions: the path of the child to move ('/'-separated); empty moves the object itself.
  std::string target;
  // For TweenProperty::Custom.
  std::function<void(float)> setter;
};

// Runs the tweens of one object. Added to an object on first use by TweenRunnerOf.
class TweenRunner : public Component {
 public:
  using Id = int;

  // Starts a tween; its start value is written at once. `onComplete` runs after the last value
  // is written, unless the tween is killed first.
  Id Play(TweenSpec spec, std::function<void()> onComplete = {});
  // Stops a tween; with `complete` it jumps to its end value and runs its completion.
  void Kill(Id id, bool complete = false);
  void KillAll(bool complete = false);
  bool IsPlaying(Id id) const;
  bool Busy() const { return !tweens_.empty(); }
  std::size_t Count() const { return tweens_.size(); }

  // Moves every tween on by the given game and real time (Update does this each frame).
  void Advance(double scaledSeconds, double unscaledSeconds);

 protected:
  void Update() override;

 private:
  struct Running {
    Id id;
    TweenSpec spec;
    float from;
    double elapsed = 0.0;
    std::function<void()> onComplete;
  };
  void Write(const Running& r, float fraction);
  std::vector<Running> tweens_;
  Id nextId_ = 1;
};

// The object's tweener, added when it has none.
TweenRunner& TweenRunnerOf(GameObject& obj);

// Named transitions of an object, each a set of tweens on it or its children.
class Transitions : public Component {
 public:
  void Set(const std::string& name, std::vector<TweenSpec> tweens);
  bool Has(const std::string& name) const { return sets_.count(name) != 0; }
  std::vector<std::string> Names() const;
  // Plays the transition from its start (a playing one starts over); `onComplete` runs once all
  // its tweens are done (at once for an empty set). False for an unknown name.
  bool Play(const std::string& name, std::function<void()> onComplete = {});
  // Stops it; with `complete` every tween jumps to its end and the completion runs.
  void Stop(const std::string& name, bool complete = false);
  bool IsPlaying(const std::string& name) const;

 private:
  struct Set_ {
    std::vector<TweenSpec> tweens;
    std::vector<std::pair<Handle<TweenRunner>, TweenRunner::Id>> running;
    std::shared_ptr<int> generation = std::make_shared<int>(0);
  };
  std::map<std::string, Set_> sets_;
};

}  // namespace dd::platform::ui
