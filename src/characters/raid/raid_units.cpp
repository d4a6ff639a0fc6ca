/*
 * Runs the fight on the island: guards chase raiders, raiders chase houses, and blows pass between
 * them as direct calls while falls are told by events. Both fighters share one frame path:
 * OnUpdate calls Chase, which moves through StepAndReach, times its strikes with BlowDue and ends
 * in TargetGone, whose SearchAgain starts CheckNext to pick the next target. The raid manager's
 * two lists say who is left on either side, and the level builder's list supplies the houses. A
 * dying unit sets IsDead before it tells others, because the loss test and the target draw read
 * that flag.
 */
#include "characters/raid/raid_units.h"

#include <algorithm>

#include "characters/chase/chase_steps.h"
#include "characters/ragdoll/ragdoll.h"
#include "characters/raid/raid_manager.h"
#include "flow/game_manager.h"
#include "flow/level_section_spawner.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/world.h"

namespace names = GameEventNames;
using engine::SceneObject;
using engine::Vec3;

namespace {

// Handed to the ground check routine that a raider starts on its first frame, unless
// m_DisableGroundCheck is set.
constexpr int kGroundCheckFrames = 30;

// A missing raider counts as fallen, so callers can pass the result of Get or GetComponent without
// a null test of their own.
bool Standing(const FindTargetAndMoveTo* raider) {
  return raider != nullptr && !raider->IsDead;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RaidUnit

RaidUnit::RaidUnit() {
  ListenTo<MMGameEvent>(this);
  runAnim = engine::AnimationController::StringToHash("Run");
  jumpAnim = engine::AnimationController::StringToHash("Jumping");
  reactAnim = engine::AnimationController::StringToHash("Reacting");
  attackAnim = engine::AnimationController::StringToHash("Attack");
  dieAnim = engine::AnimationController::StringToHash("Die");
  // The static makes the registration run once, when the first unit is built, however many units
  // follow.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void RaidUnit::RegisterOperations() {
  engine::RegisterOperation<RaidUnit>("StopChasing", &RaidUnit::StopChasing);
  engine::RegisterOperation<RaidUnit, bool>("SetPathMoveStatus", &RaidUnit::SetPathMoveStatus);
}

// Called from OnCreate and not from the constructor, where a derived class's override would not be
// reached yet.
void RaidUnit::InitializeFeedbacks() {
  engine::PrepareIfSet(DetectFeedback, &Owner());
  engine::PrepareIfSet(DamangeFeedback, &Owner());
}

// The animation helpers ask this before they touch CharAnim, so a unit without a controller can
// still run and fight.
bool RaidUnit::Animating() const {
  const engine::AnimationController* a = CharAnim.Get();
  return a != nullptr && a->Enabled();
}

void RaidUnit::SetAnim(const char* name, bool on) {
  if (Animating()) CharAnim->SetBool(name, on);
}

void RaidUnit::Trigger(const char* name) {
  if (Animating()) CharAnim->SetTrigger(name);
}

void RaidUnit::Play(const engine::Ref<engine::FeedbackPlayer>& feedback) {
  if (engine::FeedbackPlayer* f = feedback.Get()) f->PlayAt(Owner().Position());
}

// Without a manager the level counts as unsolved. Only "Run" is changed here: detected and the
// target stay, so the chase goes on if LevelSolved is cleared again.
bool RaidUnit::StoppedBySolvedLevel() {
  const auto* manager = Korvani::Tools::MyGameManager::TryInstance();
  if (manager == nullptr || !manager->LevelSolved) return false;
  SetAnim("Run", false);
  return true;
}

void RaidUnit::OnUpdate() {
  if (IsDead || StoppedBySolvedLevel()) return;
  SceneObject* target = TargetTrans.Get();
  // StopChasing clears only the flag and leaves TargetTrans, so setting detected again resumes the
  // same chase.
  if (detected && target != nullptr) Chase(*target);
}

void RaidUnit::RunAt(SceneObject& target, float xSpread) {
  const Vec3 p = target.Position();
  // The draw keeps units sent at one target from all heading for the same spot: with a spread of 2
  // and a target at x = 10, the point lies between 8 and 12.
  targetPos = Vec3(engine::Random::Range(p.x - xSpread, p.x + xSpread), p.y, p.z);
  TargetTrans = &target;
}

bool RaidUnit::StepAndReach(SceneObject& target, float reach) {
  engine::PhysicsBody* body = MovePhysicsBody ? localRgb.Get() : nullptr;
  // An attacking unit holds its place; only the distance test below still runs.
  if (!isAttacking)
    chase_steps::RunStep(Owner(), body, target, targetPos, ChaseSpeed, RgbRotationSpeed);
  const Vec3 here = body != nullptr ? body->Position() : Owner().Position();
  // The distance is taken to the drawn point targetPos, not to the target's own position, and a
  // distance equal to the reach counts as arrived.
  return reach >= engine::Distance(here, targetPos);
}

// Frame times add up until they pass one second. With frames of 0.25 s the sums 0.25 to 1.0 give
// nothing, the fifth frame reaches 1.25 and strikes, and the surplus is dropped. The first blow
// therefore comes after the wait, not on arrival.
bool RaidUnit::BlowDue() {
  isAttacking = true;
  if (Animating() && !CharAnim->GetBool("Attack")) CharAnim->SetBool("Attack", true);
  mTimeWait += engine::World::Get().DeltaTime();
  if (mTimeWait <= 1.0f) return false;
  mTimeWait = 0.0f;
  return true;
}

void RaidUnit::RunAgain() {
  if (!Animating()) return;
  if (CharAnim->GetBool("Attack")) CharAnim->SetBool("Attack", false);
  CharAnim->SetBool("Run", true);
}

// The flags fall before SearchAgain, which only starts a waiting routine: until that wait ends
// OnUpdate finds detected false and the unit stands still.
void RaidUnit::TargetGone() {
  TargetTrans = {};
  isAttacking = false;
  detected = false;
  SetAnim("Attack", false);
  SetAnim("Run", false);
  SearchAgain();
}

// ---------------------------------------------------------------------------------------------
// FindTargetAndMoveTo

FindTargetAndMoveTo::FindTargetAndMoveTo() = default;

void FindTargetAndMoveTo::OnCreate() {
  InitializeFeedbacks();
  triggerSphere = GetComponent<engine::SphereCollider>();
  // The sphere stays off until OnFirstFrame has given it TriggerRadius.
  if (engine::SphereCollider* s = triggerSphere.Get()) s->SetEnabled(false);
}

void FindTargetAndMoveTo::OnFirstFrame() {
  IsDead = false;
  isGrounded = true;
  localRgb = GetComponent<engine::PhysicsBody>();
  localTrans = OwnerPtr();
  engine::SphereCollider* sphere = triggerSphere.Get();
  if (sphere != nullptr) sphere->SetRadius(TriggerRadius);
  TargetTrans = {};
  // isGrounded was set true above, so OnPhysicsStep does not bring the raider down before a ground
  // check has reported.
  if (!m_DisableGroundCheck) {
    StartRoutine(chase_steps::GroundCheckRoutine([this] { return PlayerIsGrounded(); }, isGrounded,
                                                 kGroundCheckFrames));
  }
  if (sphere != nullptr) sphere->SetEnabled(true);
  PathMovementFinished = true;
}

bool FindTargetAndMoveTo::PlayerIsGrounded() const {
  return chase_steps::RaysHitGround(RayCastGrndTrans, RayDistance, GrndLayerMask);
}

void FindTargetAndMoveTo::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::GOALGUARDDOWNN) {
    const SpanwerAttackersMgr* raid = SpanwerAttackersMgr::TryInstance();
    // A falling guard leaves enemyAttackers before it sends this event, so an empty list means it
    // was the last one. Without a manager there is no list to wait for and the search starts.
    if (raid == nullptr || raid->enemyAttackers.empty()) StartRoutine(CheckNext(1.0f));
  } else if (n == names::SectionStart || n == names::ISLANDAREA) {
    if (engine::SphereCollider* s = triggerSphere.Get()) s->SetEnabled(true);
  }
}

