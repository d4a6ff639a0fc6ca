/*
 * Runs the player's placed rockets, the bombs dropped from a holder and the missiles that steer
 * towards a target. The parts talk through game events: attaching a rocket raises CANADDNEWROCKET,
 * which lets the manager hand out the next, and a press and release of the pointer become
 * PREPAREBOMB and RELEASEBOMB. Placed rockets come from the section pool and are limited by a
 * budget, while bombs and launched missiles come from the general pool by prefab name. A bomb has
 * to be prepared before it is released, because that step fetches the body the release pushes. The
 * missile types need no such order and steer on their own each step.
 */
#include "weapons/bombs/rockets.h"

#include <algorithm>
#include <string>

#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "hud/praise/praise.h"
#include "platform/camera/camera.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/projectile_limit.h"
#include "platform/random.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;
using Korvani::Tools::GUIManager;

namespace {

void ShowObject(SceneObject* o, bool shown) {
  if (o != nullptr) o->SetActive(shown);
}

// Switches the control's whole object, which is more than making it non-interactable as Add does
// with its button.
template <class C>
void ShowControl(const engine::Ref<C>& control, bool shown) {
  if (C* c = control.Get()) ShowObject(c->OwnerPtr(), shown);
}

// The lookup goes by the prefab's name, so the pool must know the object under that same name. A
// missing pool and an unset prefab both give null, like an exhausted pool, and callers handle the
// three alike.
SceneObject* FromGeneralPool(const engine::TemplatePtr& prefab) {
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  return pool != nullptr && prefab ? pool->GetPooledObjectByName(prefab->name) : nullptr;
}

// A pooled bomb hung in `holder` with its pose, switched on; null without one or the other.
SceneObject* HangBomb(const engine::TemplatePtr& prefab, SceneObject* holder) {
  SceneObject* next = holder != nullptr ? FromGeneralPool(prefab) : nullptr;
  if (next == nullptr) return nullptr;
  next->SetPosition(holder->Position());
  next->SetRotation(holder->Rotation());
  next->SetParent(holder, true);
  // Switched on last, so whatever runs on activation finds the bomb already in place below its
  // holder.
  next->SetActive(true);
  return next;
}

// Turns `body` towards `target` by at most `degrees`, straight onto it when closer.
void TurnTowards(engine::PhysicsBody& body, const SceneObject* target, float degrees) {
  if (target == nullptr) return;
  const Vec3 to = target->Position() - body.Position();
  // Closer than about 0.0001 units there is no usable direction, and normalizing would divide by
  // almost zero; the body keeps its rotation.
  if (glm::dot(to, to) < 1e-8f) return;
  const engine::Quat look = engine::LookRotation(glm::normalize(to), engine::kUp);
  // The limit applies per call. At 3 degrees, a target 90 degrees to the side takes about 30
  // physics steps to face.
  body.MoveRotation(engine::RotateTowards(body.Rotation(), look, degrees));
}

void Praise(float from, float to) {
  if (auto* praise = EncouragingText::TryInstance()) {
    praise->ShowTextNoAnimator(engine::Random::Range(from, to));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RocketManager

RocketManager::RocketManager() {
  ListenTo<MMGameEvent>(this);
}

void RocketManager::OnCreate() {
  // MaxRocketLevel doubles as the running balance and is spent by Add, so the authored value is
  // put aside for the next SectionPrepare.
  budget_ = MaxRocketLevel;
}

void RocketManager::ShowBudget() const {
  GUIManager* hud = GUIManager::TryInstance();
  if (hud == nullptr) return;
  if (engine::TextLabel* text = hud->ROCKETAVAILABLETEXT.Get()) {
    text->SetText(std::to_string(MaxRocketLevel));
  }
}

// Hands out one rocket at a time. CanAddNew drops once a rocket is out and rises again when the
// reticle attaches it, when it is removed or when a section is prepared.
void RocketManager::Add() {
  if (!CanAddNew) return;
  GUIManager* hud = GUIManager::TryInstance();
  // The button is disabled on the first request after the budget is spent, not at the moment the
  // last rocket is taken.
  if (MaxRocketLevel <= 0) {
    if (hud != nullptr) {
      if (engine::Button* add = hud->ROCKETADDBTN.Get()) add->SetInteractable(false);
    }
    return;
  }
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  SceneObject* rocket =
      pool != nullptr && PrefabRocket ? pool->GetPooledByName(PrefabRocket->name) : nullptr;
  if (rocket != nullptr) {
    rocket->SetPosition(Vec3(0.0f));
    rocket->SetParent(nullptr, true);
    rocket->SetActive(true);
    AllRocketsAdded.emplace_back(rocket);
    CanAddNew = false;
  } else {
    engine::Log::Warning(Owner().Name() + ": the section pool has no free rocket");
  }
  --MaxRocketLevel;
  ShowBudget();
  // Confirm and remove make sense only with a rocket out, so an empty list leaves them as they
  // are.
  if (hud != nullptr && !AllRocketsAdded.empty()) {
    ShowControl(hud->ROCKETCONFIRMBTN, true);
    ShowControl(hud->ROCKETREMOVEBTN, true);
  }
}

// Works from the newest rocket backwards and pays one back into the budget. The buttons for
// confirming and removing are hidden by the next call that finds the list empty.
void RocketManager::Remove() {
  GUIManager* hud = GUIManager::TryInstance();
  if (AllRocketsAdded.empty()) {
    if (hud != nullptr) {
      ShowControl(hud->ROCKETCONFIRMBTN, false);
      ShowControl(hud->ROCKETREMOVEBTN, false);
    }
    engine::Log::Info("ALL REMOVED ALREADY");
  } else {
    engine::Destroy(AllRocketsAdded.back().Get());
    AllRocketsAdded.pop_back();
    ++MaxRocketLevel;
    ShowBudget();
    if (hud != nullptr) {
      // After the refund at least one rocket is affordable, so the button that Add may have
      // disabled works again.
      if (engine::Button* add = hud->ROCKETADDBTN.Get()) add->SetInteractable(true);
    }
  }
  // The rocket just removed may be one that was never attached. Its release would have reopened
  // the gate, so without this line no further rocket could be added.
  CanAddNew = true;
}

void RocketManager::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  GUIManager* hud = GUIManager::TryInstance();
  if (name == names::SectionPrepare) {
    // A retry has the whole budget again.
    MaxRocketLevel = budget_;
    // Forgets the handles without destroying the objects behind them.
    AllRocketsAdded.clear();
    CanAddNew = true;
  } else if (name == names::SectionStart) {
    ShowBudget();
    if (hud == nullptr) return;
    ShowControl(hud->ROCKETCONFIRMBTN, false);
    ShowControl(hud->ROCKETREMOVEBTN, false);
    ShowControl(hud->ROCKETBOOSTBTN, false);
    ShowControl(hud->ROCKETRETRYBTN, false);
    if (engine::Button* add = hud->ROCKETADDBTN.Get()) {
      add->SetInteractable(true);
      ShowObject(add->OwnerPtr(), true);
      // The parent is switched on too, because an active button below an inactive parent stays
      // hidden.
      ShowObject(add->Owner().Parent(), true);
    }
  } else if (name == names::ROCKETADD) {
    Add();
  } else if (name == names::ROCKETREMOVE) {
    Remove();
  } else if (name == names::CANADDNEWROCKET) {
    CanAddNew = true;
  } else if (name == names::SectionCompleted || name == names::GameOver) {
    if (hud != nullptr) ShowControl(hud->ROCKETBOOSTBTN, false);
    // The two outcomes draw from separate ranges, up to 0.6 for a completed section and from 0.62
    // for a lost one, so their praise values never overlap.
    if (name == names::SectionCompleted) {
      Praise(0.0f, 0.6f);
    } else {
      Praise(0.62f, 1.0f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// MoveTargetReticle

MoveTargetReticle::MoveTargetReticle() {
  ListenTo<MMGameEvent>(this);
}

void MoveTargetReticle::OnCreate() {
  CanMove = true;
  engine::PrepareIfSet(FeedBackPushRocket);
  engine::PrepareIfSet(FeedBackReleaseFinger);
  engine::PrepareIfSet(FeedBackPressFinger);
}

void MoveTargetReticle::ShowMaterial(const engine::MaterialPtr& material) {
  for (const auto& ref : RocketRendere) {
    // Three slots get the same material, so the model changes its look as a whole.
    if (engine::Renderer* r = ref.Get()) r->SetSharedMaterials({material, material, material});
  }
}

void MoveTargetReticle::SetNotAllowedMaterial() {
  ShowMaterial(MaterialNotAllowed);
}
void MoveTargetReticle::SetMoveMaterial() {
  ShowMaterial(MaterialMove);
}
void MoveTargetReticle::SetNormalMaterial() {
  ShowMaterial(MaterialNormal);
}

void MoveTargetReticle::SetRendererActive(bool active) {
  for (const auto& ref : RocketRendere) {
    if (engine::Renderer* r = ref.Get()) r->SetEnabled(active);
  }
}

// Turns the first touch into the stages of placing: press, drag, release. Once CanMove is false,
// after attaching or confirming, touches are ignored until SectionStart.
void MoveTargetReticle::OnUpdate() {
  if (!CanMove || engine::Input::TouchCount() < 1 || !m_TransToMove) return;
  curTouch = engine::Input::GetTouch(0);
  switch (curTouch.phase) {
    case engine::TouchPhase::Began:
      // A tap that never moves must not attach to the surface of an earlier drag, so both handles
      // are cleared at the press.
      lastTrans.Reset();
      attachedBody.Reset();
      engine::PlayIfSet(FeedBackPressFinger);
      break;
    case engine::TouchPhase::Moved:
      Drag();
      break;
    case engine::TouchPhase::Ended:
    // A touch cancelled by the system counts as a release and attaches the rocket if its last
    // surface was accepted.
    case engine::TouchPhase::Canceled:
      Release();
      break;
    default:
      break;
  }
}

void MoveTargetReticle::Drag() {
  // The ray starts yOffset pixels from the finger, so the mount appears there and not under the
  // touch itself.
  touchPosition = Vec3(curTouch.position.x, curTouch.position.y + yOffset, 0.0f);
  const engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) return;
  const engine::Ray ray = camera->ScreenPointToRay(touchPosition);
  // On a miss the mount keeps the pose of the last hit; only the material changes.
  if (!engine::Physics::Raycast(ray.origin, ray.direction, hit, engine::Physics::kInfinity,
                                layerMask)) {
    SetNotAllowedMaterial();
    return;
  }
  SceneObject& mount = *m_TransToMove;
  mount.SetParent(nullptr, true);
  // Turns the owner's forward axis onto the inverted surface normal, so the mount points into the
  // surface: on a floor with normal (0, 1, 0) it faces (0, -1, 0). Boost later pushes along this
  // same axis.
  mount.SetRotation(engine::FromToRotation(Owner().Forward(), -hit.normal) * Owner().Rotation());
  mount.SetPosition(hit.point);
  newPos = hit.point;
  SceneObject* surface = hit.Object();
  const bool refused = surface == nullptr ||
                       std::any_of(TagsCantAttach.begin(), TagsCantAttach.end(),
                                   [&](const std::string& t) { return surface->CompareTag(t); });
  // The mount has already moved to the hit point, so the player sees the refusal where the finger
  // points. Clearing the handles is what stops Release from attaching there.
  if (refused) {
    SetNotAllowedMaterial();
    lastTrans.Reset();
    attachedBody.Reset();
  } else {
    SetMoveMaterial();
    lastTrans = surface;
    // Null for a surface without a body. The rocket can still be attached, but Boost then plays
    // its feedback without pushing anything.
    attachedBody = hit.body;
  }
}

// Relies on OnUpdate having checked m_TransToMove. With no accepted surface CanMove stays true, so
// the player can take hold again and no new rocket is handed out yet.
void MoveTargetReticle::Release() {
  if (SceneObject* surface = lastTrans.Get()) {
    SetNormalMaterial();
    // As a child of the surface, the rocket follows it when it moves.
    m_TransToMove->SetParent(surface, true);
    CanMove = false;
    MMGameEvent::Trigger(names::CANADDNEWROCKET);
  } else {
    SetNotAllowedMaterial();
  }
  engine::PlayIfSet(FeedBackReleaseFinger);
}

void MoveTargetReticle::PushRocket() {
  engine::Log::Info("PUSH ROCKET .." + Owner().Name() +
                    " .. IsBoosting: " + (isBoosting ? "True" : "False"));
  // A toggle: the first FIREROCKET starts the boost, the next one stops it. The routine isn't
  // cancelled but sees the flag and ends by itself.
  isBoosting = !isBoosting;
  if (isBoosting) StartRoutine(Boost());
}

engine::TimedRoutine MoveTargetReticle::Boost() {
  co_await engine::WaitFrames{1};
  while (true) {
    if (!isBoosting) {
      engine::Log::Info("BOOST STOPPED");
      co_return;
    }
    engine::Log::Info("BOOOOST");
    engine::PlayIfSet(FeedBackPushRocket);
    if (engine::PhysicsBody* body = attachedBody.Get()) {
      if (const SceneObject* mount = m_TransToMove.Get()) {
        // The push acts at the mount, so a rocket attached off centre also makes the body spin.
        body->AddForceAtPosition(PushForce * mount->Forward(), mount->Position(),
                                 engine::ForceMode::Impulse);
      }
    }
    co_await engine::WaitFrames{1};
    // A local copy: the tuned interval stays as authored.
    float left = CooldownDuration;
    // Counts down frame by frame so that a stop is noticed early instead of after the whole
    // interval. With a cooldown of 1 s and frames of 0.25 s, four waits here and the one before
    // give an impulse every five frames.
    do {
      left -= engine::Time::deltaTime();
      co_await engine::WaitFrames{1};
    } while (left > 0.0f && isBoosting);
  }
}

void MoveTargetReticle::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionStart) {
    CanMove = true;
  } else if (name == names::SectionCompleted) {
    CanMove = false;
    // Ends a running boost at its next check; CanMove alone would only block dragging.
    isBoosting = false;
  } else if (name == names::ROCKETCONFIRM) {
    CanMove = false;
  } else if (name == names::FIREROCKET) {
    PushRocket();
  }
}

// ---------------------------------------------------------------------------------------------
// BombReleaseAutFly

BombReleaseAutFly::BombReleaseAutFly() {
  ListenTo<MMGameEvent>(this);
}

void BombReleaseAutFly::OnFirstFrame() {
  engine::PrepareIfSet(FeedBackReleaseBomb, &Owner());
  const GUIManager* hud = GUIManager::TryInstance();
  // The number of icons is also the number of bombs per round: three icons start the cooldown with
  // the third throw. Without a HUD it is 0, so a single throw is enough.
  bombSlots = hud != nullptr ? static_cast<int>(hud->HudBulletsYellow.size()) : 0;
}

void BombReleaseAutFly::PrePareBomb() {
  SceneObject* holder = bombHolder.Get();
  // The bomb still held hangs on for the next release.
  if (SceneObject* held = bomb.Get(); held != nullptr && holder != nullptr &&
                                      held->ActiveInHierarchy() && held->Parent() == holder) {
    return;
  }
  bomb = HangBomb(prefabBomb, holder);
  // The body belonged to the bomb just replaced. It stays empty until PREPAREBOMB looks it up on
  // the new one.
  bombRgb.Reset();
  if (!bomb)
    engine::Log::Warning(Owner().Name() + ": no pooled bomb or no holder; nothing to drop");
}

engine::TimedRoutine BombReleaseAutFly::DelayedStart() {
  co_await engine::WaitSeconds{1.0f};
  isReadyToThrow = true;
}

void BombReleaseAutFly::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  GUIManager* hud = GUIManager::TryInstance();
  auto showReady = [hud](bool shown) {
    if (hud != nullptr) ShowControl(hud->BombUIReady, shown);
  };
  if (name == names::SectionStart) {
    // A new section hangs a bomb at once but doesn't allow throwing it before READYTOBOMB.
    isReadyToThrow = false;
    PrePareBomb();
    bombThrown = 0;
    coolDownActive = false;
    showReady(false);
  } else if (name == names::READYTOBOMB) {
    isReadyToThrow = true;
    showReady(true);
    engine::Log::Info(
        engine::Format("<Color=RED> READYTOBOMB: {0} </Color>", isReadyToThrow ? "True" : "False"));
  } else if (name == names::PLANEHITTED || name == names::GOODFLY) {
    // nextFiretime isn't touched, so this cooldown ends on the first update past the old mark and
    // resets the throw count. Throwing still stays off until READYTOBOMB.
    coolDownActive = true;
    isReadyToThrow = false;
    showReady(false);
  } else if (name == names::PREPAREBOMB) {
    SceneObject* held = bomb.Get();
    bombRgb = held != nullptr ? held->GetComponent<engine::PhysicsBody>() : nullptr;
  } else if (name == names::RELEASEBOMB) {
    engine::PlayIfSet(FeedBackReleaseBomb);
    SceneObject* held = bomb.Get();
    engine::PhysicsBody* body = bombRgb.Get();
    // Both are needed, so a release with no press before it leaves the bomb hanging, and
    // PrePareBomb below then keeps it.
    if (held != nullptr && body != nullptr) {
      held->SetParent(nullptr, true);
      // Has to come before the impulse, since a kinematic body doesn't react to forces.
      body->SetKinematic(false);
      // EventPos carries a direction here, not a place: OnUpdate sends the holder's forward axis.
      // With forward (0, 0, 1), a zOffset of 2, a bombSpeed of 10 and the holder upright, the
      // impulse is (0, -10, 3).
      bombDirection = e.EventPos + Vec3(0.0f, 0.0f, zOffset);
      const SceneObject* holder = bombHolder.Get();
      const Vec3 up = holder != nullptr ? holder->Up() : engine::kUp;
      const Vec3 at = holder != nullptr ? holder->Position() : held->Position();
      body->AddForceAtPosition(bombDirection - bombSpeed * up, at, engine::ForceMode::Impulse);
      if (auto* limit = held->GetComponent<engine::ProjectileLimit>()) limit->Launch();
      // Letting go of both handles keeps a later release from pushing the falling bomb again.
      bomb.Reset();
      bombRgb.Reset();
    }
    PrePareBomb();
  }
}

void BombReleaseAutFly::OnUpdate() {
  const float now = engine::Time::time();
  // Returns before the pointer is read, so presses and releases during a cooldown have no effect.
  if (coolDownActive) {
    if (now > nextFiretime) {
      bombThrown = 0;
      coolDownActive = false;
      engine::Log::Info(engine::Format("<Color=Blue> COOLDOWN STOPPED: {0} </Color>", now));
      if (GUIManager* hud = GUIManager::TryInstance()) hud->BulletsReset(0.15f, 0.05f);
    }
    return;
  }
  if (!isReadyToThrow) return;
  if (engine::Input::GetMouseButtonDown(0)) {
    isDragging = true;
    // Goes out as an event and comes back to this component's own handler, which fetches the body
    // for the release.
    MMGameEvent::Trigger(names::PREPAREBOMB);
  }
  if (engine::Input::GetMouseButtonUp(0)) {
    isDragging = false;
    const SceneObject* holder = bombHolder.Get();
    MMGameEvent::Trigger(names::RELEASEBOMB,
                         holder != nullptr ? holder->Forward() : Owner().Forward());
    ++bombThrown;
    engine::Log::Info(engine::Format("<Color=YELLOW> THROW BOMB: {0} </Color>", bombThrown));
    // Without bomb icons there is no slot to mark.
    GUIManager* hud = GUIManager::TryInstance();
    // The icon index is one less than the count: the first throw marks icon 0. Throws beyond the
    // last icon mark nothing.
    if (hud != nullptr && bombThrown - 1 < static_cast<int>(hud->HudBulletsYellow.size())) {
      hud->BulletUsed(bombThrown - 1, 0.5f);
    }
    // Reaching the slot count closes the round. The branch at the top of this method opens the
    // next one when nextFiretime has passed, and sets the count back to 0 there.
    if (bombThrown >= bombSlots && now > nextFiretime) {
      nextFiretime = now + coolDownTime;
      coolDownActive = true;
      engine::Log::Info(
          engine::Format("<Color=Blue> COOLDOWN STARTED: {0} </Color>", nextFiretime));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// BombRelease

BombRelease::BombRelease() {
  ListenTo<MMGameEvent>(this);
}

void BombRelease::OnFirstFrame() {
  engine::PrepareIfSet(FeedBackReleaseBomb, &Owner());
}

void BombRelease::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::PREPAREBOMB) {
    SceneObject* next = HangBomb(prefabBomb, bombHolder.Get());
    // When nothing could be hung, the earlier bomb and its body stay in place and can still be
    // released.
    if (next == nullptr) return;
    bomb = next;
    bombRgb = next->GetComponent<engine::PhysicsBody>();
  } else if (e.EventName == names::RELEASEBOMB) {
    engine::PlayIfSet(FeedBackReleaseBomb);
    SceneObject* held = bomb.Get();
    // The feedback has already played by now, so a release with empty hands is still heard or
    // felt.
    if (held == nullptr) return;
    held->SetParent(nullptr, true);
    if (engine::PhysicsBody* body = bombRgb.Get()) {
      body->SetKinematic(false);
      const Vec3 at = bombHolder ? bombHolder->Position() : held->Position();
      // The downward share follows the world's up axis, so a tilted holder doesn't deflect the
      // drop; EventPos adds the sideways or forward push.
      body->AddForceAtPosition(e.EventPos + bombSpeed * -engine::kUp, at,
                               engine::ForceMode::Impulse);
    }
    if (auto* limit = held->GetComponent<engine::ProjectileLimit>()) limit->Launch();
    bomb.Reset();
    bombRgb.Reset();
  }
}

// ---------------------------------------------------------------------------------------------
// Missiles

MissleLauncher::MissleLauncher() {
  ListenTo<MMGameEvent>(this);
}

void MissleLauncher::OnCreate() {
  engine::PrepareIfSet(StartMissleFeedback, &Owner());
}

void MissleLauncher::OnMMEvent(MMGameEvent e) {
  if (e.EventName != names::STARTMISSLE) return;
  SceneObject* missile = FromGeneralPool(prefabMissle);
  if (missile == nullptr) {
    engine::Log::Warning(Owner().Name() + ": the general pool has no free missile");
    return;
  }
  missile->SetPosition(Owner().Position());
  // The target is set before the missile is switched on, so its first frame finds one and doesn't
  // fall back to the player. A launcher without a target leaves the missile's own setting alone.
  if (auto* flight = missile->GetComponent<Missle>(); flight != nullptr && missleTarget) {
    flight->rocketTarget = missleTarget;
  }
  missile->SetActive(true);
}

Missle::Missle() {
  ListenTo<MMGameEvent>(this);
}

void Missle::OnFirstFrame() {
  if (!rocketTarget) rocketTarget = engine::World::Get().FindWithTag("Player");
  rocketTrans = &Owner();
}

void Missle::OnPhysicsStep() {
  engine::PhysicsBody* body = rocketRgb.Get();
  if (body == nullptr || !canFly) return;
  // The velocity uses the heading from before this step's turn, so the path bends one step behind
  // the nose and the missile flies a curve.
  body->SetVelocity(Owner().Forward() * rocketSpeed);
  // Without a target it flies straight on.
  TurnTowards(*body, rocketTarget.Get(), turn);
}

void Missle::OnContactEnter(const engine::Contact& contact) {
  if (!canFly) return;
  const SceneObject* other = contact.gameObject.Get();
  const SceneObject* otherBody = contact.bodyObject.Get();
  // Checks the collider's object and the body's object, because the collider that was hit may sit
  // on an untagged child of the player.
  if ((other != nullptr && other->CompareTag("Player")) ||
      (otherBody != nullptr && otherBody->CompareTag("Player"))) {
    // Limits a flight to one PLANEHITTED, even if the contact repeats, and stops the steering as
    // well.
    canFly = false;
    MMGameEvent::Trigger(names::PLANEHITTED);
  }
}

void MissileFollow::OnFirstFrame() {
  if (targetTag.empty()) {
    engine::Log::Error(enterTagPls);
    return;
  }
  target = engine::World::Get().FindWithTag(targetTag);
}

void MissileFollow::MoveForward(float rate) {
  Owner().SetPosition(Owner().Position() + Owner().Forward() * speed * rate);
}

void MissileFollow::OnUpdate() {
  if (!IsReady) return;
  if (targetTag.empty()) {
    engine::Log::Error(enterTagPls);
    return;
  }
  const SceneObject* goal = target.Get();
  const float dt = engine::Time::deltaTime();
  // Losing the target while still following leaves the missile where it is; it coasts only once
  // following has ended.
  if (goal == nullptr) {
    // Nothing to steer towards: after following it goes on along its last heading.
    if (!isFollowingTarget) Owner().SetPosition(Owner().Position() + tempVector * speed * dt);
    return;
  }
  const Vec3 to = goal->Position() - Owner().Position();
  const float distance = glm::length(to);
  // A one-way switch: inside focusDistance the homing ends, and nothing in these methods turns it
  // back on. The missile keeps its last heading, so a target that moves away late can escape it.
  if (distance < focusDistance) isFollowingTarget = false;
  if (!faceTarget) {
    if (isFollowingTarget) {
      if (distance > 1e-6f) tempVector = to / distance;
      // Never steps past the target: at speed 10 and a 0.1 s frame with 0.4 units left, it moves
      // 0.4 and not 1.
      const float step = std::min(speed * dt, distance);
      Owner().SetPosition(Owner().Position() + tempVector * step);
    } else {
      Owner().SetPosition(Owner().Position() + tempVector * speed * dt);
    }
    return;
  }
  if (isFollowingTarget && distance > 1e-6f) {
    const engine::Quat look = engine::LookRotation(to / distance, engine::kUp);
    // rotationSpeed is in radians per second while RotateTowards takes degrees: a speed of 1 over
    // 0.02 s allows about 1.15 degrees.
    const float degrees = glm::degrees(rotationSpeed * dt);
    Owner().SetRotation(engine::RotateTowards(Owner().Rotation(), look, degrees));
  }
  // Moves along its own nose rather than straight at the target, so a slow turn gives a wide arc.
  MoveForward(dt);
  // Remembered as the heading to coast on should the target disappear after following has ended.
  if (isFollowingTarget) tempVector = Owner().Forward();
}

void AutMoveForward::OnFirstFrame() {
  // A body assigned beforehand wins; the owner's own is just the fallback.
  if (!rgbLocal) rgbLocal = Owner().GetComponent<engine::PhysicsBody>();
  rocketTrans = &Owner();
}

void AutMoveForward::OnPhysicsStep() {
  engine::PhysicsBody* body = rgbLocal.Get();
  if (body == nullptr) return;
  body->SetVelocity(Owner().Forward() * m_Speed);
  // turnDegree is the limit for one physics step, so the turning rate depends on the step length.
  // Without a target the heading stays as it is.
  TurnTowards(*body, rocketTarget.Get(), turnDegree);
}
