// Sprites, character poses, a 2-D body and restartable one-shot animations: the state a
// renderer draws, kept engine-neutral (nothing here draws).
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::platform {

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float k) const { return {x * k, y * k}; }
  bool operator==(const Vec2&) const = default;
};

// A sprite drawn at its object's position. Lower sorting orders are drawn first.
class SpriteRenderer : public Component {
 public:
  std::string sprite;
  bool flipX = false;
  int sortingOrder = 0;
  bool visible = true;
  ui::Color color = ui::Color::White();
};

// The pose animation of a character. Strike is a one-shot: it falls back to Idle after
// kStrikeSeconds of game time unless another pose is asked for first.
class CharacterAnimator : public Component {
 public:
  enum class Pose : int { Idle = 0, Run = 1, Crawl = 2, Strike = 3, Death = 4 };
  static constexpr double kStrikeSeconds = 0.25;

  void Play(Pose pose);
  bool IsPlaying(Pose pose) const { return pose_ == pose; }
  Pose CurrentPose() const { return pose_; }
  // Times a pose was started (a renderer restarts its clip on a change of this count).
  std::int64_t PlayCount() const { return plays_; }

  // The dust kicked up while walking. The moving poses (Run, Crawl) switch it on.
  void SetDust(bool on) { dust_ = on; }
  bool DustOn() const { return dust_; }

 protected:
  void Update() override;

 private:
  Pose pose_ = Pose::Idle;
  std::int64_t plays_ = 0;
  double strikeEnds_ = 0.0;
  bool dust_ = false;
};

// A kinematic 2-D body: moving it moves its object at once (z is kept) and stops it.
class Body2D : public Component {
 public:
  Vec2 Position() const;
  void MovePosition(Vec2 p);
  Vec2 velocity;
};

// A restartable animation that plays once (a title, a transition, a hit flash): Restart shows
// its object and counts; after `duration` seconds of game time it stops, and hides its object
// when `hideWhenDone`. A duration of 0 or less keeps it playing until the next restart.
class OneShotAnimation : public Component {
 public:
  double duration = 1.0;
  bool hideWhenDone = true;

  void Restart();
  bool Playing() const { return playing_; }
  std::int64_t Restarts() const { return restarts_; }

 protected:
  void Update() override;

 private:
  bool playing_ = false;
  double endsAt_ = 0.0;
  std::int64_t restarts_ = 0;
};

}  // namespace dd::platform
