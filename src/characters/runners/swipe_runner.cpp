/*
 * Moves an endless runner forward and turns swipes into jumps, slides and side steps. Game events
 * set the flags that gate the forward run: a section start clears the death flag and starts the
 * speed ramp, while a player game over or a section end stops the movement. Swipes arrive as a
 * second kind of event and are carried out by tweens on the same scene object. Those tweens are
 * blendable because they have to add to the forward movement, and to one another, instead of
 * overwriting the position. A jump and a slide each hold a flag until they end, so neither can be
 * started twice at once.
 */
#include "characters/runners/swipe_runner.h"

#include <string>

#include "flow/game_event_names.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::SwipeDirection;
using engine::Vec3;

const char* SwipeDirectionName(SwipeDirection d) {
  switch (d) {
    case SwipeDirection::Left:
      return "Left";
    case SwipeDirection::Right:
      return "Right";
    case SwipeDirection::Up:
      return "Up";
    case SwipeDirection::Down:
      return "Down";
    case SwipeDirection::None:
      break;
  }
  return "Empty";
}

SwipeAndRunAction::SwipeAndRunAction() {
  ListenTo<engine::SwipeGesture>(this);
  ListenTo<MMGameEvent>(this);
}

void SwipeAndRunAction::RegisterOperations() {
  // The static local runs its initialiser once, so repeated calls don't register the operations
  // again.
  static const bool registered = [] {
    engine::RegisterOperation("SetPlayerIsDead", &SwipeAndRunAction::SetPlayerIsDead);
    engine::RegisterOperation("InitFeedBacks", &SwipeAndRunAction::InitFeedBacks);
    return true;
  }();
  (void)registered;
}

void SwipeAndRunAction::InitFeedBacks() {
  for (const auto* f : {&feedbackJump, &feedbackLaneChange, &feedbackSlide})
    engine::PrepareIfSet(*f, &Owner());
}

void SwipeAndRunAction::OnFirstFrame() {
  localTrans = &Owner();
  localRgb = GetComponent<engine::PhysicsBody>();
  initialRunSpeed = RunSpeed;
  if (!AnimChar) engine::Log::Error("No Animator was set..");
}

void SwipeAndRunAction::Trigger(const char* name) {
  if (engine::AnimationController* anim = AnimChar.Get()) anim->SetTrigger(name);
}

void SwipeAndRunAction::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionStart) {
    isDead = false;
    isMoving = true;
    RunSpeed = initialRunSpeed * 0.5f;
    Trigger("run");
    StopRoutine(boost_);
    // The old ramp is stopped first; otherwise two routines would write RunSpeed in the same
    // frames. A start speed of 10 is set to 5 here and climbs back to 10.
    boost_ = StartRoutine(Boost());
  } else if (n == names::GameOver && e.EventValue == "Player") {
    isDead = true;
  } else if (n == names::SectionCompleted) {
    isMoving = false;
  }
}

engine::TimedRoutine SwipeAndRunAction::Boost() {
  co_await engine::NextFrame{};
  const float s = RunSpeed;
  float t = 0.0f;
  while (t < kBoostSeconds) {
    t += engine::World::Get().DeltaTime();
    // The ramp goes from s to 2s, so it relies on RunSpeed having been halved beforehand. With s =
    // 5, halfway at 0.75 s gives 7.5; the clamp makes the last step land on 10 even when t
    // overshoots.
    RunSpeed = s + engine::Clamp01(t / kBoostSeconds) * (2.0f * s - s);
    co_await engine::NextFrame{};
  }
}

void SwipeAndRunAction::OnUpdate() {
  // BMoveType picks one mover: the transform with frame time here, or the body with fixed time in
  // OnPhysicsStep. Running both would move the runner twice.
  if (BMoveType != BodyMoveType::MoveTransform || isDead || !isMoving) return;
  engine::SceneObject& o = Owner();
  o.SetPosition(o.Position() + o.Forward() * RunSpeed * engine::World::Get().DeltaTime());
}

