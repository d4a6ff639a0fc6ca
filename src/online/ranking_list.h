#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/json/records.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/template.h"
#include "platform/ui/graphics.h"

// One entry of the score server's high-score table.
struct ItemHighScore {
  std::string Name;
  std::string Device;  // the owner's device id
  int Score = 0;
  int LevelNum = 0;

  static ItemHighScore Read(engine::json::RecordFields& fields);
};

// One row of the ranking list.
class ListItem : public engine::ScriptComponent {
 public:
  engine::Ref<engine::TextLabel> mUserNameTxt;
  engine::Ref<engine::TextLabel> mUserPoints;
  engine::Ref<engine::TextLabel> mUserRanking;
  engine::Ref<engine::TextLabel> mUserLevel;

  void SetValues(const std::string& _userName, const std::string& _points,
                 const std::string& _rankingNum, const std::string& _levelNum);
};

// Fetches the high-score table and fills the rows under the list parent, one per frame.
class ZINT_HighScoreRead : public engine::ScriptComponent {
 public:
  ZINT_HighScoreRead();

  std::string URLGET;
  int MaxListCnt = 30;
  engine::TemplatePtr mPrefabListItem;
  engine::Ref<engine::SceneObject> mParentTransList;
  engine::Ref<ListItem> mMeListItem;
  std::vector<ItemHighScore> highScoreData;
  std::vector<engine::Ref<ListItem>> highScoreListItems;
  std::string myDeviceId;

  void OnFirstFrame() override;

  void RefreshHighScore();
  void SortListByScore();
  void SortListByLevel();

 private:
  engine::TimedRoutine GETHighScore();
  // Highest first; equal keys keep their order. Fills the rows at once.
  void SortListBy(int ItemHighScore::*key);
  // Fills the row for entry `i` (creating it when missing) and the own row when it is ours.
  void FillRow(int i);
  ListItem* NewRow();
  void Fill(ListItem& row, const ItemHighScore& e, int rank);

  // The row of the table's last entry, created by the first refresh that needs it.
  engine::Ref<ListItem> lastEntryRow_;
};
