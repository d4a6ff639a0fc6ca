/*
 * Turns upgrade, section and game-over events into raft growth, and rebuilds the stored growth on
 * the first frame. The state is a pair, the current group and the index of its last switched-on
 * part, written to the settings store as upgrades and resets change it. A purchase runs from
 * OnMMEvent through Buy and the IDoRaftUpgrade routine to RaftPartsUpgrade, which steps the index,
 * and UpgradeRaft, which switches parts on and calls RaftLevelUpgrade once the group is full.
 * RaftLevelUpgrade calls UpgradeRaft again for the new group's first part, so the two recurse
 * until levelingUp_ stops them at the last level.
 */
#include "flow/raft_manager.h"

#include <algorithm>

#include "flow/coins.h"
#include "flow/multi_object_pooler.h"
#include "hud/gui_manager.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "props/colour/set_color.h"

using Korvani::Tools::GUIManager;
namespace names = GameEventNames;

RaftManager::RaftManager() {
  ListenTo<MMGameEvent>(this);
}

// Gives null both for a level outside the list and for an empty entry, so callers test one result;
// PartCount turns that null into 0.
engine::SceneObject* RaftManager::CurrentGroup() const {
  if (mCurrentRaftLevel < 0 || mCurrentRaftLevel >= static_cast<int>(mRaftLevelGroups.size()))
    return nullptr;
  return mRaftLevelGroups[static_cast<std::size_t>(mCurrentRaftLevel)].Get();
}

int RaftManager::PartCount() const {
  const engine::SceneObject* group = CurrentGroup();
  return group != nullptr ? static_cast<int>(group->ChildCount()) : 0;
}

int RaftManager::LastLevel() const {
  // Stays at 0 when there are no groups, because std::clamp in OnFirstFrame needs an upper bound
  // that is not below its lower bound of 0.
  return std::max(0, static_cast<int>(mRaftLevelGroups.size()) - 1);
}

void RaftManager::SwitchParts(int from, int to, bool on) {
  engine::SceneObject* group = CurrentGroup();
  if (group == nullptr) return;
  // A group without children makes last -1, so the loop does not run.
  const int last = std::min(to, PartCount() - 1);
  for (int i = std::max(0, from); i <= last; ++i)
    group->Child(static_cast<std::size_t>(i))->SetActive(on);
}

void RaftManager::OnFirstFrame() {
  if (engine::FeedbackPlayer* f = mFeedbackUpgrade.Get()) f->Prepare();
  // Stored values are untrusted: both are clamped into the groups.
  mCurrentRaftLevel = std::clamp(engine::SettingsStore::GetInt("LastRaftLevel", 0), 0, LastLevel());
  // Clamped after the level, because PartCount reads mCurrentRaftLevel: a stored index of 7 with a
  // current group of 5 parts becomes 4.
  LastActiveModIdx = std::clamp(engine::SettingsStore::GetInt("LastActiveMod", 0), 0,
                                std::max(0, PartCount() - 1));
  if (!mRaftLevelGroups.empty()) {
    if (engine::SceneObject* first = mRaftLevelGroups.front().Get()) {
      // The setters are gathered from the first group's parent, so groups that share this parent
      // are recoloured together at a level-up.
      if (engine::SceneObject* raft = first->Parent()) {
        for (SetColor* setter : raft->GetComponentsInChildren<SetColor>(true))
          allRaftSetColors.emplace_back(setter);
      }
    }
  }
  ActivateLastRaftStat();
}

void RaftManager::ActivateLastRaftStat() {
  engine::Log::Info("LastLevel: " + engine::ToText(mCurrentRaftLevel) +
                    " Mod:" + engine::ToText(LastActiveModIdx));
  for (int level = 0;
       level <= mCurrentRaftLevel && level < static_cast<int>(mRaftLevelGroups.size()); ++level) {
    engine::SceneObject* group = mRaftLevelGroups[static_cast<std::size_t>(level)].Get();
    if (group == nullptr) continue;
    const int count = static_cast<int>(group->ChildCount());
    // Groups below the current level are full, so all their parts go on. With level 1 and index 2,
    // group 0 is shown whole and group 1 shows parts 0 to 2.
    const int last = level < mCurrentRaftLevel ? count - 1 : std::max(0, LastActiveModIdx);
    for (int i = 0; i <= last && i < count; ++i)
      group->Child(static_cast<std::size_t>(i))->SetActive(true);
  }
}

void RaftManager::OnMMEvent(MMGameEvent e) {
  const engine::Text& n = e.EventName;
  if (n == names::SectionCompleted) {
    RaftProgressBar();
  } else if (n == names::SectionStart) {
    // Kept as the index that ResetUpgrade goes back to.
    curLevelStartingIdx = LastActiveModIdx;
  } else if (n == names::UpgradeRaft) {
    Buy(e.EventValue);
  } else if (n == names::GameOver) {
    ResetUpgrade();
  }
}

void RaftManager::Buy(const engine::ValueText& value) {
  // Tested before parsing, because this text is itself a valid number and would otherwise be
  // bought as a count of 999999 parts.
  if (value == kFreePart) {
    RaftPartsUpgrade(false);
    return;
  }
  // The count is checked before paying: a button that would give nothing costs nothing.
  int count = 0;
  if (!engine::TryParseInt(value, count) || count <= 0) {
    engine::Log::Warning("UpgradeRaft: not a part count: \"" + value.str() + "\"");
    return;
  }
  CoinManager* wallet = CoinManager::TryInstance();
  if (wallet == nullptr || !wallet->CanConsumeCoin()) return;
  wallet->DoPayForUpgrade();
  StartRoutine(IDoRaftUpgrade(count, 0.2f));
}

