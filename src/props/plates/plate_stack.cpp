/*
 * Keeps a carrier's stack of plates, from pooled object to knocked-off plate and back to the pool.
 * An AddPlate points event takes a plate from the pool, places it on a holder and shows it shortly
 * afterwards. PlateFallOff on the plate waits for a contact, detaches the plate and raises
 * PLATELOST, which lowers the manager's count. The count and the plate list are separate state: a
 * lost plate leaves the count at once but stays listed until the reset.
 */
#include "props/plates/plate_stack.h"

#include <algorithm>
#include <string>

#include "flow/object_pooler.h"
#include "hud/gui_manager.h"
#include "platform/scene_object.h"

namespace names = GameEventNames;
using engine::SceneObject;

namespace {

void ShowCount(int n) {
  if (auto* gui = Korvani::Tools::GUIManager::TryInstance()) gui->UpdateSawCount(n);
}

}  // namespace

PlateHolderMgr::PlateHolderMgr() {
  ListenTo<MMGameEvent>(this);
  ListenTo<VantorPointEvent>(this);
}

void PlateHolderMgr::OnCreate() {
  engine::PrepareIfSet(GrowFeedBack);
  engine::PrepareIfSet(FeedBackPlateLost);
}

void PlateHolderMgr::OnFirstFrame() {
  numOfPlatesAdded = 0;
  collectedPlates.clear();
}

void PlateHolderMgr::OnDeactivate() {
  ResetPlatesHold();
}

void PlateHolderMgr::OnMMEvent(VantorPointEvent e) {
  if (e.PointsMethod == PointsMethods::AddPlate) AddPlate();
}

void PlateHolderMgr::AddPlate() {
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  SceneObject* left = PlateParentLeft.Get();
  SceneObject* right = PlateParentRight.Get();
  if (pool == nullptr || PlatePrefab == nullptr || left == nullptr || right == nullptr) return;
  SceneObject* plate = pool->GetPooledObjectByName(PlatePrefab->name);
  // The count goes up only once a plate is in hand, so a failed request changes neither the count
  // nor the HUD.
  if (plate == nullptr) return;
  const int n = ++numOfPlatesAdded;
  // Odd plates go left, growing towards -x; even ones right, towards +x.
  SceneObject* holder = n % 2 == 1 ? left : right;
  plate->SetParent(holder, true);
  // Read after the plate is attached, so it counts the new plate too. With holders that start
  // empty, plates 1 and 3 sit at x = 0 and -0.25 on the left, plates 2 and 4 at 0 and 0.25 on the
  // right.
  const float k = static_cast<float>(holder->ChildCount());
  const float x = n % 2 == 1 ? (1.0f - k) * 0.25f : (k - 1.0f) * 0.25f;
  plate->SetLocalPosition({x, 0.0f, 0.0f});
  // A template's root is built unrotated: that is the plate's rotation on its holder.
  plate->SetLocalRotation(engine::Identity());
  if (engine::FeedbackPlayer* grow = GrowFeedBack.Get()) grow->PlayAt(plate->Position());
  StartRoutine(ShowPlate(plate));
  collectedPlates.emplace_back(plate);
  MMGameEvent::Trigger(names::PLATEADDED, std::to_string(n));
  ShowCount(n);
}

engine::TimedRoutine PlateHolderMgr::ShowPlate(engine::Ref<SceneObject> plate) {
  co_await engine::WaitSeconds{0.2f};
  // The plate is passed as a Ref and looked up again here, since it may have gone during the wait.
  if (SceneObject* p = plate.Get()) {
    p->SetActive(true);
    if (auto* fall = p->GetComponent<PlateFallOff>()) fall->ResetParams();
  }
}

void PlateHolderMgr::OnMMEvent(MMGameEvent e) {
  if (e.EventName == names::PLATELOST) {
    engine::PlayIfSet(FeedBackPlateLost);
    // The list is left alone here, so that the reset can still return the fallen plate to the
    // pool.
    --numOfPlatesAdded;
    ShowCount(numOfPlatesAdded);
  } else if (e.EventName == names::SectionPrepare || e.EventName == names::GameOver) {
    ResetPlatesHold();
  }
}

void PlateHolderMgr::ResetPlatesHold() {
  numOfPlatesAdded = 0;
  ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
  for (const auto& ref : collectedPlates) {
    SceneObject* plate = ref.Get();
    if (plate == nullptr || !plate->ActiveInHierarchy()) continue;
    // Clears the latch and makes the body kinematic again before the plate goes back, as it may
    // have been knocked off.
    if (auto* fall = plate->GetComponent<PlateFallOff>()) fall->ResetParams();
    if (pool != nullptr) pool->ReturnToPool(plate);
  }
  collectedPlates.clear();
}

int PlateHolderMgr::PlatesCarried() const {
  return static_cast<int>(
      std::count_if(collectedPlates.begin(), collectedPlates.end(), [](const auto& ref) {
        // Knocked-off plates are still listed, so each plate's own latch decides. A plate without
        // PlateFallOff cannot be knocked off and counts as carried.
        const SceneObject* plate = ref.Get();
        const auto* fall = plate != nullptr ? plate->GetComponent<PlateFallOff>() : nullptr;
        return plate != nullptr && (fall == nullptr || !fall->HasBeenTriggered());
      }));
}

// ---------------------------------------------------------------------------------------------
// PlateFallOff

void PlateFallOff::OnFirstFrame() {
  rgbLocal = GetComponent<engine::PhysicsBody>();
  hasBeenTriggered = false;
}

void PlateFallOff::ResetParams() {
  hasBeenTriggered = false;
  // Looked up on demand, because the manager can call this before the plate's first frame has
  // filled the reference.
  if (!rgbLocal) rgbLocal = GetComponent<engine::PhysicsBody>();
  if (engine::PhysicsBody* body = rgbLocal.Get()) body->SetKinematic(true);
}

void PlateFallOff::OnContactEnter(const engine::Contact& contact) {
  if (const engine::Collider* other = contact.collider.Get()) Touched(other->Owner());
}

void PlateFallOff::OnTriggerEnter(engine::Collider& other) {
  Touched(other.Owner());
}

void PlateFallOff::Touched(const SceneObject& other) {
  if (hasBeenTriggered) return;
  if (std::find(IgnoreTags.begin(), IgnoreTags.end(), other.Tag()) != IgnoreTags.end()) return;
  // Latched before PLATELOST is raised, so a listener that asks PlatesCarried no longer counts
  // this plate, and a second contact cannot report it twice.
  hasBeenTriggered = true;
  Owner().SetParent(nullptr, true);
  if (!rgbLocal) rgbLocal = GetComponent<engine::PhysicsBody>();
  if (engine::PhysicsBody* body = rgbLocal.Get()) body->SetKinematic(false);
  MMGameEvent::Trigger(names::PLATELOST);
}

// ---------------------------------------------------------------------------------------------
// LoseWithoutPlates

void LoseWithoutPlates::React(const MMGameEvent& e) {
  const PlateHolderMgr* carrier = plates.Get();
  // With no carrier set the rule never loses the attempt. Otherwise the base class decides, once
  // no plate is left.
  if (carrier == nullptr || carrier->PlatesCarried() > 0) return;
  LoseUnlessSolved::React(e);
}
