/*
 * Takes the boss giant from its first hit to its fall. Damage reaches TakeDamange, by direct call
 * or through the registered operation of that name, and is passed on to the progress bar, which
 * holds the health. TakeDamange does not start the fall itself: Die runs when a HEALTIS0 event
 * with the value GIANT arrives, and it then sends the RAGDOLLDOWN report. Roars start from the
 * stage event or from GiantStartROAR, and share one timed routine.
 */
#include "characters/boss/giant.h"

#include "characters/ragdoll/ragdoll.h"
#include "hud/widgets/hud_widgets.h"
#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/feedback.h"
#include "platform/format.h"
#include "platform/hit_popup.h"
#include "platform/log.h"
#include "platform/physics/physics.h"

GiantCtrl::GiantCtrl() {
  ListenTo<MMGameEvent>(this);
  RegisterOperations();
}

void GiantCtrl::OnFirstFrame() {
  if (engine::FeedbackPlayer* f = FeedBackHit.Get()) f->Prepare(&Owner());
  if (engine::FeedbackPlayer* f = FeedBackRoar.Get()) f->Prepare(&Owner());
  rbs.clear();
  if (engine::SceneObject* root = ParentRagDoll.Get()) {
    // The ragdoll waits inert until the fall.
    for (engine::PhysicsBody* b : root->GetComponentsInChildren<engine::PhysicsBody>(true)) {
      b->SetKinematic(true);
      rbs.emplace_back(b);
    }
  }
  finishHim = false;
}

// Clearing the flag along with the bar lets the finishing pose play again after a new activation.
void GiantCtrl::OnActivate() {
  if (ZINTProgressBar* bar = ProgressGiant.Get()) bar->ResetProgress();
  finishHim = false;
}

void GiantCtrl::TakeDamange(float dmgAmt) {
  ZINTProgressBar* bar = ProgressGiant.Get();
  if (bar == nullptr) {
    engine::Log::Warning("GiantCtrl on " + Owner().Name() + ": no health bar; hit ignored");
    return;
  }
  // A hit on an empty bar ends here, before the feedback and the number, so a beaten giant no
  // longer reacts.
  if (bar->GetCurHealth() <= 0.0f) return;
  if (engine::FeedbackPlayer* f = FeedBackHit.Get()) f->Play();
  bar->Damange(dmgAmt);
  if (DmgNumberPrefab) {
    engine::HitNumberPopup::Spawn(DmgNumberPrefab, Owner().Position() + engine::Vec3(0, 0.5f, 0),
                                  engine::ToText(dmgAmt));
  }
  // The health is read as a whole number here: 2.5 already counts as 2.
  if (static_cast<int>(bar->GetCurHealth()) <= 2 && !finishHim) {
    // The cast drops the fraction, so a health of 2.9 gets here and 3.0 does not. The flag keeps
    // later hits from restarting the pose.
    finishHim = true;
    if (engine::AnimationController* a = AnimatorGiant.Get()) a->Play("FinishHim");
  }
}

void GiantCtrl::GiantStartROAR() {
  StartRoutine(Roar(0.0f));
}

// False once the normalized time reaches 1.0, even if the controller is still in that state.
bool GiantCtrl::isPlaying(const engine::AnimationController& anim, std::string_view stateName) {
  return anim.IsInState(stateName) && anim.NormalizedTime() < 1.0f;
}

void GiantCtrl::OnMMEvent(MMGameEvent e) {
  if (e.EventName == "HEALTIS0" && e.EventValue == "GIANT") {
    StartRoutine(Die(0.0f));
  } else if (e.EventName == GameEventNames::GIANTSTAGE) {
    StartRoutine(Roar(2.0f));
  }
}

engine::TimedRoutine GiantCtrl::Die(float delay) {
  co_await engine::WaitSeconds{delay};
  // The ragdoll falls without reporting itself: the one "Enemy" report below counts the boss.
  if (RagdollScript* ragdoll = RagDollScr.Get()) ragdoll->ShootMeRandomWithoutReport();
  if (engine::FeedbackPlayer* f = FeedBackDie.Get()) f->Play();
  co_await engine::WaitSeconds{0.0f};
  MMGameEvent::Trigger(GameEventNames::RAGDOLLDOWN, "Enemy");
}

// The animation starts after the delay and the feedback one second later: a delay of 2 gives the
// pose at about 2 s and the feedback at about 3 s.
engine::TimedRoutine GiantCtrl::Roar(float delay) {
  co_await engine::WaitSeconds{delay};
  if (engine::AnimationController* a = AnimatorGiant.Get()) a->Play("Attack01");
  co_await engine::WaitSeconds{1.0f};
  if (engine::FeedbackPlayer* f = FeedBackRoar.Get()) f->Play();
}

void GiantCtrl::RegisterOperations() {
  // Each constructor calls this, but a static local is initialised once, so the operations are
  // registered a single time.
  static const bool registered = [] {
    // Weapons pass their damage as a whole or a fractional number.
    engine::OperationRegistry::Register("TakeDamange",
                                        [](engine::Component& c, const engine::BoundArgument& arg) {
                                          auto* giant = dynamic_cast<GiantCtrl*>(&c);
                                          if (giant == nullptr) return false;
                                          // An argument that holds neither an int nor a float
                                          // leaves the amount at 0, and TakeDamange still runs
                                          // with it.
                                          float amount = 0.0f;
                                          if (const int* i = std::get_if<int>(&arg))
                                            amount = static_cast<float>(*i);
                                          if (const float* f = std::get_if<float>(&arg))
                                            amount = *f;
                                          giant->TakeDamange(amount);
                                          return true;
                                        });
    engine::RegisterOperation("GiantStartROAR", &GiantCtrl::GiantStartROAR);
    return true;
  }();
  (void)registered;
}
