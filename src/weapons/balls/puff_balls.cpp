/*
 * Plays the puff-ball part of a level: a character runs along a spline and stacks balls on its
 * back, then shoots them one by one from a blower. The classes are tied together mainly by
 * MMGameEvent: LOSEBALL drops the newest ball, and STOPPLAYER ends the run, unloads the stack and
 * loads the first shot. From then on BallShooting calls BallStacking directly, taking a material
 * and lowering NumOfBallsHolding. That count reaches -1 when a ball is asked for and none is left,
 * which marks the run as lost. Reused balls are reset on activation, so a shot must set its push
 * afterwards.
 */
#include "weapons/balls/puff_balls.h"

#include <cmath>

#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "hud/praise/praise.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/format.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "weapons/guns/guns.h"

namespace {

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

// A pooled copy of `t`, or null with the error the puff-ball family reports.
SceneObject* PooledBall(const engine::TemplatePtr& t) {
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  // No pool, an empty template and a name the pool cannot serve all end in null, so callers must
  // check. The callers also switch the copy on themselves.
  SceneObject* ball = pool != nullptr && t ? pool->GetPooledByName(t->name) : nullptr;
  if (ball == nullptr) {
    engine::Log::Error("No Weapon found with the Name: " + (t ? t->name : std::string()));
  }
  return ball;
}

// The renderer of child `index` of `ball`, or null.
engine::Renderer* ChildRenderer(const SceneObject& ball, std::size_t index) {
  return ball.ChildCount() > index ? ball.Child(index)->GetComponent<engine::Renderer>() : nullptr;
}

// `high` is the upper end of the random value handed to ShowText: 0.5 after a throw, 0.6 after a
// burst.
void Praise(float high) {
  if (EncouragingText* praise = EncouragingText::TryInstance()) {
    praise->ShowText(engine::Random::Range(0.0f, high));
  }
}

// The listeners in this file react to the same event: the runner dies, and the stack and the shot
// balls are removed.
void LoseRun() {
  engine::Log::Error("NO MORE BALLS");
  MMGameEvent::Trigger(names::GameOver, "Player");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PathFollower

PathFollower::PathFollower() {
  ListenTo<MMGameEvent>(this);
}

void PathFollower::OnFirstFrame() {
  engine::PrepareIfSet(FeedBackLoose);
  engine::PrepareIfSet(FeedBackHitObstacle);
  distanceTravelled = DistanceStartPoint;
  // A path that is already assigned still has to go through Follow, because that is where the
  // change listener is added.
  if (engine::SplinePath* path = pathCreator.Get()) Follow(path);
}

// Keeps at most one listener. The old one is removed before pathListener_ is overwritten, since
// its id would be lost otherwise. Null is allowed and leaves the runner without a path, so
// OnUpdate does nothing.
void PathFollower::Follow(engine::SplinePath* path) {
  if (engine::SplinePath* old = listenedPath_.Get()) old->RemoveChangedListener(pathListener_);
  pathCreator = path;
  listenedPath_ = path;
  if (path == nullptr) return;
  // The path may outlive the runner, so the callback holds a Ref and checks it instead of
  // capturing `this`.
  const engine::Ref<PathFollower> self(this);
  pathListener_ = path->AddChangedListener([self] {
    if (PathFollower* me = self.Get()) me->OnPathChanged();
  });
}

// listenedPath_ is separate from the public pathCreator, so the listener comes off the path it was
// added to even if pathCreator has been reassigned.
void PathFollower::OnDeactivate() {
  if (engine::SplinePath* old = listenedPath_.Get()) old->RemoveChangedListener(pathListener_);
  listenedPath_ = nullptr;
}

// Recomputes the distance from where the runner stands. On a reshaped or new path the old distance
// would mean another place, and the next update would make the runner jump there.
void PathFollower::OnPathChanged() {
  if (const engine::SplinePath* path = pathCreator.Get()) {
    distanceTravelled = path->GetClosestDistanceAlongPath(Owner().Position());
  }
}

void PathFollower::OnUpdate() {
  const engine::SplinePath* path = pathCreator.Get();
  if (!canRun || path == nullptr) return;
  // Progress is stored as a distance: at speed 5 a frame of 0.02 s adds 0.1. Beyond the end of the
  // path, endOfPathInstruction decides which point and rotation are used.
  distanceTravelled += Speed * engine::World::Get().DeltaTime();
  Owner().SetPosition(path->GetPointAtDistance(distanceTravelled, endOfPathInstruction));
  engine::Quat q = path->GetRotationAtDistance(distanceTravelled, endOfPathInstruction);
  // Without x and z only the turn about the vertical axis is left, so the runner does not tilt
  // with the slope of the path.
  if (RotationIgnoreXZ) {
    q.x = 0.0f;
    q.z = 0.0f;
  }
  Owner().SetRotation(q);
}

void PathFollower::OnContactEnter(const engine::Contact& contact) {
  const SceneObject* other = contact.gameObject.Get();
  if (other == nullptr || !other->CompareTag("Obstacle")) return;
  engine::PlayIfSet(FeedBackHitObstacle);
  // The event does the rest: BallStacking drops a ball, and OnMMEvent below sets the LoseBall
  // animation trigger.
  MMGameEvent::Trigger(names::LOSEBALL);
}

// Changes movement and the Blend value together so that they match: 0.5 while running, 0 when
// stopped. Movement still changes when there is no animator.
void PathFollower::Run(bool run, float blend) {
  canRun = run;
  if (engine::AnimationController* a = CharAnimator.Get()) a->SetFloat("Blend", blend);
}

void PathFollower::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  engine::AnimationController* anim = CharAnimator.Get();
  if (name == names::SectionCompleted) {
    Run(false, 0.0f);
    if (anim != nullptr) anim->SetTrigger("jumpUp");
  } else if (name == names::SectionStart) {
    const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance();
    const SceneObject* environment =
        builder != nullptr ? builder->CurrentLevelData.Enviroment.Get() : nullptr;
    // With no environment the runner keeps its old path. With an environment that holds no spline,
    // Follow gets null and the runner stays where it is.
    if (environment != nullptr) {
      Follow(environment->GetComponentInChildren<engine::SplinePath>());
    }
    // Has to come after Follow, because it measures along the new path: the runner goes on from
    // the point nearest to it, not from the distance reached in the last section.
    OnPathChanged();
    Run(true, 0.5f);
  } else if (name == names::GOPLAYER) {
    Run(true, 0.5f);
  } else if (name == names::GameOver) {
    canRun = false;
    if (anim != nullptr) anim->SetTrigger("Die");
    engine::PlayIfSet(FeedBackLoose);
  } else if (name == names::STOPPLAYER) {
    Run(false, 0.0f);
  } else if (name == names::LOSEBALL) {
    if (anim != nullptr) anim->SetTrigger("LoseBall");
  }
}

// ---------------------------------------------------------------------------------------------
// BallStacking

BallStacking::BallStacking() {
  ListenTo<MMGameEvent>(this);
}

void BallStacking::OnFirstFrame() {
  engine::PrepareIfSet(FeedBackPickUp);
  BallSizeTxtSet(false, true);
}

void BallStacking::BallSizeTxtSet(bool visible, bool reset) {
  engine::WorldTextLabel* label = TxtBallSize.Get();
  // The reset comes before the label check, so the count returns to zero even when no label is
  // set.
  if (reset) NumOfBallsHolding = 0;
  if (label == nullptr) return;
  label->Owner().SetActive(visible);
  label->SetText(engine::Format("{0}", NumOfBallsHolding));
  engine::ValueTween::ShakeScale(label->Owner(), 0.2f, Vec3(1.0f), 10, 90.0f, true);
}

// Null means a ball from the pool; a given ball is used as it is. If the pool has none, lastBall
// becomes null, InitBallSettings returns at once and the count does not rise.
void BallStacking::AddNewBall(SceneObject* newBallTrans) {
  SceneObject* ball = newBallTrans != nullptr ? newBallTrans : PooledBall(BallPrefab);
  if (ball != nullptr) {
    if (engine::Renderer* r = ChildRenderer(*ball, 0); r != nullptr && curMat) {
      r->SetSharedMaterials({curMat});
    }
    ball->SetActive(true);
    BallsHolding.emplace_back(ball);
  }
  lastBall = ball;
  InitBallSettings();
}

void BallStacking::InitBallSettings() {
  SceneObject* ball = lastBall.Get();
  if (ball == nullptr) return;
  ball->SetParent(BallHolderTransform.Get(), true);
  if (const SceneObject* first = FirstBallPosAndRot.Get()) {
    const Vec3& p = first->LocalPosition();
    // The height uses the count before it is raised: with an offset of 0.35 the first ball sits at
    // 0, the second at 0.35 and the third at 0.7. Only x and z come from the marker.
    ball->SetLocalPosition(Vec3(p.x, yOffSet * static_cast<float>(NumOfBallsHolding), p.z));
    ball->SetLocalRotation(first->LocalRotation());
  }
  ++NumOfBallsHolding;
  BallSizeTxtSet(true, false);
  StartRoutine(ReorderStack());
}

// Sends a small punch down the stack from the newest ball to the oldest, 0.05 s apart. Balls can
// be lost or removed during the waits, so the index is checked again and each ball is looked up
// fresh.
engine::TimedRoutine BallStacking::ReorderStack() {
  co_await engine::NextFrame{};
  for (std::size_t i = BallsHolding.size(); i-- > 0;) {
    if (i >= BallsHolding.size()) continue;  // the stack shrank meanwhile
    if (SceneObject* ball = BallsHolding[i].Get()) {
      engine::ValueTween::PunchScale(*ball, Vec3(0.2f), 0.1f, 10, 1.0f);
    }
    co_await engine::WaitSeconds{0.05f};
  }
}

// Takes the newest ball off the list and lowers the count with it, even if the object is already
// gone, so that the two stay in step. The ball is then thrown aside and released from the holder.
void BallStacking::LoseBall() {
  if (NumOfBallsHolding <= 0 || BallsHolding.empty()) return;
  SceneObject* ball = BallsHolding.back().Get();
  BallsHolding.pop_back();
  --NumOfBallsHolding;
  if (ball == nullptr) return;
  if (const SceneObject* end = TargetEndLocation.Get()) {
    engine::ValueTween::Jump(*ball, end->Position(), 3.0f, 1, 0.15f);
  }
  ball->SetParent(nullptr, true);
}

// Lands the balls from newest to oldest, each 0.5 higher than the last. With three balls, index 2
// lands at the base, index 1 at +0.5 and index 0 at +1.0. The balls stay in BallsHolding, because
// RemoveNextBall still needs them for their materials.
engine::TimedRoutine BallStacking::DeloadBalls() {
  co_await engine::NextFrame{};
  const SceneObject* end = TargetEndLocation.Get();
  Vec3 landing = end != nullptr ? end->Position() : Owner().Position();
  for (std::size_t i = BallsHolding.size(); i-- > 0;) {
    if (i >= BallsHolding.size()) continue;
    // Held as a Ref across the wait, since RemoveAllBalls may destroy the ball before it is
    // unparented.
    const engine::Ref<SceneObject> ref = BallsHolding[i];
    if (SceneObject* ball = ref.Get()) engine::ValueTween::Jump(*ball, landing, 3.0f, 1, 0.15f);
    co_await engine::WaitSeconds{0.05f};
    landing.y += 0.5f;
    if (SceneObject* ball = ref.Get()) ball->SetParent(nullptr, true);
  }
}

// Resets the list and the count together, which also brings a count of -1 back to 0 before the
// next run.
void BallStacking::RemoveAllBalls() {
  for (const auto& ref : BallsHolding) {
    if (SceneObject* ball = ref.Get()) engine::World::Get().Destroy(ball);
  }
  BallsHolding.clear();
  NumOfBallsHolding = 0;
}

// Switches off the oldest ball that is still active and returns its material, so the shot ball can
// take the same colour. The ball stays in the list, where being inactive marks it as used. The
// material is null if no ball or renderer is found.
engine::MaterialPtr BallStacking::RemoveNextBall() {
  engine::MaterialPtr material;
  for (const auto& ref : BallsHolding) {
    SceneObject* ball = ref.Get();
    if (ball == nullptr || !ball->ActiveSelf()) continue;
    ball->SetActive(false);
    if (const engine::Renderer* r = ChildRenderer(*ball, 0);
        r != nullptr && r->MaterialCount() > 0) {
      material = r->SharedMaterials().front();
    }
    break;
  }
  // Lowered even when no active ball was found: from 0 it goes to -1, and BallShooting reads a
  // negative count as having run out.
  --NumOfBallsHolding;
  BallSizeTxtSet(true, false);
  return material;
}

void BallStacking::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::CollectPuffBall) {
    int v = 0;
    // Values that are not numbers, and those of zero or less, are ignored, so entry 0 of BallMat
    // is never picked here. With four materials, 1 to 3 are accepted and 4 is logged as an error.
    if (!engine::TryParseInt(e.EventValue.str(), v) || v <= 0) return;
    if (static_cast<std::size_t>(v) >= BallMat.size()) {
      engine::Log::Error(engine::Format("BallStacking: no ball material {0}", v));
      return;
    }
    curMat = BallMat[static_cast<std::size_t>(v)];
    engine::PlayIfSet(FeedBackPickUp);
    AddNewBall(nullptr);
  } else if (name == names::LOSEBALL) {
    LoseBall();
  } else if (name == names::STOPPLAYER) {
    StartRoutine(DeloadBalls());
  } else if (name == names::SectionPrepare) {
    BallSizeTxtSet(false, true);
  } else if (name == names::SectionCompleted || name == names::GameOver ||
             name == names::GOPLAYER) {
    RemoveAllBalls();
  }
}

