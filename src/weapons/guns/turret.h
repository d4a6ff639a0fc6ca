#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/template.h"

namespace engine {
class FeedbackPlayer;
class MeshRenderer;
class PhysicsBody;
class TrailRenderer;
}  // namespace engine

namespace Korvani {

// An automatic turret: while enabled it fires a pooled projectile along its forward axis every
// `RateOfFire` seconds, with an optional spread in world x and y.
class WeaponScriptCtrl : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> startPos;
  float projMuzzleVelocity = 0.0f;
  engine::TemplatePtr projPrefab;
  float RateOfFire = 0.0f;
  float Inaccuracy = 0.0f;
  engine::Ref<engine::FeedbackPlayer> ShootingFeedBack;
  float fireTimer = 0.0f;

  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  void Fire();
};

}  // namespace Korvani

// A projectile flying by its own kinematics; it pushes the body it hits upward and is gone
// shortly after a hit or at the end of its life.
class projectileScript : public engine::ScriptComponent {
 public:
  engine::Ref<engine::MeshRenderer> meshRen;
  engine::Vec3 muzzleVelocity{0.0f};
  float TTL = 0.0f;  // seconds; 0 means 15
  bool isBallistic = false;
  float Drag = 0.0f;
  bool stopMe = false;
  engine::Ref<engine::PhysicsBody> rgbBullet;

  void projectileTimeout();

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnContactEnter(const engine::Contact& contact) override;

 private:
  engine::TimedRoutine TimeoutAfter(float seconds);
};

// A visual shot: a trail flies to the first surface on its line and may bounce on along the
// mirror direction until its bounce distance is used up.
class BounceBall : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> BulletSpawnPoint;
  engine::TemplatePtr BulletTrail;
  float ShootDelay = 0.1f;
  float Speed = 100.0f;
  int Mask = 0;
  bool BouncingBullets = false;
  float BounceDistance = 10.0f;
  float LastShootTime = 0.0f;

  BounceBall();

  void Shoot();
  engine::TimedRoutine SpawnTrail(engine::Ref<engine::SceneObject> Trail, engine::Vec3 HitPoint,
                                  engine::Vec3 HitNormal, float budget, bool MadeImpact);

  void OnFirstFrame() override;

  static void RegisterOperations();
};
