/*
 * Explodes a bomb once per arming and puts it back together for reuse. A contact, a trigger or a
 * neighbouring blast leads to Explode, which scatters the bomb's own parts, lets AffectOthers hit
 * what lies in the radius, announces the result and schedules DeactivateMe. Switching off then
 * either destroys the object or leaves it for the next activation, where ResetBomb restores the
 * parts. bombHasExploded guards this cycle, and BombIsDetached decides whether the blast counts as
 * a dropped bomb or a lost one.
 */
#include "weapons/bombs/explode_me.h"

#include "characters/ragdoll/markers.h"
#include "characters/ragdoll/ragdoll.h"
#include "flow/game_events.h"
#include "hud/praise/praise.h"
#include "platform/log.h"
#include "platform/projectile_limit.h"
#include "platform/random.h"
#include "platform/world.h"
#include "props/contact/contact_props.h"
#include "props/reactions/event_reactions.h"

namespace names = GameEventNames;
using engine::Vec3;

namespace {

constexpr std::size_t kFirstBuffer = 100;
constexpr std::size_t kBlastBuffer = 200;

void PlayAt(const engine::Ref<engine::FeedbackPlayer>& feedback, const Vec3& position) {
  if (engine::FeedbackPlayer* f = feedback.Get()) f->PlayAt(position);
}

}  // namespace

ExplodeMe::ExplodeMe() : overlapColl(kFirstBuffer, nullptr) {
  hits_.reserve(kBlastBuffer);
}

void ExplodeMe::ShowPraise(float maxValue) {
  // maxValue caps the random draw: 0.6 for the blast itself, 0.5 for a ragdoll hit.
  const float value = engine::Random::Range(0.0f, maxValue);
  // Found once per explosion: the search walks every object.
  if (!praiseLooked_) {
    praise_ = EncouragingText::TryInstance();
    praiseLooked_ = true;
  }
  if (EncouragingText* praise = praise_.Get()) praise->ShowText(value);
}

Vec3 ExplodeMe::BlastCentre() const {
  if (const engine::PhysicsBody* body = bombRgb.Get()) return body->Position();
  return Owner().Position();
}

void ExplodeMe::GatherParts() {
  parts_.clear();
  const engine::SceneObject* root = parentParts.Get();
  // Stays false without a root, so ResetBomb gathers again later. The order of parts_ matters,
  // because the recorded poses share its indices.
  partsGathered_ = root != nullptr;
  if (root == nullptr) return;
  for (engine::PhysicsBody* body : root->GetComponentsInChildren<engine::PhysicsBody>(true))
    parts_.emplace_back(body);
}

void ExplodeMe::OnFirstFrame() {
  GatherParts();
  bombCollider = GetComponent<engine::Collider>();
  bombRgb = GetComponent<engine::PhysicsBody>();
  InitializeFeedbacks();
  BombIsDetached = false;
}

void ExplodeMe::InitializeFeedbacks() {
  for (const auto* f :
       {&BombPreExplosionFeedB, &HitDamageableFeedback, &ResetFeedback, &HitDamangeInAir}) {
    if (engine::FeedbackPlayer* player = f->Get()) player->Prepare(&Owner());
  }
}

void ExplodeMe::OnActivate() {
  ResetBomb();
}

void ExplodeMe::OnDeactivate() {
  // DeactivateMe leads here after a blast. A bomb switched off unexploded is kept.
  if (bombHasExploded && destroyOnDisable) engine::Destroy(&Owner());
}

void ExplodeMe::ResetBomb() {
  // A re-armed bomb is carried again until its carrier lets it go.
  BombIsDetached = false;
  // An unexploded bomb has nothing to restore, so a plain activation ends here.
  if (!bombHasExploded) return;
  if (!partsGathered_) GatherParts();
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    engine::PhysicsBody* part = parts_[i].Get();
    if (part == nullptr) continue;
    // Physics lets go of the part first, so it does not carry leftover motion into the restored
    // pose.
    part->SetKinematic(true);
    // Parts gathered after the first explosion have no recorded pose and stay where they are.
    if (i < startPositions.size()) {
      part->Owner().SetPositionAndRotation(startPositions[i], startRotation[i]);
    }
    part->Owner().SetActive(false);
  }
  if (engine::SceneObject* m = model.Get()) m->SetActive(true);
  if (engine::Collider* c = bombCollider.Get()) c->SetEnabled(true);
  bombHasExploded = false;
  PlayAt(ResetFeedback, Owner().Position());
}

