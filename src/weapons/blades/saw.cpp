/*
 * Runs a saw's life through a section, driven by trigger contacts and game events. Entering an
 * obstacle stores its CutSettings, slows the runner and may shrink the saw; leaving it makes the
 * cut and applies bonus, bomb or bonus-section effects, reading the settings stored on entry.
 * SawGrowCount decides when the run ends, while the visible scale is animated separately between
 * MinGrow and MaxGrow. EndTriggered blocks further cuts and a second ending until the next section
 * starts.
 */
#include "weapons/blades/saw.h"

#include <algorithm>

#include "characters/chase/chase.h"
#include "hud/gui_manager.h"
#include "hud/praise/praise.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/tween/tween.h"
#include "platform/world.h"
#include "weapons/blades/splitter.h"
#include "weapons/bombs/explode_me.h"

namespace names = GameEventNames;
using engine::SceneObject;
using engine::ValueTween;
using engine::Vec3;

namespace {

// Local positions under the parent that go with the smallest and largest scale; the saw snaps to
// them when it reaches a limit, which removes drift left by the relative moves.
const Vec3 kSmallPose{0.0f, 0.25f, 2.75f};
const Vec3 kLargePose{0.0f, 2.0f, 4.0f};

}  // namespace

SawScript::SawScript() {
  ListenTo<MMGameEvent>(this);
}

void SawScript::OnCreate() {
  for (const auto* f :
       {&DrillFeedback, &DrillEndFeedback, &StuckFeedBack, &GrowFeedBack, &ShrinkFeedBack}) {
    if (engine::FeedbackPlayer* player = f->Get()) player->Prepare(nullptr);
  }
}

// The runner is the grandparent. Without one the id and tag stay empty, so no praise is shown and
// no walking speed is changed. The local pose is recorded here because PutBack restores exactly
// this state.
void SawScript::OnFirstFrame() {
  localTrans = OwnerPtr();
  rgbBullet = GetComponent<engine::PhysicsBody>();
  SceneObject* parent = Owner().Parent();
  SceneObject* runner = parent != nullptr ? parent->Parent() : nullptr;
  if (runner != nullptr) {
    m_IntanceId = std::to_string(runner->InstanceId());
    m_InstanceTag = runner->Tag();
    autoMove_Controller = runner->GetComponent<AutoMove>();
  }
  InDestroyModus = false;
  EndTriggered = false;
  startLocalPos_ = Owner().LocalPosition();
  startLocalRot_ = Owner().LocalRotation();
  startLocalScale_ = Owner().LocalScale();
}

void SawScript::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionStart) {
    EndTriggered = false;
    // The count the HUD shows and the saw's own go back to one together.
    SawGrowCount = 1;
    if (auto* gui = Korvani::Tools::GUIManager::TryInstance()) gui->ResetSawCount(1);
  } else if (n == names::SectionPrepare) {
    // The pose is restored while the section is being prepared; the count and EndTriggered are
    // reset separately at its start.
    PutBack();
  } else if (n == names::SectionCompleted) {
    StartFeedBack(false);
    SawGrowCount = 1;
  } else if (n == names::INBONUSSECTION) {
    InDestroyModus = true;
  }
}

// Tweens are killed first, since one still running would move or scale the saw again after the
// reset. The body then becomes kinematic before the pose is set, so gravity cannot pull the saw
// away from it.
void SawScript::PutBack() {
  ValueTween::KillTweensOf(OwnerPtr());
  if (engine::BoxCollider* box = addedBox_.Get()) engine::Destroy(box);
  // The handle is emptied so that the next KnockLoose adds a new box.
  addedBox_ = {};
  if (engine::PhysicsBody* body = rgbBullet.Get()) {
    body->SetKinematic(true);
    body->SetUseGravity(false);
  }
  Owner().SetLocalPosition(startLocalPos_);
  Owner().SetLocalRotation(startLocalRot_);
  Owner().SetLocalScale(startLocalScale_);
  canCut = false;
  // Cleared by hand because the tween whose completion would clear it has just been killed.
  inShrinkProgress = false;
  // Switched off and on, the saw's breakable model re-arms and shows itself whole again.
  if (ExplodeMe* parts = ExplodeParts.Get(); parts != nullptr && parts->HasExploded()) {
    parts->Owner().SetActive(false);
    parts->Owner().SetActive(true);
  }
}

void SawScript::ShowCount() const {
  if (auto* gui = Korvani::Tools::GUIManager::TryInstance()) gui->UpdateSawCount(SawGrowCount);
}

