#pragma once

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/input/swipe.h"
#include "platform/math.h"
#include "platform/physics/physics.h"

namespace Korvani::Tools {
class Health;
class InputManager;
}  // namespace Korvani::Tools

// The shoot, jump and dash buttons of the kit input as the kit-input characters answer them:
// the trigger "ShootBall", a jump to `jumpHeight`, a dash of `dashDistance` (none while the
// clock stands still).
struct ButtonMoves {
  engine::AnimationController* anim;
  engine::PhysicsBody* body;
  const engine::SceneObject& self;
  float jumpHeight;
  bool grounded;
  float dashDistance;
  const char* dashLog;
};
void ReadButtons(const ButtonMoves& m);

// Walks to a target point and fights back when an enemy touches it; reads the kit input's
// shoot, jump and dash buttons.
class AutoMovePlayer : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  AutoMovePlayer();

  float Speed = 5.0f;
  float TurnSpeed = 5.0f;
  float JumpHeight = 2.0f;
  float GroundDistance = 0.2f;
  float DashDistance = 5.0f;
  float MoveRange = 4.0f;
  int Ground = 0;
  engine::Ref<engine::AnimationController> CharAnim;
  engine::Ref<engine::SceneObject> FloatingTxtStartPos;
  // What to face while walking; cleared once the target is reached.
  engine::Ref<engine::SceneObject> LookAtTrans;
  engine::Ref<engine::PhysicsBody> _body;
  engine::Vec3 _inputs{0.0f};
  engine::Vec3 zeroV3{0.0f};
  bool _isGrounded = true;
  engine::Ref<engine::SceneObject> _groundChecker;
  engine::Ref<engine::SceneObject> localTrans;
  engine::SwipeDirection curSwipeDirection = engine::SwipeDirection::None;
  bool moving = false;
  // The walk target; zero means none.
  engine::Vec3 target{0.0f};
  bool shoot = true;
  bool justHit = false;
  bool isDeath = false;
  engine::Ref<Korvani::Tools::Health> _health;

  // Turns over 1 s to the Euler angles (pos.x, pos.y, 0) and walks to pos.
  void SetTarget(const engine::Vec3& pos);
  void SetDeath() { isDeath = true; }
  void TakeDamange(int dmgAmount, bool withAnim);
  // Facing the detected object is the walk's job; the detection needs only this entry.
  void LookAtMe() {}

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  void Walk();
};

// Moved by the kit input's stick, in the camera's frame when one is given.
class PhysicsBodyCharacter : public engine::ScriptComponent,
                             public engine::IEventListener<MMGameEvent> {
 public:
  enum class RGBMoveType { RGBMovePos = 0, RGBVelocity = 1 };

  PhysicsBodyCharacter();

  float Speed = 5.0f;
  float JumpHeight = 2.0f;
  float GroundDistance = 0.2f;
  float DashDistance = 5.0f;
  RGBMoveType rgbMoveType = RGBMoveType::RGBMovePos;
  engine::Ref<engine::SceneObject> LookAtTrans;
  float LookAtSpeed = 10.0f;  // radians per second
  bool CameraBased = true;
  int Ground = 0;
  engine::Ref<engine::AnimationController> CharAnim;
  engine::Ref<engine::SceneObject> CamTrans;
  engine::Ref<engine::PhysicsBody> _body;
  engine::Vec3 _inputs{0.0f};
  engine::Vec3 zeroV3{0.0f};
  bool _isGrounded = true;
  engine::Ref<engine::SceneObject> _groundChecker;
  engine::Ref<engine::SceneObject> localTrans;
  bool stopMoving = false;

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void OnMMEvent(MMGameEvent e) override;
};
