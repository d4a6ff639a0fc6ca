/*
 * Scene components that turn game events, trigger contacts and named operations into animations,
 * sprites, feedback and bone poses. They work independently, but each constructor registers its
 * class's methods as operations that can be called by name. AdjustTargets has the longest path: a
 * contact attaches a weapon bar, the frame update keeps the hand targets on its grips, and
 * StartWalkingBack plays an ending and raises SectionCompleted. AnimPlayHelper listens for that
 * same event and answers with the winning feedback.
 */
#include "characters/boss/anim_helpers.h"

#include <algorithm>

#include "characters/ragdoll/ragdoll.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/random.h"
#include "platform/render/sprite_renderer.h"
#include "platform/tween/tween.h"

namespace {

// A sprite drawn over the whole list; nothing changes with an empty list or no renderer.
void ShowAny(const engine::Ref<engine::SpriteRenderer>& renderer,
             const std::vector<std::string>& sprites) {
  engine::SpriteRenderer* r = renderer.Get();
  if (r == nullptr || sprites.empty()) return;
  // Relies on Range leaving out its upper bound: three sprites must give 0, 1 or 2, since 3 would
  // index past the end.
  const int i = engine::Random::Range(0, static_cast<int>(sprites.size()));
  r->SetSprite(sprites[static_cast<std::size_t>(i)]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AnimPlayHelper

AnimPlayHelper::AnimPlayHelper() {
  ListenTo<MMGameEvent>(this);
  RegisterOperations();
}

void AnimPlayHelper::OnFirstFrame() {
  engine::PrepareIfSet(FeedBackWon);
  engine::PrepareIfSet(FeedBackLose);
  if (!AnimationNamePlayOnStart.empty()) PlayAnimation(AnimationNamePlayOnStart);
}

void AnimPlayHelper::PlayAnimation(std::string stateName) {
  if (engine::AnimationController* a = PlayerAnimator.Get()) a->Play(stateName);
}

void AnimPlayHelper::PlayAnimOnDemand() {
  PlayAnimation(AnimationNamePlayOnDemand);
}

void AnimPlayHelper::BallShoot() {
  EventOnBallShoot.Invoke();
}

// Any GameOver plays the losing feedback, whatever its EventValue says.
void AnimPlayHelper::OnMMEvent(MMGameEvent e) {
  if (e.EventName == GameEventNames::SectionCompleted) {
    engine::PlayIfSet(FeedBackWon);
  } else if (e.EventName == GameEventNames::GameOver) {
    engine::PlayIfSet(FeedBackLose);
  }
}

// The static local runs its lambda on the first call only, so constructing more instances does not
// register the names again.
void AnimPlayHelper::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation<AnimPlayHelper, std::string>("PlayAnimation",
                                                           &AnimPlayHelper::PlayAnimation);
    engine::RegisterOperation("PlayAnimOnDemand", &AnimPlayHelper::PlayAnimOnDemand);
    engine::RegisterOperation("BallShoot", &AnimPlayHelper::BallShoot);
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------------------------
// RuvoAnimator

RuvoAnimator::RuvoAnimator() {
  RegisterOperations();
}

void RuvoAnimator::OnFirstFrame() {
  PlayHitAnim();
}

void RuvoAnimator::PlayHitAnim() {
  if (engine::AnimationController* a = RuvoAnim.Get()) a->SetTrigger("Hit");
}

// Tags must match exactly, and an empty list never blocks.
void RuvoAnimator::OnTriggerEnter(engine::Collider& other) {
  engine::AnimationController* a = RuvoAnim.Get();
  if (a == nullptr) return;
  const std::string& tag = other.Owner().Tag();
  if (std::find(TagsToCheck.begin(), TagsToCheck.end(), tag) != TagsToCheck.end()) {
    a->SetTrigger("Block");
  }
}

void RuvoAnimator::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation("PlayHitAnim", &RuvoAnimator::PlayHitAnim);
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------------------------
// EmotionManager

EmotionManager::EmotionManager() {
  RegisterOperations();
}

// Eyes and mouth are drawn separately, so two eye sprites and three mouths give six possible
// faces.
void EmotionManager::SETShocked() {
  ShowAny(SR_Eyes, EyeShocked);
  ShowAny(SR_Mouth, MouthShocked);
}

void EmotionManager::SETHappy() {
  ShowAny(SR_Eyes, EyeHappy);
  ShowAny(SR_Mouth, MouthHappy);
}

void EmotionManager::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation("SETShocked", &EmotionManager::SETShocked);
    engine::RegisterOperation("SETHappy", &EmotionManager::SETHappy);
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------------------------
// FixAnimRot

FixAnimRot::FixAnimRot() {
  RegisterOperations();
}

void FixAnimRot::OnFirstFrame() {
  if (!Bone) engine::Log::Error("No Bone Found");
}

void FixAnimRot::OnLateUpdate() {
  engine::SceneObject* bone = Bone.Get();
  if (IsPlayerDead || bone == nullptr) return;
  // A bone the animation did not pose again this frame still holds our last write: the offset
  // goes onto the pose it had before, never onto itself.
  if (!hasWritten_ || bone->LocalRotation() != written_) base_ = bone->LocalRotation();
  // Multiplying on the right applies the offset in the bone's own frame. With a base of 10 degrees
  // and an offset of 5 about the same axis the bone shows 15, and stays at 15 on a frame without a
  // new pose instead of reaching 20.
  bone->SetLocalRotation(base_ * engine::Euler(Offset));
  // Read back from the bone instead of reusing the product, because the test above is exact and
  // must compare against what the bone really holds.
  written_ = bone->LocalRotation();
  hasWritten_ = true;
}

void FixAnimRot::PlayerIsDead(bool dead) {
  IsPlayerDead = dead;
}

void FixAnimRot::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation<FixAnimRot, bool>("PlayerIsDead", &FixAnimRot::PlayerIsDead);
    return true;
  }();
  (void)registered;
}

// ---------------------------------------------------------------------------------------------
// AdjustTargets

AdjustTargets::AdjustTargets() {
  RegisterOperations();
}

void AdjustTargets::OnFirstFrame() {
  engine::PrepareIfSet(CatchFeedBack);
  engine::PrepareIfSet(CatchFeedBackFun);
  rgbLocal = GetComponent<engine::PhysicsBody>();
  ragdollScript = GetComponent<RagdollScript>();
  hasWeapon = false;
  NumberOfWeights = 0;
}

void AdjustTargets::OnTriggerEnter(engine::Collider& other) {
  if (hasWeapon || !other.Owner().CompareTag("Weapon")) return;
  // Expected layout: the touched collider's parent is the bar, and the bar's first child holds the
  // grips, right one first and left one second. Anything else is refused before any state changes,
  // so a later contact can still succeed.
  engine::SceneObject* bar = other.Owner().Parent();
  const engine::SceneObject* grips =
      bar != nullptr && bar->ChildCount() > 0 ? bar->Child(0) : nullptr;
  if (grips == nullptr || grips->ChildCount() < 2) {
    engine::Log::Warning("AdjustTargets: " + other.Owner().Name() +
                         " is not on a bar with two grips; ignored");
    return;
  }
  Weapon = bar;
  childTargetR = grips->Child(0);
  childTargetL = grips->Child(1);
  const engine::SceneObject* hand = LHTarget.Get();
  // The bar goes under the hand target's parent, not under the target itself: OnUpdate moves the
  // target onto the grip, and a bar hanging from it would be dragged along by each move.
  bar->SetParent(hand != nullptr ? hand->Parent() : nullptr, true);
  hasWeapon = true;
  if (engine::SceneObject* cam = CM_CAM.Get()) cam->SetActive(true);
}

void AdjustTargets::OnUpdate() {
  if (!hasWeapon) return;
  const engine::SceneObject* l = childTargetL.Get();
  const engine::SceneObject* r = childTargetR.Get();
  if (engine::SceneObject* t = LHTarget.Get(); t != nullptr && l != nullptr) {
    t->SetPosition(l->Position());
  }
  if (engine::SceneObject* t = RHTarget.Get(); t != nullptr && r != nullptr) {
    t->SetPosition(r->Position());
  }
}

// Call this before StartWalkingBack, which picks its ending from the count; OnFirstFrame sets the
// count back to 0.
void AdjustTargets::SetNumOfWeights(int n) {
  NumberOfWeights = n;
}

void AdjustTargets::StartWalkingBack() {
  // Kinematic, so that forces and gravity do not work against the tween that moves the character.
  if (engine::PhysicsBody* body = rgbLocal.Get()) body->SetKinematic(true);
  const engine::Ref<AdjustTargets> self(this);
  // Appended last in both endings, so SectionCompleted follows one second after whatever was
  // queued. The callbacks test self because the component may be destroyed before they run.
  auto completeLater = [self](engine::TweenSequence& s) {
    s.AppendInterval(1.0f);
    s.AppendCallback([self] {
      if (self) MMGameEvent::Trigger(GameEventNames::SectionCompleted);
    });
  };
  engine::TweenSequence s = engine::TweenSequence::Create();
  s.SetTarget(&Owner());
  if (NumberOfWeights > 2) {
    engine::PlayIfSet(CatchFeedBack);
    if (engine::AnimationController* a = CharAnim.Get()) a->SetTrigger("WalkBack");
    // Distance and time both grow with the count, so the speed stays at 20 per second: three
    // weights move 30 along z in 1.5 seconds.
    const float n = static_cast<float>(NumberOfWeights);
    s.Append(engine::ValueTween::MoveZ(Owner(), Owner().Position().z + n * 10.0f, n * 0.5f));
    s.AppendCallback([self] {
      AdjustTargets* me = self.Get();
      if (me == nullptr) return;
      // The solvers go off before the ragdoll starts, so they no longer pull the limbs towards
      // their targets.
      for (const auto& ik : me->AllIKs) {
        if (engine::IkChainSolver* solver = ik.Get()) solver->SetEnabled(false);
      }
      if (RagdollScript* ragdoll = me->ragdollScript.Get()) ragdoll->MakeRagDoll();
    });
  } else {
    engine::PlayIfSet(CatchFeedBackFun);
    // Two weights or fewer: the bar rises by 0.5 and sinks back in two seconds, and the section
    // completes at three. Without a bar only the final one-second wait remains.
    if (engine::SceneObject* bar = Weapon.Get()) {
      const float y = bar->LocalPosition().y;
      s.Append(engine::ValueTween::LocalMoveY(*bar, y + 0.5f, 1.0f));
      s.Append(engine::ValueTween::LocalMoveY(*bar, y, 1.0f));
    }
  }
  completeLater(s);
}

void AdjustTargets::RegisterOperations() {
  static const bool registered = [] {
    engine::RegisterOperation<AdjustTargets, int>("SetNumOfWeights",
                                                  &AdjustTargets::SetNumOfWeights);
    engine::RegisterOperation("StartWalkingBack", &AdjustTargets::StartWalkingBack);
    return true;
  }();
  (void)registered;
}