void SawScript::OnTriggerEnter(engine::Collider& other) {
  SceneObject& o = other.Owner();
  cutSettingsScr = o.GetComponent<CutSettings>();
  // The settings may sit on the parent when the collider belongs to a child. The result replaces
  // the previous one even when nothing is found, so OnTriggerExit doesn't use an older obstacle's
  // settings.
  if (!cutSettingsScr && o.Parent() != nullptr)
    cutSettingsScr = o.Parent()->GetComponent<CutSettings>();
  if (std::find(TagsGotStuck.begin(), TagsGotStuck.end(), o.Tag()) != TagsGotStuck.end()) {
    canCut = false;
    return;
  }
  if (o.CompareTag("Enemy")) {
    engine::Log::Info("Saw has hit the Enemy");
    if (SceneObject* parent = o.Parent()) {
      if (ChaseScript* chaser = parent->GetComponent<ChaseScript>()) {
        if (engine::AnimationController* a = chaser->CharAnim.Get()) a->SetTrigger("Block");
      }
    }
    engine::PlayIfSet(StuckFeedBack);
    KnockLoose();
    return;
  }
  StartFeedBack(true);
  canCut = true;
  const CutSettings* settings = cutSettingsScr.Get();
  if (AutoMove* mover = autoMove_Controller.Get(); mover != nullptr && settings != nullptr)
    mover->walkSpeed = settings->CuttingSpeed;
  // The runner's instance id goes along so that listeners can tell which runner is meant;
  // OnTriggerExit sends the matching start event.
  MMGameEvent::Trigger(names::StopRotation, engine::ValueText(m_IntanceId));
  if (settings != nullptr && settings->CutOjbType == CutSettings::CutObjectType::Shield &&
      !InDestroyModus) {
    ValueTween::ShakePosition(o, 0.5f, Vec3(0.4f), 3, 90.0f, true);
    // A shield costs size on contact, before it is cut. If that ends the run, canCut is false and
    // OnTriggerExit leaves the shield whole.
    ShrinkTrigger(settings->MinSawSize);
  }
}

void SawScript::KnockLoose() {
  // A second hit before PutBack reuses the box instead of stacking another one.
  if (!addedBox_) addedBox_ = Owner().AddComponent<engine::BoxCollider>();
  if (engine::PhysicsBody* body = rgbBullet.Get()) {
    body->SetKinematic(false);
    body->SetUseGravity(true);
    body->AddExplosionForce(10.0f, Owner().Position() + Vec3(0, 0, 1), 2.0f, 2.2f,
                            engine::ForceMode::Impulse);
  }
}

// Everything here depends on the entry having allowed a cut. The order matters: the object is cut
// first, then the bomb, bonus and bonus-section effects change the saw.
void SawScript::OnTriggerExit(engine::Collider& other) {
  if (EndTriggered || !canCut) return;
  SceneObject& o = other.Owner();
  StartFeedBack(false);
  const CutSettings* settings = cutSettingsScr.Get();
  // Stays null when the obstacle lists no materials; the splitter then uses its own cross-section
  // material.
  engine::MaterialPtr material;
  if (settings != nullptr && !settings->CuttingMaterials.empty()) {
    const auto& mats = settings->CuttingMaterials;
    const int last = static_cast<int>(mats.size()) - 1;
    material = mats[std::size_t(mats.size() == 1 ? 0 : engine::Random::Range(0, last))];
  }
  // Found before the cut: the bomb may be the object the cut replaces.
  engine::Ref<ExplodeMe> bomb = o.GetComponent<ExplodeMe>();
  if (!bomb && o.Parent() != nullptr) bomb = o.Parent()->GetComponent<ExplodeMe>();
  if (SplitterTrevok* splitter = slicerScript.Get()) splitter->CutGameObjet(&o, material);
  MMGameEvent::Trigger(names::StartRotation, engine::ValueText(m_IntanceId));
  const bool isBomb =
      settings != nullptr && settings->CutOjbType == CutSettings::CutObjectType::Bomb;
  if (m_InstanceTag == "Player" && settings != nullptr && !isBomb &&
      engine::Random::Range(0, 2) == 1) {
    if (EncouragingText* praise = EncouragingText::TryInstance())
      praise->ShowText(engine::Random::Range(0.0f, 0.5f));
  }
  if (isBomb) {
    if (EncouragingText* praise = EncouragingText::TryInstance()) praise->PlayBombExplFeedBack();
    if (ExplodeMe* b = bomb.Get()) {
      // Shrinking comes before the explosion because it may set EndTriggered, which decides the
      // argument to Explode. With a limit of 0, a count of 2 drops to 1 and the run goes on, while
      // a count of 1 drops to 0 and ends it.
      ShrinkTrigger(0);
      b->Explode(!EndTriggered);
    }
  }
  if (settings != nullptr && settings->CutOjbType == CutSettings::CutObjectType::Bonus &&
      !InDestroyModus) {
    GrowSaw();
  }
  if (InDestroyModus) {
    ShrinkModus(true);
    --SawGrowCount;
    ShowCount();
    // From a count of 3, the third ordinary cut reaches 0 and completes the section. The
    // EndTriggered test keeps a bomb that has just raised game over from also reporting
    // completion.
    if (!EndTriggered && SawGrowCount <= 0) {
      EndRun();
      MMGameEvent::Trigger(names::SectionCompleted);
    }
  }
}

