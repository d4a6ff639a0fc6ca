#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/ui/graphics.h"

class CrownCntrl;
class SetColor;

// A leader's crowd size, shown as a number, with a camera zoom while the crowd is above 5.
class BotCounter : public engine::ScriptComponent, public MMGameEventListener {
 public:
  BotCounter();

  int32_t numOfBots = 0;
  engine::Ref<engine::WorldTextLabel> uiBots;
  engine::Ref<engine::FeedbackPlayer> FeedBackCollect;
  engine::Ref<engine::FeedbackPlayer> FeedBackCamZoom;
  engine::Ref<engine::FeedbackPlayer> FeedBackCamZomReset;

  int32_t NumOfBots() const { return numOfBots; }
  void SetNumOfBots(int32_t value);
  void PlayFeedBackCollect();
  void InitializeFeedbacks();

  void OnMMEvent(MMGameEvent e) override;
};

// A crowd bot: patrols its points on the navigation agent until a leader (a "Player" or
// "Enemy" with a `BotCounter`) touches it, then runs to a slot of that leader's formation and
// follows it. A bot of a crowd hands free bots and bots of crowds no larger than its own over
// to its leader.
class AgentMove : public engine::ScriptComponent, public MMGameEventListener {
 public:
  AgentMove();

  engine::Ref<engine::AnimationController> Anim;
  engine::Ref<SetColor> BotModelColor;
  std::vector<engine::Ref<engine::SceneObject>> PatrollPoints;
  bool RandomWalk = true;
  // Compared with the squared distance to the slot.
  float DistToPlayer = 1.0f;
  float RunningSpeed = 7.0f;
  engine::Ref<engine::FeedbackPlayer> feedBackAgentActive;

  engine::Ref<engine::NavigationAgent> agent;
  bool isPatrolling = true;
  int32_t destPoint = 0;
  engine::Ref<engine::SceneObject> BotLeaderTrans;
  int32_t LeaderId = 0;
  engine::Ref<BotCounter> botCounter;
  engine::Ref<engine::SceneObject> childTrans;
  bool isRunning = false;
  engine::Vec3 distGap{0.0f};

  void StartPatrolling();
  void StopPatrolling();
  void GotoNextPoint();
  void SetNewDestination(const engine::Vec3& point);
  void TakeOverControl(engine::SceneObject& leader);
  bool FollowsALeader() const { return BotLeaderTrans.Get() != nullptr; }

  // The slot transforms of a leader's formation: the children of its first child's first child.
  static const std::vector<engine::SceneObject*>* FormationSlots(const engine::SceneObject& leader);

  void OnFirstFrame() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent) override {}

 private:
  engine::TimedRoutine CheckDestination();
  void AnimBool(std::string_view name, bool value);
};

// A patrolling racer of the race sections: back at its start and patrolling at every section
// start, and out of the race (stopped, then switched off 2 s later) when the ranking
// eliminates the name of its crown.
class EnemyMove : public engine::ScriptComponent, public MMGameEventListener {
 public:
  EnemyMove();

  engine::Ref<engine::AnimationController> Anim;
  std::vector<engine::Ref<engine::SceneObject>> PatrollPoints;
  bool RandomWalk = true;
  engine::Ref<engine::FeedbackPlayer> feedBackAgentActive;
  engine::Ref<engine::FeedbackPlayer> feedBackDeath;

  engine::Ref<engine::NavigationAgent> agent;
  bool isPatrolling = true;
  int32_t destPoint = 0;
  engine::Vec3 startingPos{0.0f};
  engine::Ref<CrownCntrl> crownCntrl;

  void StartPatrolling();
  void StopPatrolling();
  void GotoNextPoint();
  void SetNewDestination(const engine::Vec3& point);

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  engine::TimedRoutine CheckDestination();
  engine::TimedRoutine SwitchOffLater(float seconds);
};

// A guard that turns to face the player while the player is inside its radius, shooting.
class EnemyReact : public engine::ScriptComponent {
 public:
  engine::Ref<engine::AnimationController> m_Anim;
  float m_RadiusTrigger = 0.0f;

  engine::Ref<engine::SphereCollider> sphereCol;
  bool PlayerIsInTheArea = false;
  engine::Ref<engine::SceneObject> playerTrans;

  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 private:
  void AnimTrigger(std::string_view name);
};

// What a ray along one view angle found.
struct ViewCastInfo {
  bool hit = false;
  engine::Vec3 point{0.0f};
  float dst = 0.0f;
  float angle = 0.0f;
};

// The two ends of a view edge.
struct EdgeInfo {
  engine::Vec3 pointA{0.0f};
  engine::Vec3 pointB{0.0f};
};

// A view-cone sensor: every 0.3 s lists the targets within `viewRadius` whose direction is at
// most `viewAngle` degrees off the object's forward.
class FieldOfView : public engine::ScriptComponent {
 public:
  static constexpr int kMaxCandidates = 64;

  float viewRadius = 0.0f;
  float viewAngle = 0.0f;
  int targetMask = 0;
  int obstacleMask = 0;
  std::vector<engine::Ref<engine::SceneObject>> visibleTargets;
  engine::Ref<engine::SceneObject> localTrans;

  void FindVisibleTargets();
  ViewCastInfo ViewCast(float globalAngle) const;
  engine::Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

  void OnActivate() override;
  void OnFirstFrame() override;

 private:
  engine::TimedRoutine FindTargetsWithDelay(float delay);
  std::array<engine::Collider*, kMaxCandidates> candidates_{};
};
