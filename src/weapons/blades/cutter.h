#pragma once

#include <string>
#include <vector>

#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/routine.h"
#include "platform/template.h"

class SplitterTrevok;

// A flying blade: slows while it passes through an object and cuts it when it comes out,
// bounces off enemies, and is destroyed after its time to live.
class CutterScript : public engine::ScriptComponent {
 public:
  engine::Ref<engine::MeshRenderer> meshRen;
  engine::Ref<SplitterTrevok> slicerScript;
  engine::Vec3 CutterVelocity{0.0f};
  float TTL = 10.0f;
  bool isBallistic = false;
  float Drag = 0.0f;
  std::vector<std::string> TagsGotStuck;
  engine::Ref<engine::FeedbackPlayer> DrillFeedback;
  engine::Ref<engine::FeedbackPlayer> StuckFeedBack;
  bool stopMe = false;
  // What stopMe becomes before the first frame: a placed blade stands still and cuts what
  // passes through it; the launcher's blade template clears it so that fired blades fly.
  bool stopAtStart = true;
  engine::Ref<engine::PhysicsBody> rgbBullet;
  bool canCut = false;

  void KillProjectile();
  void StartFeedBack(bool start);
  engine::TimedRoutine DelayedStop(float delay);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  engine::TimedRoutine KillAfter(float seconds);
};

// Fires pooled blades along its muzzle at a fixed rate.
class ShootCutter : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> StartPos;
  engine::TemplatePtr CutterPrefab;
  engine::Ref<engine::SceneObject> DecalSystem;
  float CutterSpeedZ = 20.0f;
  float RateOfFire = 0.0f;
  engine::Ref<engine::FeedbackPlayer> ShootingFeedBack;
  float fireTimer = 0.0f;

  void ShootProjectile();
  void DecalEnable(bool on);

  void OnFirstFrame() override;
  void OnUpdate() override;
};
