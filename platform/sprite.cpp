// Sprite state, character poses, the kinematic body and one-shot animations.
#include "platform/sprite.h"

namespace dd::platform {

void CharacterAnimator::Play(Pose pose) {
  pose_ = pose;
  ++plays_;
  // Other poses leave the dust as it is, so it stays on after a run until SetDust(false).
  if (pose == Pose::Run || pose == Pose::Crawl) dust_ = true;
  if (pose == Pose::Strike) strikeEnds_ = world().Time().time + kStrikeSeconds;
}

void CharacterAnimator::Update() {
  // strikeEnds_ is never reset, so the pose test keeps an old deadline from cutting short a later
  // pose.
  if (pose_ == Pose::Strike && world().Time().time >= strikeEnds_) {
    pose_ = Pose::Idle;
    ++plays_;
  }
}

Vec2 Body2D::Position() const {
  Vec3 p = gameObject().WorldPosition();
  return {p.x, p.y};
}

void Body2D::MovePosition(Vec2 p) {
  Vec3 cur = gameObject().WorldPosition();
  gameObject().SetWorldPosition({p.x, p.y, cur.z});
  velocity = {};
}

void OneShotAnimation::Restart() {
  gameObject().SetActive(true);
  playing_ = true;
  ++restarts_;
  // The deadline is fixed here: restarted at 10.0 with duration 1.0, it ends from 11.0 on, even if
  // duration becomes 5.0 meanwhile.
  endsAt_ = world().Time().time + duration;
}

void OneShotAnimation::Update() {
  if (!playing_ || duration <= 0.0) return;
  if (world().Time().time >= endsAt_) {
    playing_ = false;
    if (hideWhenDone) gameObject().SetActive(false);
  }
}

}  // namespace dd::platform