void FindTargetAndMoveTo::SearchAgain() {
  StartRoutine(CheckNext(1.0f));
}

engine::TimedRoutine FindTargetAndMoveTo::CheckNext(float wait) {
  co_await engine::WaitSeconds{wait};
  // The house is picked after the wait, so one wrecked in the meantime is passed over. The first
  // standing entry wins, which sends raiders that search at the same time to the same house.
  if (const LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance()) {
    for (const auto& ref : builder->allHausTargets) {
      if (HausHelper* h = ref.Get(); h != nullptr && !h->HausIsDestoryed) {
        m_TargetHausScript = h;
        break;
      }
    }
  }
  detected = true;
  isAttacking = false;
  Play(DetectFeedback);
  // Drawn anew at each search, replacing the value set on the field, so raiders at one house halt
  // at different distances.
  HitDistance = engine::Random::Range(1.0f, 3.5f);
  SetAnim("Run", true);
  if (const HausHelper* house = m_TargetHausScript.Get()) {
    RunAt(house->Owner(), 2.0f);
  }
}

void FindTargetAndMoveTo::Chase(SceneObject& target) {
  // Once attacking, a raider does not fall back to running even if the distance grows; isAttacking
  // has to be cleared first, by TargetGone or by a new search.
  if (!StepAndReach(target, HitDistance) && !isAttacking) {
    RunAgain();
    return;
  }
  HausHelper* house = m_TargetHausScript.Get();
  // BlowDue comes first in the test so that the attack animation and the timer advance even when
  // there is no house to hit.
  if (BlowDue() && house != nullptr) house->Damage(1);
  // Tested on each attacking frame and not just after an own blow, since another raider may have
  // wrecked the house.
  if (house != nullptr && house->HausIsDestoryed) TargetGone();
}

