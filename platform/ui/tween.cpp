// Easing curves, the tweener and transitions.
#include "platform/ui/tween.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/log.h"
#include "platform/ui/widgets.h"

namespace dd::platform::ui {

namespace {

// Animates properties of game objects over time and groups such tweens into named transitions. A
// TweenRunner holds the running tweens of one object; each frame Update passes both clocks to
// Advance, which turns elapsed time into a fraction, eases it and writes the value to the widget,
// the object or a custom setter. Transitions starts its tweens on the runners of the target
// objects and counts their completions, using a generation number to ignore those of a stopped
// run.
constexpr float kPi = 3.14159265358979f;

// Four parabolas that each reach 1 where they meet, the later ones shifted to dip less and less.
// For t = 0.5 the second applies: 0.5 - 1.5 / 2.75 is about -0.045, giving 0.0156 + 0.75 = 0.7656.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Read in both directions, by ParseEasing and EasingName. An easing left out of it cannot be
// parsed and is named "linear".
constexpr std::array<std::pair<std::string_view, Easing>, 12> kEasingNames{{
    {"linear", Easing::Linear},
    {"in-quad", Easing::InQuad},
    {"out-quad", Easing::OutQuad},
    {"in-out-quad", Easing::InOutQuad},
    {"in-cubic", Easing::InCubic},
    {"out-cubic", Easing::OutCubic},
    {"in-circ", Easing::InCirc},
    {"out-circ", Easing::OutCirc},
    {"in-back", Easing::InBack},
    {"out-back", Easing::OutBack},
    {"out-bounce", Easing::OutBounce},
    {"in-out-sine", Easing::InOutSine},
}};

constexpr std::array<std::pair<std::string_view, TweenProperty>, 10> kPropertyNames{{
    {"alpha", TweenProperty::Alpha},
    {"scale", TweenProperty::Scale},
    {"scaleX", TweenProperty::ScaleX},
    {"scaleY", TweenProperty::ScaleY},
    {"x", TweenProperty::X},
    {"y", TweenProperty::Y},
    {"width", TweenProperty::Width},
    {"height", TweenProperty::Height},
    {"fill", TweenProperty::Fill},
    {"custom", TweenProperty::Custom},
}};

}  // namespace

float Ease(Easing easing, float t) {
  // Written as a negation so that NaN also gives 0. Pinning both ends keeps rounding in the curves
  // from leaving a finished tween short of its end.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  constexpr float s = 1.70158f;  // the usual overshoot of the back curves (about 10 %)
  switch (easing) {
    case Easing::Linear: return t;
    case Easing::InQuad: return t * t;
    case Easing::OutQuad: return t * (2.0f - t);
    case Easing::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Easing::InCubic: return t * t * t;
    case Easing::OutCubic: {
      float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Easing::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Easing::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    // Goes below 0 before rising: t = 0.5 gives about -0.088. OutBack mirrors it with about 1.088,
    // so written values can leave the range between start and end.
    case Easing::InBack: return t * t * ((s + 1.0f) * t - s);
    case Easing::OutBack: {
      float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Easing::OutBounce: return OutBounce(t);
    case Easing::InOutSine: return 0.5f * (1.0f - std::cos(kPi * t));
  }
  return t;
}

std::optional<Easing> ParseEasing(std::string_view name) {
  for (const auto& [n, e] : kEasingNames)
    if (n == name) return e;
  return std::nullopt;
}

std::string_view EasingName(Easing easing) {
  for (const auto& [n, e] : kEasingNames)
    if (e == easing) return n;
  return "linear";
}

std::optional<TweenProperty> ParseTweenProperty(std::string_view name) {
  for (const auto& [n, p] : kPropertyNames)
    if (n == name) return p;
  return std::nullopt;
}

// Without a Widget, position comes from the object itself and the rest get neutral values. Scale
// reads the x axis alone but WriteProperty sets both, so a Scale tween without a `from` on a (2,
// 1) widget starts at (2, 2).
float ReadProperty(const GameObject& obj, TweenProperty p) {
  const Widget* w = obj.GetComponent<Widget>();
  switch (p) {
    case TweenProperty::Alpha: return w ? w->alpha : 1.0f;
    case TweenProperty::Scale:
    case TweenProperty::ScaleX: return w ? w->rect.scale.x : 1.0f;
    case TweenProperty::ScaleY: return w ? w->rect.scale.y : 1.0f;
    case TweenProperty::X: return w ? w->rect.position.x : obj.localPosition.x;
    case TweenProperty::Y: return w ? w->rect.position.y : obj.localPosition.y;
    case TweenProperty::Width: return w ? w->rect.size.x : 0.0f;
    case TweenProperty::Height: return w ? w->rect.size.y : 0.0f;
    case TweenProperty::Fill: {
      const Image* img = obj.GetComponent<Image>();
      return img ? img->fillAmount : 0.0f;
    }
    case TweenProperty::Custom: return 0.0f;
  }
  return 0.0f;
}

// A property whose component is absent is silently skipped; only X and Y fall back to the object's
// local position.
void WriteProperty(GameObject& obj, TweenProperty p, float value) {
  Widget* w = obj.GetComponent<Widget>();
  switch (p) {
    case TweenProperty::Alpha:
      if (w) w->alpha = value;
      return;
    case TweenProperty::Scale:
      if (w) w->rect.scale = {value, value};
      return;
    case TweenProperty::ScaleX:
      if (w) w->rect.scale.x = value;
      return;
    case TweenProperty::ScaleY:
      if (w) w->rect.scale.y = value;
      return;
    case TweenProperty::X:
      if (w) w->rect.position.x = value;
      else obj.localPosition.x = value;
      return;
    case TweenProperty::Y:
      if (w) w->rect.position.y = value;
      else obj.localPosition.y = value;
      return;
    case TweenProperty::Width:
      if (w) w->rect.size.x = value;
      return;
    case TweenProperty::Height:
      if (w) w->rect.size.y = value;
      return;
    case TweenProperty::Fill:
      if (Image* img = obj.GetComponent<Image>()) img->fillAmount = value;
      return;
    case TweenProperty::Custom: return;
  }
}

// ---- TweenRunner ----

void TweenRunner::Write(const Running& r, float fraction) {
  // The fraction is linear time, and easing happens here. From 0 to 100 with OutQuad, 0.5 eases to
  // 0.75 and writes 75.
  float v = r.from + (r.spec.to - r.from) * Ease(r.spec.easing, fraction);
  if (r.spec.property == TweenProperty::Custom) {
    if (r.spec.setter) r.spec.setter(v);
  } else {
    WriteProperty(gameObject(), r.spec.property, v);
  }
}

TweenRunner::Id TweenRunner::Play(TweenSpec spec, std::function<void()> onComplete) {
  Running r;
  r.id = nextId_++;
  // The start value is taken now, not when the delay ends, so changes made to the property during
  // the delay are overwritten. A Custom tween without `from` starts at 0.
  r.from = spec.from ? *spec.from : ReadProperty(gameObject(), spec.property);
  // Negative, infinite and NaN times become 0. Such a duration finishes in the first Advance that
  // gets past the delay, not inside Play.
  if (!std::isfinite(spec.duration) || spec.duration < 0.0f) spec.duration = 0.0f;
  if (!std::isfinite(spec.delay) || spec.delay < 0.0f) spec.delay = 0.0f;
  r.spec = std::move(spec);
  r.onComplete = std::move(onComplete);
  // Shows the start value at once, so a delayed fade-in does not flash at its old alpha while it
  // waits.
  Write(r, 0.0f);
  Id id = r.id;
  tweens_.push_back(std::move(r));
  return id;
}

void TweenRunner::Kill(Id id, bool complete) {
  auto it = std::find_if(tweens_.begin(), tweens_.end(), [id](const Running& r) { return r.id == id; });
  if (it == tweens_.end()) return;
  // Taken out of the list before anything is called, because the setter or the completion may
  // start or kill tweens and invalidate the iterator.
  Running r = std::move(*it);
  tweens_.erase(it);
  if (complete) {
    Write(r, 1.0f);
    if (r.onComplete) r.onComplete();
  }
}

void TweenRunner::KillAll(bool complete) {
  // Works on a copy of the ids, so tweens started by the completions are not killed.
  std::vector<Id> ids;
  for (const Running& r : tweens_) ids.push_back(r.id);
  for (Id id : ids) Kill(id, complete);
}

bool TweenRunner::IsPlaying(Id id) const {
  return std::any_of(tweens_.begin(), tweens_.end(), [id](const Running& r) { return r.id == id; });
}

void TweenRunner::Advance(double scaledSeconds, double unscaledSeconds) {
  // Completions may start or kill tweens, so walk by id over a snapshot.
  std::vector<Id> ids;
  for (const Running& r : tweens_) ids.push_back(r.id);
  // A tween started by a completion is not in the snapshot and gets its first time step in the
  // next call.
  for (Id id : ids) {
    auto it = std::find_if(tweens_.begin(), tweens_.end(), [id](const Running& r) { return r.id == id; });
    if (it == tweens_.end()) continue;
    it->elapsed += it->spec.unscaled ? unscaledSeconds : scaledSeconds;
    double t = it->elapsed - it->spec.delay;
    if (t < 0.0) continue;
    // Also catches a zero duration, so the division below always has a positive divisor. With
    // delay 0.2 and duration 0.5, an elapsed time of 0.3 gives the fraction 0.2.
    if (t >= it->spec.duration) {
      Running done = std::move(*it);
      tweens_.erase(it);
      Write(done, 1.0f);
      if (done.onComplete) done.onComplete();
    } else {
      Write(*it, static_cast<float>(t / it->spec.duration));
    }
  }
}

void TweenRunner::Update() {
  const FrameTime& t = world().Time();
  Advance(t.deltaTime, t.unscaledDeltaTime);
}

TweenRunner& TweenRunnerOf(GameObject& obj) {
  if (TweenRunner* t = obj.GetComponent<TweenRunner>()) return *t;
  return obj.AddComponent<TweenRunner>();
}

// ---- Transitions ----

void Transitions::Set(const std::string& name, std::vector<TweenSpec> tweens) {
  // Stops the old run first, without completing it, so its tweens do not go on beside the new set.
  Stop(name);
  sets_[name].tweens = std::move(tweens);
}

std::vector<std::string> Transitions::Names() const {
  std::vector<std::string> out;
  for (const auto& [n, s] : sets_) out.push_back(n);
  return out;
}

bool Transitions::Play(const std::string& name, std::function<void()> onComplete) {
  auto it = sets_.find(name);
  if (it == sets_.end()) {
    Logger::Get().Warning("ui", "object '" + gameObject().Name() + "' has no transition '" + name + "'");
    return false;
  }
  Stop(name);
  Set_& set = it->second;
  // Marks this run. A completion carrying an older number no longer matches and does not call its
  // onComplete.
  int gen = ++*set.generation;
  // Held weakly, so a tween that outlives this set finds the number gone and calls nothing.
  std::weak_ptr<int> genRef = set.generation;
  auto left = std::make_shared<int>(0);
  auto finish = [genRef, gen, left, onComplete]() {
    // Two tweens make the count 3: one for each completion and one for the call at the end of
    // Play. With no tweens that last call brings it to 0, and onComplete runs before Play returns.
    if (--*left > 0) return;
    auto g = genRef.lock();
    if (g && *g == gen && onComplete) onComplete();
  };
  // Count first, so that a tween finishing inside Play cannot complete the set early.
  std::vector<std::pair<GameObject*, const TweenSpec*>> starts;
  for (const TweenSpec& spec : set.tweens) {
    GameObject* target = spec.target.empty() ? &gameObject() : gameObject().FindChild(spec.target);
    if (!target) {
      // A missing child costs only its own tween: it is not counted, so the others can still
      // complete the set.
      Logger::Get().Warning("ui", "transition '" + name + "' of '" + gameObject().Name() + "': no child '" + spec.target + "'");
      continue;
    }
    starts.emplace_back(target, &spec);
  }
  *left = static_cast<int>(starts.size()) + 1;
  for (auto& [target, spec] : starts) {
    TweenRunner& tw = TweenRunnerOf(*target);
    TweenRunner::Id id = tw.Play(*spec, finish);
    // Kept as a handle, which Stop and IsPlaying check before use, because the target may be gone
    // by then.
    set.running.emplace_back(tw.HandleAs<TweenRunner>(), id);
  }
  finish();  // the extra count taken above
  return true;
}

void Transitions::Stop(const std::string& name, bool complete) {
  auto it = sets_.find(name);
  if (it == sets_.end()) return;
  // Moved out before the kills, since a completion may play this transition again and fill the
  // list anew.
  auto running = std::move(it->second.running);
  it->second.running.clear();
  if (!complete) ++*it->second.generation;  // completions of the stopped run are ignored
  for (auto& [h, id] : running)
    if (TweenRunner* t = h.Get()) t->Kill(id, complete);
}

bool Transitions::IsPlaying(const std::string& name) const {
  auto it = sets_.find(name);
  if (it == sets_.end()) return false;
  // Finished tweens stay in the list until the next Stop or Play, so each id is checked with its
  // runner.
  for (const auto& [h, id] : it->second.running)
    if (const TweenRunner* t = h.Get(); t && t->IsPlaying(id)) return true;
  return false;
}

}  // namespace dd::platform::ui
