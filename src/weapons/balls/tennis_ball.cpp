/*
 * Keeps a tennis rally supplied with balls. A ball that slows down, leaves the bounds or hits
 * something while flaming goes out of play and raises SHOOTBALL. ShootProjectile answers by
 * growing its cannon, waiting and serving a pooled ball to the player and the opponent. The serve
 * is refused unless the player's current ball is already inactive, so that flag must be set before
 * the event is raised.
 */
#include "weapons/balls/tennis_ball.h"

#include "characters/duel/duel_characters.h"
#include "flow/object_pooler.h"
#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/tween/tween.h"
#include "platform/world.h"

using engine::Vec3;
namespace names = GameEventNames;

// ---------------------------------------------------------------------------------------------
// Ball

void Ball::RegisterOperations() {
  // The static local runs the registration once, however often this is called.
  static const bool registered = [] {
    engine::RegisterOperation("Out", &Ball::Out);
    engine::RegisterOperation("Flames", &Ball::Flames);
    return true;
  }();
  (void)registered;
}

// A ball reused from the pool still carries the flags of its last flight. Left set, they would
// stop it from going out of play or asking for the next serve.
void Ball::OnActivate() {
  inactive = false;
  shootRaised_ = false;
  if (engine::SceneObject* f = flames.Get()) f->SetActive(false);
}

void Ball::OnFirstFrame() {
  ballEffectParent = engine::World::Get().FindWithTag("FX");
}

// The flames object itself holds this state, so a ball without one never enters flame mode.
bool Ball::InFlameMode() const {
  const engine::SceneObject* f = flames.Get();
  return f != nullptr && f->ActiveSelf();
}

void Ball::OnUpdate() {
  engine::PhysicsBody* body = rb.Get();
  if (body == nullptr) return;
  // Written only when the value differs, so the ring's pause follows the body's kinematic state
  // without a write each frame.
  if (engine::AnimationController* ring = circle.Get();
      ring != nullptr && ring->GetBool("Paused") != body->IsKinematic()) {
    ring->SetBool("Paused", body->IsKinematic());
  }
  const Vec3 v = body->Velocity();
  // The squared speed is compared, so the limit of 5 is a speed of about 2.24. SetInactive ignores
  // repeated calls while the ball stays slow.
  if (glm::dot(v, v) <= 5.0f) SetInactive(1.0f, false);
}

void Ball::OnTriggerEnter(engine::Collider& other) {
  // A flaming ball may cross the bounds; it stays in play until it hits something or slows down.
  if (!other.Owner().CompareTag("LevelBounds") || inactive || InFlameMode()) return;
  SetInactive(1.5f, false);
}

void Ball::OnContactEnter(const engine::Contact& contact) {
  if (InFlameMode()) {
    // With inactive set and the flames off, a further contact before the ball is gone falls
    // through to the check below and does nothing.
    inactive = true;
    flames->SetActive(false);
    Spawn(brokenFloor, 4.0f * offset, nullptr);
    // A flaming ball that already went out of play asked for its serve then.
    RaiseShootBall();
    engine::Destroy(&Owner());
    return;
  }
  const engine::SceneObject* other = contact.gameObject.Get();
  if (inactive || other == nullptr || !other->CompareTag("Ground")) return;
  Spawn(ballEffect, offset, ballEffectParent.Get());
}

void Ball::Spawn(const engine::TemplatePtr& t, float below, engine::SceneObject* parent) {
  if (!t) return;
  engine::InstantiateOptions options;
  options.parent = parent;
  options.position = Owner().Position() - engine::kUp * below;
  engine::Instantiate(t, options);
}

void Ball::RaiseShootBall() {
  // Allows one request per activation, so a ball that first slows down and then breaks does not
  // bring two serves.
  if (shootRaised_) return;
  shootRaised_ = true;
  MMGameEvent::Trigger(names::SHOOTBALL);
}

void Ball::SetInactive(float delay, bool destroy) {
  if (inactive) return;
  // Set before the event, because ShootProjectile serves only if it finds the ball inactive. The
  // first call wins, and its delay is the one used.
  inactive = true;
  RaiseShootBall();
  if (IsLive()) StartRoutine(DisableMe(delay, destroy));
}

engine::TimedRoutine Ball::DisableMe(float delay, bool destroy) {
  co_await engine::WaitSeconds{delay};
  if (destroy) {
    engine::Destroy(&Owner());
  } else {
    Owner().SetActive(false);
  }
}

void Ball::Flames() {
  if (engine::SceneObject* f = flames.Get()) f->SetActive(true);
  if (engine::Renderer* r = ballRendere.Get(); r != nullptr && flameMat) {
    r->SetSharedMaterials({flameMat});
  }
  if (engine::AnimationController* ring = circle.Get()) ring->Owner().SetActive(false);
  engine::ValueTween::Scale(Owner(), SizeOnMaxPower, 0.2f);
}

