/*
 * Moves the crowd bots and racers, and gives guards and view sensors their awareness of others.
 * Bots and racers share the patrol helpers below, which send a navigation agent from point to
 * point while a routine checks for arrival. When a leader takes a bot, patrolling stops and the
 * physics step steers the bot to a formation slot instead; isPatrolling decides which of the two
 * is in charge. Each leader's BotCounter holds the crowd size, which picks the slot and settles
 * which crowd wins a bot on contact. Racers are driven by section and elimination events.
 */
#include "characters/bots/bots.h"

#include <cmath>
#include <string>

#include "flow/level_section_spawner.h"
#include "hud/rankings/rankings.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "props/colour/set_color.h"

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

namespace {

// A patroller closer to its point than this is sent on to the next one.
constexpr float kPatrolReach = 2.0f;
// Frames between arrival checks. A racer, at 100, can stay near a reached point far longer than a
// bot before it is sent on.
constexpr int kBotCheckFrames = 10;
constexpr int kRacerCheckFrames = 100;
constexpr float kDegToRad = 0.017453292f;

void Bool(const engine::Ref<engine::AnimationController>& anim, std::string_view name, bool v) {
  if (engine::AnimationController* a = anim.Get()) a->SetBool(name, v);
}

// The next patrol point: with a random walk a draw over [0, count - 1) (the last point is never
// drawn), 0 instead of the point just headed for; otherwise the list order.
void GotoNextPatrolPoint(const std::vector<engine::Ref<SceneObject>>& points, bool randomWalk,
                         int32_t& destPoint, engine::NavigationAgent* agent) {
  // destPoint holds the index to use on the next call, not the current one. In list order with 4
  // points, a value of 3 heads for point 3 and stores 0.
  const int count = static_cast<int>(points.size());
  if (count == 0) return;
  int index = destPoint;
  if (randomWalk) {
    index = engine::Random::Range(0, count - 1);
    if (index == destPoint) index = 0;
    destPoint = index;
  }
  // destPoint is a public field and the list may be shorter than it expects, so an index outside
  // the list falls back to 0: with 3 points, 5 becomes 0.
  index = index >= 0 && index < count ? index : 0;
  const SceneObject* point = points[static_cast<std::size_t>(index)].Get();
  if (agent != nullptr && point != nullptr) agent->SetDestination(point->Position());
  // Moves on even when the point was null and no destination was set, so in list order an empty
  // entry does not hold up the patrol.
  destPoint = (index + 1) % count;
}

void ResumePatrol(engine::NavigationAgent* agent) {
  if (agent == nullptr) return;
  agent->SetStopped(false);
  agent->autoBraking = false;
}

void HaltPatrol(engine::NavigationAgent* agent) {
  if (agent == nullptr) return;
  agent->autoBraking = true;
  agent->SetStopped(true);
}

// Points of the level builder when a character has none of its own.
void TakeBuilderPoints(std::vector<engine::Ref<SceneObject>>& points) {
  // A character's own points win. With no spawner the list stays empty, and GotoNextPatrolPoint
  // then returns without moving anyone.
  if (!points.empty()) return;
  if (const LevelSectionSpawner* spawner = LevelSectionSpawner::TryInstance())
    points = spawner->PatrollPoints;
}

// Turns `self` about the vertical towards `target` (a character stays upright).
void FaceFlat(SceneObject& self, const Vec3& target) {
  Vec3 d = target - self.Position();
  // Dropping the height keeps the turn level. A target straight above or below leaves almost no
  // direction, so the rotation is then kept as it is.
  d.y = 0.0f;
  if (glm::dot(d, d) > engine::kEpsilon) self.SetRotation(engine::LookRotation(d));
}

}  // namespace

// ---- BotCounter ----

BotCounter::BotCounter() {
  ListenTo<MMGameEvent>(this);
}

void BotCounter::SetNumOfBots(int32_t value) {
  // Callers pass the old count minus one, so the clamp keeps the number from going below zero. One
  // of the two camera feedbacks plays on each call, not just when the limit is crossed: 5 plays
  // the reset, 6 the zoom.
  numOfBots = value < 0 ? 0 : value;
  engine::PlayIfSet(numOfBots > 5 ? FeedBackCamZoom : FeedBackCamZomReset);
  if (engine::WorldTextLabel* label = uiBots.Get()) label->SetText(std::to_string(numOfBots));
}

void BotCounter::PlayFeedBackCollect() {
  engine::PlayIfSet(FeedBackCollect);
}

void BotCounter::InitializeFeedbacks() {
  for (const auto* f : {&FeedBackCollect, &FeedBackCamZoom, &FeedBackCamZomReset})
    engine::PrepareIfSet(*f, &Owner());
}

