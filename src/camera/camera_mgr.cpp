/*
 * Switches the game scene's camera shots as game events arrive, and changes the follow shot's
 * offset and priority on request. Whether the shots come from the scene or from a level through
 * UseShots, TakeStartValues records their starting values, and the resets and offset limits depend
 * on that record. Events switch shots directly, while delayed changes run as timed routines that
 * look their objects up again after each wait. SectionPrepare leaves the follow shot off, which is
 * the state MoveCamFollow needs before it starts a follow run.
 */
#include "camera/camera_mgr.h"

#include <algorithm>

#include "characters/character.h"
#include "characters/raid/raid_manager.h"
#include "flow/level_section_spawner.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

using engine::Vec3;

MyCameraMgr::MyCameraMgr() {
  ListenTo<MMGameEvent>(this);
  // Bound to the interface's offset buttons.
  static const bool registered = [] {
    engine::RegisterOperation<MyCameraMgr, float>("AddFollowCamPosY",
                                                  &MyCameraMgr::AddFollowCamPosY);
    engine::RegisterOperation<MyCameraMgr, float>("AddFollowCamPosZ",
                                                  &MyCameraMgr::AddFollowCamPosZ);
    return true;
  }();
  (void)registered;
}

void MyCameraMgr::SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (engine::SceneObject* obj = o.Get()) obj->SetActive(active);
}

// Goes through the stored reference on each call, so a destroyed shot gives null. Test the result
// and do not keep it across a wait.
engine::CameraFollowBody* MyCameraMgr::transposer() {
  engine::CameraShot* shot = _mFollowVrCam.Get();
  return shot != nullptr ? shot->FollowBody() : nullptr;
}

void MyCameraMgr::OnFirstFrame() {
  TakeStartValues();
  if (!plCharacter) plCharacter = engine::FindObjectOfType<Character>();
}

// The references are replaced before TakeStartValues reads them; the other way round would record
// the previous shots' values. followCam2, destroyCam and cameraLook are not part of the handover.
void MyCameraMgr::UseShots(const engine::Ref<engine::SceneObject>& follow,
                           const engine::Ref<engine::SceneObject>& steady,
                           const engine::Ref<engine::SceneObject>& gameOver,
                           const engine::Ref<Character>& player) {
  followCam1 = follow;
  stadyCam = steady;
  camGameOver = gameOver;
  plCharacter = player;
  TakeStartValues();
}

void LevelCameraShots::OnActivate() {
  if (MyCameraMgr* mgr = MyCameraMgr::TryInstance())
    mgr->UseShots(followCam1, stadyCam, camGameOver, plCharacter);
}

// Records the values the resets return to, so it has to run while the shots still stand at their
// start. After an offset change it would make the changed offset both the reset value and the
// lower limit in AddFollowCamOffset. A missing shot leaves the earlier values in place.
void MyCameraMgr::TakeStartValues() {
  if (engine::SceneObject* follow = followCam1.Get()) {
    camfollowStartPos = follow->LocalPosition();
    camFollowStartRot = follow->LocalRotation();
    _mFollowVrCam = follow->GetComponent<engine::CameraShot>();
    if (engine::CameraShot* shot = _mFollowVrCam.Get()) mfollowCamPrioInit = shot->Priority;
    if (engine::CameraFollowBody* body = transposer()) {
      transponserOffsetInit = body->CameraFollowOffset;
    }
  }
  if (engine::SceneObject* steady = stadyCam.Get()) StandByCamStartPos = steady->Position();
}

void MyCameraMgr::SetAxisNames(const char* vertical, const char* horizontal) {
  if (engine::OrbitCamera* orbit = cameraLook.Get()) {
    orbit->VerticalAxisName = vertical;
    orbit->HorizontalAxisName = horizontal;
  }
}