void SwipeAndRunAction::OnPhysicsStep() {
  if (BMoveType != BodyMoveType::MoveRigibody || isDead || !isMoving) return;
  engine::PhysicsBody* body = localRgb.Get();
  if (body == nullptr) return;
  body->MovePosition(body->Position() +
                     Owner().Forward() * RunSpeed * engine::World::Get().FixedDeltaTime());
}

void SwipeAndRunAction::OnMMEvent(engine::SwipeGesture e) {
  engine::Log::Info(std::string("SwipeDirection: ") + SwipeDirectionName(e.Direction));
  curSwipeDirection = e.Direction;
  switch (e.Direction) {
    case SwipeDirection::Up:
      Jump();
      break;
    case SwipeDirection::Down:
      Slide();
      break;
    case SwipeDirection::Left:
      Step(-kStep, "left");
      break;
    case SwipeDirection::Right:
      Step(kStep, "right");
      break;
    case SwipeDirection::None:
      break;
  }
}

void SwipeAndRunAction::Jump() {
  if (isJumping) return;
  isJumping = true;
  engine::PlayIfSet(feedbackJump);
  Trigger("jumpUp");
  engine::SceneObject& o = Owner();
  engine::ValueTween::BlendableMoveBy(o, Vec3(0.0f, kStep, 0.0f), 1.0f);
  engine::Ref<SwipeAndRunAction> self(this);
  // The fall starts at 0.8 s, while the rise still has 0.2 s to go, and ends at 1.3 s. It finishes
  // last, so its completion is what ends the jump. The callback holds a Ref because the runner may
  // be gone by then.
  engine::ValueTween::BlendableMoveBy(o, Vec3(0.0f, -kStep, 0.0f), 0.5f)
      .SetDelay(0.8f)
      .OnComplete([self] {
        SwipeAndRunAction* r = self.Get();
        if (r == nullptr) return;
        // Back on the ground exactly, whatever the two moves added up to.
        engine::SceneObject& runner = r->Owner();
        const Vec3 p = runner.Position();
        runner.SetPosition(Vec3(p.x, 0.0f, p.z));
        r->isJumping = false;
      });
}

void SwipeAndRunAction::Slide() {
  if (isSliding) return;
  isSliding = true;
  engine::PlayIfSet(feedbackSlide);
  Trigger("slide");
  float centreY = 0.0f;
  if (engine::CapsuleCollider* capsule = CapsulColl.Get()) {
    // Halving is undone by doubling in StandUp, so the isSliding guard matters: a height of 2 goes
    // to 1 and back to 2. The old centre height is handed to the routine because it can't be
    // worked out from the lowered capsule.
    capsule->SetHeight(capsule->Height() * 0.5f);
    centreY = capsule->Center().y;
    const Vec3 c = capsule->Center();
    capsule->SetCenter(Vec3(c.x, 0.3f, c.z));
  }
  StartRoutine(StandUp(centreY));
}

engine::TimedRoutine SwipeAndRunAction::StandUp(float centreY) {
  // Real time: a paused game still gets its runner back up.
  co_await engine::WaitRealSeconds{kSlideSeconds};
  if (engine::CapsuleCollider* capsule = CapsulColl.Get()) {
    capsule->SetHeight(capsule->Height() * 2.0f);
    const Vec3 c = capsule->Center();
    capsule->SetCenter(Vec3(c.x, centreY, c.z));
  }
  // Cleared even without a capsule, or the runner could not slide again.
  isSliding = false;
}

void SwipeAndRunAction::Step(float side, const char* trigger) {
  engine::PlayIfSet(feedbackLaneChange);
  Trigger(trigger);
  engine::ValueTween::BlendableMoveBy(Owner(), Vec3(side, 0.0f, 0.0f), 0.5f);
}
