#pragma once

#include <stack>
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/template.h"

namespace engine {
class FeedbackPlayer;
class IkRigLayer;
class PhysicsBody;
class ProjectileLimit;
class WorldTextLabel;
}  // namespace engine

// A pooled bullet: flies at the velocity it is given, sticks to (or drops off) what it hits,
// hurts characters and the boss, and goes back to the section pool after its life or after a
// hit, whichever comes first.
class Bullet : public engine::ScriptComponent {
 public:
  engine::TemplatePtr _explosionPrefab;
  engine::Ref<engine::SceneObject> _trail;
  float _LifeTime = 3.0f;
  float _DestroyDelay = 2.0f;
  int _DamangAmt = 1;
  engine::Ref<engine::FeedbackPlayer> mFeedBack_Start;
  engine::Ref<engine::FeedbackPlayer> mFeedBack_Hit;
  engine::Ref<engine::FeedbackPlayer> mFeedBack_HitTarget;
  engine::Ref<engine::PhysicsBody> _rb;
  bool _hitsTarget = false;
  bool _hasHit = false;
  int DmgAmtInitial = 0;
  // Optional: below its kill height the bullet goes back to the pool at once.
  engine::Ref<engine::ProjectileLimit> limit;

  void Init(const engine::Vec3& vel, bool hitsTarget, int dmgAmount);
  engine::TimedRoutine DestroyMe(float delay);

  void OnCreate() override;
  void OnActivate() override;
  void OnContactEnter(const engine::Contact& contact) override;
};

// On a gun model: where its bullets leave and the bullet model that blinks at every shot.
class WeaponCtrl : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> BulletSpawnPointParent;
  engine::Ref<engine::SceneObject> BulletAttachedOnWeapon;
  engine::Ref<engine::SceneObject> WeaponGameObj;
};

// Holds a pooled gun in both hands of the character by inverse kinematics.
class TargetIKHandler : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  TargetIKHandler();

  engine::Ref<engine::IkRigLayer> RIGArms;
  engine::Ref<engine::SceneObject> LHTarget;
  engine::Ref<engine::SceneObject> RHTarget;
  engine::Ref<engine::SceneObject> WeaponParentTrans;
  engine::TemplatePtr CurWeaponPrefab;
  engine::Ref<engine::SceneObject> WeaponPosition;
  engine::Ref<engine::SceneObject> WeaponPosRot_Shooting;
  engine::Ref<engine::SceneObject> CurWeapon;
  bool hasWeapon = false;
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::SceneObject> childTargetL;
  engine::Ref<engine::SceneObject> childTargetR;

  void SetWeapon(engine::SceneObject* newWeapon);
  void InitWeapon();
  void SetHasWeapon(bool state) { hasWeapon = state; }
  void ResetOneHandIK() {}

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void SetArmsWeight(float weight);
  void FindGrips();
};

// What both guns share: the magazine and its counter, the shown bullet slots, the shot itself.
class GunBase : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  GunBase();

  int _NumOfBullets = 5;
  float _bulletSpeed = 12.0f;
  engine::Ref<engine::WorldTextLabel> _txtNumOfBullets;
  engine::Ref<engine::SceneObject> _spawnPoint;
  int _targetLayer = 0;
  engine::Ref<TargetIKHandler> targetIkH;
  float RayLength = 10.0f;
  bool ShowDebugRay = false;
  engine::Ref<engine::SceneObject> BulletSlotParent;
  engine::TemplatePtr BulletSlotPrefab;
  engine::Ref<engine::FeedbackPlayer> mFeedback_Init;
  engine::Ref<engine::FeedbackPlayer> mFeedback_Touch;
  engine::Ref<engine::FeedbackPlayer> mFeedback_NoBullets;

  engine::Ref<WeaponCtrl> weaponCtrlScr;
  int numOfBulletsStart = 0;
  std::stack<engine::Ref<engine::SceneObject>> bulletStack;
  engine::TemplatePtr _bulletPrefab;

  void ConsumeBullet();
  void UpdateBulletSlot();
  virtual void Reset();
  engine::TimedRoutine AddBullets(int num);

  void OnCreate() override;

  // The magazine size kept between sections.
  static constexpr const char* kBulletsKey = "Bullets";

 protected:
  // The damage bonus given to each bullet fired.
  virtual int DamageBonus() const { return 0; }
  // The magazine after a shot.
  virtual int AfterShot(int left) const { return left; }
  virtual void AfterConsume() {}
  // Takes the held gun's bullet object as spawn point; false without a held gun.
  bool TakeHeldGun();
  void ShowCount();
  engine::SceneObject* TakeSlot();
  // "AddBullets": the value must be a whole number.
  void HandleAddBullets(const MMGameEvent& e);
};

// A gun that fires by itself at its fire rate while the section runs; gates raise its fire
// rate, bullet speed and power for the section.
class GunAutoShoot : public GunBase {
 public:
  std::vector<engine::TemplatePtr> _BulletPrefabs;
  float FireRate = 1.0f;
  float FireRateMax = 4.0f;
  bool UnlimitedAmmo = false;

  bool canShoot = false;
  float fireTime = 0.0f;
  float nextTimeToFire = 1.0f;
  float fireRateStart = 1.0f;
  float bulletSpeedStart = 12.0f;
  int bulletDmgAmount = 0;
  float _lastFired = 0.0f;
  bool _fire = false;
  int curTouch = 0;

  void Reset() override;

  // The editor values are kept (and the magazine stored) on creation, before the first frame,
  // so a gun switched on with its level is ready for that level's "SectionCreated".
  void OnCreate() override;
  void OnUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

 protected:
  int DamageBonus() const override { return bulletDmgAmount; }
  int AfterShot(int left) const override { return UnlimitedAmmo ? numOfBulletsStart : left; }
  void AfterConsume() override;

 private:
  void TemplateAt(std::size_t index);
};

// A spinning gun: every tap fires one bullet and turns the gun further; an empty magazine
// loses the level.
class GunSprint : public GunBase {
 public:
  engine::Ref<engine::PhysicsBody> _rb;
  float _torque = 120.0f;
  float _maxAngularVelocity = 10.0f;
  bool canRotate = false;
  bool _touchBegan = false;

  void Reset() override;

  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnMMEvent(MMGameEvent e) override;
};

// A destructible target with lives that pays bullets (or coins) when destroyed.
class DestoryCtrl : public engine::ScriptComponent {
 public:
  DestoryCtrl();

  float Lives = 1.0f;
  int BonusPoints = 5;
  std::string MMEventBonusName = "AddBullets";
  bool IsCoinBonus = false;
  engine::Ref<engine::WorldTextLabel> TmpLivesTxt;
  engine::Ref<engine::WorldTextLabel> TmpBonusAmt;
  engine::Ref<engine::FeedbackPlayer> FeedBack_Hit;
  engine::Ref<engine::FeedbackPlayer> FeedBack_Explode;
  bool isDestroyed = false;

  void DecreasLives();

  void OnFirstFrame() override;

  static void RegisterOperations();
};