void BotCounter::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) SetNumOfBots(0);
}

// ---- AgentMove ----

AgentMove::AgentMove() {
  ListenTo<MMGameEvent>(this);
}

void AgentMove::AnimBool(std::string_view name, bool value) {
  Bool(Anim, name, value);
}

void AgentMove::OnFirstFrame() {
  engine::PrepareIfSet(feedBackAgentActive, &Owner());
  // The agent and the points must be in place before StartPatrolling, which picks the first
  // destination at once.
  agent = GetComponent<engine::NavigationAgent>();
  TakeBuilderPoints(PatrollPoints);
  StartRoutine(CheckDestination());
  StartPatrolling();
}

void AgentMove::StartPatrolling() {
  ResumePatrol(agent.Get());
  isPatrolling = true;
  AnimBool("Running", false);
  AnimBool("Walking", true);
  GotoNextPoint();
}

void AgentMove::StopPatrolling() {
  // Clearing the flag idles CheckDestination and lets OnPhysicsStep move the bot.
  isPatrolling = false;
  HaltPatrol(agent.Get());
}

void AgentMove::GotoNextPoint() {
  GotoNextPatrolPoint(PatrollPoints, RandomWalk, destPoint, agent.Get());
}

void AgentMove::SetNewDestination(const Vec3& point) {
  if (engine::NavigationAgent* a = agent.Get()) a->SetDestination(point);
}

// Runs as an endless loop that waits a frame at a time while the bot is not patrolling. The flag
// is tested again after the longer wait because a leader may have taken the bot in between, and a
// path still pending is not judged by its remaining distance.
engine::TimedRoutine AgentMove::CheckDestination() {
  for (;;) {
    if (!isPatrolling) {
      co_await engine::WaitFrames{1};
      continue;
    }
    co_await engine::WaitFrames{kBotCheckFrames};
    const engine::NavigationAgent* a = agent.Get();
    if (isPatrolling && a != nullptr && !a->PathPending() && a->RemainingDistance() < kPatrolReach)
      GotoNextPoint();
  }
}

// Returns a pointer into the leader's own hierarchy, not a copy. It is null when the two levels
// are missing, but the list can also be empty, so callers test for both.
const std::vector<SceneObject*>* AgentMove::FormationSlots(const SceneObject& leader) {
  if (leader.ChildCount() == 0 || leader.Children()[0]->ChildCount() == 0) return nullptr;
  return &leader.Children()[0]->Children()[0]->Children();
}

