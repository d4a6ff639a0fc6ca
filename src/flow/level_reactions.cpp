/*
 * Filters game events by name and optional value, then lets the matching reaction raise a
 * follow-up event, declare the attempt lost or reset the pool and player.
 */
#include "flow/level_reactions.h"

#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/animation/animation.h"
#include "platform/scene_object.h"

LevelReaction::LevelReaction() {
  ListenTo<MMGameEvent>(this);
}

void LevelReaction::OnMMEvent(MMGameEvent e) {
  if (!(e.EventName == EventName)) return;
  if (!EventValue.empty() && !(e.EventValue == EventValue)) return;
  React(e);
}

void GameEventRelay::React(const MMGameEvent&) {
  if (RaiseValue.empty()) {
    MMGameEvent::Trigger(RaiseName);
  } else {
    MMGameEvent::Trigger(RaiseName, RaiseValue);
  }
}

void LoseUnlessSolved::React(const MMGameEvent&) {
  const auto* manager = Korvani::Tools::MyGameManager::TryInstance();
  // Only a manager that reports the level solved holds the loss back; without a manager it is
  // still raised.
  if (manager != nullptr && manager->LevelSolved) return;
  MMGameEvent::Trigger(GameEventNames::GameOver, "Player");
}

void AttemptReset::React(const MMGameEvent&) {
  // Comes before the player check, so the pooled objects go back even when the player is gone.
  if (ObjectPooler* p = pool.Get()) p->DisableAll();
  engine::SceneObject* p = player.Get();
  if (p == nullptr) return;
  p->SetPosition(startPosition);
  p->SetRotation(engine::Identity());
  if (auto* anim = p->GetComponent<engine::AnimationController>()) {
    for (const std::string& t : triggers)
      anim->ResetTrigger(t);
    for (const std::string& f : flags)
      anim->SetBool(f, false);
    anim->Play(idleState);
  }
}
