/*
 * Runs a race in which each racer advances along z while a tower of tubes grows under its body.
 * The parts of a racer do not call each other: they send game events carrying the name of the
 * racer's root object, and each listener compares that name with its own, so racers need distinct
 * root names. SectionPrepare puts movers, towers and ragdolls back to their starting state, and
 * SectionStart releases them and makes the track end announce its position. A crash or an
 * elimination then stops the mover and the tower of the racer it names.
 */
#include "characters/racers/tube_race.h"

#include <algorithm>

#include "flow/game_event_names.h"
#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/world.h"

using engine::SceneObject;
using engine::Vec3;
namespace names = GameEventNames;

namespace {

// Taken from the speed for a tube gained and given back for one lost, so three tubes cost 0.6 and
// losing one of them returns 0.2.
constexpr float kTubeSpeedStep = 0.2f;

bool IsOwn(const MMGameEvent& e, const engine::Ref<SceneObject>& root) {
  return e.EventValue == RacerName(root);
}

}  // namespace

// The search starts with the object itself, so a component placed on the root finds it as well.
SceneObject* FindRacerRoot(SceneObject& o) {
  for (SceneObject* p = &o; p != nullptr; p = p->Parent()) {
    if (p->GetComponent<RacerRoot>() != nullptr) return p;
  }
  return o.Root();
}

std::string RacerName(const engine::Ref<SceneObject>& root) {
  const SceneObject* r = root.Get();
  return r != nullptr ? r->Name() : std::string();
}

// ---------------------------------------------------------------------------------------------
// PlayerMove

PlayerMove::PlayerMove() {
  ListenTo<MMGameEvent>(this);
}

void PlayerMove::OnCreate() {
  localTrans = OwnerPtr();
  rootTrans = FindRacerRoot(Owner());
  // Position and speed are recorded before the race changes them; SectionPrepare goes back to
  // these values.
  startingPos = Owner().Position();
  initialSpeed = Speed;
  engine::PrepareIfSet(BoostFeedback, &Owner());
}

void PlayerMove::OnUpdate() {
  SceneObject* self = localTrans.Get();
  if (Stop || self == nullptr) return;
  step = Speed * engine::Time::deltaTime();
  self->SetPosition(engine::MoveTowards(self->Position(), endPos, step));
  // Only z counts, because the target takes its x and y from the racer. The last step lands on the
  // target instead of passing it, so the small tolerance is enough to detect arrival.
  dist = std::abs(self->Position().z - TargetPos.z);
  if (dist < 0.001f) {
    MMGameEvent::Trigger(names::LASTHOLE, RacerName(rootTrans));
    Stop = true;
  }
  if (auto* gui = Korvani::Tools::GUIManager::TryInstance()) {
    // Computer racers fill their bars under their own names, so that the ranking sees them.
    gui->UpdateHealthBar(self->Position().z, -10.0f, TargetPos.z,
                         isAI ? RacerName(rootTrans) : std::string("Player1"));
  }
}

void PlayerMove::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    Stop = false;
    inBoostMode = false;
  } else if (e.EventName == names::SectionPrepare) {
    Stop = true;
    // A boost still running would take its amount from the reset speed.
    if (boost_) StopRoutine(boost_);
    // The handle is cleared so that a later SectionPrepare does not stop a routine that is already
    // gone.
    boost_ = {};
    inBoostMode = false;
    Owner().SetPosition(startingPos);
    // This also undoes the slowdown of all tubes at once; the tower takes them back without
    // sending LostTube for each.
    Speed = initialSpeed;
  } else if (e.EventName == names::GameOver || e.EventName == names::ELEMINATE) {
    // An eliminated racer is out of the race.
    if (IsOwn(e, rootTrans)) Stop = true;
  } else if (e.EventName == names::TargetPos) {
    const Vec3 at = Owner().Position();
    // Keeping the racer's own x and y makes the path a straight line in its lane. The stop lies 2
    // short of the track end: an end at z 50 gives a target at z 48.
    TargetPos = endPos = Vec3(at.x, at.y, e.EventPos.z - 2.0f);
  } else if (e.EventName == names::BOOST) {
    // A second pad during a boost is ignored; it neither adds speed nor prolongs the boost.
    if (IsOwn(e, rootTrans) && !inBoostMode) boost_ = StartRoutine(BoostRoutine());
  } else if (e.EventName == names::ADDTUBE) {
    if (IsOwn(e, rootTrans)) Speed -= kTubeSpeedStep;
  } else if (e.EventName == names::LostTube) {
    if (IsOwn(e, rootTrans)) Speed += kTubeSpeedStep;
  }
}

