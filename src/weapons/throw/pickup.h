#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/camera/camera.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"

// Kind of throwable: an axe spins and sticks in chasers, a pistol and a vehicle are treated
// specially by the drag throw.
enum class WeaponType : std::int32_t {
  None = 0,
  Axe = 1,
  Pistol = 2,
  Bomb = 3,
  Sticky = 4,
  Vehicle = 5
};

// Settings of a throwable: its kind and the pushes added to a swipe throw (also the knock-back
// a chaser takes from it).
class BombSettings : public engine::ScriptComponent {
 public:
  float ForceY = 5.0f;
  float ForceZ = 10.0f;
  ::WeaponType WeaponType = ::WeaponType::None;
};

// On the player's character: walks into throwables lying in the level, holds one in both
// hands and throws it with a swipe whose length and speed set the throw velocity.
class WeaponHandler : public engine::GlobalSingleton<WeaponHandler>,
                      public engine::IEventListener<MMGameEvent>,
                      public engine::IEventListener<VantorPointEvent> {
 public:
  // The throw power divides by the press-to-release time: a press and release in the same
  // game time would divide by zero.
  static constexpr float kMinSwipeSeconds = 0.01f;

  WeaponHandler();

  std::vector<engine::TemplatePtr> weaponPrefabs;
  int WeaponIDxNum = 0;
  engine::Ref<engine::SceneObject> WeaponAttachPoint;
  engine::Ref<engine::Camera> camToUse;
  engine::Ref<engine::AnimationController> CharAnim;
  engine::Ref<engine::SceneObject> LHTarget;
  engine::Ref<engine::SceneObject> RHTarget;
  float SwipeLimit = 0.01f;
  float ZDist = 10.0f;
  int countRelease = 2;

  bool hasWeapon = false;
  engine::Vec3 startPos{0.0f};
  float startTime = 0.0f;
  engine::Ref<engine::SceneObject> newBomb;
  engine::Ref<engine::SceneObject> newBombTrans;
  engine::Ref<engine::PhysicsBody> rgbWeapon;
  engine::Ref<engine::SceneObject> childTargetL;
  engine::Ref<engine::SceneObject> childTargetR;
  engine::Ref<engine::SceneObject> localTrans;
  // In the character's own axes: turned into world axes once, at the throw.
  engine::Vec3 velocityWeapon{0.0f};
  float swipeDist = 0.0f;
  float throwPower = 0.0f;

  void InitWeapon(const std::string& templateName, engine::SceneObject* newWeaponGO);
  void ThrowWeapon();
  engine::TemplatePtr GetWeaponIdx(int idx) const { return weaponPrefabs[std::size_t(idx)]; }
  engine::TimedRoutine DelayReset(float delay);

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(VantorPointEvent e) override;

 protected:
  // The character lives in its section, which every attempt replaces: the handler is found by
  // search among the live objects, and neither moved out of its section nor kept for later.
  void PreCreate() override {}

 private:
  engine::Camera* Cam() const;
  void HandsOnGrips(bool worldRotation);
};

// On the character's animated model: the throw animation's release frame calls Throw.
class HelperThrow : public engine::ScriptComponent {
 public:
  HelperThrow();
  void Throw();
  static void RegisterOperations();
};