void ExplodeMe::OnContactEnter(const engine::Contact& contact) {
  const engine::SceneObject* other = contact.gameObject.Get();
  if (other == nullptr) return;
  engine::Log::Info("Bomb: EX+PLODE: " + other->Tag() + " -> " + other->Name());
  if (exlodeOnCollision && TagListed(tagsCollide, other->Tag()) && !bombHasExploded) {
    Explode(false);
  }
}

void ExplodeMe::OnTriggerEnter(engine::Collider& other) {
  // Triggers count while the bomb is carried. Once released, it goes off through OnContactEnter or
  // a chained blast instead.
  if (BombIsDetached || SkipTriggerExpl || !exlodeOnCollision) return;
  if (TagListed(tagsCollide, other.Owner().Tag())) Explode(false);
}

void ExplodeMe::PreapreExpl() {
  Owner().SetParent(nullptr, true);
  if (engine::PhysicsBody* body = bombRgb.Get()) body->SetConstraints(engine::kConstraintsNone);
}

void ExplodeMe::Explode(bool _avoidPlayer) {
  if (bombHasExploded) return;
  // Set before anything else, because AffectOthers can detonate a neighbour whose own search finds
  // this bomb again. The guard above ends that recursion and keeps hits_ from being refilled while
  // it is being walked.
  bombHasExploded = true;
  praiseLooked_ = false;
  // A projectile that went off has landed: its own switch-off follows.
  if (auto* limit = GetComponent<engine::ProjectileLimit>()) limit->Land();
  const bool firstExplosion = !posesRecorded_;
  posesRecorded_ = true;

  if (engine::SceneObject* m = model.Get()) m->SetActive(false);
  const Vec3 here = Owner().Position();
  // One draw serves all parts of this explosion, and comes first.
  const float partsForce = engine::Random::Range(partsMinForce, partsMaxForce);
  PlayAt(BombPreExplosionFeedB, here);
  if (BombIsDetached) {
    if (affectOthers) PlayAt(HitDamageableFeedback, here);
  } else {
    PlayAt(HitDamangeInAir, here);
  }

  const Vec3 centre = BlastCentre();
  int smokes = 0;
  if (firstExplosion) {
    startPositions.assign(parts_.size(), Vec3(0.0f));
    startRotation.assign(parts_.size(), engine::Identity());
  }
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    engine::PhysicsBody* part = parts_[i].Get();
    if (part == nullptr) continue;
    engine::SceneObject& o = part->Owner();
    o.SetActive(true);
    if (firstExplosion) {
      // Recorded once, before any force moves the part. Later explosions reuse these world poses,
      // so ResetBomb returns parts to where the first blast found them.
      startPositions[i] = o.Position();
      startRotation[i] = o.Rotation();
    }
    part->SetKinematic(false);
    part->AddExplosionForce(partsForce, centre, partsRadius, partsUpForce);
    // The integer range excludes its upper bound, so the draw is 1 or 2 and about half the parts
    // smoke, up to maxSmokeParticles.
    if (smokeParticle && smokes < maxSmokeParticles && engine::Random::Range(1, 3) == 1) {
      engine::InstantiateOptions at;
      at.parent = &o;
      at.local = true;
      if (engine::SceneObject* smoke = engine::Instantiate(smokeParticle, at)) {
        engine::Destroy(smoke, 3.0f);
        ++smokes;
      }
    }
  }

  // Runs before the event below, so bombs set off in a chain announce themselves ahead of this
  // one.
  if (affectOthers) AffectOthers(_avoidPlayer);

  // BOMBExlpoded makes CollectBombs reset the carrier, while BOMBLOST takes one off its count.
  MMGameEvent::Trigger(BombIsDetached ? names::BOMBExlpoded : names::BOMBLOST);
  ShowPraise(0.6f);

  if (disableColliderOnExpl) {
    if (engine::Collider* c = bombCollider.Get()) c->SetEnabled(false);
    if (engine::PhysicsBody* body = bombRgb.Get()) {
      // Velocities are cleared while the body is still dynamic, since a kinematic body does not
      // take them.
      body->SetVelocity(Vec3(0.0f));
      body->SetAngularVelocity(Vec3(0.0f));
      body->SetKinematic(true);
      body->SetUseGravity(false);
    }
  }
  StartRoutine(DeactivateMe(ResetTime));
}

