/*
 * Moves characters through the level's sections, starting and stopping them on game events. The
 * AutoMove classes stand still until SectionStart; their physics step then eases the speed and
 * hands the movement to MoveBody, which differs per class, while AutoMove can also push the
 * transform in OnUpdate. On SectionStart the section movers call RaiseGoToNextSection, whose
 * GOTONEXTSEC event carries the target position; MoveToPos answers it with a tween and raises
 * SECTIONREACHED on arrival. PlayerFollow uses no events and chases the player by distance alone.
 */
#include "characters/runners/runners.h"

#include "flow/level_section_spawner.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

using engine::Vec3;
namespace names = GameEventNames;

namespace {

// Stops a runner's spin; with reset it also stands it upright again.
void StopBodyRotation(engine::PhysicsBody* body, bool reset) {
  if (body == nullptr) return;
  body->SetAngularVelocity(Vec3(0.0f));
  if (reset) {
    // The transform and the body get the same rotation, so that they agree at the next physics
    // step.
    body->Owner().SetRotation(engine::Identity());
    body->MoveRotation(engine::Identity());
  }
}

// An unassigned feedback is skipped here, so the callers need no check of their own.
void Play(const engine::Ref<engine::FeedbackPlayer>& f) {
  if (engine::FeedbackPlayer* p = f.Get()) p->Play();
}

void Prepare(const engine::Ref<engine::FeedbackPlayer>& f, const engine::Object* owner) {
  if (engine::FeedbackPlayer* p = f.Get()) p->Prepare(owner);
}

}  // namespace

float EaseRunnerSpeed(float speed, float target, float factor) {
  // With target 7 and factor 0.2 a speed of 0 goes to 1.4, then 2.52. Such steps shrink and would
  // not quite reach 7, so from 6.9 on the target is taken directly.
  if (speed < target - 0.1f) return speed + (target - speed) * factor;
  return target;
}

void RaiseGoToNextSection() {
  // Without a builder or an entry for the section no event goes out, and a MoveToPos that depends
  // on GOTONEXTSEC stays where it is; the warning is the only sign of it.
  LevelSectionSpawner* spawner = LevelSectionSpawner::TryInstance();
  if (spawner == nullptr) {
    engine::Log::Warning("GOTONEXTSEC not raised: there is no level builder");
    return;
  }
  const auto it = spawner->SectionPlayerPos.find(spawner->CurSectionNum);
  if (it == spawner->SectionPlayerPos.end()) {
    engine::Log::Warning("GOTONEXTSEC not raised: no player position for section " +
                         std::to_string(spawner->CurSectionNum));
    return;
  }
  MMGameEvent::Trigger(names::GOTONEXTSEC, it->second);
}

// ---------------------------------------------------------------------------------------------
// Runners

AutoMoveCommon::AutoMoveCommon() {
  ListenTo<MMGameEvent>(this);
}

void AutoMoveCommon::RegisterOperations() {
  engine::RegisterOperation<AutoMoveCommon, float>("SetWalkSpeed", &AutoMoveCommon::SetWalkSpeed);
}

void AutoMoveCommon::SetWalkSpeed(float speed) {
  walkSpeed = speed;
}

void AutoMoveCommon::OnCreate() {
  Prepare(DashFeedBack, nullptr);
}

void AutoMoveCommon::OnFirstFrame() {
  localRgb = Owner().GetComponent<engine::PhysicsBody>();
  localTrans = OwnerPtr();
  m_instanceId = std::to_string(Owner().InstanceId());
  m_isWalking = false;
  // Overrides the field's default of false, so that the runner waits for SectionStart.
  stopMe = true;
  // Stop restores these two values, so they have to be saved before a dash or SetWalkSpeed changes
  // the speeds.
  walkSpeed_Init = walkSpeed;
  runSpeed_Init = runSpeed;
  isInDashMode = false;
}

void AutoMoveCommon::SetBlend(float v) {
  if (engine::AnimationController* a = CharAnim.Get()) a->SetFloat("Blend", v);
}

// Ends a dash and drops speed changes made since the first frame. With m_Speed at zero the next
// start eases up from standing instead of resuming at the old speed.
void AutoMoveCommon::Stop() {
  stopMe = true;
  SetBlend(0.0f);
  m_Speed = 0.0f;
  isInDashMode = false;
  walkSpeed = walkSpeed_Init;
  runSpeed = runSpeed_Init;
}

void AutoMoveCommon::OnDeactivate() {
  Stop();
}

void AutoMoveCommon::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::GameOver || n == names::SectionCompleted) {
    Stop();
  } else if (n == names::SectionStart) {
    stopMe = false;
    SetBlend(StartBlend());
  } else if (n == names::StopRotation && e.EventValue == m_instanceId) {
    // The event reaches all listening runners, but only the one whose instance id it carries
    // reacts. Dropping to a lower walkSpeed happens in one step, while the way back to runSpeed is
    // eased.
    m_isWalking = true;
  } else if (n == names::StartRotation && e.EventValue == m_instanceId) {
    m_isWalking = false;
  } else if (n == names::INBONUSSECTION) {
    Play(DashFeedBack);
    isInDashMode = true;
    // Multiplies the current value: 7 becomes 21, and a second event before Stop would make it 63.
    // Stop goes back to the saved speed rather than dividing.
    runSpeed *= 3.0f;
  }
}

