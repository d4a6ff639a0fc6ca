/*
 * Steers a jointed ragdoll by comparing its centre of mass with its two feet along z. Each frame
 * the centre is computed first, then Balance turns it into direction and fall flags and a leg
 * height; the physics step reads these to alternate the legs. Both sides act only by changing
 * joint targets and drives, and the physics moves the bodies. Nothing is steered until
 * SectionStart frees the bodies and sets CanMove. Once a completed section has destroyed the
 * joints, the joint helpers find none and do nothing.
 */
#include "characters/biped/biped.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::Quat;

namespace {

// Joints and bodies use indexes 0 to 9. Part 10 only displays the result, so the mass sum stops
// before it.
constexpr int kJoints = 10;
constexpr int kComMarker = 10;
constexpr int kRightFoot = 6;
constexpr int kLeftFoot = 9;

// Linear interpolation of two rotations, normalised, the factor clamped to 1.
Quat LerpRotation(const Quat& a, const Quat& b, float t) {
  const float k = std::clamp(t, 0.0f, 1.0f);
  const Quat q(a.w + (b.w - a.w) * k, a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k,
               a.z + (b.z - a.z) * k);
  const float length = glm::length(q);
  // Opposite quaternions can cancel out halfway, and dividing by that near-zero length would give
  // unusable numbers, so identity is returned.
  return length > 1e-6f ? q / length : engine::Identity();
}

float FixedStep() {
  return engine::World::Get().FixedDeltaTime();
}

}  // namespace

Example::Example() {
  ListenTo<MMGameEvent>(this);
}

engine::ConfigurableJoint* Example::JointOf(int i) const {
  return i >= 0 && i < static_cast<int>(JointParts.size()) ? JointParts[i].Get() : nullptr;
}

// A missing part reads as 0 rather than failing. Only the upper bound is checked, so part must not
// be negative.
float Example::ZOf(int part) const {
  const engine::SceneObject* o =
      part < static_cast<int>(PlayerParts.size()) ? PlayerParts[part].Get() : nullptr;
  return o != nullptr ? o->Position().z : 0.0f;
}

float Example::HeightOf(int part) const {
  const engine::SceneObject* o =
      part < static_cast<int>(PlayerParts.size()) ? PlayerParts[part].Get() : nullptr;
  return o != nullptr ? o->Position().y : 0.0f;
}

void Example::Drives(int joint, const engine::JointDrive& x, const engine::JointDrive& yz) {
  if (engine::ConfigurableJoint* j = JointOf(joint)) {
    j->SetAngularXDrive(x);
    j->SetAngularYZDrive(yz);
  }
}

// x is a quaternion component, not an angle. The blend is normalised, so the other components
// shift slightly too. From identity towards -0.1 at rate 0.12, x becomes about -0.012.
void Example::BlendX(int joint, float x, float rate) {
  if (engine::ConfigurableJoint* j = JointOf(joint)) {
    Quat to = j->TargetRotation();
    to.x = x;
    j->SetTargetRotation(LerpRotation(j->TargetRotation(), to, rate));
  }
}

void Example::BlendTo(int joint, const Quat& target, float rate) {
  if (engine::ConfigurableJoint* j = JointOf(joint))
    j->SetTargetRotation(LerpRotation(j->TargetRotation(), target, rate));
}

// Adds to the raw component without normalising, unlike the blends, so repeated calls accumulate
// and callers have to set the limit.
void Example::AddX(int joint, float amount) {
  if (engine::ConfigurableJoint* j = JointOf(joint)) {
    Quat q = j->TargetRotation();
    q.x += amount;
    j->SetTargetRotation(q);
  }
}

float Example::TargetX(int joint) const {
  const engine::ConfigurableJoint* j = JointOf(joint);
  return j != nullptr ? j->TargetRotation().x : 0.0f;
}

void Example::RigiBodyEnable(bool isKinematic) {
  for (const auto& ref : JoinRigibodies) {
    if (engine::PhysicsBody* b = ref.Get()) b->SetKinematic(isKinematic);
  }
}

