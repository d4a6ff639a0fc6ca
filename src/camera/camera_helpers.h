#pragma once

#include <string>

#include "flow/game_events.h"
#include "platform/camera/rig.h"
#include "platform/physics/physics.h"
#include "platform/singleton.h"

class Character;

// The kit camera controller on a shot: answers camera events (target, confiner, follow) and the
// level events that swap the playable character.
class RigCameraController : public engine::ScriptComponent,
                            public engine::IEventListener<MMCameraEvent>,
                            public engine::IEventListener<VantorEvent> {
 public:
  RigCameraController();

  bool FollowsPlayer = false;
  bool FollowsAPlayer = true;
  bool ConfineCameraToLevelBounds = true;
  engine::Ref<Character> TargetCharacter;
  engine::Ref<engine::CameraShot> _virtualCamera;
  engine::Ref<engine::CameraConfiner> _confiner;

  void SetTarget(Character* character);
  virtual void StartFollowing();
  virtual void StopFollowing();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnMMEvent(MMCameraEvent e) override;
  void OnMMEvent(VantorEvent e) override;
};

// A camera that trails a body in the physics step, optionally looking at it.
class FollowCam : public engine::GlobalSingleton<FollowCam> {
 public:
  engine::Ref<engine::PhysicsBody> target;
  float smoothSpeed = 0.125f;
  engine::Vec3 offset{0.0f};
  bool useCamPosDirect = false;
  bool followRotation = false;
  bool clampRotation = false;
  float minXRot = -45.0f;
  float maxXRot = 45.0f;
  bool resetingCamPos = false;
  engine::Vec3 desiredPosition{0.0f};
  engine::Vec3 smoothedPosition{0.0f};
  engine::Vec3 startPos{0.0f};

  void StopFollow() { resetingCamPos = true; }
  void StartFollow() { resetingCamPos = false; }

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
};

// Copies chosen axes of the player's position, with an offset on z.
class MoveWithTargetTrans : public engine::ScriptComponent {
 public:
  bool m_Xpos = false;
  bool m_Ypos = false;
  bool m_Zpos = false;
  engine::Ref<engine::SceneObject> m_PlayerTransform;
  float m_ZOffset = 10.0f;
  engine::Vec3 newPos{0.0f};

  void OnFirstFrame() override;
  void OnUpdate() override;

 private:
  void Follow();
  // The z the offset is added to while z is not followed: its own z before the first frame,
  // so the offset is applied once instead of every frame.
  float ownZ_ = 0.0f;
};

// Touch orbit, pinch zoom and secondary-button pan around a target.
class ZINTRotateAndZoomCam : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> target;
  engine::Vec3 targetOffset{0.0f};
  float distance = 5.0f;
  float maxDistance = 20.0f;
  float minDistance = 0.6f;
  float xSpeed = 5.0f;
  float ySpeed = 5.0f;
  int yMinLimit = -80;
  int yMaxLimit = 80;
  float zoomRate = 10.0f;
  float panSpeed = 0.3f;
  float zoomDampening = 5.0f;
  float xDeg = 0.0f;
  float yDeg = 0.0f;
  float currentDistance = 0.0f;
  float desiredDistance = 0.0f;
  engine::Quat currentRotation = engine::Identity();
  engine::Quat desiredRotation = engine::Identity();
  engine::Quat rotation = engine::Identity();
  engine::Vec3 position{0.0f};
  engine::Vec3 FirstPosition{0.0f};
  engine::Vec3 SecondPosition{0.0f};
  engine::Vec3 delta{0.0f};
  engine::Vec3 lastOffset{0.0f};
  engine::Vec3 lastOffsettemp{0.0f};

  void OnActivate() override;
  void OnFirstFrame() override;
  void OnLateUpdate() override;

  // Wraps a pitch into -360..360 and clamps it to the limits.
  static float ClampPitch(float degrees, float lo, float hi);

 private:
  void Init();
  bool started_ = false;
};

// Rig steps that pin the shot's raw x (or z) after its body stage.
class LockCameraX : public engine::CameraRigExtension {
 public:
  float m_XPosition = 0.0f;
  void PostBody(engine::CameraShot& shot, engine::Vec3& position) override;
};

class LockCameraZ : public engine::CameraRigExtension {
 public:
  float m_ZPosition = 10.0f;
  void PostBody(engine::CameraShot& shot, engine::Vec3& position) override;
};

// Switches its camera to a replacement shader for the "RenderType" tag while it is live.
class USBReplacementController : public engine::ScriptComponent {
 public:
  std::string m_replacementShader;
  void OnActivate() override;
  void OnDeactivate() override;
};