// The strike back also follows a fatal blow, as the method goes on after DieNow. With two lives
// and blows of 1, the first leaves 1 life and the second brings 0 and the fall, and the guard is
// struck both times.
void FindTargetAndMoveTo::TakeDamage(SceneObject* attacker, int dmgAmount) {
  // A fallen raider takes no more blows: its death, and with it the loss test, ran once.
  if (IsDead) return;
  Play(DamangeFeedback);
  if (Lives > 0) Lives -= dmgAmount;
  if (Lives <= 0) DieNow(Owner(), 10.0f, 10.0f);
  if (attacker == nullptr) return;
  Owner().LookAt(attacker->Position());
  SetAnim("Attack", true);
  if (!m_AttackerScript) m_AttackerScript = attacker->GetComponent<FindAndAttackTarget>();
  if (FindAndAttackTarget* guard = m_AttackerScript.Get()) guard->TakeDamage(1);
}

// The object passed in becomes the ragdoll's shooter: the spike after a spike touch, the raider
// itself after a blow or a lost footing. A raider without a ragdoll plays "Die" instead.
void FindTargetAndMoveTo::DieNow(SceneObject& obj, float force, float upForce) {
  engine::Log::Info(engine::Format("Player: {0} is Dead", Owner().Name()));
  detected = false;
  if (RagdollScript* ragdoll = RagDollScr.Get()) {
    ragdoll->shooter = &obj;
    ragdoll->force = force;
    ragdoll->upForce = upForce;
    ragdoll->ShootMeRandom();
  } else {
    Trigger("Die");
  }
  // Must be set before the loss test, which would otherwise count this raider as standing and keep
  // the level going after the last fall.
  IsDead = true;
  CheckIfGameOver();
}

