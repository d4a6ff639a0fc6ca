/*
 * Raises two events when a main enemy falls, and fills an unset MyParent with the owner's
 * grandparent, if any.
 */
#include "characters/ragdoll/markers.h"

#include "flow/game_events.h"

void MainEnemy::TriggerWallDown() {
  MMGameEvent::Trigger("WALLEXLODED");
  MMGameEvent::Trigger("SHOWMOTIVATION");
}

void CheckParent::OnFirstFrame() {
  if (MyParent) return;
  engine::SceneObject* parent = Owner().Parent();
  if (parent != nullptr && parent->Parent() != nullptr) MyParent = parent->Parent();
}