// ---------------------------------------------------------------------------------------------
// BallShooting

BallShooting::BallShooting() {
  ListenTo<MMGameEvent>(this);
}

void BallShooting::OnFirstFrame() {
  engine::PrepareIfSet(FeedBackGrow);
  engine::PrepareIfSet(FeedBackShoot);
}

int BallShooting::StackCount() const {
  const BallStacking* stack = BallStackingScript.Get();
  return stack != nullptr ? stack->NumOfBallsHolding : 0;
}

// Loads the next ball into the blower. The stack is charged first, so the count drops even if a
// later step gives up. On an early return CurrentBall and constFInDir still refer to the previous
// ball, which ThrowBallI makes use of.
void BallShooting::AddNewBall(SceneObject* newBallTrans) {
  ballSize = 0;
  BallStacking* stack = BallStackingScript.Get();
  const engine::MaterialPtr material = stack != nullptr ? stack->RemoveNextBall() : nullptr;
  // Zero is still fine here, as it means the ball just taken was the last one. With two balls the
  // calls leave 1, 0 and then -1, and the third one stops.
  if (StackCount() < 0) {
    engine::Log::Error("NO MORE BALLS");
    return;
  }
  // After "GameOver" the holder has no blower, and a blower may lack its ball holder.
  const TargetIKHandler* holder = TargetIKH.Get();
  const SceneObject* blower = holder != nullptr ? holder->CurWeapon.Get() : nullptr;
  SceneObject* shootingPos =
      blower != nullptr && blower->ChildCount() > 2 ? blower->Child(2) : nullptr;
  if (shootingPos == nullptr) {
    engine::Log::Error("BallShooting: the held blower has no ball holder (third child)");
    return;
  }
  SceneObject* ball = newBallTrans;
  if (ball == nullptr) {
    ball = PooledBall(PrefabBall);
    if (ball == nullptr) return;
    // The shot ball wears its material on its second child, while a stacked ball uses its first.
    if (engine::Renderer* r = ChildRenderer(*ball, 1); r != nullptr && material) {
      r->SetSharedMaterials({material});
    }
    // Activation resets the ball's ConstantForceInDir, so values for the shot must be written
    // after this point.
    ball->SetActive(true);
    allBallsShooted.emplace_back(ball);
  }
  CurrentBall = ball;
  constFInDir = ball->GetComponent<ConstantForceInDir>();
  ShootingPos = shootingPos;
  ball->SetParent(shootingPos, true);
  if (shootingPos->ChildCount() > 0) {
    const SceneObject* pose = shootingPos->Child(0);
    ball->SetLocalPosition(pose->LocalPosition());
    ball->SetLocalRotation(pose->LocalRotation());
  }
  blowingUp = true;
  // Starting at 1.0, above the default BlowRate of 0.5, makes the ball grow in the first frame of
  // a held touch; later steps wait the full 0.5 s.
  TimeFly = 1.0f;
}

