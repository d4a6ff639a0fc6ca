/*
 * Keeps a character's hit points from activation to death and shows them on the health bars. Both
 * Damage forms run through ApplyDamage, which lowers CurrentHealth, raises OnHit and hands over to
 * Kill when nothing is left and skipKill is false. Invulnerable is the shared gate: a timed
 * invincibility and death close it, while activation, a revive or a finished delay opens it. The
 * first frame looks up the components that the other methods use; until then those references are
 * null and the bar, tint and animation steps are skipped.
 */
#include "characters/input/health.h"

#include <algorithm>

#include "characters/character.h"
#include "flow/game_events.h"
#include "hud/gui_manager.h"
#include "hud/widgets/fill_bars.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene_object.h"

namespace Korvani::Tools {

// Each activation refills to InitialHealth, so switching the object off and on again undoes
// earlier damage.
void Health::OnActivate() {
  CurrentHealth = InitialHealth;
  ShowModel(true);
  DamageEnabled();
  UpdateHealthBar(false);
}

void Health::OnFirstFrame() {
  Initialization();
}

void Health::Initialization() {
  ShowModel(true);
  _character = GetComponent<Character>();
  _healthBar = Owner().GetComponentInChildren<FillBarWidget>(true);
  _renderer = GetComponent<engine::Renderer>();
  _collider = GetComponent<engine::Collider>();
  _animator = GetComponent<engine::AnimationController>();
  if (!_animator) {
    if (engine::SceneObject* model = Model.Get()) {
      _animator = model->GetComponentInChildren<engine::AnimationController>(true);
    }
  }
  // Cleared first because Revive runs this method again. Without a renderer, or a material with
  // that colour property, it stays false and Revive leaves the tint alone.
  _hasInitialColor = false;
  if (engine::Renderer* r = _renderer.Get()) {
    const int id = engine::ShaderProperty::PropertyToID(ColorPropName);
    if (engine::Material* m = r->SharedMaterial(); m != nullptr && m->HasColor(id)) {
      _initialColor = m->GetColor(id);
      _hasInitialColor = true;
    }
  }
  if (engine::FeedbackPlayer* f = DamageMMFeedbacks.Get()) f->Prepare(&Owner());
  if (engine::FeedbackPlayer* f = DeathMMFeedbacks.Get()) f->Prepare(&Owner());
  // Recorded on each run, so a revive without RespawnAtInitialLocation makes the place of revival
  // the new start position.
  _initialPosition = Owner().Position();
  _initialized = true;
  CurrentHealth = InitialHealth;
  DamageEnabled();
  UpdateHealthBar(false);
}

void Health::ShowModel(bool show) {
  if (engine::SceneObject* model = Model.Get()) model->SetActive(show);
}

void Health::SetColliders(bool on) {
  if (engine::Collider* c = _collider.Get()) c->SetEnabled(on);
}

void Health::Damage(int damage, engine::SceneObject* /*instigator*/, float /*flickerDuration*/,
                    float invincibilityDuration, bool skipKill) {
  ApplyDamage(damage, true, invincibilityDuration, skipKill);
}

void Health::Damage(int damage, engine::SceneObject* /*instigator*/, bool skipKill) {
  ApplyDamage(damage, false, 0.0f, skipKill);
}

void Health::ApplyDamage(int damage, bool full, float invincibilityDuration, bool skipKill) {
  if (Invulnerable) return;
  // Already dead; a character that starts without health can still be hit.
  if (CurrentHealth <= 0 && InitialHealth != 0) return;
  CurrentHealth -= damage;
  // Listeners run before the clamp: 15 damage on 10 health shows them -5, and the value becomes 0
  // only afterwards.
  OnHit.Invoke();
  CurrentHealth = std::max(CurrentHealth, 0);
  if (full) {
    if (invincibilityDuration > 0.0f) {
      // The gate closes at once and a routine opens it after the duration; hits in between return
      // at the top, without OnHit or feedback.
      DamageDisabled();
      DamageEnabled(invincibilityDuration);
    }
    if (engine::AnimationController* a = _animator.Get()) a->SetTrigger("Damage");
  }
  if (engine::FeedbackPlayer* f = DamageMMFeedbacks.Get()) f->PlayAt(Owner().Position());
  UpdateHealthBar(true);
  // With skipKill the health rests at 0 and no death step follows, so the caller has to read
  // CurrentHealth.
  if (CurrentHealth <= 0 && !skipKill) {
    CurrentHealth = 0;
    Kill();
  }
}

// Looks neither at Invulnerable nor at the health left, so a direct call kills even at full
// health.
void Health::Kill() {
  if (Character* c = _character.Get();
      c != nullptr && c->CharacterType == Character::CharacterTypes::Player) {
    VantorEvent::Trigger(VantorEventTypes::PlayerDeath, c);
  }
  CurrentHealth = 0;
  DamageDisabled();
  if (engine::FeedbackPlayer* f = DeathMMFeedbacks.Get()) f->PlayAt(Owner().Position());
  if (PointsWhenDestroyed != 0) VantorPointEvent::Trigger(PointsMethods::Add, PointsWhenDestroyed);
  if (engine::AnimationController* a = _animator.Get()) a->SetTrigger("Death");
  if (DisableCollisionsOnDeath) SetColliders(false);
  // Raised before the model is hidden, because hiding it can switch this object off.
  OnDeath.Invoke();
  if (DisableModelOnDeath) ShowModel(false);
  // Hiding the model may have switched this object off already; then there is nothing to wait
  // for.
  if (DelayBeforeDestruction > 0.0f && IsLive()) {
    StartRoutine(DestroyAfter(DelayBeforeDestruction));
  } else {
    DestroyObject();
  }
}

void Health::Revive() {
  if (!_initialized) return;
  SetColliders(true);
  if (engine::Renderer* r = _renderer.Get(); r != nullptr && _hasInitialColor) {
    // The tint is written to a property block, which leaves the shared material unchanged.
    engine::PropertyBlock block;
    r->GetPropertyBlock(block, 0);
    block.SetColor(engine::ShaderProperty::PropertyToID(ColorPropName), _initialColor);
    r->SetPropertyBlock(block, 0);
  }
  if (RespawnAtInitialLocation) Owner().SetPosition(_initialPosition);
  Initialization();
  UpdateHealthBar(true);
  OnRevive.Invoke();
}

// Fills to MaximumHealth, whereas activation and revival fill to InitialHealth; the two can
// differ.
void Health::ResetHealthToMaxHealth() {
  CurrentHealth = MaximumHealth;
  UpdateHealthBar(false);
}

void Health::GetHealth(int health) {
  // With a maximum of 10, 8 health plus 5 gives 10.
  CurrentHealth = std::min(CurrentHealth + health, MaximumHealth);
  UpdateHealthBar(true);
}

void Health::DamageEnabled(float delay) {
  // A routine cannot run on an inactive object; its next activation enables damage anyway.
  if (IsLive()) StartRoutine(EnableDamageAfter(delay));
}

engine::TimedRoutine Health::EnableDamageAfter(float delay) {
  co_await engine::WaitSeconds{delay};
  DamageEnabled();
}

engine::TimedRoutine Health::DestroyAfter(float delay) {
  co_await engine::WaitSeconds{delay};
  DestroyObject();
}

void Health::UpdateHealthBar(bool /*show*/) {
  if (FillBarWidget* bar = _healthBar.Get()) {
    bar->UpdateBar(static_cast<float>(CurrentHealth), 0.0f, static_cast<float>(MaximumHealth));
  }
  const Character* c = _character.Get();
  // The GUI's bar is for player characters; others update only the bar they carry.
  if (c == nullptr || c->CharacterType != Character::CharacterTypes::Player) return;
  if (GUIManager* gui = GUIManager::TryInstance()) {
    gui->UpdateHealthBar(static_cast<float>(CurrentHealth), 0.0f, static_cast<float>(MaximumHealth),
                         c->PlayerID);
  }
}

void Health::DestroyObject() {
  if (DestroyOnDeath) Owner().SetActive(false);
}

}  // namespace Korvani::Tools