// Copies the raw results into Refs, so a collider destroyed while the hits are processed reads as
// null instead of dangling.
void ExplodeMe::TakeHits(int count) {
  hits_.clear();
  for (int i = 0; i < count; ++i)
    hits_.emplace_back(overlapColl[static_cast<std::size_t>(i)]);
}

// Works in two passes: breakables open first, trigger colliders included, then a second search
// without triggers applies force to the scene they left behind. One force draw serves all hits of
// this blast.
void ExplodeMe::AffectOthers(bool avoidPlayer) {
  const float force = engine::Random::Range(minForce, maxForce);
  const Vec3 centre = BlastCentre();

  TakeHits(engine::Physics::OverlapSphere(centre, radius, overlapColl, layerCheckParts,
                                          engine::QueryTriggers::Collide));
  for (const auto& hit : hits_) {
    engine::Collider* c = hit.Get();
    if (c == nullptr) continue;
    if (auto* breakable = c->Owner().GetComponent<ShowPartsExploded>()) breakable->ShowParts();
  }

  // Every explosion that reaches others searches a buffer of the larger size from now on.
  overlapColl.assign(kBlastBuffer, nullptr);
  TakeHits(engine::Physics::OverlapSphere(centre, radius, overlapColl, layerCheck,
                                          engine::QueryTriggers::Ignore));
  for (const auto& hit : hits_) {
    // A chained blast may have destroyed what this one found.
    engine::Collider* c = hit.Get();
    if (c == nullptr) continue;
    engine::SceneObject& o = c->Owner();
    // Held as a Ref because the chained blast and the ragdoll calls below run before the body is
    // pushed.
    engine::Ref<engine::PhysicsBody> body(o.GetComponent<engine::PhysicsBody>());

    if (detonateBombs && body) {
      if (auto* bomb = o.GetComponent<ExplodeMe>(); bomb != nullptr && bomb->IsArmed()) {
        bomb->PreapreExpl();
        bomb->Explode(false);
      }
    }
    // The chained explosion may have destroyed this object, so it is checked again before o is
    // used.
    if (!hit) continue;

    // A marker takes precedence over a ragdoll on the object itself: when avoidPlayer spares a
    // marked player, the else branch is not tried either.
    if (auto* marker = o.GetComponentInChildren<CheckParent>(false)) {
      const bool spared = avoidPlayer && marker->Owner().CompareTag("Player");
      const engine::SceneObject* parent = marker->MyParent.Get();
      if (!spared && parent != nullptr) {
        if (auto* ragdoll = parent->GetComponent<RagdollScript>()) HitRagdoll(*ragdoll, force);
      }
    } else if (auto* ragdoll = o.GetComponent<RagdollScript>()) {
      HitRagdoll(*ragdoll, force);
    }
    if (auto* limb = o.GetComponent<HelperRagdollRef>()) {
      RagdollScript* owner = limb->RagDollScrRef.Get();
      if (owner != nullptr && owner->Owner().CompareTag("Enemy")) HitRagdoll(*owner, force);
    }
    // Checked again, since the ragdoll reactions above may also remove the object.
    if (!hit) continue;
    if (auto* jointed = o.GetComponent<ZINTActionOnCollision>()) jointed->RemoveJointNow();
    engine::PhysicsBody* b = body.Get();
    // Other bodies are made dynamic so that the blast can move them; objects tagged Player get no
    // direct push.
    if (b != nullptr && !o.CompareTag("Player")) {
      b->SetKinematic(false);
      b->AddExplosionForce(force, centre, radius, upForce);
    }
  }
}

// The blast data is filled in before ShootMeRandom, which sets off the reaction. A ragdoll with
// several colliders in range can come through here more than once per blast.
void ExplodeMe::HitRagdoll(RagdollScript& ragdoll, float force) {
  ragdoll.shooter = &Owner();
  ragdoll.force = force;
  ragdoll.bombExpl = true;
  ragdoll.SetBombParam(BlastCentre(), radius, upForce, force);
  ragdoll.ShootMeRandom();
  ShowPraise(0.5f);
}

engine::TimedRoutine ExplodeMe::DeactivateMe(float delay) {
  co_await engine::WaitSeconds{delay};
  // Triggers OnDeactivate, which destroys the bomb if destroyOnDisable is set; otherwise it waits
  // to be activated again.
  Owner().SetActive(false);
}