void BallShooting::Grow() {
  engine::PlayIfSet(FeedBackGrow);
  TimeFly = 0.0f;
  // The limit is checked before growing, so a ball at 3.4 with a limit of 3.5 still gets its 0.2.
  // Past the limit the scale stays, but ballSize keeps counting.
  if (SceneObject* ball = CurrentBall.Get(); ball != nullptr && ball->LocalScale().x <= MaxScale) {
    engine::ValueTween::BlendableScaleBy(*ball, Vec3(0.2f), 0.2f);
  }
  ++ballSize;
  if (engine::WorldTextLabel* label = TxtBallSize.Get()) {
    label->Owner().SetActive(true);
    engine::ValueTween::Text(*label, ballSize, 0.1f);
  }
  // Marks the ball as being inflated, the state in which a spike can burst it.
  if (ConstantForceInDir* c = constFInDir.Get()) c->IsInGrowMode = true;
}

void BallShooting::OnUpdate() {
  if (!blowingUp || engine::Input::TouchCount() < 1) return;
  switch (engine::Input::GetTouch(0).phase) {
    case engine::TouchPhase::Stationary:
    case engine::TouchPhase::Moved:
      TimeFly += engine::World::Get().DeltaTime();
      if (TimeFly >= BlowRate) Grow();
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Canceled:
      // Cleared before the throw so that the next frames do not grow or throw the ball again;
      // AddNewBall sets it once another ball is loaded.
      blowingUp = false;
      if (ConstantForceInDir* c = constFInDir.Get()) c->IsInGrowMode = false;
      ThrowBall();
      break;
    case engine::TouchPhase::Began:
      break;
  }
}