void FindTargetAndMoveTo::CheckIfGameOver() {
  // Without a manager there is no list to search, so a single fall loses the level.
  if (const SpanwerAttackersMgr* raid = SpanwerAttackersMgr::TryInstance()) {
    for (const auto& ref : raid->spawnedAttackers) {
      const SceneObject* o = ref.Get();
      if (o != nullptr && Standing(o->GetComponent<FindTargetAndMoveTo>())) {
        engine::Log::Info("THERE IS STILL ONE ALIVE");
        return;
      }
    }
  }
  MMGameEvent::Trigger(names::GameOver, engine::ValueText("Player"));
}

void FindTargetAndMoveTo::OnPhysicsStep() {
  // The IsDead test matters because isGrounded can stay false: without it the raider would die
  // again on each physics step.
  if (!IsDead && !isGrounded) DieNow(Owner(), 5.0f, 1.0f);
}

void FindTargetAndMoveTo::SpikeTouched(const engine::Contact& contact) {
  // A spike kills once: touching it again, or leaving it, finds the raider already down.
  SceneObject* o = contact.gameObject.Get();
  if (!IsDead && o != nullptr && o->CompareTag("Spike")) DieNow(*o, 10.0f, 10.0f);
}

void FindTargetAndMoveTo::OnContactEnter(const engine::Contact& contact) {
  SpikeTouched(contact);
}
void FindTargetAndMoveTo::OnContactExit(const engine::Contact& contact) {
  SpikeTouched(contact);
}

// ---------------------------------------------------------------------------------------------
// FindAndAttackTarget

