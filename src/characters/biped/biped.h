#pragma once

#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/physics.h"

// An active-ragdoll biped of rigid bodies and configurable joints that keeps itself upright and
// walks by steering its joints' target rotations and drives. Parts by index: 0 and 1 the upper
// and lower body (their heights tell a fall; 0 takes the backward push, 1 the forward one), 2
// and 3 relaxed while balanced and driving the body up after a fall, 4 and 5 the right leg's
// upper and lower joint, 6 the right foot, 7 and 8 the left leg's, 9 the left foot, 10 a marker
// at the centre of mass. Joint and body i belong to part i. It moves between "SectionStart" and
// the section's end; a completed section removes its joints.
class Example : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  Example();

  std::vector<engine::Ref<engine::ConstantForce>> ConstantForces;
  std::vector<engine::Ref<engine::SceneObject>> PlayerParts;
  std::vector<engine::Ref<engine::ConfigurableJoint>> JointParts;
  std::vector<engine::Ref<engine::PhysicsBody>> JoinRigibodies;
  float TouchForce = 0.0f;
  float TimeStep = 0.0f;
  float FallFactor = 0.0f;
  float JoinRotationSpeed = 6.0f;
  float LegsHeight_Init = 1.0f;
  float LegsHeight_Falling = 5.0f;

  engine::Vec3 COM{0.0f};
  float LegsHeight = 0.0f;
  float Step_R_Time = 0.0f;
  float Step_L_Time = 0.0f;
  bool StepR = false;
  bool StepL = false;
  bool Flag_Leg_R = false;
  bool Flag_Leg_L = false;
  bool WalkF = false;
  bool WalkB = false;
  bool Falling = false;
  bool Fall = false;
  bool CanMove = false;
  engine::Quat StartLegR1 = engine::Identity();
  engine::Quat StartLegR2 = engine::Identity();
  engine::Quat StartLegL1 = engine::Identity();
  engine::Quat StartLegL2 = engine::Identity();

  engine::JointDrive Spring0;
  engine::JointDrive Spring150;
  engine::JointDrive Spring300;
  engine::JointDrive Spring320;

  void RigiBodyEnable(bool isKinematic);
  void Calculate_COM();
  void Balance();
  void LegsMoving();
  void StandUping();

  void OnCreate() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  // The joint of part i while it exists (destroyed joints are skipped).
  engine::ConfigurableJoint* JointOf(int i) const;
  float ZOf(int part) const;
  float HeightOf(int part) const;
  void Drives(int joint, const engine::JointDrive& x, const engine::JointDrive& yz);
  void BlendX(int joint, float x, float rate);
  void BlendTo(int joint, const engine::Quat& target, float rate);
  void AddX(int joint, float amount);
  float TargetX(int joint) const;
  void DebugKeys();
  // One leg's step: the running step drives `upper`, `lower` and the other leg's `other`;
  // without one the leg returns to its start pose.
  void Step(bool& step, float& time, bool& nextStep, int upper, int lower, int other,
            const engine::Quat& startUpper, const engine::Quat& startLower);
};