void BallShooting::ThrowBall() {
  engine::Log::Info("Throw Ball");
  if (engine::WorldTextLabel* label = TxtBallSize.Get()) label->Owner().SetActive(false);
  Praise(0.5f);
  if (CurrentBall) StartRoutine(ThrowBallI(0.1f));
}

// Releases the ball, gives it one strong impulse, then hands over to the steady push and loads the
// next ball. The Refs are copied at the start because CurrentBall and constFInDir may change
// during the waits.
engine::TimedRoutine BallShooting::ThrowBallI(float delay) {
  // Other handlers may destroy the ball or its push while this waits: each step checks.
  const engine::Ref<SceneObject> ball = CurrentBall;
  const engine::Ref<ConstantForceInDir> push = constFInDir;
  engine::PlayIfSet(FeedBackShoot);
  co_await engine::WaitSeconds{delay};
  if (!ball) co_return;
  if (engine::PhysicsBody* body = ball->GetComponent<engine::PhysicsBody>()) {
    ball->SetParent(nullptr, true);
    co_await engine::WaitEndOfFrame{};
    if (!ball) co_return;
    // Fetched again, because the body may have been removed while the routine waited.
    body = ball->GetComponent<engine::PhysicsBody>();
    if (body != nullptr) {
      // A kinematic body ignores forces, so this has to come before the impulse. With power 10 and
      // an aim along z, the impulse is (0, 1, 10).
      body->SetKinematic(false);
      const SceneObject* aim = ParentTrans.Get();
      const Vec3 forward = aim != nullptr ? aim->Forward() : engine::kForward;
      body->AddForce(ShootPower * (forward + Vec3(0.0f, 0.1f, 0.0f)), engine::ForceMode::Impulse);
    }
  }
  co_await engine::WaitSeconds{0.2f};
  // Stopping here also keeps a ball destroyed by a section change or a new run from drawing
  // another one off the stack.
  if (!ball || !push) co_return;
  if (!push->hasExploded) {
    // Setting DirTrans is what starts the push in OnPhysicsStep. The force is two thirds of the
    // shot: about 6.67 for a power of 10. A burst ball gets none.
    push->DirTrans = ParentTrans;
    push->Force = ShootPower - ShootPower / 3.0f;
    push->BallSize = ballSize;
  }
  AddNewBall(nullptr);
  // If a new ball was loaded, this is that ball and its flag is clear. If the stack was empty, it
  // is still the ball just thrown, and if that one burst, CHECKBALLS ends the game.
  if (const ConstantForceInDir* held = constFInDir.Get(); held != nullptr && held->hasExploded) {
    MMGameEvent::Trigger(names::CHECKBALLS);
  }
}