FindAndAttackTarget::FindAndAttackTarget() {
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void FindAndAttackTarget::RegisterOperations() {
  engine::RegisterOperation<FindAndAttackTarget>("Hit", &FindAndAttackTarget::Hit);
}

void FindAndAttackTarget::InitializeFeedbacks() {
  RaidUnit::InitializeFeedbacks();
  engine::PrepareIfSet(DieFeedBack, &Owner());
  engine::PrepareIfSet(HitFeedBack, &Owner());
}

void FindAndAttackTarget::Hit() {
  engine::PlayIfSet(HitFeedBack);
}

void FindAndAttackTarget::OnCreate() {
  InitializeFeedbacks();
}

void FindAndAttackTarget::OnFirstFrame() {
  isGrounded = true;
  localRgb = GetComponent<engine::PhysicsBody>();
  localTrans = OwnerPtr();
  PathMovementFinished = true;
  IsDead = false;
  if (SpanwerAttackersMgr* raid = SpanwerAttackersMgr::TryInstance())
    raid->enemyAttackers.emplace_back(OwnerPtr());
}

void FindAndAttackTarget::OnMMEvent(MMGameEvent e) {
  // The drawn delay keeps the guards from setting off in the same frame.
  if (e.EventName == names::ISLANDAREA) StartRoutine(CheckNext(engine::Random::Range(1.0f, 1.5f)));
}

void FindAndAttackTarget::SearchAgain() {
  StartRoutine(CheckNext(1.0f));
}

engine::TimedRoutine FindAndAttackTarget::CheckNext(float wait) {
  co_await engine::WaitSeconds{wait};
  // A fallen guard looks for nobody.
  if (IsDead) co_return;
  // The raiders are copied once and the copy serves later searches; if it came out empty, the next
  // search tries again.
  if (playerAttackers.empty()) {
    if (const SpanwerAttackersMgr* raid = SpanwerAttackersMgr::TryInstance()) {
      for (const auto& ref : raid->spawnedAttackers) {
        const SceneObject* o = ref.Get();
        playerAttackers.emplace_back(o != nullptr ? o->GetComponent<FindTargetAndMoveTo>()
                                                  : nullptr);
      }
    }
  }
  // The draw stops at a missing entry as at a standing one; only standing ones make it start.
  if (std::any_of(playerAttackers.begin(), playerAttackers.end(),
                  [](const auto& r) { return Standing(r.Get()); })) {
    const int count = static_cast<int>(playerAttackers.size());
    engine::Ref<FindTargetAndMoveTo> drawn;
    // This loop ends only because a standing raider is known to be in the list; drawing from
    // fallen ones alone would never stop.
    do {
      drawn = playerAttackers[static_cast<std::size_t>(engine::Random::Range(0, count))];
    } while (drawn && drawn->IsDead);
    m_TargeScript = drawn;
  }
  const FindTargetAndMoveTo* raider = m_TargeScript.Get();
  // Also catches the case where nobody stands: m_TargeScript then still holds the old, fallen
  // target.
  if (!Standing(raider)) co_return;
  detected = true;
  isAttacking = false;
  Play(DetectFeedback);
  SetAnim("Run", true);
  RunAt(raider->Owner(), 1.0f);
}

void FindAndAttackTarget::Chase(SceneObject& target) {
  FindTargetAndMoveTo* raider = m_TargeScript.Get();
  // StepAndReach stands left of the raider test, so the guard takes its step even when
  // m_TargeScript is empty.
  if (!(StepAndReach(target, StopDistance) && raider != nullptr) && !isAttacking) {
    RunAgain();
    return;
  }
  if (BlowDue() && raider != nullptr) {
    // The raider may answer inside this call by striking the guard it remembers, which can be this
    // one.
    raider->TakeDamage(OwnerPtr(), 1);
    // The strike back may have brought this guard down.
    if (IsDead) return;
    Owner().LookAt(raider->Owner().Position());
  }
  if (raider != nullptr && raider->IsDead) {
    engine::Log::Info(engine::Format("{0} Target is Dead", raider->Owner().Name()));
    TargetGone();
  }
}

void FindAndAttackTarget::TakeDamage(int dmgAmount) {
  // A fallen guard is not brought down again: one death, one "GOALGUARDDOWNN".
  if (IsDead) return;
  if (Lives > 0) Lives -= dmgAmount;
  if (Lives <= 0) DieNow();
  // Plays on the fatal blow too, after DieNow has run.
  Play(DamangeFeedback);
}

void FindAndAttackTarget::DieNow() {
  engine::Log::Info(engine::Format("Enemy: {0} is Dead", Owner().Name()));
  engine::PlayIfSet(DieFeedBack);
  detected = false;
  Trigger("Die");
  IsDead = true;
  if (SpanwerAttackersMgr* raid = SpanwerAttackersMgr::TryInstance()) {
    auto& guards = raid->enemyAttackers;
    // Has to happen before the event below: raiders answer it by testing whether this list is
    // empty, and a fallen guard left in it would keep them waiting.
    guards.erase(std::remove_if(guards.begin(), guards.end(),
                                [this](const auto& g) { return g.Get() == OwnerPtr(); }),
                 guards.end());
  }
  MMGameEvent::Trigger(names::GOALGUARDDOWNN);
}

// ---------------------------------------------------------------------------------------------
// HausHelper

HausHelper::HausHelper() {
  ListenTo<MMGameEvent>(this);
}

void HausHelper::OnFirstFrame() {
  engine::PrepareIfSet(mFeedBackExplode, &Owner());
}

void HausHelper::OnActivate() {
  // The builder's list points at the houses of the sections now placed: a section copy taken
  // afresh at each level start lists its own houses and takes them out when it goes.
  if (LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance())
    builder->allHausTargets.emplace_back(this);
}

void HausHelper::OnDeactivate() {
  if (LevelSectionSpawner* builder = LevelSectionSpawner::TryInstance()) {
    auto& houses = builder->allHausTargets;
    // Empty entries are dropped together with this house's own.
    houses.erase(std::remove_if(houses.begin(), houses.end(),
                                [this](const auto& h) { return !h || h.Get() == this; }),
                 houses.end());
  }
}

// With five lives and blows of 1 the fifth blow wrecks the house. Later blows end at the first
// test, so TARGETDOWN is sent once for a house.
void HausHelper::Damage(int dmgValue) {
  if (HausIsDestoryed) return;
  Lives -= dmgValue;
  if (Lives > 0) return;
  engine::PlayIfSet(mFeedBackExplode);
  HausIsDestoryed = true;
  MMGameEvent::Trigger(names::TARGETDOWN);
}