void AutoMoveCommon::OnPhysicsStep() {
  if (stopMe || !UseRgbMove) return;
  const float step = engine::World::Get().FixedDeltaTime();
  // A dash outranks walking, so a runner slowed by StopRotation still takes the tripled runSpeed.
  const bool run = !m_isWalking || isInDashMode;
  const float target = run ? runSpeed : walkSpeed;
  const float blend = run ? 1.0f : 0.5f;
  // A step of 0.02 with m_lerpSpeed 10 gives 0.2. The clamp keeps a long step or a high rate from
  // overshooting the target.
  const float k = engine::Clamp(step * m_lerpSpeed, 0.0f, 1.0f);
  m_Speed = EaseRunnerSpeed(m_Speed, target, k);
  // Unlike the speed, the blend is eased in both directions: from 1 towards 0.5 it goes to 0.9,
  // then 0.82.
  m_currentFloat += (blend - m_currentFloat) * k;
  SetBlend(m_currentFloat);
  if (engine::PhysicsBody* body = localRgb.Get()) {
    MoveBody(*body, Owner().Forward() * m_Speed * step);
  }
}

void AutoMove::OnFirstFrame() {
  AutoMoveCommon::OnFirstFrame();
  // Nothing is switched off here: with both flags set, OnUpdate moves the transform and the
  // physics step moves the body as well.
  if (UseTransMove && UseRgbMove) {
    engine::Log::Error("Please choose from one of the movement on AutoMove");
  }
}

void AutoMove::MoveBody(engine::PhysicsBody& body, const Vec3& delta) {
  body.MovePosition(body.Position() + delta);
}

void AutoMove::OnUpdate() {
  if (stopMe || !UseTransMove) return;
  const float dt = engine::World::Get().DeltaTime();
  AutoMoveVelocity += Owner().Forward();
  if (Drag != 0.0f) AutoMoveVelocity -= AutoMoveVelocity * Drag * dt;
  if (isBallistic) AutoMoveVelocity += engine::Physics::Gravity() * dt;
  // Compares the squared length, so 1e-10 stands for a speed of 1e-5; below that the transform is
  // left untouched.
  if (glm::dot(AutoMoveVelocity, AutoMoveVelocity) >= 1e-10f) {
    Owner().SetPosition(Owner().Position() + AutoMoveVelocity * dt);
  }
}

void AutoMoveRgb::OnFirstFrame() {
  AutoMoveCommon::OnFirstFrame();
  if (engine::PhysicsBody* body = localRgb.Get()) PositionOfRigibBody = body->Position();
}

void AutoMoveRgb::MoveBody(engine::PhysicsBody& body, const Vec3& delta) {
  const Vec3 pos = body.Position();
  // A zero vector counts as no recorded position, and the body then moves freely. This branch does
  // not write the record, so the runner stays in it.
  if (glm::dot(PositionOfRigibBody, PositionOfRigibBody) < 1e-10f) {
    body.MovePosition(pos + delta);
    return;
  }
  // Height and forward progress come from the body, and x alone stays as recorded. With a recorded
  // x of 2, a body pushed to 2.3 goes to 2 plus this step's delta.x, so sideways drift does not
  // add up.
  PositionOfRigibBody.y = pos.y;
  PositionOfRigibBody.z = pos.z;
  body.MovePosition(PositionOfRigibBody + delta);
}

// ---------------------------------------------------------------------------------------------
// Section movers

MoveToPos::MoveToPos() {
  ListenTo<MMGameEvent>(this);
}

void MoveToPos::OnCreate() {
  Prepare(FeedBack_StartRun, this);
  Prepare(FeedBack_StopRun, this);
  Prepare(FeedBack_Jump, this);
}

void MoveToPos::StopRotation(bool reset) {
  StopBodyRotation(Rgb_Ref.Get(), reset);
}

// Common end of the run tween and the jump tween, so SECTIONREACHED is raised by whichever of them
// completes.
void MoveToPos::Arrived() {
  Play(FeedBack_StopRun);
  MMGameEvent::Trigger(names::SECTIONREACHED);
}