void Example::OnCreate() {
  CanMove = false;
  const auto colliderOf = [this](int part) -> engine::Collider* {
    const engine::SceneObject* o =
        part < static_cast<int>(PlayerParts.size()) ? PlayerParts[part].Get() : nullptr;
    return o != nullptr ? o->GetComponent<engine::Collider>() : nullptr;
  };
  for (const auto& [a, b] : {std::pair{2, 4}, std::pair{3, 7}}) {
    engine::Collider* ca = colliderOf(a);
    engine::Collider* cb = colliderOf(b);
    if (ca != nullptr && cb != nullptr) engine::Physics::IgnoreCollision(*ca, *cb);
  }
  const auto startOf = [this](int joint) {
    const engine::ConfigurableJoint* j = JointOf(joint);
    return j != nullptr ? j->TargetRotation() : engine::Identity();
  };
  // Taken before any step has changed the targets, because Step blends a resting leg back to these
  // poses.
  StartLegR1 = startOf(4);
  StartLegR2 = startOf(5);
  StartLegL1 = startOf(7);
  StartLegL2 = startOf(8);
  Spring0 = {0.0f, 0.0f};
  Spring150 = {150.0f, 0.0f};
  Spring300 = {300.0f, 100.0f};
  Spring320 = {320.0f, 0.0f};
  RigiBodyEnable(true);
}

void Example::Calculate_COM() {
  engine::Vec3 sum(0.0f);
  float mass = 0.0f;
  for (int i = 0; i < kJoints; ++i) {
    const engine::ConfigurableJoint* j = JointOf(i);
    const engine::PhysicsBody* b =
        i < static_cast<int>(JoinRigibodies.size()) ? JoinRigibodies[i].Get() : nullptr;
    // A removed joint leaves its part's body, which still weighs.
    const engine::SceneObject* at = j != nullptr   ? j->OwnerPtr()
                                    : b != nullptr ? b->OwnerPtr()
                                                   : nullptr;
    if (at == nullptr || b == nullptr) continue;
    sum += b->Mass() * at->Position();
    mass += b->Mass();
  }
  // Mass-weighted mean: 3 at z 0 and 1 at z 4 give z 1. With no mass found the previous centre
  // stays, which avoids a division by zero.
  if (mass > 0.0f) COM = sum / mass;
  if (kComMarker < static_cast<int>(PlayerParts.size())) {
    if (engine::SceneObject* marker = PlayerParts[kComMarker].Get()) marker->SetPosition(COM);
  }
}

void Example::Balance() {
  const float rate = JoinRotationSpeed * FixedStep();
  const float right = ZOf(kRightFoot);
  const float left = ZOf(kLeftFoot);
  // A direction needs the centre beyond both feet. With feet at z 1 and 2, a centre at 0.5 sets
  // WalkB, 2.5 sets WalkF, and 1.5 sets neither.
  WalkB = COM.z < right && COM.z < left;
  if (WalkB) BlendX(0, -0.1f, rate);
  WalkF = COM.z > right && COM.z > left;
  if (WalkF) BlendX(0, 0.0f, rate);
  // Leaning back is allowed 0.2 more than leaning forward: with both feet at 0 and FallFactor 0.5,
  // falling starts above 0.5 or below -0.7.
  Falling = (COM.z > right + FallFactor && COM.z > left + FallFactor) ||
            (COM.z < right - (FallFactor + 0.2f) && COM.z < left - (FallFactor + 0.2f));
  if (!Falling) {
    Drives(1, Spring300, Spring300);
    LegsHeight = LegsHeight_Init;
    for (int j : {2, 3}) {
      BlendX(j, 0.0f, rate);
      Drives(j, Spring0, Spring150);
    }
  } else {
    Drives(1, Spring0, Spring0);
    LegsHeight = LegsHeight_Falling;
  }
  Fall = HeightOf(1) >= HeightOf(0) - 0.1f;
  // This has to follow the Falling branches, because it overrides the drives they set: a body
  // lying down with its centre over its feet would otherwise keep joint 1 stiff. StandUping then
  // powers joints 2 and 3, but only if WalkF or WalkB gives it a direction.
  if (Fall) {
    Drives(1, Spring0, Spring0);
    StandUping();
  }
}

void Example::StandUping() {
  if (WalkF) {
    for (int j : {2, 3})
      Drives(j, Spring320, Spring320);
    BlendX(0, -0.1f, 6.0f * FixedStep());
    for (int j : {2, 3}) {
      // The limit is tested before adding, so the last step may pass it: 1.68 becomes 1.75 and
      // then stays.
      if (JointOf(j) != nullptr && TargetX(j) < 1.7f) AddX(j, 0.07f);
    }
  }
  if (WalkB) {
    for (int j : {2, 3}) {
      Drives(j, Spring320, Spring320);
      if (JointOf(j) != nullptr && TargetX(j) > -1.7f) AddX(j, -0.09f);
    }
  }
}