// Sets EndTriggered before the callers raise their event, so listeners find the run already
// closed.
void SawScript::EndRun() {
  EndTriggered = true;
  Owner().SetLocalScale(Vec3(MinGrow));
  Owner().SetLocalPosition(kSmallPose);
  if (ExplodeMe* parts = ExplodeParts.Get()) parts->Explode(false);
}

// The run ends when the count reaches minSawGrow, not when it falls below it. With a limit of 2,
// going from 4 to 3 is survived, but going from 3 to 2 is game over.
void SawScript::ShrinkTrigger(int minSawGrow) {
  --SawGrowCount;
  ShowCount();
  ShrinkModus(true);
  if (EndTriggered || SawGrowCount > minSawGrow) return;
  canCut = false;
  EndRun();
  MMGameEvent::Trigger(names::GameOver, engine::ValueText("Player"));
  if (EncouragingText* praise = EncouragingText::TryInstance()) praise->PlayBombExplFeedBack();
}

// The count rises without a limit, while the scale stops at MaxGrow. With the default step of 1
// and maximum of 5, a saw at scale 4 grows to 5, and a further bonus only raises the count and
// snaps the pose.
void SawScript::GrowSaw() {
  ++SawGrowCount;
  ShowCount();
  engine::Log::Info("Let the SAW GROW: " + engine::VectorText(Owner().LocalScale()));
  engine::PlayIfSet(GrowFeedBack);
  SceneObject& saw = Owner();
  if (saw.LocalScale().y < MaxGrow) {
    ValueTween::PunchScale(saw, Vec3(1.0f), 0.1f, 10, 1.0f).OnComplete([this] {
      ValueTween::BlendableScaleBy(Owner(), GrowStep, GrowSpeed);
      ValueTween::BlendableLocalMoveBy(Owner(), Vec3(0.0f, 0.15f, 0.125f), 0.1f);
    });
  } else {
    saw.SetLocalScale(Vec3(MaxGrow));
    saw.SetLocalPosition(kLargePose);
  }
}

// Changes only the look; callers lower the count themselves. At MinGrow there is nothing left to
// animate, so the pose is snapped, and passing false for onlyShrink also completes the section
// there.
void SawScript::ShrinkModus(bool onlyShrink) {
  engine::PlayIfSet(ShrinkFeedBack);
  SceneObject& saw = Owner();
  if (saw.LocalScale().y > MinGrow) {
    inShrinkProgress = true;
    ValueTween::PunchScale(saw, Vec3(1.0f), 0.1f, 10, 1.0f).OnComplete([this] {
      ValueTween::BlendableScaleBy(Owner(), -GrowStep, GrowSpeed).OnComplete([this] {
        inShrinkProgress = false;
      });
      ValueTween::BlendableLocalMoveBy(Owner(), Vec3(0.0f, -0.1f, -0.125f), 0.1f);
    });
    return;
  }
  saw.SetLocalScale(Vec3(MinGrow));
  saw.SetLocalPosition(kSmallPose);
  if (!onlyShrink && !EndTriggered) {
    EndRun();
    MMGameEvent::Trigger(names::SectionCompleted);
  }
}

void SawScript::StartFeedBack(bool start) {
  if (start) {
    engine::PlayIfSet(DrillFeedback);
    return;
  }
  if (engine::FeedbackPlayer* f = DrillFeedback.Get()) f->Stop();
  engine::PlayIfSet(DrillEndFeedback);
}