void BallShooting::RemoveAllBalls() {
  for (const auto& ref : allBallsShooted) {
    if (SceneObject* ball = ref.Get()) engine::World::Get().Destroy(ball);
  }
  allBallsShooted.clear();
}

void BallShooting::NoMoreBalls() {
  LoseRun();
}

void BallShooting::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionCompleted || name == names::GameOver) {
    ballSize = 0;
    RemoveAllBalls();
  } else if (name == names::GOPLAYER) {
    isRunning = true;
    ballSize = 0;
    blowingUp = false;
    if (SceneObject* ball = CurrentBall.Get()) engine::World::Get().Destroy(ball);
    // Drops the ball that was loaded but not needed, so no throw can start from it in the new run.
    CurrentBall = nullptr;
  } else if (name == names::STOPPLAYER) {
    isRunning = false;
    if (StackCount() >= 1) {
      AddNewBall(nullptr);
    } else {
      NoMoreBalls();
    }
  } else if (name == names::CHECKBALLS) {
    // A negative count means a ball was asked for in vain; zero alone does not lose. While the
    // character runs the count may still rise, so the check is skipped.
    if (StackCount() < 0 && !isRunning) NoMoreBalls();
  }
}

// ---------------------------------------------------------------------------------------------
// ConstantForceInDir

