#pragma once

#include "flow/game_events.h"
#include "platform/camera/rig.h"
#include "platform/singleton.h"

class Character;

// A level's own camera shots and player, under the level's environment: when the level goes
// live they become the camera manager's, so no other level's shots are switched on.
class LevelCameraShots : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> followCam1;
  engine::Ref<engine::SceneObject> stadyCam;
  engine::Ref<engine::SceneObject> camGameOver;
  engine::Ref<Character> plCharacter;

  void OnActivate() override;
};

// Switches the game scene's camera shots as the level flows and lets the throw mechanic follow
// the player for a while before handing over to the steady shot.
class MyCameraMgr : public engine::GlobalSingleton<MyCameraMgr>,
                    public engine::IEventListener<MMGameEvent> {
 public:
  MyCameraMgr();

  engine::Ref<engine::SceneObject> followCam1;
  engine::Ref<engine::SceneObject> followCam2;
  engine::Ref<engine::SceneObject> camGameOver;
  engine::Ref<engine::SceneObject> stadyCam;
  engine::Ref<engine::SceneObject> destroyCam;
  engine::Ref<engine::OrbitCamera> cameraLook;
  engine::Ref<Character> plCharacter;
  engine::Vec3 camfollowStartPos{0.0f};
  engine::Vec3 StandByCamStartPos{0.0f};
  engine::Quat camFollowStartRot = engine::Identity();
  engine::Ref<engine::CameraShot> _mFollowVrCam;
  int mfollowCamPrioInit = 0;
  engine::Vec3 transponserOffsetInit{0.0f};

  void MoveCamFollow(float _time);
  void FollowCamSetPrio(int _prioNum);
  void FollowCamResetPrio();
  void SetFollowCamPosX(float _x);
  void SetFollowCamPosY(float _y);
  void SetFollowCamPosZ(float _z);
  void AddFollowCamPosY(float _y);
  void AddFollowCamPosZ(float _z);
  void ResetFollowCamOffset();
  void ResetToStartCamPos();
  void GameOverCam(float _delay);
  void DelayedGOCam(float _time);
  void DelayedDestoryCam(float _time);

  // The follow body of the follow shot ("transposer"), or none.
  engine::CameraFollowBody* transposer();

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

  // Makes these the shots the manager switches and the character it follows (a level's own,
  // handed over when the level goes live; no character: the live one tagged "Player"), taking
  // their start values again.
  void UseShots(const engine::Ref<engine::SceneObject>& follow,
                const engine::Ref<engine::SceneObject>& steady,
                const engine::Ref<engine::SceneObject>& gameOver,
                const engine::Ref<Character>& player);

 private:
  void TakeStartValues();
  engine::TimedRoutine FollowFor(float seconds);
  engine::TimedRoutine GameOverRoutine(float delay);
  engine::TimedRoutine ActivateDestroyCamAfter(float seconds);
  engine::TimedRoutine MoveToNewOffset(engine::Vec3 startPos, engine::Vec3 endPos, float duration);
  void SetAxisNames(const char* vertical, const char* horizontal);
  void AddFollowCamOffset(int axis, float by, float upper);
  void SetFollowCamOffset(int axis, float value);
  engine::CameraFollowBody* FollowBodyOrLog();
  static void SetActive(const engine::Ref<engine::SceneObject>& o, bool active);
};