// Removes the ball at once and, unlike SetInactive, raises no SHOOTBALL.
void Ball::Out() {
  Spawn(wrongSideEffect, offset, nullptr);
  engine::Destroy(&Owner());
}

// ---------------------------------------------------------------------------------------------
// Cannon

ShootProjectile::ShootProjectile() {
  ListenTo<MMGameEvent>(this);
}

void ShootProjectile::OnCreate() {
  InitializeFeedbacks();
}

void ShootProjectile::InitializeFeedbacks() {
  if (engine::FeedbackPlayer* f = ShootFeedBack.Get()) f->Prepare(&Owner());
}

void ShootProjectile::OnFirstFrame() {
  if (!Player) Player = engine::World::Get().FindWithTag("Player");
}

void ShootProjectile::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::SectionStart) {
    NewBall();
  } else if (e.EventName == names::SHOOTBALL) {
    const PlayerSwipeMove* player = PlayerSwipeMove::TryInstance();
    const Ball* ball = player != nullptr ? player->ballScript.Get() : nullptr;
    // The ball checked is the one the player holds now, so a late event from an older ball does
    // not bring a second serve during play.
    if (player != nullptr && !player->isDeath && ball != nullptr && ball->inactive) NewBall();
  }
}

// Grows the cannon for 0.3 s and then waits 1 s, so the serve comes about 1.3 s after the request.
// Without a pivot only the wait remains.
void ShootProjectile::NewBall() {
  engine::SceneObject* pivot = CannonPivot.Get();
  if (pivot == nullptr) {
    if (IsLive()) StartRoutine(ShootNewProjectile(1.0f));
    return;
  }
  // The tween may finish after the cannon is gone, so the callback checks a Ref and starts the
  // routine only on a live object.
  const engine::Ref<ShootProjectile> self(this);
  engine::ValueTween::Scale(*pivot, 1.0f, 0.3f)
      .SetEase(engine::TweenEase::OutCubic)
      .OnComplete([self] {
        if (ShootProjectile* s = self.Get(); s != nullptr && s->IsLive()) {
          s->StartRoutine(s->ShootNewProjectile(1.0f));
        }
      });
}

engine::TimedRoutine ShootProjectile::ShootNewProjectile(float delay) {
  engine::Log::Info("<Color=BLUE>Shoot new Ball</Color>");
  co_await engine::WaitSeconds{delay};
  Serve();
}

void ShootProjectile::Serve() {
  const engine::SceneObject* target = Player.Get();
  PlayerSwipeMove* player = PlayerSwipeMove::TryInstance();
  // Checked before the pool is asked, so no ball is taken when there is nobody to receive it.
  if (target == nullptr || player == nullptr) {
    engine::Log::Warning("ShootProjectile: no player to serve to; no ball served");
    return;
  }
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  engine::SceneObject* ball =
      pool != nullptr && prefabBall ? pool->GetPooledObjectByName(prefabBall->name) : nullptr;
  CurrentBall = ball;
  if (ball == nullptr) return;
  if (engine::FeedbackPlayer* f = ShootFeedBack.Get()) f->Play();
  ball->SetParent(nullptr);

  const Vec3 toPlayer = target->Position() - Owner().Position();
  // Normalizing a near-zero vector would divide by almost nothing. The zero direction used instead
  // leaves just the upward part of the launch.
  const Vec3 d = engine::Magnitude(toPlayer) < 0.00001f ? Vec3(0.0f) : engine::Normalized(toPlayer);
  player->target = target->Position();
  player->SetBall(ball);
  if (OponnentTennis* opponent = player->OpponentScript.Get()) {
    opponent->SetBall(ball);
  } else {
    engine::Log::Warning("ShootProjectile: the player has no opponent to hand the ball to");
  }
  player->FirstTouchHappened = false;

  if (const engine::SceneObject* spawn = SpawnPos.Get()) ball->SetPosition(spawn->Position());
  // Comes after the position, so the ball does not appear at its old place, and before the launch.
  // The velocity must follow in the same call, or Ball::OnUpdate would see a slow ball and retire
  // it.
  ball->SetActive(true);
  if (Ball* script = ball->GetComponent<Ball>()) script->playerHit = false;
  if (engine::PhysicsBody* body = ball->GetComponent<engine::PhysicsBody>()) {
    body->SetVelocity(d * Force + engine::kUp * UpForce);
  }
  if (engine::SceneObject* pivot = CannonPivot.Get()) {
    // The cannon shrinks away 0.3 s after the shot; NewBall scales it up again.
    engine::ValueTween::Scale(*pivot, 0.0f, 0.3f)
        .SetDelay(0.3f)
        .SetEase(engine::TweenEase::OutCubic);
  }
}