void ConstantForceInDir::OnFirstFrame() {
  localRgb = GetComponent<engine::PhysicsBody>();
  engine::PrepareIfSet(FeedBackExpl);
  hasExploded = false;
}

void ConstantForceInDir::OnActivate() {
  DirTrans = nullptr;
  Force = 0.0f;
  TouchedChain = false;
  BallSize = 0;
  IsInGrowMode = false;
  hasExploded = false;
  if (engine::Collider* c = CollBall.Get()) c->SetEnabled(true);
  if (SceneObject* mesh = MeshObject.Get()) mesh->SetActive(true);
}

void ConstantForceInDir::OnPhysicsStep() {
  const SceneObject* dir = DirTrans.Get();
  engine::PhysicsBody* body = localRgb.Get();
  if (hasExploded || dir == nullptr || body == nullptr) return;
  // Force times the fixed time step, applied as an impulse, acts as a constant force whatever the
  // step length.
  body->AddForce(dir->Forward() * Force * engine::World::Get().FixedDeltaTime(),
                 engine::ForceMode::Impulse);
}

void ConstantForceInDir::OnContactEnter(const engine::Contact& contact) {
  // TouchedChain lets a ball report once; later contacts, even with spikes, are ignored.
  if (TouchedChain) return;
  const SceneObject* other = contact.gameObject.Get();
  if (other == nullptr) return;
  if (other->CompareTag("Spike") && IsInGrowMode) {
    // The ball is hidden and its collider disabled, but the object stays active, so the feedback
    // can play and BallShooting can still read hasExploded. OnActivate turns both on again.
    hasExploded = true;
    engine::Log::Info(" Coll with Spike ");
    if (engine::Collider* c = CollBall.Get()) c->SetEnabled(false);
    if (SceneObject* mesh = MeshObject.Get()) mesh->SetActive(false);
    engine::PlayIfSet(FeedBackExpl);
  } else if (other->CompareTag("Chain") || other->CompareTag("PuffBall")) {
    engine::Log::Info("BALL COLLIDING WITH: " + other->Name() + " " + engine::ToText(BallSize));
    TouchedChain = true;
    MMGameEvent::Trigger(names::ChainDoor, engine::ToText(BallSize));
  }
}

