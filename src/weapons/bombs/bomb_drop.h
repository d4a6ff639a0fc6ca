#pragma once

#include <string_view>
#include <vector>

#include "flow/game_events.h"
#include "platform/component.h"
#include "platform/feedback.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "platform/time_scale.h"

// What the carried bomb and the rocket rings have in common: their carriers' pool, HUD and
// clean-up steps, and their drop-area controllers' steps.
namespace bomb_drop {

void SetShown(const engine::Ref<engine::SceneObject>& o, bool shown);
// The bomb count on the HUD.
void ReportCount(int count);
// Fog distances, when the scene has fog.
void SetFog(float start, float end);

// A free copy of `prefab` from the general pool, or none with a warning naming `what`.
engine::SceneObject* TakePooled(const engine::SceneObject& carrier,
                                const engine::TemplatePtr& prefab, std::string_view what);
// Mounts a pooled bomb under `holder` and switches it on; returns its model (first child).
engine::SceneObject* Mount(engine::SceneObject& bomb, engine::SceneObject* holder,
                           const engine::Vec3& localPosition, const engine::Quat& localRotation);
// Lets a held bomb go: falling, pushed from the carrier, its mover on, and back in its pool if
// it never meets anything.
void Release(engine::SceneObject& bomb, const engine::Vec3& push, const engine::Vec3& at);
// Destroys every held bomb that still exists and empties the list.
void DestroyHeld(std::vector<engine::Ref<engine::SceneObject>>& held);
// The aiming cross back to its resting scale, hidden when asked.
void ResetCross(const engine::Ref<engine::SceneObject>& cross, float scale, bool hide);

engine::TimedRoutine ActivateLater(engine::Ref<engine::SceneObject> object, float delay);
// Shows `object` for `seconds` (the drop area's action camera).
engine::TimedRoutine ShowFor(engine::Ref<engine::SceneObject> object, float seconds);

inline bool IsDropArea(const engine::Collider& c) {
  return c.Owner().CompareTag("Goal_Player");
}

// What the two drop-area controllers share. `Ctrl` keeps its own fields `m_CollectBombsScr`,
// `m_CameraExpl`, `m_HANDSHOWACTION`, `FeedbackInDropArea`, `m_CanDropTheBomb` and
// `m_DropAreaTrans`; these steps read them by name.
template <class Ctrl>
class DropAreaSteps : public engine::ScriptComponent, public MMGameEventListener {
 public:
  void OnFirstFrame() override {
    self().m_CanDropTheBomb = false;
    engine::PrepareIfSet(self().FeedbackInDropArea);
  }

  // Leaving the armed area with the bomb still carried loses the attempt.
  void OnTriggerExit(engine::Collider& other) override {
    if (IsDropArea(other) && self().m_CanDropTheBomb) {
      MMGameEvent::Trigger(GameEventNames::GameOver, "Player");
    }
  }

 protected:
  DropAreaSteps() { ListenTo<MMGameEvent>(this); }

  // Entering a drop area: remembered, with the far fog of the drop.
  void Entered(engine::Collider& area) {
    engine::Log::Info("ENTERED DROP AREA");
    self().m_DropAreaTrans = area.OwnerPtr();
    SetFog(100.0f, 110.0f);
  }

  // Shows the action camera for 3 s, when there is one.
  void ActionCamera() {
    if (self().m_CameraExpl) StartRoutine(ShowFor(self().m_CameraExpl, 3.0f));
  }

  // Armed: the drop may happen now.
  void Arm() {
    self().m_CanDropTheBomb = true;
    MMGameEvent::Trigger(GameEventNames::INDROPAREA);
    engine::PlayIfSet(self().FeedbackInDropArea);
    SetShown(self().m_HANDSHOWACTION, true);
  }

  // A tap over the armed area drops the carrier's bomb; returns the carrier when it was asked
  // to drop.
  auto* TapToDrop() {
    Ctrl& c = self();
    decltype(c.m_CollectBombsScr.Get()) none = nullptr;
    if (!c.m_CanDropTheBomb || !engine::Input::GetMouseButtonDown(0)) return none;
    SetShown(c.m_HANDSHOWACTION, false);
    auto* carrier = c.m_CollectBombsScr.Get();
    if (carrier == nullptr || carrier->CurrentBomb() == nullptr) return none;
    carrier->DropBomb(c.m_DropAreaTrans.Get());
    return carrier;
  }

  // "SectionPrepare" and "BOMBExlpoded": normal time, no drop-area feedback or hint; a new
  // attempt also forgets the area, and the blast disarms when `blastDisarms`.
  void Reset(const MMGameEvent& e, bool blastDisarms) {
    Ctrl& c = self();
    const bool prepare = e.EventName == GameEventNames::SectionPrepare;
    if (prepare) {
      SetFog(40.0f, 70.0f);
      // A new attempt never drops over the old attempt's area.
      c.m_CanDropTheBomb = false;
      c.m_DropAreaTrans.Reset();
    }
    if (!prepare && !(e.EventName == GameEventNames::BOMBExlpoded)) return;
    if (blastDisarms) c.m_CanDropTheBomb = false;
    engine::TimeScaleRequest::Trigger(engine::TimeScaleCommand::Reset);
    if (engine::FeedbackPlayer* f = c.FeedbackInDropArea.Get()) f->Stop();
    SetShown(c.m_HANDSHOWACTION, false);
  }

 private:
  Ctrl& self() { return static_cast<Ctrl&>(*this); }
};

}  // namespace bomb_drop
