#pragma once

#include "flow/game_events.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/input/swipe.h"
#include "platform/math.h"
#include "platform/physics/physics.h"
#include "platform/ui/controls.h"

// Throws its own object along a swipe of the first touch: sideways and up by the swipe's
// length, forward the harder the quicker the swipe; the object goes 3 s later.
class SwipeScript : public engine::ScriptComponent {
 public:
  static constexpr float kLifeAfterThrow = 3.0f;

  engine::Vec2 startPos{0.0f};
  engine::Vec2 endPos{0.0f};
  engine::Vec2 direction{0.0f};
  float touchTimeStart = 0.0f;
  float touchTimeFinish = 0.0f;
  float timeInterval = 0.0f;
  float throwForceInXandY = 1.0f;
  float throwForceInZ = 50.0f;
  engine::Ref<engine::PhysicsBody> rb;

  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  bool began_ = false;
};

// Slides an object sideways with the first touch's movement, within [mXMin, mXMax], in its
// parent's space with `LocalMovement`.
class MoveByFinger : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> m_TransToMove;
  float m_speedModifier = 0.01f;
  float mXMin = -10.0f;
  float mXMax = 10.0f;
  bool LocalMovement = false;
  engine::Touch curTouch;
  engine::Vec3 newPos{0.0f};

  void OnLateUpdate() override;

 protected:
  // Moves the object by the moving first touch (x always, z when `forward`); false when the
  // first touch does not move this frame.
  bool FollowFinger(float zMin, float zMax, bool forward);
};

// The crowd's shared aim cursor: moved by the finger sideways and forward within a band
// `mYMax` deep ahead of the crowd, from a section's start (or a landed throw) until it ends.
class MyCursor : public MoveByFinger, public MMGameEventListener {
 public:
  MyCursor();

  float mYMin = -10.0f;  // not used
  float mYMax = 10.0f;
  bool canMove = false;
  engine::Vec3 lastPlayerPos{0.0f};

  void OnLateUpdate() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  void ResetToStart();
  void PlaceAt(const engine::Vec3& position);
  void ShowMarker();
};

// Drags a body over the ground plane under the finger, kept inside a fixed box while dragged.
class CharacterTouchMove : public engine::ScriptComponent {
 public:
  engine::Ref<engine::Camera> mCam;
  engine::Ref<engine::PhysicsBody> rgb;
  bool SmoothMove = false;
  float SmoothSpeed = 20.0f;
  bool isDragging = false;
  engine::Vec3 mausStartPos{0.0f};
  engine::Vec3 playerStartPos{0.0f};
  engine::Vec3 move{0.0f};
  engine::Vec3 zeroV3{0.0f};
  engine::Plane plane{engine::kUp, engine::Vec3(0.0f)};

  void OnUpdate() override;

 private:
  engine::Camera* Cam() const;
  bool GroundUnderFinger(engine::Vec3& point) const;
  void KeepInBox(engine::PhysicsBody& body) const;
};

// Debug: logs every swipe's destination, angle, direction, length and origin.
class SwipeAction : public engine::ScriptComponent,
                    public engine::IEventListener<engine::SwipeGesture> {
 public:
  SwipeAction();

  void OnMMEvent(engine::SwipeGesture e) override;
};

// Calls taking the on-screen joystick's value, raised by the joystick every frame.
using JoystickEventU = engine::Vec2EventList;
