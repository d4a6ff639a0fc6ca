/*
 * Carries a stack of collected items with a rider on top. Fish, gates and start bonuses only
 * change the count newBoxesToAdd; AddingRoutine, started on the first frame, turns that count into
 * pooled objects under mParentBoxes. A single item leaves through CubeControl::RemoveMe, which
 * calls back into RemoveFromStack, and goes to the pool three seconds later. myPizzaBoxStack is
 * kept in order of adding, which taking from the top and the sale rely on. An emptied stack raises
 * ENDREACHED, and isInEndZone then decides between SaleRoutine, which ends in SectionCompleted,
 * and GameOver.
 */
#include "characters/runners/collect_items.h"

#include <algorithm>
#include <cstdlib>

#include "characters/runners/swerve.h"
#include "flow/game_manager.h"
#include "flow/multi_object_pooler.h"
#include "flow/raft_manager.h"
#include "hud/gui_manager.h"
#include "hud/praise/praise.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time_scale.h"
#include "platform/tween/delayed_callback.h"
#include "platform/tween/tween.h"
#include "platform/world.h"
#include "props/fish_helper.h"

using engine::SceneObject;
using engine::Vec3;
using Korvani::Tools::GUIManager;
using Korvani::Tools::MyGameManager;
namespace names = GameEventNames;

