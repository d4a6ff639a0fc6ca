#pragma once

#include "platform/animation/animation.h"
#include "platform/camera/camera.h"
#include "platform/feedback.h"
#include "platform/math.h"
#include "platform/physics/physics.h"
#include "platform/singleton.h"

class BombSettings;
class ChaseScript;
class HideAndExpl;

namespace Korvani {
class WeaponScriptCtrl;
}

namespace engine {
class PathMover;
}

// Turns `hand` towards the finger: onto the main camera's ray through the touch met with the
// horizontal plane through the hand's position + `clickOffset`.
void TurnToFinger(engine::SceneObject& hand, const engine::Vec3& clickOffset, float rotateSpeed);

// atan2(a.x - b.x, a.y - b.y) in degrees.
float AngleBetweenPoints(const engine::Vec2& a, const engine::Vec2& b);

// A hand that turns towards the finger while it is held.
class TouchMoveRotate : public engine::GlobalSingleton<TouchMoveRotate> {
 public:
  engine::Ref<engine::AnimationController> handAnim;
  engine::Vec3 clickOffset{0.0f};
  float RotateSpeed = 5.0f;
  engine::Ref<engine::FeedbackPlayer> PickUpFeedback;
  bool ControlDisabled = false;

  void OnFirstFrame() override;
  void OnUpdate() override;
};

// The pick-and-throw hand: a touch picks the body under the finger and pulls it to the hand,
// the finger drags it, a release throws it along the hand's forward. A picked pistol fires
// while it is held, a picked enemy floats, a picked vehicle throws its passengers out.
class TouchAndDrag : public engine::GlobalSingleton<TouchAndDrag> {
 public:
  static constexpr float kPickDistance = 20.0f;
  static constexpr float kPullSeconds = 0.2f;
  static constexpr float kDragDepth = 3.5f;

  int layerM = engine::Physics::kAllLayers;
  engine::Ref<engine::Camera> refCam;
  engine::Ref<engine::SceneObject> destPoint;
  engine::Ref<engine::AnimationController> handAnim;
  engine::Vec3 clickOffset{0.0f};
  float MoveSpeed = 10.0f;
  float RotateSpeed = 5.0f;
  float ThrowForce = 50.0f;
  bool ForceGlobalSettings = false;
  float OutLineThikness = 10.0f;
  engine::Color OutLineColor{0.0f, 1.0f, 0.0f, 1.0f};
  engine::Ref<engine::FeedbackPlayer> PickUpFeedback;
  engine::Ref<engine::PhysicsBody> curWeaponRgb;
  engine::Ref<engine::SceneObject> curWeaponTrans;
  engine::RaycastHit rayHitInfo;
  engine::Ray ray;
  bool readyToDrag = false;
  engine::Ref<BombSettings> bombSet;
  // Weak: the enemy or the pistol may be gone by the next release.
  engine::Ref<ChaseScript> enemyChaseScr;
  engine::Ref<Korvani::WeaponScriptCtrl> wpnScr;
  engine::Ref<HideAndExpl> hideAndExpl;
  engine::Ref<engine::PathMover> mmPathMove;
  bool ControlDisabled = false;

  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  void Pick(engine::PhysicsBody& body);
  void Drag(engine::SceneObject& held);
  void Throw(engine::PhysicsBody& body);
};