void AgentMove::TakeOverControl(SceneObject& leader) {
  const std::vector<SceneObject*>* slots = FormationSlots(leader);
  // A formation without slots has no place to run to: the bot stays where it is.
  if (slots == nullptr || slots->empty()) {
    engine::Log::Warning("AgentMove: " + leader.Name() + " has no formation slots; " +
                         Owner().Name() + " stays");
    return;
  }
  // Nothing has changed up to here, so a refused takeover leaves the patrol, the old leader and
  // both counts untouched.
  StopPatrolling();
  // The old crowd must shrink before botCounter is pointed at the new leader's counter, or the
  // wrong crowd would lose a bot.
  if (BotCounter* old = botCounter.Get()) old->SetNumOfBots(old->NumOfBots() - 1);
  BotLeaderTrans = &leader;
  LeaderId = leader.InstanceId();
  botCounter = leader.GetComponent<BotCounter>();
  int32_t crowd = 0;
  if (BotCounter* counter = botCounter.Get()) {
    counter->SetNumOfBots(counter->NumOfBots() + 1);
    counter->PlayFeedBackCollect();
    crowd = counter->NumOfBots();
  }
  // The count already includes this bot, so with 4 slots the first bot takes slot 1 and the third
  // takes slot 3. Later bots share the last slot. A leader without a counter gives crowd 0 and so
  // slot 0.
  const int32_t count = static_cast<int32_t>(slots->size());
  childTrans = (*slots)[static_cast<std::size_t>(crowd < count ? crowd : count - 1)];
  isRunning = true;
  AnimBool("Running", true);
  engine::PlayIfSet(feedBackAgentActive);
  if (SetColor* colour = BotModelColor.Get())
    colour->ChangeColors(engine::Color(1.0f, 0.0f, 0.0f, 1.0f),
                         engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
}

void AgentMove::OnPhysicsStep() {
  // While patrolling, the navigation agent moves the bot, and steering it here too would work
  // against the agent.
  if (isPatrolling) return;
  const SceneObject* slot = childTrans.Get();
  if (BotLeaderTrans.Get() == nullptr || slot == nullptr) return;
  SceneObject& self = Owner();
  const Vec3 target = slot->Position();
  FaceFlat(self, target);
  distGap = target - self.Position();
  // The gap is squared, so a DistToPlayer of 4 stops the bot within 2 units of its slot. Holding
  // the mouse button keeps it moving even when it is that close.
  if (DistToPlayer <= glm::dot(distGap, distGap) || engine::Input::GetMouseButton(0)) {
    if (!isRunning) {
      AnimBool("Running", true);
      isRunning = true;
    }
    // The step scales with the fixed time step: a speed of 7 over 0.02 s moves the bot by 0.14
    // units.
    self.SetPosition(engine::MoveTowards(self.Position(), target,
                                         RunningSpeed * engine::Time::fixedDeltaTime()));
  } else if (isRunning) {
    isRunning = false;
    AnimBool("Running", false);
    AnimBool("Walking", false);
    AnimBool("Idle", true);
  }
}

void AgentMove::OnTriggerEnter(engine::Collider& other) {
  SceneObject& o = other.Owner();
  if (o.CompareTag("Player") || o.CompareTag("Enemy")) {
    auto* counter = o.GetComponent<BotCounter>();
    // Touching the leader it already follows must not count the bot a second time.
    if (counter == nullptr || (FollowsALeader() && LeaderId == o.InstanceId())) return;
    // A follower stays if the touched leader's crowd is smaller than its own, and changes over on
    // a tie: from a crowd of 5 it ignores 4 but joins 5.
    if (const BotCounter* current = botCounter.Get();
        FollowsALeader() && current != nullptr && counter->NumOfBots() < current->NumOfBots())
      return;
    TakeOverControl(o);
    return;
  }
  // Only a bot that has a leader can recruit, so two free bots that touch ignore each other.
  if (!o.CompareTag("Bot") || !FollowsALeader()) return;
  auto* bot = o.GetComponent<AgentMove>();
  if (bot == nullptr) return;
  // The reference cannot be null here, since FollowsALeader() has just tested the same pointer.
  SceneObject& leader = *BotLeaderTrans.Get();
  if (bot->FollowsALeader()) {
    if (bot->LeaderId == LeaderId) return;
    const BotCounter* theirs = bot->botCounter.Get();
    const BotCounter* ours = botCounter.Get();
    // A tie goes to this bot's leader: 3 against 3 moves the other bot over. If either counter is
    // missing, the other bot keeps its leader.
    if (theirs != nullptr && ours != nullptr && theirs->NumOfBots() <= ours->NumOfBots())
      bot->TakeOverControl(leader);
    return;
  }
  // TakeOverControl makes the same test but logs a warning, so checking first keeps repeated
  // touches quiet.
  if (const auto* slots = FormationSlots(leader); slots != nullptr && !slots->empty())
    bot->TakeOverControl(leader);
}

// ---- EnemyMove ----

EnemyMove::EnemyMove() {
  ListenTo<MMGameEvent>(this);
}

void EnemyMove::OnFirstFrame() {
  crownCntrl = GetComponent<CrownCntrl>();
  engine::PrepareIfSet(feedBackAgentActive, &Owner());
  engine::PrepareIfSet(feedBackDeath, &Owner());
  agent = GetComponent<engine::NavigationAgent>();
  TakeBuilderPoints(PatrollPoints);
  // Read once, before any patrol from here, and used to put the racer back at each section start.
  // The patrol itself waits for that event.
  startingPos = Owner().Position();
}

void EnemyMove::StartPatrolling() {
  ResumePatrol(agent.Get());
  isPatrolling = true;
  Bool(Anim, "Running", true);
  Bool(Anim, "Walking", true);
  GotoNextPoint();
}

void EnemyMove::StopPatrolling() {
  isPatrolling = false;
  HaltPatrol(agent.Get());
}

void EnemyMove::GotoNextPoint() {
  GotoNextPatrolPoint(PatrollPoints, RandomWalk, destPoint, agent.Get());
}

void EnemyMove::SetNewDestination(const Vec3& point) {
  if (engine::NavigationAgent* a = agent.Get()) a->SetDestination(point);
}

engine::TimedRoutine EnemyMove::CheckDestination() {
  for (;;) {
    if (!isPatrolling) {
      co_await engine::WaitFrames{1};
      continue;
    }
    // The flag is read again after this wait, since the section may have ended or the racer been
    // eliminated meanwhile.
    co_await engine::WaitFrames{kRacerCheckFrames};
    const engine::NavigationAgent* a = agent.Get();
    if (isPatrolling && a != nullptr && a->RemainingDistance() < kPatrolReach) GotoNextPoint();
  }
}

engine::TimedRoutine EnemyMove::SwitchOffLater(float seconds) {
  // The object stays active during the wait, which leaves time for the death feedback started by
  // the caller.
  co_await engine::WaitSeconds{seconds};
  Owner().SetActive(false);
}

void EnemyMove::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionStart) {
    Owner().SetPosition(startingPos);
    StartRoutine(CheckDestination());
    StartPatrolling();
  } else if (name == names::SectionCompleted) {
    StopPatrolling();
  } else if (name == names::ELEMINATE) {
    const CrownCntrl* crown = crownCntrl.Get();
    // The event goes to all racers, so each compares the name with its own crown. A racer without
    // a crown ignores eliminations.
    if (crown == nullptr || !(e.EventValue == crown->PlName)) return;
    engine::Log::Info("Player Death:" + crown->PlName);
    StopPatrolling();
    engine::PlayIfSet(feedBackDeath);
    StartRoutine(SwitchOffLater(2.0f));
  }
}