void MyCameraMgr::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == GameEventNames::ROCKETCONFIRM) {
    if (engine::SceneObject* follow = followCam1.Get()) {
      engine::ValueTween::LocalMove(*follow, camfollowStartPos, 0.2f);
      engine::ValueTween::Rotate(*follow, camFollowStartRot, 0.2f);
      ResetToStartCamPos();
    }
  } else if (name == GameEventNames::ROCKETADD) {
    SetAxisNames("", "");
  } else if (name == GameEventNames::CANADDNEWROCKET) {
    SetAxisNames("Mouse Y", "Mouse X");
  } else if (name == GameEventNames::SectionStart) {
    SetAxisNames("Mouse Y", "Mouse X");
    SetActive(destroyCam, false);
    SetActive(stadyCam, false);
    SetActive(camGameOver, false);
    SetActive(followCam1, true);
    FollowCamResetPrio();
  } else if ((name == GameEventNames::GameOver && e.EventValue == "Player") ||
             name == GameEventNames::SectionCompleted) {
    return;
  } else if (name == GameEventNames::SectionPrepare) {
    SetActive(destroyCam, false);
    SetActive(stadyCam, false);
    SetActive(camGameOver, false);
    SetActive(followCam1, false);
    SetActive(followCam2, false);
    // Of the five shots only the steady one ends up on. followCam1 has to be off, because
    // MoveCamFollow does nothing while it is active.
    SetActive(stadyCam, true);
    if (transposer() != nullptr) ResetFollowCamOffset();
  } else if (name == GameEventNames::ENDZONE) {
    SetActive(followCam2, true);
    if (engine::SceneObject* cam = destroyCam.Get()) {
      // The destroy shot stands 12 behind the raid's landing point, when there is a raid.
      if (const SpanwerAttackersMgr* raid = SpanwerAttackersMgr::TryInstance()) {
        // Only z changes: a landing point at z 100 puts the shot at z 88. It is placed now and
        // switched on a second later.
        const Vec3 p = cam->Position();
        cam->SetPosition({p.x, p.y, raid->mSpawnPosition.z - 12.0f});
      }
      DelayedDestoryCam(1.0f);
    }
  }
}

// Shows the follow shot for _time seconds, then FollowFor hands over to the steady one. Nothing
// starts once CurSectionNum has reached the number of sections (of three, 2 passes and 3 returns),
// or while the follow shot is already active.
void MyCameraMgr::MoveCamFollow(float _time) {
  LevelSectionSpawner* spawner = LevelSectionSpawner::TryInstance();
  if (spawner == nullptr) {
    engine::Log::Warning("MyCameraMgr: no level builder; the follow shot stays as it is");
    return;
  }
  if (spawner->CurSectionNum >= static_cast<int>(spawner->listSections.size())) return;
  engine::SceneObject* follow = followCam1.Get();
  if (follow == nullptr || follow->ActiveInHierarchy()) return;
  if (!plCharacter) {
    if (engine::SceneObject* player = engine::World::Get().FindWithTag("Player")) {
      plCharacter = player->GetComponent<Character>();
    }
  }
  if (!plCharacter) {
    engine::Log::Warning("MyCameraMgr: no player character to follow");
    return;
  }
  follow->SetActive(true);
  MMCameraEvent::Trigger(MMCameraEventTypes::SetTargetCharacter, plCharacter);
  MMCameraEvent::Trigger(MMCameraEventTypes::StartFollowing);
  StartRoutine(FollowFor(_time));
}

engine::TimedRoutine MyCameraMgr::FollowFor(float seconds) {
  co_await engine::WaitSeconds{seconds};
  MMCameraEvent::Trigger(MMCameraEventTypes::StopFollowing);
  engine::SceneObject* follow = followCam1.Get();
  engine::SceneObject* steady = stadyCam.Get();
  if (follow != nullptr && steady != nullptr) {
    const Vec3 p = steady->Position();
    // The steady shot takes the follow shot's z before that one goes off, so the view carries on
    // from the same depth; x and y stay its own.
    steady->SetPosition({p.x, p.y, follow->Position().z});
    follow->SetActive(false);
  }
}

void MyCameraMgr::FollowCamSetPrio(int _prioNum) {
  SetActive(followCam1, true);
  if (engine::CameraShot* shot = _mFollowVrCam.Get()) shot->Priority = _prioNum;
}

void MyCameraMgr::FollowCamResetPrio() {
  if (engine::CameraShot* shot = _mFollowVrCam.Get()) shot->Priority = mfollowCamPrioInit;
}

engine::CameraFollowBody* MyCameraMgr::FollowBodyOrLog() {
  engine::CameraFollowBody* body = transposer();
  if (body == nullptr) engine::Log::Error("MyCameraMgr: the follow shot has no follow body");
  return body;
}

// Axes 0, 1 and 2 are x, y and z. The value is written at once and without limits; a glide still
// running in MoveToNewOffset overwrites it on its next frame.
void MyCameraMgr::SetFollowCamOffset(int axis, float value) {
  if (engine::CameraFollowBody* body = FollowBodyOrLog()) body->CameraFollowOffset[axis] = value;
}

void MyCameraMgr::SetFollowCamPosX(float _x) {
  SetFollowCamOffset(0, _x);
}

void MyCameraMgr::SetFollowCamPosY(float _y) {
  SetFollowCamOffset(1, _y);
}

void MyCameraMgr::SetFollowCamPosZ(float _z) {
  SetFollowCamOffset(2, _z);
}

