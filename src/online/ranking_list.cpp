/*
 * Fetches the high-score table and shows its first MaxListCnt entries as ranked rows, plus one
 * extra row for the last entry when the table is longer. A refresh hides the rows, waits for the
 * reply, replaces highScoreData and fills one row per frame through FillRow. The sort buttons
 * reorder that same table without a new request and refill the rows in one go. Ranks are not
 * stored: they follow from an entry's position in the table, so they change with the sort order.
 */
#include "online/ranking_list.h"

#include <algorithm>

#include "online/list_rows.h"
#include "online/score_settings.h"
#include "platform/bound_event.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/net/http.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"

ItemHighScore ItemHighScore::Read(engine::json::RecordFields& fields) {
  ItemHighScore e;
  e.Name = fields.Text("name");
  e.Score = fields.Int("score");
  e.Device = fields.Text("device");
  e.LevelNum = fields.Int("levelnum");
  return e;
}

void ListItem::SetValues(const std::string& _userName, const std::string& _points,
                         const std::string& _rankingNum, const std::string& _levelNum) {
  if (engine::TextLabel* l = mUserNameTxt.Get()) {
    // Names are typed by players: shown as typed, never as markup.
    l->SetRichText(false);
    l->SetText(_userName);
  }
  if (engine::TextLabel* l = mUserPoints.Get()) l->SetText(_points);
  if (engine::TextLabel* l = mUserRanking.Get()) l->SetText(_rankingNum);
  if (engine::TextLabel* l = mUserLevel.Get()) l->SetText(_levelNum);
}

ZINT_HighScoreRead::ZINT_HighScoreRead()
    : URLGET(ScoreServerSettings::Current().Address(
          "/highscore/gethighscores.php?table=NOVIK_HIGHSCORE")) {
  // The refresh and the sorts are the list's buttons, bound by name.
  static const bool registered = [] {
    engine::RegisterOperation<ZINT_HighScoreRead>("RefreshHighScore",
                                                  &ZINT_HighScoreRead::RefreshHighScore);
    engine::RegisterOperation<ZINT_HighScoreRead>("SortListByScore",
                                                  &ZINT_HighScoreRead::SortListByScore);
    engine::RegisterOperation<ZINT_HighScoreRead>("SortListByLevel",
                                                  &ZINT_HighScoreRead::SortListByLevel);
    return true;
  }();
  (void)registered;
}

void ZINT_HighScoreRead::OnFirstFrame() {
  myDeviceId = engine::SettingsStore::GetString(kDeviceIdKey, "");
  // Rows already under the parent, hidden ones included, come first in the list and are reused
  // before new ones are made.
  CollectRows(mParentTransList.Get(), highScoreListItems);
}

void ZINT_HighScoreRead::RefreshHighScore() {
  // Rows made by NewRow are in this list as well, so the extra row for the last entry is hidden
  // too.
  HideRows(highScoreListItems);
  StartRoutine(GETHighScore());
}

void ZINT_HighScoreRead::Fill(ListItem& row, const ItemHighScore& e, int rank) {
  row.SetValues(e.Name, engine::FormatThousands(e.Score), engine::ToText(rank),
                engine::ToText(e.LevelNum));
}

ListItem* ZINT_HighScoreRead::NewRow() {
  ListItem* row =
      InstantiateRow<ListItem>(mPrefabListItem, mParentTransList.Get(), "ZINT_HighScoreRead");
  if (row != nullptr) highScoreListItems.emplace_back(row);
  return row;
}

// The index must lie within highScoreData; entry 0 gets rank 1. The row for this device's own
// entry is filled in addition to the normal one, and only when that entry is among those visited.
void ZINT_HighScoreRead::FillRow(int i) {
  const ItemHighScore& e = highScoreData[static_cast<std::size_t>(i)];
  if (e.Device == myDeviceId) {
    if (ListItem* me = mMeListItem.Get()) Fill(*me, e, i + 1);
  }
  ListItem* row = static_cast<std::size_t>(i) < highScoreListItems.size()
                      ? highScoreListItems[static_cast<std::size_t>(i)].Get()
                      : NewRow();
  if (row == nullptr) return;
  Fill(*row, e, i + 1);
  row->Owner().SetActive(true);
}

engine::TimedRoutine ZINT_HighScoreRead::GETHighScore() {
  std::shared_ptr<const engine::HttpRequest> request =
      engine::WebTransport().Send(engine::HttpMethod::Get, URLGET);
  co_await engine::WaitForRequest(request);
  // A failed request or a reply that is no table parses nothing: the rows stay hidden.
  if (!request->Succeeded()) {
    engine::Log::Warning("GETHighScore: " + request->Error());
    co_return;
  }
  std::string error;
  auto table = engine::json::ReadRecordList<ItemHighScore>(
      request->Text(),
      std::function<ItemHighScore(engine::json::RecordFields&)>(ItemHighScore::Read), error);
  if (!table) {
    engine::Log::Error("GETHighScore: " + error);
    co_return;
  }
  // The old table is replaced only after a successful parse, so a failed refresh leaves the
  // previous entries in memory.
  highScoreData = std::move(*table);
  // Sizes are read afresh after each wait: a later refresh may have replaced the table.
  for (int i = 0; i < static_cast<int>(highScoreData.size());) {
    FillRow(i);
    ++i;
    // With a limit of 30, a table of 100 fills ranks 1 to 30 here, and the block below shows entry
    // 100 with rank 100. A table of exactly 30 also stops here and gets no extra row.
    if (i == MaxListCnt) break;
    co_await engine::NextFrame{};
  }
  const int count = static_cast<int>(highScoreData.size());
  if (count > MaxListCnt) {
    ListItem* last = lastEntryRow_.Get();
    if (last == nullptr) {
      // Created after the loop, so it joins the list behind the rows used for the ranks and
      // FillRow does not reuse it for one of them. The reference is kept so that later refreshes
      // fill the same row.
      last = NewRow();
      lastEntryRow_ = engine::Ref<ListItem>(last);
    }
    if (last != nullptr) {
      Fill(*last, highScoreData.back(), count);
      last->Owner().SetActive(true);
    }
  }
  co_await engine::NextFrame{};
}

void ZINT_HighScoreRead::SortListBy(int ItemHighScore::*key) {
  // The whole table is sorted, so entries beyond the visible limit can move into view. Scores 50,
  // 70, 50 become 70, 50, 50 with the two equal ones in their earlier order. Sorting by score and
  // then by level therefore leaves players of the same level ordered by score.
  std::stable_sort(
      highScoreData.begin(), highScoreData.end(),
      [key](const ItemHighScore& a, const ItemHighScore& b) { return a.*key > b.*key; });
  // Before the first successful fetch the table is empty and nothing is filled.
  for (int i = 0; i < static_cast<int>(highScoreData.size()) && i < MaxListCnt; ++i)
    FillRow(i);
}

void ZINT_HighScoreRead::SortListByScore() {
  SortListBy(&ItemHighScore::Score);
}

void ZINT_HighScoreRead::SortListByLevel() {
  SortListBy(&ItemHighScore::LevelNum);
}
