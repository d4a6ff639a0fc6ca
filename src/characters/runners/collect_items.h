#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/animation/animation.h"
#include "platform/feedback.h"
#include "platform/physics/physics.h"
#include "platform/template.h"
#include "platform/ui/graphics.h"

class CubeControl;
class FishHelper;
class SwerveTouch;

// On the runner: the stack of collected items with a rider on top. Fish add items, gates add
// or remove several, spikes knock single items off; an empty stack before the end zone loses
// the attempt, and in the end zone the items are sold one by one for coins.
class CollectItems : public engine::ScriptComponent, public engine::IEventListener<MMGameEvent> {
 public:
  CollectItems();

  engine::Ref<engine::SceneObject> mParentBoxes;
  engine::Ref<engine::SceneObject> mBossCharacter;
  engine::Ref<engine::WorldTextLabel> mTxtCollected;
  engine::Ref<engine::SceneObject> mUpgradeInfoTxt;
  float yStep = 0.15f;
  int mStartAmount = 1;
  engine::Ref<engine::FeedbackPlayer> mFeedBackCollect;
  engine::Ref<engine::FeedbackPlayer> mFeedBackLostOne;
  engine::Ref<engine::FeedbackPlayer> mFeedBackCollectBig;
  engine::Ref<engine::FeedbackPlayer> mFeedBackLoseBig;
  std::vector<std::string> mAnimations = {"dance1", "dance2", "cheers", "dance3", "dance4"};
  engine::TemplatePtr mNextPrefab;

  std::vector<engine::Ref<engine::SceneObject>> myPizzaBoxStack;
  int newBoxesToAdd = 0;
  int currentPoints = 0;
  bool isInEndZone = false;
  bool noMoreBoxes = false;
  bool upgradeMsgShown = false;
  int coinsRemoved = 0;
  bool delayTriggered = false;
  engine::Vec3 bossStartLocalPos{0.0f};
  engine::Vec3 parentStartLocalPos{0.0f};
  engine::Ref<engine::SceneObject> localTrans;
  engine::Ref<engine::PhysicsBody> localRgb;
  engine::Ref<SwerveTouch> swerveTouch;
  engine::Ref<FishHelper> fishHelper;

  // Adds one item on top; null (nothing added) when the pool has no copy of `mNextPrefab`.
  engine::SceneObject* AddToStack();
  void RemoveFromStack(engine::SceneObject* item, bool onlyOne);
  void RemoveLast();
  void DeleteAllStack();
  void AnimateTheStack();
  void MoveCharacter();
  void IncreaseStartAmount();
  int StackCount() const { return static_cast<int>(myPizzaBoxStack.size()); }

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnMMEvent(MMGameEvent e) override;

  static void RegisterOperations();

 private:
  engine::TimedRoutine AddingRoutine();
  engine::TimedRoutine ResumeRoutine(float delay);
  engine::TimedRoutine SaleRoutine();
  void PlayRider(const std::string& state);
  void ShowCount();
  void ResetPositions();
  void GateValue(const engine::ValueText& value);

  engine::Ref<engine::AnimationController> riderAnim_;
  // Set once the pool ran out, so that a wait for copies logs once.
  bool poolEmptyLogged_ = false;
};

// On every stack item: a spike knocks it off the stack it belongs to.
class CubeControl : public engine::ScriptComponent {
 public:
  engine::Ref<engine::PhysicsBody> mCubeRgb;
  float mPriceFish = 10.0f;
  engine::Ref<CollectItems> mCollecter;
  bool hasBeenRemoved = false;

  void RemoveMe(bool removeOne);
  void SetCollector(CollectItems* collector);

  void OnFirstFrame() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