// Adds BoostAmount at once, holds it for BoostDuration, then takes the same amount away evenly
// over BoostSlowdown.
engine::TimedRoutine PlayerMove::BoostRoutine() {
  inBoostMode = true;
  Speed += BoostAmount;
  engine::PlayIfSet(BoostFeedback);
  co_await engine::WaitSeconds{BoostDuration};
  // Read after the wait, so tubes gained or lost while the boost was held stay counted.
  const float v = Speed;
  float elapsed = 0.0f;
  for (;;) {
    elapsed += engine::Time::deltaTime();
    // The share of the boost already removed. With an amount of 4 and a slowdown of 0.5 s, a speed
    // of 5 is down to 3 after 0.25 s and to 1 at the end. A slowdown of zero removes everything in
    // one step and avoids the division.
    const float k = BoostSlowdown > 0.0f ? std::min(1.0f, elapsed / BoostSlowdown) : 1.0f;
    Speed = v - BoostAmount * k;
    if (k >= 1.0f) break;
    co_await engine::NextFrame{};
  }
  // From here the next pad is accepted again.
  inBoostMode = false;
  if (engine::FeedbackPlayer* f = BoostFeedback.Get()) f->Stop();
  boost_ = {};
}

// ---------------------------------------------------------------------------------------------
// PlayerAddNewTube

PlayerAddNewTube::PlayerAddNewTube() {
  ListenTo<MMGameEvent>(this);
}

void PlayerAddNewTube::OnFirstFrame() {
  localDelay = delayAdd;
  notReady = true;
  rootTrans = FindRacerRoot(Owner());
  if (const engine::PhysicsBody* body = mainTubeTrans.Get()) newPos = body->Owner().LocalPosition();
  engine::PrepareIfSet(AddNewFeedback, &Owner());
}

// All lookups come before the first change, so a false return leaves the tower, the count and the
// body as they were.
bool PlayerAddNewTube::AddTube() {
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* parent = parentTubes.Get();
  if (pool == nullptr || parent == nullptr || prefabTube == nullptr) return false;
  SceneObject* tube = pool->GetPooledObjectByName(prefabTube->name);
  if (tube == nullptr) return false;
  const Vec3 q =
      parent->ChildCount() > 0 ? parent->Children().front()->LocalPosition() : Vec3(0.0f);
  // The front child is the latest tube, as each new one is put at index 0. On an empty parent the
  // first tube sits at 0.25 with the body at 0.75; the second goes to 0.75 and lifts the body to
  // 1.25.
  vZero = Vec3(q.x, q.y + (numOfTubes == 0 ? 0.25f : 0.5f), q.z);
  newPos = Vec3(q.x, vZero.y + 0.5f, q.z);
  if (engine::PhysicsBody* body = mainTubeTrans.Get()) {
    // Lifted through the new tube within one frame, then resting on it by contact again.
    body->SetDetectCollisions(false);
    body->SetKinematic(true);
    body->Owner().SetLocalPosition(newPos);
    body->SetDetectCollisions(true);
    body->SetKinematic(false);
  }
  tube->SetParent(parent, false);
  // The local position is set after parenting, since it is measured from the new parent.
  tube->SetLocalPosition(vZero);
  tube->SetLocalRotation(engine::Identity());
  tube->SetSiblingIndex(0);
  // Activated last, so the tube appears in its final place.
  tube->SetActive(true);
  newTube = tube;
  // Remembered apart from the hierarchy, so ReturnTubes finds the tube even if it has left the
  // tower.
  placed_.emplace_back(tube);
  ++numOfTubes;
  // The racer's PlayerMove answers this by slowing down.
  MMGameEvent::Trigger(names::ADDTUBE, RacerName(rootTrans));
  return true;
}

