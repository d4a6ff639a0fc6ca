#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "flow/level_reactions.h"
#include "platform/component.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/template.h"

// The carrier's two rows of plates: an "AddPlate" points event adds one, alternately left and
// right; the HUD counter follows the plates carried; a section prepared again or lost clears
// them.
class PlateHolderMgr : public engine::ScriptComponent,
                       public MMGameEventListener,
                       public engine::IEventListener<VantorPointEvent> {
 public:
  PlateHolderMgr();

  engine::Ref<engine::SceneObject> PlateParentRight;
  engine::Ref<engine::SceneObject> PlateParentLeft;
  engine::TemplatePtr PlatePrefab;
  engine::Ref<engine::FeedbackPlayer> GrowFeedBack;
  engine::Ref<engine::FeedbackPlayer> FeedBackPlateLost;

  void ResetPlatesHold();
  int NumOfPlatesAdded() const { return numOfPlatesAdded; }
  // Plates on the holders now: handed out since the last reset and not knocked off (whatever
  // order the listeners of "PLATELOST" hear it in).
  int PlatesCarried() const;
  const std::vector<engine::Ref<engine::SceneObject>>& CollectedPlates() const {
    return collectedPlates;
  }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnDeactivate() override;
  void OnMMEvent(MMGameEvent e) override;
  void OnMMEvent(VantorPointEvent e) override;

 private:
  void AddPlate();
  engine::TimedRoutine ShowPlate(engine::Ref<engine::SceneObject> plate);

  std::vector<engine::Ref<engine::SceneObject>> collectedPlates;
  int numOfPlatesAdded = 0;
};

// On each plate: the first contact with anything not ignored knocks it off its holder.
class PlateFallOff : public engine::ScriptComponent {
 public:
  std::vector<std::string> IgnoreTags;

  void ResetParams();
  bool HasBeenTriggered() const { return hasBeenTriggered; }

  void OnFirstFrame() override;
  void OnContactEnter(const engine::Contact& contact) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  void Touched(const engine::SceneObject& other);

  engine::Ref<engine::PhysicsBody> rgbLocal;
  bool hasBeenTriggered = false;
};

// A plate road's rule: the attempt is lost when `EventName` finds `plates` carrying none (its
// last plate knocked off, or the road's end reached without one), unless the level is solved.
class LoseWithoutPlates : public LoseUnlessSolved {
 public:
  engine::Ref<PlateHolderMgr> plates;

 protected:
  void React(const MMGameEvent& e) override;
};
