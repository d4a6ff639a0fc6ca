/*
 * Runs an enemy from waking to falling. A drop-area event or the player entering the trigger
 * sphere leads to ActivateMe, which reacts and starts the ActivateChasing routine; that routine
 * waits and then stores the target. OnUpdate moves the enemy through chase_steps::RunStep while
 * detected is set and the target still exists. Falls run beside this: weapon contacts, spike
 * contacts and lost ground meet in DieNow, which hands the forces to the ragdoll. The sphere stays
 * off until the section starts, so the player's approach cannot wake the enemy earlier.
 */
#include "characters/chase/chase.h"

#include <string>

#include "characters/chase/chase_steps.h"
#include "characters/ragdoll/ragdoll.h"
#include "flow/game_manager.h"
#include "hud/praise/praise.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/world.h"
#include "weapons/throw/pickup.h"

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

namespace {

// The ground state can be up to 30 frames old, about half a second at 60 frames per second.
constexpr int kGroundCheckFrames = 30;

void PlayAt(const engine::Ref<engine::FeedbackPlayer>& feedback, const Vec3& position) {
  if (engine::FeedbackPlayer* f = feedback.Get()) f->PlayAt(position);
}

}  // namespace

ChaseScript::ChaseScript() {
  ListenTo<MMGameEvent>(this);
  // The static initializer runs once, at the first construction, so further enemies do not
  // register the operations again.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void ChaseScript::RegisterOperations() {
  engine::RegisterOperation<ChaseScript>("StopChasing", &ChaseScript::StopChasing);
  engine::RegisterOperation<ChaseScript, bool>("SetPathMoveStatus",
                                               &ChaseScript::SetPathMoveStatus);
}

void ChaseScript::InitializeFeedbacks() {
  for (const auto* f : {&DetectFeedback, &DamangeFeedback}) {
    if (engine::FeedbackPlayer* player = f->Get()) player->Prepare(&Owner());
  }
}

void ChaseScript::OnCreate() {
  InitializeFeedbacks();
  triggerSphere = GetComponent<engine::SphereCollider>();
  if (engine::SphereCollider* s = triggerSphere.Get()) s->SetEnabled(false);
}

void ChaseScript::OnFirstFrame() {
  // Starts true so that OnPhysicsStep does not drop the enemy before the first ground test, which
  // comes one frame later.
  isGrounded = true;
  localRgb = GetComponent<engine::PhysicsBody>();
  localTrans = OwnerPtr();
  if (engine::SphereCollider* s = triggerSphere.Get()) s->SetRadius(TriggerRadius);
  TargetTrans = {};
  if (!m_DisableGroundCheck) {
    // The routine keeps a reference to isGrounded and the lambda keeps this, so neither may be
    // used after the component is gone.
    StartRoutine(chase_steps::GroundCheckRoutine([this] { return PlayerIsGrounded(); }, isGrounded,
                                                 kGroundCheckFrames));
  }
}

bool ChaseScript::Animating() const {
  const engine::AnimationController* a = CharAnim.Get();
  return a != nullptr && a->Enabled();
}

bool ChaseScript::Down() const {
  const RagdollScript* r = RagDollScr.Get();
  return r != nullptr && r->GotAimed;
}

bool ChaseScript::PlayerIsGrounded() const {
  return chase_steps::RaysHitGround(RayCastGrndTrans, RayDistance, GrndLayerMask);
}

void ChaseScript::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    if (engine::SphereCollider* s = triggerSphere.Get()) s->SetEnabled(true);
  } else if (e.EventName == names::INDROPAREA) {
    // A null collider means there is no one to run at: the enemy reacts, but TargetTrans is left
    // as it is.
    ActivateMe(nullptr);
  }
}

void ChaseScript::OnTriggerEnter(engine::Collider& other) {
  // The detected flag keeps further entries from restarting the reaction until StopChasing clears
  // it.
  if (!detected && other.Owner().CompareTag("Player")) ActivateMe(&other);
}

void ChaseScript::ActivateMe(engine::Collider* other) {
  if (other != nullptr) engine::Log::Info("Detected: " + other->Owner().Name());
  detected = true;
  PlayAt(DetectFeedback, Owner().Position());
  if (Animating()) CharAnim->SetTrigger("Reacting");
  // The separate flag tells "woken without a target" apart from a target that was destroyed during
  // the wait, since both would read as an empty reference.
  StartRoutine(
      ActivateChasing(other != nullptr ? &other->Owner() : nullptr, ChaseDelay, other != nullptr));
}