// Adds the parts one by one with a pause after each, and the steps may cross into the next group.
// Three parts bought at index 1 of a four-part group give index 2, then 3, which fills the group
// and restarts at 0 in the next one, then 1 there.
engine::TimedRoutine RaftManager::IDoRaftUpgrade(int count, float delay) {
  co_await engine::WaitFrames{1};
  for (int i = 0; i < count; ++i) {
    RaftPartsUpgrade(false);
    co_await engine::WaitSeconds{delay};
  }
}

void RaftManager::RaftPartsUpgrade(bool stop) {
  if (engine::FeedbackPlayer* f = mFeedbackUpgrade.Get()) f->Play();
  // With stop set the index halts at the group's last part; without it the index always moves, and
  // UpgradeRaft deals with a full group.
  if (!stop || LastActiveModIdx < PartCount() - 1) ++LastActiveModIdx;
  engine::SettingsStore::SetInt("LastActiveMod", LastActiveModIdx);
  UpgradeRaft(stop);
  // Drawn last, because a level-up inside UpgradeRaft changes the level, the part count and the
  // index shown here.
  RaftProgressBar();
}

void RaftManager::UpgradeRaft(bool stop) {
  if (stop) {
    if (LastActiveModIdx >= 0) SwitchParts(0, LastActiveModIdx, true);
    return;
  }
  const int count = PartCount();
  // A missing or empty group has 0 parts, so it counts as complete at once and the raft moves on
  // past it.
  bool complete = LastActiveModIdx >= count;
  if (LastActiveModIdx < count) {
    SwitchParts(0, LastActiveModIdx, true);
    // Index 3 in a group of 4 gives 3 + 1 == 4, so the part that fills the group also raises the
    // level.
    complete = LastActiveModIdx + 1 == count;
  }
  // A one-part group at the last level would complete again inside its own level-up.
  if (complete && !(levelingUp_ && mCurrentRaftLevel == LastLevel())) RaftLevelUpgrade();
}

void RaftManager::RaftLevelUpgrade() {
  const int before = mCurrentRaftLevel;
  mCurrentRaftLevel = std::min(mCurrentRaftLevel + 1, LastLevel());
  engine::SettingsStore::SetInt("LastRaftLevel", mCurrentRaftLevel);
  // Only on the way up: a completed group at the last level does not move the raft again.
  if (mCurrentRaftLevel == 2 && before != 2) {
    const engine::Vec3 p = Owner().Position();
    Owner().SetPosition(engine::Vec3(p.x, p.y, p.z - 3.0f));
  }
  LastActiveModIdx = 0;
  engine::SettingsStore::SetInt("LastActiveMod", 0);
  // Called after the level has changed, because it picks the look by mCurrentRaftLevel.
  UgradeRaftLevelFeedback();
  engine::Log::Info("RAFT GOES TO NEXT LEVEL " + engine::ToText(mCurrentRaftLevel));
  // The old flag is put back afterwards, so a nested level-up, as through a one-part group, leaves
  // it set for the level-up around it.
  const bool outer = levelingUp_;
  levelingUp_ = true;
  UpgradeRaft(false);
  levelingUp_ = outer;
}

void RaftManager::UgradeRaftLevelFeedback() {
  // A level beyond the end of the look list gives null: the picture still appears with its image
  // untouched, and the boats keep their colour.
  const RaftLeveling* look = mCurrentRaftLevel < static_cast<int>(mUIRaftLeveling.size())
                                 ? &mUIRaftLeveling[static_cast<std::size_t>(mCurrentRaftLevel)]
                                 : nullptr;
  MMObjectPooler* pool = MMObjectPooler::Instance.Get();
  engine::SceneObject* picture = nullptr;
  if (pool != nullptr && mUiUpgradePrefab) picture = pool->GetPooledByName(mUiUpgradePrefab->name);
  if (picture != nullptr) {
    if (picture->ChildCount() > 0 && look != nullptr) {
      if (auto* image = picture->Child(0)->GetComponent<engine::Image>())
        image->SetSprite(look->curLevelFishImg);
    }
    // The parent comes first because the local position and scale are relative to it; activation
    // comes last so that the picture appears already in place.
    picture->SetParent(mUiParentTrans.Get(), false);
    picture->SetLocalPosition(engine::Vec3(-2.0f, -2.8f, -0.4f));
    picture->SetLocalScale(engine::Vec3(0.005f));
    picture->SetActive(true);
  }
  if (look == nullptr) return;
  for (const auto& ref : allRaftSetColors) {
    if (SetColor* setter = ref.Get()) {
      setter->Color1 = look->curLevelBoatColor;
      setter->DoChangeColor(0.5f);
    }
  }
}

void RaftManager::RaftProgressBar() {
  GUIManager* gui = GUIManager::TryInstance();
  if (gui == nullptr) return;
  if (engine::Slider* bar = gui->RAFT_LEVEL_SLIDER.Get()) {
    bar->SetMinValue(0.0f);
    bar->SetMaxValue(static_cast<float>(PartCount()));
    // The index counts from 0, so index 2 in a group of 5 shows 3 of 5.
    bar->SetValue(static_cast<float>(LastActiveModIdx + 1));
  }
  if (engine::TextLabel* text = gui->RAFTING_LEVEL_TO.Get())
    text->SetText(engine::ToText(mCurrentRaftLevel + 1));
}

void RaftManager::ResetUpgrade() {
  LastActiveModIdx = curLevelStartingIdx;
  // With index 2 at the section start and 4 now, parts 3 and up go off and 2 is stored.
  SwitchParts(curLevelStartingIdx + 1, PartCount() - 1, false);
  engine::SettingsStore::SetInt("LastActiveMod", LastActiveModIdx);
}
