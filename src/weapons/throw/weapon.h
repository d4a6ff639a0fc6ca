#pragma once

#include <optional>
#include <vector>

#include "flow/game_events.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/projectile_limit.h"
#include "platform/render/line_renderer.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"

class ThrowController;

// The line showing the predicted flight while the player aims, in the arc object's own space.
class ProjectileArc : public engine::ScriptComponent {
 public:
  int iterations = 20;
  engine::Color errorColor;
  engine::Color initialColor;
  engine::Ref<engine::LineRenderer> lineRenderer;

  void OnCreate() override;
  // `angle` in radians; `valid` is not used.
  void UpdateArc(float speed, float distance, float gravity, float angle,
                 const engine::Vec3& direction, bool valid);

 private:
  std::vector<engine::Vec3> points_;  // kept: the arc is redrawn every aiming frame
};

// The thrown weapon on its root object (which carries the body): aim, launch, flight and what
// a contact does (stick, knock down, return to the general pool).
class WeaponScript : public engine::ScriptComponent {
 public:
  engine::Ref<ThrowController> throwCtrl;
  engine::Ref<engine::SceneObject> trail;
  engine::Ref<engine::SceneObject> model;
  float minVelocity = 1.0f;
  float maxVelocity = 1.0f;
  float firingAngle = 45.0f;
  float gravity = 9.8f;
  bool activated = false;
  bool pullBack = false;
  float rotationSpeed = 0.0f;
  bool useTravelPoints = false;
  bool bounce = false;
  bool destroyMe = false;
  engine::Ref<ProjectileArc> projectileArc;
  engine::Ref<engine::SceneObject> startPoint;
  engine::Ref<engine::FeedbackPlayer> HitShieldFeedBack;
  engine::Vec3 origLocPos{0.0f};
  engine::Vec3 origLocRot{0.0f};
  engine::Vec3 pullPosition{0.0f};
  engine::Vec3 UpPos{0.0f, 1.0f, 0.0f};
  engine::Ref<engine::PhysicsBody> localRgb;
  engine::Ref<engine::Collider> localCollider;
  bool hasHitted = false;
  bool hasHittedShield = false;
  int numOfHits = 0;
  engine::Vec3 lastFrameVelocity{0.0f};
  engine::Ref<engine::SceneObject> thisTrans;
  float minVelocityStart = 1.0f;
  bool stopIt = false;
  float currentSpeed = 0.0f;
  float currentAngle = 0.0f;
  float currentTimeOfFlight = 0.0f;
  // Optional: a throw that touches nothing, or a dropped weapon, goes back to the general pool
  // below the level or after its life in flight.
  engine::Ref<engine::ProjectileLimit> limit;

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnContactEnter(const engine::Contact& contact) override;

  // Aims at `point` (landing 1.5 further along Z) at `angle` degrees. A point the angle cannot
  // reach keeps the previous aim.
  void SetTargetWithAngle(const engine::Vec3& point, float angle);
  void SetTurret(const engine::Vec3& planarDirection, float turretAngle);
  void ShootMe();
  void SetForce(const engine::Vec3& dir, float angle);
  void ResetModel();
  // A recall hides the model until its catch; a weapon armed or thrown is always seen.
  void ShowModel();
  virtual void InitializeFeedbacks();
  float GetCurSpeed() const;
  void SetVelocity(const engine::Vec3& direction);
  void Bounce(const engine::Vec3& collisionNormal);
  void BounceForce(const engine::Vec3& collisionNormal);

  engine::TimedRoutine StartDetecting();
  engine::TimedRoutine DestroSlow(float time);
  engine::TimedRoutine SimulateProjectile(engine::Vec3 TargetPos);

 protected:
  struct AimSolution {
    engine::Vec3 planar;  // from the launch point to the target, in the ground plane
    float distance;
    float gravity;
  };
  // Sets currentAngle and currentSpeed for `target` at `angle` degrees; nullopt (the previous
  // aim kept) when the angle cannot reach it.
  std::optional<AimSolution> SolveAim(const engine::Vec3& target, float angle);

 private:
  void Stick();
  void ReturnSlowly(float seconds);
  void ReturnToPool();
  void TrackFlight();
  engine::Vec3 Reflect(const engine::Vec3& collisionNormal, float& speed) const;
};

// The weapon's trigger volume: reacts by tag to what the weapon passes through.
class WeaponTrigger : public engine::ScriptComponent {
 public:
  engine::Ref<ThrowController> throwCtrl;
  int FeverUpdHitNum = 5;
  engine::Ref<engine::FeedbackPlayer> HitShieldFeedBack;
  engine::Vec3 origLocPos{0.0f};
  engine::Vec3 origLocRot{0.0f};
  engine::Vec3 pullPosition{0.0f};
  engine::Vec3 UpPos{0.0f, 1.0f, 0.0f};
  engine::Vec3 lastFrameVelocity{0.0f};
  engine::Ref<engine::PhysicsBody> localRgb;
  engine::Ref<engine::Collider> localCollider;
  bool hasHitted = false;
  bool hasHittedShield = false;
  int numOfHits = 0;

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void ResetModel();
  virtual void InitializeFeedbacks();

 private:
  void HitEffect(engine::Collider& other);
  void CountHit();
  void RecallWithHiding();
  void EnemyOrBomb(int aiScore);
  void HitRagdoll(engine::Collider& other);
};

// Holds the weapon templates the throwers arm from and, when asked, hands out a bomb at every
// level build.
class WeaponMgr : public engine::GlobalSingleton<WeaponMgr>,
                  public engine::IEventListener<MMGameEvent> {
 public:
  WeaponMgr();

  std::vector<engine::TemplatePtr> weaponPrefabs;
  bool ActivateAutoAddWeapon = false;
  int WeaponIDxNum = 0;
  engine::Ref<engine::SceneObject> WeaponAttachPoint;
  engine::Ref<engine::SceneObject> newBomb;

  // Null (with a log) for an index outside the templates.
  engine::TemplatePtr GetWeaponIdx(int idx) const;
  int Count() const { return static_cast<int>(weaponPrefabs.size()); }

  void OnMMEvent(MMGameEvent e) override;
};

// Components of kinds built elsewhere, found by class name so that their calls take effect
// once those kinds exist.
namespace weapon_links {
engine::Component* FindByTypeName(const engine::SceneObject& o, std::string_view typeName);
}  // namespace weapon_links