// ---------------------------------------------------------------------------------------------
// BallExplode

BallExplode::BallExplode() {
  ListenTo<MMGameEvent>(this);
}

void BallExplode::OnFirstFrame() {
  if (engine::WorldTextLabel* t = TxtMultiplyInfo.Get()) {
    t->SetText(engine::Format("{0}x", BallRings * BallExplodeCount));
  }
}

// Angle 0 points along +z and 90 along +x, so radius 2 at 90 degrees gives the centre plus (2, 0,
// 0). The result depends on the arguments alone, with no random part.
Vec3 BallExplode::RandomCircle(const Vec3& center, float radius, int angle) {
  const float a = glm::radians(static_cast<float>(angle));
  return center + Vec3(std::sin(a), 0.0f, std::cos(a)) * radius;
}

void BallExplode::OnContactEnter(const engine::Contact& contact) {
  const SceneObject* other = contact.gameObject.Get();
  if (hasExploded || other == nullptr || !other->CompareTag("PuffBall")) return;
  // Set before spawning, so the new puff balls touching this point cannot set off another burst.
  hasExploded = true;
  if (engine::WorldTextLabel* t = TxtMultiplyInfo.Get()) t->Owner().SetActive(false);
  Praise(0.6f);
  // Whole degrees between neighbours: 10 balls give 36. The check avoids dividing by zero. Ring j
  // has radius j, so two rings of 10 make up to 20 balls.
  const int step = BallExplodeCount > 0 ? 360 / BallExplodeCount : 0;
  const int templates = static_cast<int>(BallPrefabs.size());
  for (int j = 1; j <= BallRings; ++j) {
    for (int i = 0; i < BallExplodeCount; ++i) {
      engine::Log::Info(engine::Format("I:{0} J:{1}", i, j));
      if (templates == 0) continue;
      // The draw leaves out the last template.
      const int pick = engine::Random::Range(0, templates - 1);
      SceneObject* ball = PooledBall(BallPrefabs[static_cast<std::size_t>(pick)]);
      if (ball == nullptr) continue;
      // Placed before activation, so the ball does not appear where it was last used.
      ball->SetPosition(RandomCircle(Owner().Position(), static_cast<float>(j), step * i));
      ball->SetActive(true);
      BallsCreatedOnRuntime.emplace_back(ball);
    }
  }
  if (ApplyExplosionForce) StartRoutine(Expl(ExplosionDelay));
}

engine::TimedRoutine BallExplode::Expl(float delay) {
  co_await engine::WaitSeconds{delay};
  const Vec3 centre = Owner().Position();
  const int n = engine::Physics::OverlapSphere(centre, ForceRadius, found_, layerCheck,
                                               engine::QueryTriggers::Ignore);
  // The hits are copied into Refs because the loop waits a frame after each one: colliders may be
  // destroyed meanwhile, and found_ may be refilled.
  std::vector<engine::Ref<engine::Collider>> hits(found_.begin(), found_.begin() + n);
  for (const auto& ref : hits) {
    if (engine::Collider* c = ref.Get()) {
      if (engine::PhysicsBody* body = c->AttachedBody()) {
        body->SetKinematic(false);
        body->AddExplosionForce(ExplForce, centre, ForceRadius, UpForce);
      }
    }
    co_await engine::NextFrame{};
  }
}

void BallExplode::ClearAllBalls() {
  for (const auto& ref : BallsCreatedOnRuntime) {
    if (SceneObject* ball = ref.Get()) ball->SetActive(false);
  }
  // Switched off, they are free copies of the pool again: the list lets go of them.
  BallsCreatedOnRuntime.clear();
}

void BallExplode::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionCompleted || e.EventName == names::GameOver) ClearAllBalls();
}