void Example::DebugKeys() {
  if (engine::Input::GetKeyDown("Up") && !JoinRigibodies.empty()) {
    if (engine::PhysicsBody* b = JoinRigibodies[0].Get())
      b->AddForce(-engine::kForward * TouchForce, engine::ForceMode::Impulse);
  }
  if (engine::Input::GetKey("Down") && JoinRigibodies.size() > 1) {
    if (engine::PhysicsBody* b = JoinRigibodies[1].Get())
      b->SetVelocity(engine::kForward * TouchForce);
  }
  if (engine::Input::GetKeyDown("Space")) engine::SceneLoader::ReloadActive();
  if (engine::Input::GetKeyDown("S")) {
    engine::World& w = engine::World::Get();
    w.SetTimeScale(w.TimeScale() == 1.0f ? 0.4f : 1.0f);
  }
}

void Example::OnUpdate() {
  if (!CanMove) return;
  DebugKeys();
  Calculate_COM();
  Balance();
  if (!WalkF && !WalkB) {
    // Clearing the flags as well as the steps lets LegsMoving choose the first leg afresh when the
    // next walk begins.
    StepR = StepL = false;
    Flag_Leg_R = Flag_Leg_L = false;
    Step_R_Time = Step_L_Time = 0.0f;
    BlendX(0, -0.1f, JoinRotationSpeed * FixedStep());
  }
}

// Advances one leg by one physics step. The references let the same code serve both legs: when
// time passes TimeStep, this leg's step ends and the other's begins through nextStep, but only
// while a direction is still set.
void Example::Step(bool& step, float& time, bool& nextStep, int upper, int lower, int other,
                   const Quat& startUpper, const Quat& startLower) {
  const float dt = FixedStep();
  if (!step) {
    BlendTo(upper, startUpper, 8.0f * dt);
    BlendTo(lower, startLower, 17.0f * dt);
    return;
  }
  time += dt;
  if (WalkF) {
    // With LegsHeight 1 each physics step adds 0.07 to the upper joint, -0.08 to the lower and
    // -0.01 to the other leg. The larger height set while falling scales all three, giving longer
    // strides.
    AddX(upper, LegsHeight * 0.07f);
    AddX(lower, LegsHeight * -0.04f * 2.0f);
    AddX(other, LegsHeight * -0.02f * 0.5f);
  }
  if (WalkB) {
    AddX(lower, LegsHeight * -0.06f * 2.0f);
    AddX(other, LegsHeight * 0.02f * 0.5f);
  }
  if (time > TimeStep) {
    time = 0.0f;
    step = false;
    if (WalkF || WalkB) nextStep = true;
  }
}

void Example::LegsMoving() {
  const float right = ZOf(kRightFoot);
  const float left = ZOf(kLeftFoot);
  // Backward, the foot ahead steps first.
  const bool rightBehind = WalkF ? right < left : right > left;
  const bool rightAhead = WalkF ? right > left : right < left;
  if (WalkF || WalkB) {
    // Either start sets both flags, so only the first step of a walk is chosen here; later ones
    // come from the handover in Step. Feet at equal z start neither leg.
    if (rightBehind && !StepL && !Flag_Leg_R) {
      StepR = true;
      Flag_Leg_R = Flag_Leg_L = true;
    }
    if (rightAhead && !StepR && !Flag_Leg_L) {
      StepL = true;
      Flag_Leg_R = Flag_Leg_L = true;
    }
  }
  // The right leg goes first, so a step it hands over begins on the left within this same call,
  // while one handed back to the right waits for the next physics step.
  Step(StepR, Step_R_Time, StepL, 4, 5, 7, StartLegR1, StartLegR2);
  Step(StepL, Step_L_Time, StepR, 7, 8, 4, StartLegL1, StartLegL2);
}

void Example::OnPhysicsStep() {
  if (CanMove) LegsMoving();
}

void Example::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    RigiBodyEnable(false);
    CanMove = true;
  } else if (e.EventName == names::ROCKETCONFIRM) {
    for (const auto& f : ConstantForces) {
      if (engine::ConstantForce* force = f.Get()) force->SetEnabled(true);
    }
  } else if (e.EventName == names::SectionCompleted) {
    CanMove = false;
    for (const auto& f : ConstantForces) {
      if (engine::ConstantForce* force = f.Get()) force->SetEnabled(false);
    }
    // The biped falls apart for good.
    for (const auto& ref : JointParts) {
      if (engine::ConfigurableJoint* j = ref.Get()) {
        j->SetConnectedBody(nullptr);
        engine::World::Get().Destroy(j);
      }
    }
  } else if (e.EventName == names::GameOver) {
    // Steering stops, but the joints stay connected and the constant forces keep their state,
    // unlike after a completed section.
    CanMove = false;
  }
}