namespace {

// Without a raft manager the level is 0, so only fish of level 0 or below can be collected.
int RaftLevel() {
  const RaftManager* raft = RaftManager::TryInstance();
  return raft != nullptr ? raft->mCurrentRaftLevel : 0;
}

// Gives an item back to the section pool (inactive, among the waiting copies).
void ReturnToPool(SceneObject* item) {
  // Stack entries and delayed callbacks hold references that may be empty by the time they are
  // used, so null is accepted here.
  if (item == nullptr) return;
  if (MMObjectPooler* pool = MMObjectPooler::Instance.Get()) {
    pool->RemoveSceneObjectFromPool(item, false);
  } else {
    item->SetActive(false);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CollectItems

CollectItems::CollectItems() {
  ListenTo<MMGameEvent>(this);
  static const bool registered = (RegisterOperations(), true);
  (void)registered;
}

void CollectItems::RegisterOperations() {
  engine::RegisterOperation("IncreaseStartAmount", &CollectItems::IncreaseStartAmount);
}

void CollectItems::OnCreate() {
  for (const auto* f :
       {&mFeedBackCollect, &mFeedBackLostOne, &mFeedBackCollectBig, &mFeedBackLoseBig})
    if (engine::FeedbackPlayer* p = f->Get()) p->Prepare();
}

void CollectItems::OnFirstFrame() {
  localTrans = OwnerPtr();
  localRgb = Owner().GetComponent<engine::PhysicsBody>();
  swerveTouch = Owner().GetComponent<SwerveTouch>();
  if (SceneObject* rider = mBossCharacter.Get()) {
    riderAnim_ = rider->GetComponent<engine::AnimationController>();
    // The starting places are noted before the routine begins to stack, because MoveCharacter
    // shifts the rider and ResetPositions needs the original values.
    bossStartLocalPos = rider->LocalPosition();
  }
  if (SceneObject* parent = mParentBoxes.Get()) parentStartLocalPos = parent->LocalPosition();
  StartRoutine(AddingRoutine());
}

void CollectItems::PlayRider(const std::string& state) {
  if (engine::AnimationController* a = riderAnim_.Get()) a->Play(state);
}

void CollectItems::ShowCount() {
  if (engine::WorldTextLabel* text = mTxtCollected.Get())
    engine::ValueTween::Text(*text, StackCount(), 0.2f, true);
}

void CollectItems::OnTriggerEnter(engine::Collider& other) {
  SceneObject& fish = other.Owner();
  if (!fish.CompareTag("Fish")) return;
  FishHelper* helper = fish.GetComponent<FishHelper>();
  // A fish of level 1 needs a raft level of at least 1. One that is too high stays uncollected and
  // falls through to the hint and the log below.
  if (helper != nullptr && helper->mFishLevel <= RaftLevel()) {
    fishHelper = helper;
    helper->EventCollectFish.Invoke();
    // A single prefab is remembered for the waiting items, so those added in one pass take the
    // prefab of the latest fish.
    mNextPrefab = helper->mFishPrefab;
    engine::PlayIfSet(mFeedBackCollect);
    // Nothing is stacked here; AddingRoutine picks the count up when it next runs.
    ++newBoxesToAdd;
    ++currentPoints;
    if (MyGameManager* manager = MyGameManager::TryInstance()) manager->AddPoint(1);
    return;
  }
  // The hint belongs to level 0 and upgradeMsgShown limits it to one showing by this object.
  if (MyGameManager::CurLevelNum == 0 && !upgradeMsgShown) {
    upgradeMsgShown = true;
    engine::TimeScaleRequest::Trigger(engine::TimeScaleCommand::For, 0.2f, 3.0f);
    if (SceneObject* hint = mUpgradeInfoTxt.Get()) hint->SetActive(true);
  }
  engine::Log::Info(engine::Format("Fish {0} can't be collected", fish.Name()));
}

// Runs for the life of the object. It idles frame by frame while nothing waits, and otherwise adds
// the waiting items in one go, so a gate worth 5 gives five items but one punch turn, on the last,
// and one count update a quarter of a second later.
engine::TimedRoutine CollectItems::AddingRoutine() {
  for (;;) {
    if (newBoxesToAdd <= 0) {
      co_await engine::WaitFrames{1};
      continue;
    }
    if (newBoxesToAdd > 1 && MyGameManager::CurLevelNum > 0) {
      if (EncouragingText* praise = EncouragingText::TryInstance())
        praise->ShowText(engine::Random::Range(0.0f, 0.5f));
    }
    // Roughly one pass in five gives the rider a random animation; an empty list has to be ruled
    // out first, since the draw is used as an index.
    if (riderAnim_ && engine::Random::Range(0, 5) == 1 && !mAnimations.empty())
      PlayRider(mAnimations[static_cast<std::size_t>(
          engine::Random::Range(0, static_cast<int>(mAnimations.size())))]);
    SceneObject* last = nullptr;
    while (newBoxesToAdd > 0) {
      SceneObject* added = AddToStack();
      if (added == nullptr) break;
      last = added;
      // Counted down only after an item was really added, so a pool that runs dry halfway leaves
      // the rest waiting: 5 wanted and 3 added leaves 2 for the next pass.
      --newBoxesToAdd;
    }
    if (last == nullptr) {
      // No copy to add: the waiting items stay counted until copies come back.
      co_await engine::WaitFrames{1};
      continue;
    }
    engine::ValueTween::BlendablePunchRotation(*last, Vec3(0.0f, 90.0f, 0.0f), 0.25f, 6, 0.1f);
    AnimateTheStack();
    co_await engine::WaitSeconds{0.25f};
    ShowCount();
  }
}

SceneObject* CollectItems::AddToStack() {
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  SceneObject* item =
      pool != nullptr && mNextPrefab ? pool->GetPooledByName(mNextPrefab->name) : nullptr;
  if (item == nullptr) {
    // The caller retries each frame while the pool is dry, so the flag limits the warning to one
    // for a dry spell; the next success arms it again.
    if (!poolEmptyLogged_) {
      engine::Log::Warning("AddToStack: no free stack item in the section pool; " +
                           engine::ToText(newBoxesToAdd) + " wait");
    }
    poolEmptyLogged_ = true;
    return nullptr;
  }
  poolEmptyLogged_ = false;
  if (auto* cube = item->GetComponent<CubeControl>()) {
    cube->SetCollector(this);
    // A copy that fell off before comes back riding the stack again.
    if (engine::PhysicsBody* body = cube->mCubeRgb.Get()) body->SetKinematic(true);
  }
  myPizzaBoxStack.emplace_back(item);
  SceneObject* parent = mParentBoxes.Get();
  item->SetParent(parent, true);
  item->SetLocalRotation(engine::Identity());
  // Read after SetParent, so the new item is already counted: the first child sits at one yStep
  // and the third at three.
  const float height = parent != nullptr ? static_cast<float>(parent->ChildCount()) : 1.0f;
  item->SetLocalPosition(Vec3(0.0f, yStep * height, 0.0f));
  // Switched on only after parent, rotation and position are set, so the item does not show up at
  // its old place.
  item->SetActive(true);
  MoveCharacter();
  return item;
}

void CollectItems::MoveCharacter() {
  SceneObject* rider = mBossCharacter.Get();
  if (rider == nullptr) return;
  const Vec3 p = mParentBoxes ? mParentBoxes->LocalPosition() : Vec3(0.0f);
  // The rider is kept two steps above the count: with 3 items it stands at 5 times yStep, level
  // with the parent in x and z.
  rider->SetLocalPosition(Vec3(p.x, yStep * static_cast<float>(StackCount() + 2), p.z));
}

// The delay grows with the index, so the punch travels from the bottom up: item 0 starts at once
// and item 10 after 0.15 s.
void CollectItems::AnimateTheStack() {
  for (std::size_t i = 0; i < myPizzaBoxStack.size(); ++i) {
    if (SceneObject* item = myPizzaBoxStack[i].Get()) {
      engine::ValueTween::PunchScale(*item, Vec3(0.2f, 0.0f, 0.2f), 0.15f, 6, 1.0f)
          .SetDelay(static_cast<float>(i) * 0.015f);
    }
  }
}

// Once the stack has run empty, noMoreBoxes blocks further removals until SectionStart clears it.
// onlyOne marks a deliberate removal from the top, which must not halt the runner the way a spike
// does.
void CollectItems::RemoveFromStack(SceneObject* item, bool onlyOne) {
  if (noMoreBoxes) return;
  // A null item matches the empty entries, so RemoveLast can also clear away a top whose object is
  // gone.
  std::erase_if(myPizzaBoxStack, [item](const auto& ref) { return ref.Get() == item; });
  const engine::Ref<SceneObject> ref(item);
  // The callback keeps a reference and not the bare pointer, because the item may be gone when the
  // three seconds are over.
  engine::DelayedCallback::Start(this, 3.0f, [ref] { ReturnToPool(ref.Get()); });
  if (myPizzaBoxStack.empty()) {
    PlayRider("dance4");
    engine::Log::Error("NO MORE BOXES.. GAME OVER..");
    MMGameEvent::Trigger(names::ENDREACHED);
    noMoreBoxes = true;
  }
  engine::PlayIfSet(mFeedBackLostOne);
  ShowCount();
  if (isInEndZone || onlyOne) return;
  ++coinsRemoved;
  if (SwerveTouch* runner = swerveTouch.Get()) runner->isMoving = false;
  // Several items knocked off within the pause share one ResumeRoutine; delayTriggered stops a
  // second from starting.
  if (!delayTriggered) StartRoutine(ResumeRoutine(0.0165f));
}

// Ends the short halt from RemoveFromStack, about one frame at 60 frames a second, and gives the
// runner's body back to physics before it moves again.
engine::TimedRoutine CollectItems::ResumeRoutine(float delay) {
  delayTriggered = true;
  co_await engine::WaitSeconds{delay};
  if (engine::PhysicsBody* body = localRgb.Get()) body->SetKinematic(false);
  if (SwerveTouch* runner = swerveTouch.Get()) runner->isMoving = true;
  delayTriggered = false;
  coinsRemoved = 0;
}

void CollectItems::RemoveLast() {
  if (myPizzaBoxStack.empty()) return;
  SceneObject* top = myPizzaBoxStack.back().Get();
  CubeControl* cube = top != nullptr ? top->GetComponent<CubeControl>() : nullptr;
  if (cube != nullptr) {
    cube->RemoveMe(true);
  } else {
    // A stacked object without its control still leaves the stack.
    RemoveFromStack(top, true);
  }
}

// Goes round RemoveFromStack on purpose of order: items return at once, and clearing the stack
// raises no ENDREACHED and plays no loss feedback.
void CollectItems::DeleteAllStack() {
  for (const auto& ref : myPizzaBoxStack)
    ReturnToPool(ref.Get());
  myPizzaBoxStack.clear();
}

void CollectItems::IncreaseStartAmount() {
  engine::PlayIfSet(mFeedBackCollect);
  ++newBoxesToAdd;
}

void CollectItems::ResetPositions() {
  if (SceneObject* rider = mBossCharacter.Get()) rider->SetLocalPosition(bossStartLocalPos);
  SceneObject* parent = mParentBoxes.Get();
  if (parent == nullptr) return;
  parent->SetLocalPosition(parentStartLocalPos);
  // The start amount is given only when nothing hangs under the parent. It is assigned and not
  // added, so SectionPrepare followed by SectionCreated with nothing stacked between them still
  // yields it once.
  if (parent->ChildCount() == 0) newBoxesToAdd = mStartAmount;
}

// The gate's text must be a whole number. "5" makes five items wait, "-3" takes three off the top,
// and "0" changes nothing but still lets the rider dance.
void CollectItems::GateValue(const engine::ValueText& value) {
  int n = 0;
  if (!engine::TryParseInt(value, n)) {
    engine::Log::Warning("GateValue: not a whole number: \"" + value.str() + "\"");
    return;
  }
  if (n > 0) {
    newBoxesToAdd = n;
    engine::PlayIfSet(mFeedBackCollectBig);
  } else if (n < 0) {
    engine::PlayIfSet(mFeedBackLoseBig);
    // A loss larger than the stack is harmless to the loop: with 2 items and -3 the second call
    // empties the stack and the third returns at once.
    for (int i = 0; i < std::abs(n); ++i)
      RemoveLast();
  }
  PlayRider("dance4");
}

void CollectItems::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionPrepare) {
    // The stack is emptied before the reset, which looks at whether the parent still has children.
    DeleteAllStack();
    ResetPositions();
  } else if (n == names::SectionCreated) {
    ResetPositions();
  } else if (n == names::GateValue) {
    GateValue(e.EventValue);
  } else if (n == names::ENDZONE) {
    isInEndZone = true;
  } else if (n == names::SectionStart) {
    isInEndZone = false;
    noMoreBoxes = false;
    currentPoints = 0;
  } else if (n == names::SectionCompleted) {
    if (MyGameManager* manager = MyGameManager::TryInstance()) manager->SavePoints(currentPoints);
    if (GUIManager* gui = GUIManager::TryInstance()) gui->DISPLAYSCOREBONUS(currentPoints);
    if (SceneObject* rider = mBossCharacter.Get()) {
      engine::ValueTween::LocalJump(*rider, rider->LocalPosition(), 2.0f, 1, 1.0f).SetDelay(0.5f);
      PlayRider("backflip");
    }
  } else if (n == names::GameOver) {
    // The points gathered since SectionStart are passed with their sign turned, so 7 collected
    // gives -7.
    if (MyGameManager* manager = MyGameManager::TryInstance()) manager->SavePoints(-currentPoints);
  } else if (n == names::ENDREACHED) {
    // Inside the end zone the remaining stack is sold; anywhere else the same event loses the
    // level.
    if (isInEndZone) {
      StartRoutine(SaleRoutine());
    } else {
      MMGameEvent::Trigger(names::GameOver, "Player");
    }
  } else if (n == names::MORESTARTCOINS) {
    engine::PlayIfSet(mFeedBackCollect);
    ++newBoxesToAdd;
  }
}

// Items jump off one by one and pile up ahead of the owner. A jump lasts 0.3 s but the next starts
// after 0.15 s, so two are in the air at a time and ten items take about 1.5 s. An empty stack
// goes straight on to SectionCompleted after one frame.
engine::TimedRoutine CollectItems::SaleRoutine() {
  co_await engine::WaitFrames{1};
  const float z = Owner().Position().z + (RaftLevel() >= 2 ? 5.1f : 2.5f);
  Vec3 landing(0.0f, 1.0f, z);
  // From the top down; a copy, since items knocked off meanwhile leave the list.
  const std::vector<engine::Ref<SceneObject>> items(myPizzaBoxStack.rbegin(),
                                                    myPizzaBoxStack.rend());
  for (const auto& ref : items) {
    SceneObject* item = ref.Get();
    if (item == nullptr) continue;
    engine::ValueTween::Jump(*item, landing, 3.0f, 1, 0.3f);
    co_await engine::WaitSeconds{0.15f};
    // Raised after the jump has been given its target, so the first item lands at height 1 and the
    // next one yStep higher.
    landing.y += yStep;
    const CubeControl* cube = item->GetComponent<CubeControl>();
    // An item without a CubeControl is worth 0 but still takes its place in the pile.
    const int price = cube != nullptr ? static_cast<int>(cube->mPriceFish) : 0;
    VantorPointEvent::Trigger(PointsMethods::AddCoin, price, engine::Text(""));
    engine::PlayIfSet(mFeedBackLostOne);
  }
  MMGameEvent::Trigger(names::SectionCompleted);
}

// ---------------------------------------------------------------------------------------------
// CubeControl

void CubeControl::OnFirstFrame() {
  if (!mCubeRgb) engine::Log::Error("Please Set Rigibody Reference on Cube: " + Owner().Name());
}

// Clearing hasBeenRemoved is what lets a pooled copy be knocked off again on its next ride.
void CubeControl::SetCollector(CollectItems* collector) {
  mCollecter = collector;
  hasBeenRemoved = false;
}

void CubeControl::OnTriggerEnter(engine::Collider& other) {
  if (hasBeenRemoved || !other.Owner().CompareTag("Spike")) return;
  RemoveMe(false);
}

void CubeControl::RemoveMe(bool removeOne) {
  // Set first, so further spike contacts of the falling item are ignored by OnTriggerEnter.
  hasBeenRemoved = true;
  // Released from the parent before physics takes over, so the item no longer follows the stack
  // and ChildCount stops counting it.
  Owner().SetParent(nullptr, true);
  if (engine::PhysicsBody* body = mCubeRgb.Get()) body->SetKinematic(false);
  CollectItems* collector = mCollecter.Get();
  // An item that never joined a stack has no collector to hand it to the pool, so it is destroyed
  // after the same three seconds.
  if (collector == nullptr) {
    engine::Destroy(OwnerPtr(), 3.0f);
    return;
  }
  collector->RemoveFromStack(OwnerPtr(), removeOne);
}