engine::TimedRoutine ChaseScript::ActivateChasing(engine::Ref<SceneObject> target, float wait,
                                                  bool withTarget) {
  co_await engine::WaitSeconds{wait};
  if (Animating()) CharAnim->SetBool("Running", true);
  // Running is already set by now, so the enemy shows its run while it finishes the approach path.
  // With the default delay, the chase starts after one second or at the path's end, whichever is
  // later.
  co_await engine::WaitUntil{[this] { return PathMovementFinished; }};
  // A target-less wake-up (a drop area) keeps whatever target an earlier one set.
  if (withTarget) TargetTrans = target;
}

void ChaseScript::OnUpdate() {
  const auto* manager = Korvani::Tools::MyGameManager::TryInstance();
  if (manager != nullptr && manager->LevelSolved) {
    if (Animating()) CharAnim->SetBool("Running", false);
    return;
  }
  SceneObject* target = TargetTrans.Get();
  if (detected && target != nullptr) Chase(*target);
}

void ChaseScript::Chase(SceneObject& target) {
  engine::PhysicsBody* body = MovePhysicsBody ? localRgb.Get() : nullptr;
  targetPos = target.Position();
  // The target's height is replaced by the enemy's own, which keeps the look direction level and
  // makes the distance below a horizontal one.
  targetPos.y = body != nullptr ? body->Position().y : Owner().Position().y;
  const Vec3 here =
      chase_steps::RunStep(Owner(), body, target, targetPos, ChaseSpeed, RgbRotationSpeed);
  if (Animating()) CharAnim->SetBool("Running", true);
  // Jumping follows the distance left after this frame's step. With HitDistance 1, a gap of 0.8
  // sets it and a gap of 1.5 clears it again.
  if (Animating()) CharAnim->SetBool("Jumping", HitDistance >= engine::Distance(here, targetPos));
}

void ChaseScript::OnPhysicsStep() {
  // Once down, the lost ground has nothing more to ask of the ragdoll.
  if (!isGrounded && !Down()) DieNow(Owner(), 5.0f, 1.0f);
}

void ChaseScript::OnContactEnter(const engine::Contact& contact) {
  SceneObject* o = contact.gameObject.Get();
  if (o == nullptr) return;
  if (o->CompareTag("Weapon")) {
    HitByWeapon(*o);
  } else if (o->CompareTag("Spike")) {
    DieNow(*o, 10.0f, 10.0f);
  }
}

void ChaseScript::OnContactExit(const engine::Contact& contact) {
  if (SceneObject* o = contact.gameObject.Get(); o != nullptr && o->CompareTag("Spike"))
    DieNow(*o, 10.0f, 10.0f);
}

void ChaseScript::HitByWeapon(SceneObject& weapon) {
  engine::PhysicsBody* body = weapon.GetComponent<engine::PhysicsBody>();
  const float speed = body != nullptr ? engine::Magnitude(body->Velocity()) : 0.0f;
  engine::Log::Info("<color=Red>Enemy hit by: " + weapon.Name() +
                    "</color>Speed: " + (body != nullptr ? engine::ToText(speed) : std::string()));
  RagdollScript* ragdoll = RagDollScr.Get();
  // A weapon at rest, or one without a body, does no harm and earns no praise.
  if (body == nullptr || speed <= 0.0f || ragdoll == nullptr) return;
  if (const BombSettings* settings = weapon.GetComponent<BombSettings>()) {
    if (settings->WeaponType == WeaponType::Axe) {
      // The axe sticks in the first limb; a ragdoll without limbs lets it drop.
      SceneObject* root = ragdoll->parentRagdoll.Get();
      engine::PhysicsBody* limb =
          root != nullptr ? root->GetComponentInChildren<engine::PhysicsBody>(true) : nullptr;
      if (limb != nullptr) {
        // The axe turns kinematic before it is parented, so that physics does not pull it away
        // from the limb it should follow.
        body->SetKinematic(true);
        weapon.SetParent(&limb->Owner(), true);
      }
    }
    // The weapon can itself be an enemy that TouchAndDrag picked up and retagged, in which case
    // the thrown one goes limp as well.
    if (const ChaseScript* thrown = weapon.GetComponent<ChaseScript>()) {
      if (RagdollScript* other = thrown->RagDollScr.Get()) other->MakeRagDoll();
    }
    DieNow(weapon, settings->ForceZ, settings->ForceY);
  }
  if (EncouragingText* praise = EncouragingText::TryInstance()) praise->ShowText(0.0f);
}

void ChaseScript::DieNow(SceneObject& obj, float force, float upForce) {
  PlayAt(DamangeFeedback, Owner().Position());
  RagdollScript* ragdoll = RagDollScr.Get();
  if (ragdoll == nullptr) return;
  // ShootMeRandom takes no arguments, so the shooter and both forces must be in place before the
  // call.
  ragdoll->shooter = &obj;
  ragdoll->force = force;
  ragdoll->upForce = upForce;
  ragdoll->ShootMeRandom();
}