void MoveToPos::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionCompleted) {
    Play(FeedBack_Victory);
  } else if (n == names::SectionStart) {
    RaiseGoToNextSection();
  } else if (n == names::SectionCreated) {
    // A new section stands the player upright, whereas GameOver below stops the spin but leaves
    // the pose as it is.
    StopRotation(true);
  } else if (n == names::GameOver) {
    StopRotation(false);
  } else if (n == names::GOTONEXTSEC) {
    StopRotation(true);
    Play(FeedBack_StartRun);
    // Kept because a jump met on the way needs the same destination after the run tween has been
    // killed.
    endPos = e.EventPos;
    // The callback holds a Ref and checks it, since the mover may be gone by the time the tween
    // completes.
    const engine::Ref<MoveToPos> self(this);
    engine::ValueTween::MoveZ(Owner(), e.EventPos.z, MoveTime)
        .SetDelay(DelayAtStart)
        .OnComplete([self] {
          if (MoveToPos* m = self.Get()) m->Arrived();
        });
  }
}

void MoveToPos::OnTriggerEnter(engine::Collider& other) {
  if (!other.Owner().CompareTag("Jump")) return;
  Play(FeedBack_Jump);
  // The run tween has to go first, or it and the jump would both drive the position. The jump
  // heads for the whole endPos, not just its z, so GOTONEXTSEC must have set endPos before.
  engine::ValueTween::KillTweensOf(OwnerPtr());
  const engine::Ref<MoveToPos> self(this);
  engine::ValueTween::Jump(Owner(), endPos, 2.0f, 1, 1.0f).OnComplete([self] {
    if (MoveToPos* m = self.Get()) m->Arrived();
  });
}

PlayerMoveForward::PlayerMoveForward() {
  ListenTo<MMGameEvent>(this);
}

void PlayerMoveForward::RegisterOperations() {
  engine::RegisterOperation<PlayerMoveForward, bool>("SetStopMe", &PlayerMoveForward::SetStopMe);
}

void PlayerMoveForward::OnCreate() {
  Prepare(FeedBack_StartRun, this);
  Prepare(FeedBack_StopRun, this);
  Prepare(FeedBack_Jump, this);
  Prepare(FeedBack_Victory, this);
  localTrans = OwnerPtr();
  m_instanceId = std::to_string(Owner().InstanceId());
}

// No event handler in this class clears stopMe again: SectionStart merely asks for the next
// section, and walking resumes through SetStopMe(false).
void PlayerMoveForward::Stop() {
  stopMe = true;
  isInDashMode = false;
}

void PlayerMoveForward::StopRotation(bool reset) {
  StopBodyRotation(Rgb_Ref.Get(), reset);
}

void PlayerMoveForward::OnUpdate() {
  if (stopMe) return;
  Owner().SetPosition(Owner().Position() +
                      Owner().Forward() * speed * engine::World::Get().DeltaTime());
}

void PlayerMoveForward::OnDeactivate() {
  Play(FeedBack_StopRun);
  Stop();
}

void PlayerMoveForward::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionCompleted) {
    Play(FeedBack_StopRun);
    Stop();
    Play(FeedBack_Victory);
  } else if (n == names::SectionStart) {
    Play(FeedBack_StartRun);
    RaiseGoToNextSection();
  } else if (n == names::SectionCreated) {
    Play(FeedBack_StopRun);
    Stop();
    StopRotation(true);
  } else if (n == names::GameOver || n == names::BOSSREACHED) {
    Play(FeedBack_StopRun);
    Stop();
    StopRotation(false);
  }
}

// ---------------------------------------------------------------------------------------------

void PlayerFollow::RegisterOperations() {
  engine::RegisterOperation<PlayerFollow>("StartRun", &PlayerFollow::StartRun);
  engine::RegisterOperation<PlayerFollow>("StopRun", &PlayerFollow::StopRun);
}

void PlayerFollow::StartRun() {
  Play(mFeedback_Run);
}

void PlayerFollow::StopRun() {
  Play(mFeedback_RunStop);
}

void PlayerFollow::OnFirstFrame() {
  stopMovement = false;
  // A player assigned beforehand wins over the tag search. If neither gives one, OnUpdate returns
  // early and the follower stays put.
  if (!PlayerTransform) PlayerTransform = engine::World::Get().FindWithTag("Player");
  Play(mFeedback_Run);
}

void PlayerFollow::OnUpdate() {
  const engine::SceneObject* player = PlayerTransform.Get();
  if (player == nullptr) return;
  const Vec3 target = player->Position();
  if (!stopMovement) {
    Owner().SetPosition(
        engine::MoveTowards(Owner().Position(), target, Speed * engine::World::Get().DeltaTime()));
  }
  // Measured after the move, so catching up is noticed in the same frame.
  const float d = engine::Distance(Owner().Position(), target);
  // Despite its name, nearPlayer is true while the follower is chasing and false once it has
  // caught up. Testing it along with the distance plays each feedback once per change instead of
  // every frame.
  if (d < Distance && nearPlayer) {
    nearPlayer = false;
    stopMovement = true;
    Play(mFeedback_RunStop);
  } else if (d >= Distance && !nearPlayer) {
    Play(mFeedback_Run);
    nearPlayer = true;
    stopMovement = false;
  }
  // Runs while the follower is stopped too, so it keeps facing a player who moves within Distance.
  if (LookAtPlayer) Owner().LookAt(target);
}
