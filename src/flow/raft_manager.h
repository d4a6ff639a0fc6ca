#pragma once

#include <string>
#include <vector>

#include "flow/game_events.h"
#include "platform/feedback.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/singleton.h"
#include "platform/template.h"

class SetColor;

// One raft level's look: the picture shown when the raft reaches it and the boat colour.
struct RaftLeveling {
  std::string curLevelFishImg;
  engine::Color curLevelBoatColor{1, 1, 1, 1};
};

// Grows the raft part by part with bought upgrades; a full group of parts raises the raft
// level. Progress is kept under "LastRaftLevel" and "LastActiveMod"; the parts added during
// an attempt are taken away again when it is lost.
class RaftManager : public engine::GlobalSingleton<RaftManager>,
                    public engine::IEventListener<MMGameEvent> {
 public:
  RaftManager();

  int mCurrentRaftLevel = 0;
  // One group per raft level; its children are the parts, in the order they are added.
  std::vector<engine::Ref<engine::SceneObject>> mRaftLevelGroups;
  std::vector<RaftLeveling> mUIRaftLeveling;
  engine::TemplatePtr mUiUpgradePrefab;
  engine::Ref<engine::SceneObject> mUiParentTrans;
  engine::Ref<engine::FeedbackPlayer> mFeedbackUpgrade;
  int LastActiveModIdx = 0;
  int curLevelStartingIdx = 0;
  std::vector<engine::Ref<SetColor>> allRaftSetColors;

  // The value text an upgrade button sends for one free part.
  static constexpr const char* kFreePart = "999999";

  void UpgradeRaft(bool stop);
  void RaftLevelUpgrade();
  void UgradeRaftLevelFeedback();
  void RaftPartsUpgrade(bool stop);
  void RaftProgressBar();
  void ResetUpgrade();
  void ActivateLastRaftStat();
  engine::TimedRoutine IDoRaftUpgrade(int count, float delay);

  void OnFirstFrame() override;
  void OnMMEvent(MMGameEvent e) override;

 private:
  engine::SceneObject* CurrentGroup() const;
  int PartCount() const;
  int LastLevel() const;
  // Switches parts [from, to] of the current group to `on` (clipped to the group).
  void SwitchParts(int from, int to, bool on);
  void Buy(const engine::ValueText& value);

  // Set while a level-up switches on the new group's first part.
  bool levelingUp_ = false;
};