void PlayerAddNewTube::ReturnTubes() {
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* home = pool != nullptr ? pool->parentPooledObj.Get() : nullptr;
  for (const auto& ref : placed_) {
    SceneObject* tube = ref.Get();
    if (tube == nullptr) continue;
    // A knocked-off tube may be falling still: it goes back as the pool handed it out.
    if (engine::PhysicsBody* body = tube->GetComponent<engine::PhysicsBody>()) {
      body->SetKinematic(true);
    }
    tube->SetActive(false);
    tube->SetParent(home, false);
  }
  // Forgotten once returned; otherwise a later reset could take back a tube the pool has since
  // given to another racer.
  placed_.clear();
}

void PlayerAddNewTube::OnUpdate() {
  // A dynamic body keeps its world pose when its racer moves on: it is carried along over the
  // tower here and keeps its height, which its contact with the top tube gives it.
  if (engine::PhysicsBody* body = mainTubeTrans.Get(); body != nullptr && !body->IsKinematic()) {
    SceneObject& o = body->Owner();
    const Vec3 local = o.LocalPosition();
    // Written only when the body has drifted sideways or along the track, so a body in place is
    // left to physics.
    if (local.x != newPos.x || local.z != newPos.z) {
      o.SetLocalPosition(Vec3(newPos.x, local.y, newPos.z));
    }
  }
  if (isAI || notReady || numOfTubes == maxTube) return;
  if (localDelay > 0.0f) {
    localDelay -= engine::Time::deltaTime();
    // The frame that ends the delay takes a press: a tap every half second adds a tube each.
    if (localDelay > 0.0f) return;
  }
  // The delay restarts only when a tube was really added; if the pool has none free, the next tap
  // may try again at once.
  if (engine::Input::GetMouseButtonDown(0) && AddTube()) {
    engine::PlayIfSet(AddNewFeedback);
    localDelay = delayAdd;
  }
}

// Waits a random 0.3 to 1.5 s, adds a small batch spaced by delayAdd, and repeats. notReady is
// looked at again after the waits because the racer may have been stopped meanwhile.
engine::TimedRoutine PlayerAddNewTube::ComputerRoutine() {
  if (notReady) co_return;
  for (;;) {
    float wait = engine::Random::Range(0.3f, 1.5f);
    while (wait > 0.0f) {
      co_await engine::NextFrame{};
      wait -= engine::Time::deltaTime();
    }
    if (notReady) co_return;
    if (numOfTubes < maxTube && Owner().ActiveInHierarchy()) {
      const int batch = engine::Random::Range(1, 3);
      for (int i = 0; i < batch; ++i) {
        AddTube();
        co_await engine::WaitSeconds{delayAdd};
      }
      if (notReady) co_return;
    }
  }
}

void PlayerAddNewTube::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    numOfTubes = 0;
    // Must be cleared before the computer routine starts, as that routine ends at once while it is
    // set.
    notReady = false;
    vZero = Vec3(0.0f);
    if (isAI) StartRoutine(ComputerRoutine());
    if (engine::PhysicsBody* body = mainTubeTrans.Get()) body->SetKinematic(false);
  } else if (e.EventName == names::SectionPrepare) {
    numOfTubes = 0;
    notReady = true;
    vZero = Vec3(0.0f);
    // The last attempt's tubes would otherwise stay stacked (or lie on the track) and the new
    // tower would start on top of them.
    ReturnTubes();
    if (engine::PhysicsBody* body = mainTubeTrans.Get()) {
      body->SetKinematic(true);
      SceneObject& o = body->Owner();
      // newPos is also the place OnUpdate holds the body to, so it has to follow the reset or the
      // body would be pulled back.
      newPos = Vec3(o.LocalPosition().x, 0.25f, 0.0f);
      o.SetLocalPosition(newPos);
      o.SetLocalRotation(engine::Identity());
    }
  } else if (e.EventName == names::LostTube) {
    if (IsOwn(e, rootTrans)) --numOfTubes;
  } else if (e.EventName == names::GameOver || e.EventName == names::ELEMINATE) {
    // An eliminated racer stands still: its tower stops growing too.
    if (IsOwn(e, rootTrans)) notReady = true;
  }
}