void MyCameraMgr::AddFollowCamPosY(float _y) {
  AddFollowCamOffset(1, _y, 11.5f);
}

void MyCameraMgr::AddFollowCamPosZ(float _z) {
  AddFollowCamOffset(2, _z, -15.0f);
}

// Glides one axis by a relative amount, held between the recorded start value and upper. On z,
// with a start of -25 and an offset of -20, adding 8 gives -12 and is cut to -15, while adding -10
// gives -30 and is raised to -25. The sum uses the live offset, so a call during a glide adds to
// the point reached, not to its goal.
void MyCameraMgr::AddFollowCamOffset(int axis, float by, float upper) {
  engine::CameraFollowBody* body = FollowBodyOrLog();
  if (body == nullptr) return;
  const Vec3 current = body->CameraFollowOffset;
  Vec3 end = current;
  // Kept between the initial offset and the upper limit.
  const float wanted = current[axis] + by;
  end[axis] =
      wanted < transponserOffsetInit[axis] ? transponserOffsetInit[axis] : std::min(wanted, upper);
  StartRoutine(MoveToNewOffset(current, end, 0.5f));
}

// The vectors are taken by value because the routine outlives the call that started it; references
// to the caller's locals would dangle after the first wait. duration is a divisor and must be
// above zero.
engine::TimedRoutine MyCameraMgr::MoveToNewOffset(Vec3 startPos, Vec3 endPos, float duration) {
  float t = 0.0f;
  while (t <= 1.0f) {
    if (engine::CameraFollowBody* body = transposer()) {
      body->CameraFollowOffset = engine::Lerp(startPos, endPos, t);
    }
    t += engine::Time::deltaTime() / duration;
    co_await engine::NextFrame{};
  }
  // t need not land on exactly 1, so the loop's last write can fall short; this sets the exact
  // goal.
  if (engine::CameraFollowBody* body = transposer()) body->CameraFollowOffset = endPos;
}

void MyCameraMgr::ResetFollowCamOffset() {
  if (engine::CameraFollowBody* body = transposer()) {
    body->CameraFollowOffset = transponserOffsetInit;
  }
}

void MyCameraMgr::ResetToStartCamPos() {
  engine::OrbitCamera* orbit = cameraLook.Get();
  if (orbit == nullptr) {
    engine::Log::Error("MyCameraMgr: no orbit camera to reset");
    return;
  }
  // The tweens run for a second, so they hold a reference they can test; a raw pointer would
  // dangle if the camera were destroyed meanwhile.
  const engine::Ref<engine::OrbitCamera> ref(orbit);
  engine::ValueTween::To([ref] { return ref ? ref->HorizontalAxisValue : 0.0f; },
                         [ref](float v) {
                           if (ref) ref->HorizontalAxisValue = v;
                         },
                         -20.0f, 1.0f)
      .SetTarget(orbit);
  engine::ValueTween::To([ref] { return ref ? ref->ZoomValue : 0.0f; },
                         [ref](float v) {
                           if (ref) ref->ZoomValue = v;
                         },
                         0.3f, 1.0f)
      .SetTarget(orbit);
}

void MyCameraMgr::GameOverCam(float _delay) {
  StartRoutine(GameOverRoutine(_delay));
}

engine::TimedRoutine MyCameraMgr::GameOverRoutine(float delay) {
  co_await engine::WaitSeconds{delay};
  if (engine::SceneObject* cam = camGameOver.Get()) {
    float z = cam->Position().z;
    // Takes z from 25 past the last section, so a section at z 200 gives 225. With no spawner, no
    // sections or an empty last entry the shot keeps its own z.
    if (LevelSectionSpawner* spawner = LevelSectionSpawner::TryInstance()) {
      if (!spawner->listSections.empty() && spawner->listSections.back()) {
        z = spawner->listSections.back()->Position().z + 25.0f;
      }
    }
    const Vec3 local = cam->LocalPosition();
    cam->SetPosition({local.x, local.y, z});
    cam->SetActive(true);
  }
  SetActive(destroyCam, false);
}

// Switches on destroyCam, just as DelayedDestoryCam does; camGameOver comes on through
// GameOverCam.
void MyCameraMgr::DelayedGOCam(float _time) {
  StartRoutine(ActivateDestroyCamAfter(_time));
}

void MyCameraMgr::DelayedDestoryCam(float _time) {
  StartRoutine(ActivateDestroyCamAfter(_time));
}

engine::TimedRoutine MyCameraMgr::ActivateDestroyCamAfter(float seconds) {
  co_await engine::WaitSeconds{seconds};
  SetActive(destroyCam, true);
}
