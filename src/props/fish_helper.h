#pragma once

#include "platform/bound_event.h"
#include "platform/component.h"
#include "platform/template.h"

// Data of a collectible fish (an object tagged "Fish"): the item it adds to a collector's
// stack, the raft level it needs, and what to call when it is collected.
class FishHelper : public engine::ScriptComponent {
 public:
  engine::TemplatePtr mFishPrefab;
  int mFishLevel = 0;
  engine::BoundEventList EventCollectFish;
};