// ---------------------------------------------------------------------------------------------
// PlayerCheckCol

PlayerCheckCol::PlayerCheckCol() {
  ListenTo<MMGameEvent>(this);
}

void PlayerCheckCol::OnFirstFrame() {
  rootTrans = FindRacerRoot(Owner());
}

void PlayerCheckCol::OnTriggerEnter(engine::Collider& other) {
  if (isDead) return;
  SceneObject& o = other.Owner();
  if (o.CompareTag("Finish")) {
    // The flag marks a finished racer as well as a crashed one, so whatever it touches afterwards
    // no longer counts until the next SectionPrepare.
    isDead = true;
    MMGameEvent::Trigger(names::CROSSEDLINE, Owner().Position());
    return;
  }
  if (o.CompareTag("Player")) return;
  isDead = true;
  for (const auto& ik : Iks) {
    // The solvers are switched off before the ragdoll takes over, so they do not keep posing the
    // limbs.
    if (engine::IkChainSolver* s = ik.Get()) s->SolverOn = false;
  }
  if (RagdollScript* ragdoll = RagDoll.Get()) {
    ragdoll->shooter = &o;
    ragdoll->ShootMe(HeadRagDoll.Get(), 1);
  }
  MMGameEvent::Trigger(names::GameOver, RacerName(rootTrans));
}

void PlayerCheckCol::OnMMEvent(MMGameEvent e) {
  if (e.EventName != names::SectionPrepare) return;
  isDead = false;
  for (const auto& ik : Iks) {
    if (engine::IkChainSolver* s = ik.Get()) s->SolverOn = true;
  }
  if (RagdollScript* ragdoll = RagDoll.Get()) {
    // The ragdoll's object is made active before it is reset, in case it was switched off after
    // the fall.
    ragdoll->Owner().SetActive(true);
    ragdoll->ResetRagdoll();
  }
}

// ---------------------------------------------------------------------------------------------
// PlayerCheckGO

PlayerCheckGO::PlayerCheckGO() {
  ListenTo<MMGameEvent>(this);
}

void PlayerCheckGO::OnFirstFrame() {
  engine::PrepareIfSet(feedBackDeath, &Owner());
}

void PlayerCheckGO::OnMMEvent(MMGameEvent e) {
  // The racer's own parts already stop on the elimination; this turns it into a GameOver for
  // "Player", the value used for the human player's defeat.
  if (e.EventName != names::ELEMINATE || !(e.EventValue == "Player1")) return;
  engine::Log::Info("Player Death:");
  engine::PlayIfSet(feedBackDeath);
  MMGameEvent::Trigger(names::GameOver, "Player");
}

// ---------------------------------------------------------------------------------------------
// AnimHelper

AnimHelper::AnimHelper() {
  ListenTo<MMGameEvent>(this);
}

void AnimHelper::OnFirstFrame() {
  rootTrans = FindRacerRoot(Owner());
}

void AnimHelper::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::CROSSEDLINE || e.EventName == names::LASTHOLE) {
    if (hasWon) return;
    // Set before the name is compared, so the first finish closes the contest for every helper
    // that hears it, and a later LASTHOLE plays nothing until the next SectionStart.
    hasWon = true;
    if (IsOwn(e, rootTrans) && anim) anim->SetTrigger(VictoryAnim);
  } else if (e.EventName == names::BOOST) {
    // A boost plays the same animation but leaves hasWon alone, so it can repeat during a race.
    if (IsOwn(e, rootTrans) && anim) anim->SetTrigger(VictoryAnim);
  } else if (e.EventName == names::SectionStart) {
    hasWon = false;
  }
}

// ---------------------------------------------------------------------------------------------
// TrackEnd

TrackEnd::TrackEnd() {
  ListenTo<MMGameEvent>(this);
}

// The position is sent at every start, and each PlayerMove then combines it with the x and y it
// has at that moment.
void TrackEnd::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart)
    MMGameEvent::Trigger(names::TargetPos, Owner().Position());
}