// ---- EnemyReact ----

void EnemyReact::AnimTrigger(std::string_view name) {
  if (engine::AnimationController* a = m_Anim.Get()) a->SetTrigger(name);
}

void EnemyReact::OnFirstFrame() {
  // A radius of zero or less adds no sphere.
  if (m_RadiusTrigger <= 0.0f) return;
  auto* sphere = Owner().AddComponent<engine::SphereCollider>();
  sphere->SetRadius(m_RadiusTrigger);
  sphere->SetTrigger(true);
  sphereCol = sphere;
}

void EnemyReact::OnTriggerEnter(engine::Collider& other) {
  if (!other.Owner().CompareTag("Player")) return;
  PlayerIsInTheArea = true;
  playerTrans = &other.Owner();
  AnimTrigger("Shoot");
}

void EnemyReact::OnTriggerExit(engine::Collider& other) {
  if (!other.Owner().CompareTag("Player")) return;
  // The flag and the player reference are set and cleared together, and OnUpdate turns the guard
  // only while both are present.
  PlayerIsInTheArea = false;
  playerTrans = {};
  AnimTrigger("Idle");
}

void EnemyReact::OnUpdate() {
  if (!PlayerIsInTheArea) return;
  if (const SceneObject* player = playerTrans.Get()) FaceFlat(Owner(), player->Position());
}

// ---- FieldOfView ----

void FieldOfView::OnActivate() {
  StartRoutine(FindTargetsWithDelay(0.3f));
}

void FieldOfView::OnFirstFrame() {
  localTrans = OwnerPtr();
  StartRoutine(FindTargetsWithDelay(0.3f));
}

engine::TimedRoutine FieldOfView::FindTargetsWithDelay(float delay) {
  for (;;) {
    // The wait comes before the scan, so the list is first filled one delay after the routine
    // starts.
    co_await engine::WaitSeconds{delay};
    FindVisibleTargets();
  }
}

void FieldOfView::FindVisibleTargets() {
  // The list is rebuilt on each scan, so a target that left the cone drops out at the next one.
  visibleTargets.clear();
  const SceneObject& self = Owner();
  const Vec3 at = self.Position();
  const int found = engine::Physics::OverlapSphere(at, viewRadius, candidates_, targetMask);
  // Only the first `found` entries belong to this scan; the rest of the array may hold pointers
  // from earlier ones.
  for (int i = 0; i < found; ++i) {
    SceneObject& target = candidates_[static_cast<std::size_t>(i)]->Owner();
    const Vec3 to = target.Position() - at;
    const float length = glm::length(to);
    // A target at almost the same position gets a zero direction, which avoids dividing by a
    // length near zero.
    const Vec3 dir = length < 1e-5f ? Vec3(0.0f) : to / length;
    // viewAngle is measured to each side of forward, so 45 gives a cone 90 degrees wide.
    if (engine::Angle(self.Forward(), dir) <= viewAngle) visibleTargets.emplace_back(&target);
  }
}

Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  // A local angle is turned into a global one by adding the object's yaw. Angles run from +Z
  // towards +X: 0 gives (0, 0, 1) and 90 gives (1, 0, 0).
  if (!angleIsGlobal) angleInDegrees += Owner().EulerAngles().y;
  const float a = angleInDegrees * kDegToRad;
  return Vec3(std::sin(a), 0.0f, std::cos(a));
}

ViewCastInfo FieldOfView::ViewCast(float globalAngle) const {
  const Vec3 dir = DirFromAngle(globalAngle, true);
  const Vec3 at = Owner().Position();
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(at, dir, hit, viewRadius, obstacleMask))
    return {true, hit.point, hit.distance, globalAngle};
  // A miss still returns a usable point, the far end of the ray at viewRadius, so callers must
  // read `hit` to tell it from an obstacle at that distance.
  return {false, at + dir * viewRadius, viewRadius, globalAngle};
}
