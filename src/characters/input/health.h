#pragma once

#include <string>

#include "platform/animation/animation.h"
#include "platform/bound_event.h"
#include "platform/component.h"
#include "platform/feedback.h"
#include "platform/math.h"
#include "platform/routine.h"

class Character;
namespace engine {
class Collider;
class Renderer;
}  // namespace engine

namespace Korvani::Tools {

class FillBarWidget;

// A character's hit points. The game's characters damage it with skipKill and decide about
// their own end by reading CurrentHealth; Kill is the kit's own death (events, effects, the
// object switched off).
class Health : public engine::ScriptComponent {
 public:
  engine::Ref<engine::SceneObject> Model;
  std::string ColorPropName = "_DiffuseColor";
  int CurrentHealth = 0;
  bool Invulnerable = false;
  int InitialHealth = 10;
  int MaximumHealth = 10;
  bool ImmuneToKnockback = false;
  engine::Ref<engine::FeedbackPlayer> DamageMMFeedbacks;
  bool DestroyOnDeath = true;
  float DelayBeforeDestruction = 0.0f;
  int PointsWhenDestroyed = 0;
  bool RespawnAtInitialLocation = false;
  bool DisableControllerOnDeath = true;
  bool DisableModelOnDeath = true;
  bool DisableCollisionsOnDeath = true;
  engine::Ref<engine::FeedbackPlayer> DeathMMFeedbacks;
  engine::BoundEventList OnHit;
  engine::BoundEventList OnRevive;
  engine::BoundEventList OnDeath;

  // The flicker duration has no effect; an invincibility above 0 s disables damage for that
  // long. Without skipKill a blow that leaves no health kills.
  void Damage(int damage, engine::SceneObject* instigator, float flickerDuration,
              float invincibilityDuration, bool skipKill);
  void Damage(int damage, engine::SceneObject* instigator, bool skipKill);
  void Kill();
  // Only once initialised (after the first frame).
  void Revive();
  void ResetHealthToMaxHealth();
  // Adds health up to the maximum.
  void GetHealth(int health);
  void DamageDisabled() { Invulnerable = true; }
  void DamageEnabled() { Invulnerable = false; }
  void DamageEnabled(float delay);
  void UpdateHealthBar(bool show);
  // Switches the object off when DestroyOnDeath; it is never destroyed.
  void DestroyObject();

  void OnActivate() override;
  void OnFirstFrame() override;

 private:
  void Initialization();
  // What both damage forms share; `full` adds the invincibility and the animation trigger.
  void ApplyDamage(int damage, bool full, float invincibilityDuration, bool skipKill);
  void ShowModel(bool show);
  void SetColliders(bool on);
  engine::TimedRoutine EnableDamageAfter(float delay);
  engine::TimedRoutine DestroyAfter(float delay);

  engine::Vec3 _initialPosition{0.0f};
  engine::Ref<engine::Renderer> _renderer;
  engine::Ref<Character> _character;
  // The character's own bar, when it carries one below it.
  engine::Ref<FillBarWidget> _healthBar;
  // The platform has one kind of collider, so one stands for the kit's 2D and 3D pair.
  engine::Ref<engine::Collider> _collider;
  bool _initialized = false;
  bool _hasInitialColor = false;
  engine::Color _initialColor;
  engine::Ref<engine::AnimationController> _animator;
};

}  // namespace Korvani::Tools
