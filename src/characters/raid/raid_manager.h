#pragma once

#include <array>
#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"
#include "platform/tween/tween.h"

namespace engine {
class WorldTextLabel;
}
class BoatController;
class HausHelper;

// The raid's manager: at the island it takes the boat's crew plus the main member as the count
// of raiders, records the raid's spawn point and lands that many raiders there, keeps the lists
// of raiders and guards the units read, and loses the level when the last simple raider falls.
class SpanwerAttackersMgr : public engine::GlobalSingleton<SpanwerAttackersMgr>,
                            public engine::IEventListener<MMGameEvent> {
 public:
  SpanwerAttackersMgr();

  engine::TemplatePtr mSpawnPrefab;
  engine::Ref<BoatController> mBoatController;
  float mDelayPerSpawn = 0.2f;
  engine::Vec3 mSpawnPosition{0.0f};
  engine::Vec3 newPos{0.0f};
  std::vector<engine::Ref<engine::SceneObject>> spawnedAttackers;
  std::vector<engine::Ref<engine::SceneObject>> enemyAttackers;
  int mPlayersSpawned = 0;

  void OnMMEvent(MMGameEvent e) override;

 private:
  engine::TimedRoutine SetAttackers(int n, float wait);
  void SpawnAttackers(int n);
};

// A simple raid unit: on "ATTAAACK" it runs to the event's point. A raider ("Player") that
// arrives wrecks the level's houses one after the other; an island unit ("Enemy") that arrives
// loses the level. A raider and an island unit that touch both fall.
class SimpleMoveTo : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  SimpleMoveTo();

  float mMoveZValue = 20.0f;
  float mDuration = 1.0f;
  engine::Ref<engine::AnimationController> mCharAnim;
  engine::Ref<engine::Collider> mCollider;
  engine::Ref<engine::FeedbackPlayer> feedBackHit;
  engine::ValueTween mCurrentRunTween;
  bool isDead = false;
  engine::Ref<engine::SceneObject> localTrans;
  std::array<float, 3> dieBlendFloat{0.0f, 0.5f, 1.0f};

  void OnCompletetRun();
  void Hit() {}

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  void DOMoveMe(const engine::Vec3& point);
  engine::TimedRoutine CheckNextHaus(std::vector<engine::Ref<HausHelper>> houses, float wait);
  engine::AnimationController* Anim() const { return mCharAnim.Get(); }

  engine::RoutineHandle houseRoutine_;
};

// Places the pooled player characters in a row behind the level's start, and again after every
// restart.
class PlayerSpawnerControl : public engine::GlobalSingleton<PlayerSpawnerControl>,
                             public engine::IEventListener<MMGameEvent> {
 public:
  PlayerSpawnerControl();

  engine::Ref<engine::SceneObject> CursorTrans;
  int NumOfPlayers = 1;
  float XStart = -2.0f;
  float XOffset = 0.0f;
  std::vector<engine::Ref<engine::SceneObject>> allPlayers;

  void CreatePlayer();

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;
};

// The raid's boat: each enemy brought down on the ride shows one more crew member, a spike hit
// throws the newest one overboard as a ragdoll, and at the island the crew leaves the boat.
class BoatController : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  BoatController();

  engine::Ref<engine::SceneObject> mCrewMembersParentTransform;
  engine::Ref<engine::WorldTextLabel> mUiVikingCount;
  engine::Ref<engine::SceneObject> mRotationTarget;
  engine::Ref<engine::SceneObject> mMainCrewRagDoll;
  engine::TemplatePtr mPrefabVikingRagDoll;
  int mMaxSpeed = 120;
  int mIncreaseBoatSpeedOnCollect = 10;
  engine::Ref<engine::FeedbackPlayer> mFeedBackCollectWiking;
  int mVikingCollected = 0;
  bool mReady = false;
  std::vector<engine::Ref<engine::AnimationController>> allCrewMembersList;
  float HorePowerInit = 0.0f;

  void KickAllFromShip();
  void DisableRandomCrew();
  void SetPlayerInitSpeed(float) {}

  void OnFirstFrame() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  engine::TimedRoutine DisableShipCrew(float wait);
  void SetCountAmount();
  void ShowMainCrew(bool on);
};
