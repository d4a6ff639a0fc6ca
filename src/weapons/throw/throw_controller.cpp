/*
 * Drives a thrower, the player or a computer, through holding, throwing, rearming and running to
 * the next section. A touch or the random shooting routine only sets animation flags and clears
 * hasWeapon; the launch happens in WeaponThrow, a registered operation, which also starts the
 * routine that puts a fresh pooled weapon in the hand. Game events start, stop and move the
 * thrower, with notReady, IsDead and runNow gating the per-frame steps. returnTime is shared: it
 * is the curve parameter of a run, and the throw and catch steps reset it as well.
 */
#include "weapons/throw/throw_controller.h"

#include <string>

#include "camera/camera_mgr.h"
#include "flow/level_section_spawner.h"
#include "flow/multi_object_pooler.h"
#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphics.h"
#include "platform/world.h"
#include "weapons/throw/weapon.h"

using engine::Vec3;
namespace names = GameEventNames;

namespace {

void UpdateHealthBar(float current, float minimum, float maximum) {
  if (auto* gui = Korvani::Tools::GUIManager::TryInstance()) {
    gui->UpdateHealthBar(current, minimum, maximum, "Player1");
  }
}

}  // namespace

ThrowController::ThrowController() {
  ListenTo<MMGameEvent>(this);
  // The operation table is shared by all throwers, so the static local fills it once, at the first
  // construction.
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void ThrowController::RegisterOperations() {
  engine::RegisterOperation("WeaponThrow", &ThrowController::WeaponThrow);
  engine::RegisterOperation("WeaponCatch", &ThrowController::WeaponCatch);
  engine::RegisterOperation("WeaponStuck", &ThrowController::WeaponStuck);
  engine::RegisterOperation("WeaponNoHold", &ThrowController::WeaponNoHold);
  engine::RegisterOperation("InitValuesOnStart", &ThrowController::InitValuesOnStart);
  engine::RegisterOperation("IncreaseAIScore", &ThrowController::IncreaseAIScore);
  engine::RegisterOperation("WeaponStartPull", &ThrowController::WeaponStartPull);
  // The wait in seconds is the bound argument; the position is not used.
  engine::OperationRegistry::Register(
      "WaitForReady", [](engine::Component& c, const engine::BoundArgument& arg) {
        auto* self = dynamic_cast<ThrowController*>(&c);
        if (self == nullptr) return false;
        // An argument that is not a float counts as a wait of 0 seconds, while a component of
        // another type makes the operation return false.
        const float* seconds = std::get_if<float>(&arg);
        self->StartRoutine(self->WaitForReady(Vec3(0.0f), seconds != nullptr ? *seconds : 0.0f));
        return true;
      });
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

int ThrowController::DrawWeaponIdx() const {
  // The player takes template 0. A computer draws from 1 upward, so template 0 is left out; with
  // two templates both bounds are 1 and the draw is settled.
  if (!isAIController) return 0;
  const WeaponMgr* mgr = WeaponMgr::TryInstance();
  const int count = mgr != nullptr ? mgr->Count() : 0;
  if (count < 2) {
    engine::Log::Error("ThrowController: a computer thrower needs at least 2 weapon templates, " +
                       std::to_string(count) + " given; it takes template 0");
    return 0;
  }
  return engine::Random::Range(1, count - 1);
}

void ThrowController::OnFirstFrame() {
  rootTrans = &Owner();
  // Taken before any run: RunStep later puts the thrower back on this height at the end of each
  // run.
  rootTranStartPos = Owner().Position();
  newStartPos = rootTranStartPos;
  if (!mCam) mCam = engine::World::Get().FindWithTag("MainCamera");
  weaponIdx = DrawWeaponIdx();
  InitWeapon(weaponIdx, true, false);
  InitializeFeedbacks();
  // The routine loops for as long as it lives, so it is started once here and not again at each
  // section start.
  if (isAIController && !DisableShooting) StartRoutine(RandomTimedShootingRoutine());
}

void ThrowController::InitializeFeedbacks() {
  for (const auto* f : {&ThrowStartFB, &ThrowFB, &CatchFB, &FeverModus, &FeedBackSpawn}) {
    if (engine::FeedbackPlayer* p = f->Get()) p->Prepare(&Owner());
  }
}

void ThrowController::Play(const engine::Ref<engine::FeedbackPlayer>& feedback) {
  if (engine::FeedbackPlayer* p = feedback.Get()) p->Play();
}

void ThrowController::PlayAt(const engine::Ref<engine::FeedbackPlayer>& feedback, const Vec3& at) {
  if (engine::FeedbackPlayer* p = feedback.Get()) p->PlayAt(at);
}

void ThrowController::InitWeapon(int idx, bool createNew, bool isFever) {
  // The animator is off while the weapon in the hand is exchanged and goes on again at the end,
  // also when no weapon was found.
  AnimEnabled(false);
  if (createNew) {
    if (isFever) {
      AnimTrigger("fever");
      if (engine::SceneObject* h = hand.Get()) PlayAt(FeverModus, h->Position());
    }
    const WeaponMgr* mgr = WeaponMgr::TryInstance();
    const engine::TemplatePtr t = mgr != nullptr ? mgr->GetWeaponIdx(idx) : nullptr;
    MMObjectPooler* pool = MMObjectPooler::Instance.Get();
    engine::SceneObject* fresh = t && pool != nullptr ? pool->GetPooledByName(t->name) : nullptr;
    // On a failed look-up `weapon` is left alone, and the code below wires up the old one again.
    if (fresh == nullptr) {
      engine::Log::Warning("ThrowController: no weapon " + std::to_string(idx) +
                           " from the section pool; the hand keeps its weapon");
    } else {
      fresh->SetParent(hand.Get(), false);
      fresh->SetLocalPosition(Vec3(0.0f));
      fresh->SetLocalRotation(engine::Identity());
      fresh->SetActive(true);
      weapon = fresh;
    }
  }
  // This part also serves a call with createNew off, which only renews the links between the
  // thrower and the weapon it already has.
  if (engine::SceneObject* w = weapon.Get()) {
    weaponRb = w->GetComponent<engine::PhysicsBody>();
    weaponScript = w->GetComponent<WeaponScript>();
    if (WeaponScript* script = weaponScript.Get()) {
      script->throwCtrl = this;
      if (projectileArc) script->projectileArc = projectileArc;
      script->startPoint = dotStartPoit;
      // A pooled copy may come back from a recall that hid it.
      script->ShowModel();
      // In the hand the weapon must not collide, for instance with the thrower itself.
      if (engine::PhysicsBody* body = weaponRb.Get()) body->SetDetectCollisions(false);
    } else {
      engine::Log::Error("No Weaponscr");
    }
  }
  returnTime = 0.0f;
  hasWeapon = true;
  AnimEnabled(true);
}

engine::TimedRoutine ThrowController::CreateNewWeapon() {
  co_await engine::WaitSeconds{0.2f};
  // Tested after the wait, because the section can end or the thrower can fall within those 0.2 s.
  // The hand then stays empty until DelayedStart calls RearmIfDropped.
  if (!notReady) {
    InitWeapon(weaponIdx, true, false);
    hasWeapon = true;
  }
}

engine::TimedRoutine ThrowController::DelayedStart(float delay) {
  co_await engine::WaitSeconds{delay};
  // The thrower leaves its parent at the first start. A later start finds no parent and skips
  // this, so the thrower is not added to the pool's enemies again.
  if (Owner().Parent() != nullptr) {
    Owner().SetParent(nullptr, true);
    if (ObjectPooler* pool = ObjectPooler::SharedInstance.Get()) {
      pool->AddEnemy(&Owner());
    } else {
      engine::Log::Warning("ThrowController: no general pool to register the thrower with");
    }
  }
  startSection = 0;
  wonLevel = false;
  // Cleared before ShowScore, which prints the current value.
  hitScoreAI = 0;
  ShowScore();
  if (LevelSectionSpawner* spawner = LevelSectionSpawner::TryInstance()) {
    spawner->CurSectionNum = 0;
    UpdateHealthBar(0.0f, 0.0f,
                    static_cast<float>(spawner->CurrentLevelData.sectionEnviroments.size()));
  }
  RearmIfDropped();
  notReady = false;
  IsDead = false;
  runNow = false;
}

void ThrowController::RearmIfDropped() {
  engine::SceneObject* held = weapon.Get();
  // Held means all three: the weapon exists, hangs on the hand and is active. Failing one of them
  // leads to a new weapon.
  if (held != nullptr && held->Parent() == hand.Get() && held->ActiveInHierarchy()) return;
  // Dropped by a fall (WeaponNoHold) or left behind by the last attempt: back to the pool, in
  // its held state, as the pool may hand this very copy out again.
  if (held != nullptr) {
    if (auto* script = held->GetComponent<WeaponScript>()) {
      script->activated = false;
      script->pullBack = false;
    }
    if (auto* body = held->GetComponent<engine::PhysicsBody>()) {
      // A dropped or thrown body may still be moving under gravity; it is stopped and made
      // kinematic so that the next holder gets it at rest.
      body->SetVelocity(Vec3(0.0f));
      body->SetKinematic(true);
    }
    if (ObjectPooler* pool = ObjectPooler::SharedInstance.Get()) pool->ReturnToPool(held);
  }
  // weaponIdx is drawn only in OnFirstFrame, so a thrower keeps its kind of weapon from attempt to
  // attempt.
  InitWeapon(weaponIdx, true, false);
}

void ThrowController::InitValuesOnStart() {
  // Brings back a thrower that was stopped; one that is already active keeps its run and only
  // plays the spawn feedback.
  if (notReady) {
    notReady = false;
    IsDead = false;
    runNow = false;
  }
  Play(FeedBackSpawn);
}

// ---------------------------------------------------------------------------------------------
// Per frame: the section run, then the player's aim

void ThrowController::OnUpdate() {
  // The run goes first: when it ends in this frame it clears runNow, and AimStep can already take
  // a touch in the same frame.
  RunStep();
  AimStep();
}

void ThrowController::RunStep() {
  if (IsDead || notReady || !runNow || movingType != MovingTypePl::Run) return;
  engine::SceneObject& root = rootTrans ? *rootTrans : Owner();
  // returnTime goes from 0 to 1 along the curve. At speedMove 0.5 that takes 2 s, at the jump's
  // 2.0 half a second.
  if (returnTime < 1.0f) {
    root.SetPosition(GetQuadraticCurvePoint(returnTime, newStartPos, newCurvePoint, nextPos));
    returnTime += speedMove * engine::Time::deltaTime();
    return;
  }
  runNow = false;
  AnimTrigger("idle");
  // The last curve point is taken with t below 1, so the thrower stops just short; this sets it on
  // the target z, at its first-frame height and with its present x.
  const Vec3 end(root.Position().x, rootTranStartPos.y, nextPos.z);
  root.SetPosition(end);
  // Sent after the final position is set, so computer throwers that look up the player on CHECKPOS
  // read where it really stands.
  MMGameEvent::Trigger(names::CHECKPOS, end);
  MMGameEvent::Trigger(names::ENDRUNTO, nextPos);
}

void ThrowController::AimStep() {
  if (IsDead || notReady || isAIController || runNow || engine::Input::TouchCount() < 1) return;
  curTouch = engine::Input::GetTouch(0);
  const engine::TouchPhase phase = curTouch.phase;
  // A finger already down when a run ends sends no new Began; testing isDragging lets its next
  // frame start the aim anyway.
  if (phase == engine::TouchPhase::Began || !isDragging) {
    AnimBool("TakeGun", true);
    Play(ThrowStartFB);
    isDragging = true;
    if (engine::SceneObject* cursor = targetCursor.Get(); cursor && cursor->ChildCount() > 0) {
      cursor->Child(0)->SetActive(true);
    }
    if (ProjectileArc* arc = projectileArc.Get()) arc->Owner().SetActive(true);
  } else if (phase == engine::TouchPhase::Moved) {
    if (targetCursor && weaponScript) {
      weaponScript->SetTargetWithAngle(targetCursor->Position(), defaultFireAngle);
    }
  } else if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled) {
    isDragging = false;
    if (engine::SceneObject* cursor = targetCursor.Get(); cursor && cursor->ChildCount() > 0) {
      cursor->Child(0)->SetActive(false);
    }
    if (ProjectileArc* arc = projectileArc.Get()) arc->Owner().SetActive(false);
    // The release only lets the animator go on; the weapon stays on the hand until WeaponThrow
    // detaches it.
    hasWeapon = false;
    returnTime = 0.0f;
    AnimBool("TakeGun", false);
  }
}

void ThrowController::OnTriggerEnter(engine::Collider& other) {
  if (!runNow || !other.Owner().CompareTag("Jump")) return;
  speedMove = 2.0f;
  // The jump restarts the curve in the middle of a run, from the trigger's z at height 0. With the
  // control point at 7 and a target at height 0, the top is at t = 0.5: 2 · 0.5 · 0.5 · 7 = 3.5.
  returnTime = 0.0f;
  newStartPos = Vec3(Owner().Position().x, 0.0f, other.Owner().Position().z);
  newCurvePoint.y = 7.0f;
  AnimTrigger("jump");
}

// ---------------------------------------------------------------------------------------------
// The throw cycle

void ThrowController::WeaponThrow() {
  Play(ThrowFB);
  engine::SceneObject* w = weapon.Get();
  if (w == nullptr) return;
  direction = Owner().Forward();
  // Detached first with its world placement kept, so that the hand no longer moves it once it is
  // set on the launch point.
  w->SetParent(nullptr, true);
  WeaponScript* script = weaponScript.Get();
  if (script != nullptr) {
    script->activated = true;
    script->pullBack = false;
    script->ShowModel();
    if (engine::PhysicsBody* body = weaponRb.Get()) {
      body->SetDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
    }
    if (dotStartPoit) w->SetPosition(dotStartPoit->Position());
    w->SetEulerAngles(direction);
    hasWeapon = false;
    pulling = false;
    // A computer aims along the line from its launch point to its target point, while the player's
    // shot uses what the weapon script already holds from aiming.
    if (isAIController) {
      if (targetPoint && dotStartPoit) {
        script->SetForce(targetPoint->Position() - dotStartPoit->Position(), 0.0f);
      } else {
        engine::Log::Warning("ThrowController: a computer thrower needs its aim and launch points");
      }
    } else {
      script->ShootMe();
    }
  }
  // Started even when the weapon has no script. After 0.2 s `weapon` and its companions refer to
  // the new copy, and this class no longer tracks the thrown one.
  StartRoutine(CreateNewWeapon());
}

void ThrowController::WeaponStartPull(bool hideModel) {
  engine::SceneObject* w = weapon.Get();
  if (w == nullptr) return;
  returnTime = 0.0f;
  pullPosition = w->Position();
  // The flight is stopped here: asleep, without collisions and kinematic, the body is no longer
  // moved by physics during the recall.
  if (engine::PhysicsBody* body = weaponRb.Get()) {
    body->Sleep();
    body->SetDetectCollisions(false);
    body->SetDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
    body->SetKinematic(true);
  }
  if (WeaponScript* script = weaponScript.Get()) {
    script->activated = true;
    script->pullBack = true;
    // Hiding touches only the model and the trail, so the weapon object itself stays active.
    // InitWeapon and WeaponThrow show the model again.
    if (hideModel) {
      if (engine::SceneObject* m = script->model.Get()) m->SetActive(false);
      if (engine::SceneObject* t = script->trail.Get()) t->SetActive(false);
    }
  }
  pulling = true;
  AnimBool("pulling", true);
}

void ThrowController::WeaponCatch() {
  if (engine::SceneObject* w = weapon.Get()) PlayAt(CatchFB, w->Position());
  returnTime = 0.0f;
  pulling = false;
  if (engine::SceneObject* w = weapon.Get()) {
    // Parented before the local angles and position are written, as those are measured from the
    // hand.
    w->SetParent(hand.Get(), false);
    if (WeaponScript* script = weaponScript.Get()) {
      script->activated = false;
      script->pullBack = false;
      script->ResetModel();
    }
    w->SetLocalEulerAngles(origLocRot);
    w->SetLocalPosition(origLocPos);
  }
  hasWeapon = true;
  AnimBool("pulling", false);
  // The fever weapon lasts from one catch to the next. The first catch after FEVERUPDATE hands out
  // template 0 and marks it used; the following catch clears both flags and returns to weaponIdx.
  // A FEVERUPDATE that arrives in between is cleared with them.
  if (feverWeaponUsed) {
    feverWeaponIsready = false;
    feverWeaponUsed = false;
    InitWeapon(weaponIdx, true, false);
  } else if (feverWeaponIsready) {
    feverWeaponUsed = true;
    InitWeapon(0, true, true);
  }
  if (wonLevel && !isAIController) AnimTrigger("victory");
  // Both aim points go back to the middle, x = 0, and keep their height and depth.
  for (const auto* point : {&targetPoint, &curvePoint}) {
    if (engine::SceneObject* p = point->Get()) {
      const Vec3 at = p->Position();
      p->SetPosition(Vec3(0.0f, at.y, at.z));
    }
  }
}

void ThrowController::WeaponStuck() {
  returnTime = 1.0f;
  if (WeaponScript* script = weaponScript.Get()) script->activated = false;
}

void ThrowController::WeaponNoHold() {
  // Set before the checks, so a thrower with empty hands is stopped too.
  notReady = true;
  engine::SceneObject* w = weapon.Get();
  WeaponScript* script = weaponScript.Get();
  if (w == nullptr || script == nullptr) return;
  w->SetParent(nullptr, true);
  script->activated = true;
  if (engine::PhysicsBody* body = weaponRb.Get()) {
    // Without collisions the weapon falls through everything after its small upward push.
    // RearmIfDropped collects it at the next section start.
    body->SetDetectCollisions(false);
    body->SetKinematic(false);
    body->SetUseGravity(true);
    body->AddForce(Vec3(0.0f, 2.0f, 0.0f), engine::ForceMode::Impulse);
  }
}

engine::TimedRoutine ThrowController::WaitForReady(Vec3 /*newPos*/, float timeToWait) {
  co_await engine::WaitSeconds{timeToWait};
  AnimTrigger("victory");
  // The event carries the thrower's tag, so a listener can tell which one finished.
  MMGameEvent::Trigger(names::LASTHOLE, engine::Text(Owner().Tag()));
}

void ThrowController::IncreaseAIScore(int add) {
  hitScoreAI += add;
  ShowScore();
}

void ThrowController::ShowScore() {
  if (engine::WorldTextLabel* label = uiHitCnter.Get()) {
    engine::ValueTween::Text(*label, std::to_string(hitScoreAI), 0.5f, true,
                             engine::ScrambleMode::Custom, "1245");
  }
}

engine::TimedRoutine ThrowController::RandomTimedShootingRoutine() {
  while (true) {
    // While stopped, the routine idles here frame by frame, which lets one routine serve all
    // attempts.
    while (notReady)
      co_await engine::NextFrame{};
    float wait = engine::Random::Range(0.5f, 3.0f);
    while (wait > 0.0f) {
      wait -= engine::Time::deltaTime();
      co_await engine::NextFrame{};
    }
    const Vec3 offset = Owner().Position() - playerTransPos;
    // Compares squares to save the root: 700 means a range of about 26.5 units. playerTransPos is
    // as old as the last CHECKPOS event. Going on from here does not spin, as the new wait of at
    // least 0.5 s yields.
    if (!Owner().ActiveInHierarchy() || glm::dot(offset, offset) >= 700.0f) continue;
    AnimBool("TakeGun", true);
    co_await engine::WaitSeconds{engine::Random::Range(0.3f, 1.0f)};
    // Fetched after the wait, since a rearm may have exchanged the weapon meanwhile; hasWeapon and
    // notReady are tested at this point for the same reason.
    WeaponScript* script = weaponScript.Get();
    if (hasWeapon && !notReady && script != nullptr) {
      script->minVelocity = engine::Random::Range(script->minVelocity, script->maxVelocity);
      hasWeapon = false;
      AnimBool("TakeGun", false);
      Play(ThrowStartFB);
    } else {
      AnimTrigger("idle");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Game events and the section moves

void ThrowController::OnMMEvent(MMGameEvent e) {
  const engine::Text& name = e.EventName;
  if (name == names::SectionStart) {
    // The section start is delayed by half a second; until DelayedStart clears it, notReady keeps
    // the value it had.
    StartRoutine(DelayedStart(0.5f));
  } else if (name == names::SectionCompleted) {
    AnimTrigger("victory");
    notReady = true;
    wonLevel = true;
    runNow = false;
  } else if (name == names::GameOver) {
    if (ProjectileArc* arc = projectileArc.Get()) arc->Owner().SetActive(false);
    notReady = true;
    if (!isAIController) AnimTrigger("lose");
  } else if (name == names::CHECKPOS) {
    // Only computer throwers store the player's place, which they need for their range test.
    if (!isAIController) return;
    if (engine::SceneObject* player = engine::World::Get().FindWithTag("Player")) {
      playerTransPos = player->Position();
    }
  } else if (name == names::SECTIONDONE) {
    // The event names the thrower it is meant for by tag, so the others ignore it.
    if (!(e.EventValue == Owner().Tag())) return;
    const LevelSectionSpawner* spawner = LevelSectionSpawner::TryInstance();
    if (spawner == nullptr) {
      engine::Log::Warning("ThrowController: no level builder; \"SECTIONDONE\" ignored");
      return;
    }
    // With three sections in the list, numbers 0 to 2 lead to a section and 3 leads to the boss
    // run.
    if (spawner->CurSectionNum < static_cast<int>(spawner->listSections.size())) {
      MoveToNextSection(e);
    } else {
      BossRun(e);
    }
  } else if (name == names::HEALTIS0 && e.EventValue == "GIANT") {
    AnimTrigger("victory");
  } else if (name == names::FEVERUPDATE) {
    // The weapon's trigger counts the hits; the next catch hands out the fever weapon.
    if (!isAIController) feverWeaponIsready = true;
  }
}

void ThrowController::StartMove() {
  // Callers set nextPos and newStartPos beforehand. A teleport is complete at once: runNow stays
  // off, so RunStep sends no end-of-run events for it.
  if (movingType == MovingTypePl::Teleport) {
    Owner().SetPosition(nextPos);
    return;
  }
  returnTime = 0.0f;
  speedMove = 0.5f;
  runNow = true;
  // The control point lies 4 units before the target, which makes the run slow down at its end:
  // from z = 0 to 20 it is at 16, and halfway in time the thrower is already at 0.5 · 16 + 0.25 ·
  // 20 = 13.
  newCurvePoint = nextPos - Vec3(0.0f, 0.0f, 4.0f);
  AnimTrigger("run");
  if (MyCameraMgr* cams = MyCameraMgr::TryInstance()) cams->MoveCamFollow(2.0f);
}

void ThrowController::MoveToNextSection(const MMGameEvent& e) {
  // Dereferenced without a test because OnMMEvent has checked the spawner and the upper bound of
  // the section number; only a negative number is left to catch here.
  const LevelSectionSpawner& spawner = *LevelSectionSpawner::TryInstance();
  const int index = spawner.CurSectionNum;
  const engine::SceneObject* section =
      index >= 0 ? spawner.listSections[static_cast<std::size_t>(index)].Get() : nullptr;
  const engine::SceneObject* start =
      section != nullptr && section->ChildCount() > 0 ? section->Child(0) : nullptr;
  if (start == nullptr) {
    engine::Log::Error("ThrowController: section " + std::to_string(spawner.CurSectionNum) +
                       " has no start point (first child); the thrower stays");
    return;
  }
  nextPos = start->Position();
  // The thrower keeps its own x, so it runs straight ahead whatever the x of the start point.
  nextPos.x = Owner().Position().x;
  newStartPos = Owner().Position();
  StartMove();
  // The bar shows the player's progress only, so a computer thrower's move leaves it alone.
  if (e.EventValue == "Player") UpdateSectionProgressBar();
  MMGameEvent::Trigger(names::CHECKPOS);
  MMGameEvent::Trigger(names::STARTRUNTO, Vec3(0.0f, 0.0f, nextPos.z));
}

void ThrowController::BossRun(const MMGameEvent& e) {
  // The boss stage is announced before the readiness test, so listeners hear of it even if this
  // thrower stays where it is.
  MMGameEvent::Trigger(names::GIANTSTAGE);
  if (notReady) return;
  if (e.EventValue == "Player") UpdateSectionProgressBar();
  // There is no section to aim for, so the run is a fixed 28 units along world z.
  nextPos = Owner().Position() + Vec3(0.0f, 0.0f, 28.0f);
  newStartPos = Owner().Position();
  StartMove();
  MMGameEvent::Trigger(names::STARTRUNTO, Vec3(0.0f, 0.0f, nextPos.z));
  engine::Log::Info("Now lets Fight the Boss..");
}

void ThrowController::UpdateSectionProgressBar() {
  const LevelSectionSpawner* spawner = LevelSectionSpawner::TryInstance();
  if (spawner == nullptr) return;
  const LevelData& level = spawner->CurrentLevelData;
  // A randomly built level takes its length from numOfSections, a fixed one from its list, so the
  // bar's maximum fits either kind.
  const int maximum = level.randomCreation ? level.numOfSections
                                           : static_cast<int>(level.sectionEnviroments.size());
  UpdateHealthBar(static_cast<float>(spawner->CurSectionNum), 0.0f, static_cast<float>(maximum));
}

// ---------------------------------------------------------------------------------------------
// Helpers

Vec3 ThrowController::GetQuadraticCurvePoint(float t, const Vec3& p0, const Vec3& p1,
                                             const Vec3& p2) {
  // The three weights add up to 1: t = 0 gives p0, t = 1 gives p2, and t = 0.5 mixes them as 0.25,
  // 0.5 and 0.25.
  const float u = 1.0f - t;
  return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

Vec3 ThrowController::LerpByDistance(const Vec3& A, const Vec3& B, float x) {
  // Despite the name, x is a fraction of the way, held between 0 and 1, so the result stays
  // between A and B.
  return A + (B - A) * engine::Clamp01(x);
}

Vec3 ThrowController::LerpByDistance2(const Vec3& A, const Vec3& B, float x) {
  const float length = engine::Magnitude(B - A);
  // Here x is a length in units and is not limited: with B 10 away, 3 gives a point 3 from A and
  // 15 one 5 beyond B. Points that nearly coincide give no direction and would divide by about
  // zero, so A is returned.
  if (length <= 0.00001f) return A;
  return A + x * (B - A) / length;
}

float ThrowController::GetDistnace(const Vec3& from, const Vec3& to) {
  return engine::Magnitude(from - to);
}

// ---------------------------------------------------------------------------------------------
// Animation

void ThrowController::AnimTrigger(const char* name) {
  // A thrower without an animator skips the call, so the throw cycle need not test for one.
  if (engine::AnimationController* a = animator.Get()) a->SetTrigger(name);
}

void ThrowController::AnimBool(const char* name, bool value) {
  if (engine::AnimationController* a = animator.Get()) a->SetBool(name, value);
}

void ThrowController::AnimEnabled(bool on) {
  if (engine::AnimationController* a = animator.Get()) a->SetEnabled(on);
}
