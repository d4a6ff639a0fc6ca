/*
 * Tests the high-score list: the request it sends, how the reply fills the rows frame by frame,
 * the two sort orders and its handling of bad replies. The fixture builds a list with two ready
 * rows, a separate row for the player's own entry and a reader that points to both, then runs one
 * frame. A test calls the refresh, answers the captured request through `Reply` and steps the
 * world until the rows are filled. Rows are compared as one text of rank, name, points and level.
 */
#include "online/ranking_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/score_settings.h"
#include "platform/settings_store.h"
#include "support/recording_transport.h"
#include "support/test_world.h"

namespace {

using engine::SceneObject;
using engine::TextLabel;

constexpr const char* kMe = "0f3c2d1e-1111-4222-8333-0123456789ff";

// A row with its four labels.
void BuildRow(SceneObject& root) {
  auto* row = root.AddComponent<ListItem>();
  auto label = [&root](const char* name) {
    return engine::Ref<TextLabel>(
        engine::World::Get().CreateObject(name, &root)->AddComponent<TextLabel>());
  };
  row->mUserNameTxt = label("Name");
  row->mUserPoints = label("Points");
  row->mUserRanking = label("Rank");
  row->mUserLevel = label("Level");
}

// The name and device go into the JSON unescaped, so they must not contain quotes or backslashes.
std::string Entry(const std::string& name, int score, const std::string& device, int level) {
  return "{\"name\":\"" + name + "\",\"score\":" + std::to_string(score) + ",\"device\":\"" +
         device + "\",\"levelnum\":" + std::to_string(level) + "}";
}

class RankingListTest : public ::testing::Test {
 protected:
  RankingListTest() {
    ScoreServerSettings::Set({"http://scores.test", "abcde"});
    engine::SetWebTransport(&transport_);
    engine::SettingsStore::SetString(kDeviceIdKey, kMe);
    rowTemplate_ = engine::MakeTemplate("Row", BuildRow);
    SceneObject* panel = world_->CreateObject("Ranking");
    parent_ = world_->CreateObject("List", panel);
    engine::InstantiateOptions under;
    under.parent = parent_;
    // With two rows already under the list parent, a test that needs a third shows both paths:
    // reusing an existing row and creating one from the template.
    for (int i = 0; i < 2; ++i)
      engine::Instantiate(rowTemplate_, under);
    // The player's own row is placed under the panel, outside the list parent, so that it isn't
    // one of the list's rows.
    under.parent = panel;
    me_ = engine::Instantiate(rowTemplate_, under)->GetComponent<ListItem>();
    read_ = panel->AddComponent<ZINT_HighScoreRead>();
    read_->mPrefabListItem = rowTemplate_;
    read_->mParentTransList = parent_;
    read_->mMeListItem = me_;
    // The step comes after the reader's fields are assigned, so its first frame finds the
    // template, the list parent and the own row in place.
    world_.Step();
  }
  ~RankingListTest() override { engine::SetWebTransport(nullptr); }

  void Reply(const std::string& body, long status = 200) {
    // A failed assertion here leaves only this helper, not the test that called it. It still keeps
    // `back()` from being called on an empty list.
    ASSERT_FALSE(transport_.sent.empty());
    transport_.sent.back()->Complete(status, body);
  }
  std::string Row(std::size_t i) const {
    const ListItem* row = read_->highScoreListItems.at(i).Get();
    return row->mUserRanking->GetText() + " " + row->mUserNameTxt->GetText() + " " +
           row->mUserPoints->GetText() + " " + row->mUserLevel->GetText();
  }
  // Hidden rows stay in the reader's list for reuse, so the size of that list doesn't say how many
  // are visible. This counts those whose object is active.
  int ActiveRows() const {
    int n = 0;
    for (const auto& r : read_->highScoreListItems)
      n += r->Owner().ActiveSelf() ? 1 : 0;
    return n;
  }

  TestWorld world_;
  RecordingTransport transport_;
  engine::TemplatePtr rowTemplate_;
  SceneObject* parent_ = nullptr;
  ListItem* me_ = nullptr;
  ZINT_HighScoreRead* read_ = nullptr;
};

TEST_F(RankingListTest, FillsOneRowPerFrameWithTheOwnRowAndTheLastEntry) {
  // A limit of 3 against five entries leaves room for ranks 1 to 3, and the last entry then gets a
  // row of its own. The list jumps from rank 3 to rank 5, and rank 4 has no row.
  read_->MaxListCnt = 3;
  read_->RefreshHighScore();
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0]->Url(),
            "http://scores.test/highscore/gethighscores.php?table=NOVIK_HIGHSCORE");
  EXPECT_EQ(ActiveRows(), 0);
  Reply("[" + Entry("<b>Ann</b>", 2500000, "x", 7) + "," + Entry("Bo", 900, kMe, 3) + "," +
        Entry("Cy", 800, "y", 9) + "," + Entry("Di", 700, "z", 1) + "," + Entry("Ed", 600, "w", 2) +
        "]");
  world_.Step();
  EXPECT_EQ(ActiveRows(), 1);
  EXPECT_EQ(Row(0), "1 <b>Ann</b> 2,500,000 7");
  // Player names come from the server. With rich text off, the tags in "<b>Ann</b>" are shown as
  // characters and can't style the row.
  EXPECT_FALSE(read_->highScoreListItems[0]->mUserNameTxt->RichText());
  world_.Step(4);
  // Three rows, the third created from the template, then the last entry's row.
  ASSERT_EQ(read_->highScoreListItems.size(), 4u);
  EXPECT_EQ(Row(2), "3 Cy 800 9");
  EXPECT_EQ(Row(3), "5 Ed 600 2");
  // The own row is filled from the entry whose device equals the stored id. Bo is second in the
  // reply, so the row shows rank 2 while Bo also keeps his place in the list.
  EXPECT_EQ(me_->mUserRanking->GetText() + " " + me_->mUserNameTxt->GetText(), "2 Bo");

  // A second refresh reuses every row, the last entry's one included.
  read_->RefreshHighScore();
  EXPECT_EQ(ActiveRows(), 0);
  // Four entries against the limit of 3 make the last one rank 4. It must land in the row that
  // held rank 5 before, so the list still has four rows and none is created.
  Reply("[" + Entry("Ann", 1, "x", 7) + "," + Entry("Bo", 2, kMe, 3) + "," +
        Entry("Cy", 3, "y", 9) + "," + Entry("Di", 4, "z", 1) + "]");
  world_.Step(6);
  EXPECT_EQ(read_->highScoreListItems.size(), 4u);
  EXPECT_EQ(Row(3), "4 Di 4 1");
  EXPECT_EQ(ActiveRows(), 4);
}

TEST_F(RankingListTest, SortsAreStableAndFillAtOnce) {
  read_->MaxListCnt = 30;
  read_->RefreshHighScore();
  Reply("[" + Entry("A", 10, "a", 2) + "," + Entry("B", 30, "b", 5) + "," + Entry("C", 10, "c", 5) +
        "," + Entry("D", 30, kMe, 1) + "]");
  world_.Step(6);
  // No frame is stepped between a sort and its check, since sorting refills the rows within the
  // call, unlike a reply, which takes one frame per row.
  read_->SortListByScore();
  // B and D both have 30 points, and A and C both have 10. Each pair keeps the order of the reply,
  // and the ranks are numbered anew from 1.
  EXPECT_EQ(Row(0) + "|" + Row(1) + "|" + Row(2) + "|" + Row(3),
            "1 B 30 5|2 D 30 1|3 A 10 2|4 C 10 5");
  EXPECT_EQ(me_->mUserRanking->GetText(), "2");
  read_->SortListByLevel();
  // B and C share level 5 and keep their order, followed by A with level 2 and D with level 1. The
  // own entry D moves from rank 2 to rank 4, so the separate row has to be refilled by each sort
  // as well.
  EXPECT_EQ(Row(0) + "|" + Row(1) + "|" + Row(2) + "|" + Row(3),
            "1 B 30 5|2 C 10 5|3 A 10 2|4 D 30 1");
  EXPECT_EQ(me_->mUserRanking->GetText(), "4");
}

TEST_F(RankingListTest, FailedOrMalformedRepliesLeaveTheRowsHidden) {
  struct Case {
    long status;
    std::string body;
    std::string log;
  };
  // The first body is a valid list, so only the status can reject it. The others arrive with
  // status 200 and fail one stage later each time: parsing, the outer type, a field's type and a
  // field's range, where 99999999999 doesn't fit in 32 bits.
  const Case cases[] = {
      {500, "[" + Entry("A", 1, "a", 1) + "]", "HTTP 500"},
      {200, "<html>", "not JSON"},
      {200, "{\"name\":\"A\"}", "not a JSON array"},
      {200, "[{\"name\":\"A\",\"score\":\"lots\"}]", "\"score\" is not an integer"},
      {200, "[{\"name\":\"A\",\"score\":99999999999}]", "\"score\" is out of range"},
  };
  for (const Case& c : cases) {
    read_->RefreshHighScore();
    Reply(c.body, c.status);
    // Three frames give a wrongly accepted entry time to appear, as rows are filled only in frames
    // after the reply.
    world_.Step(3);
    EXPECT_EQ(ActiveRows(), 0) << c.body;
    EXPECT_TRUE(world_.log().Contains(c.log)) << c.log;
  }
}

TEST_F(RankingListTest, KeysMatchWithoutRegardToCaseAndMissingOnesDefault) {
  read_->RefreshHighScore();
  // The first entry has no device and the second has a null one, and both still get a row. Bo's
  // missing score and level show as 0.
  Reply("[{\"NAME\":\"Ann\",\"Score\":5,\"LevelNum\":2},{\"name\":\"Bo\",\"device\":null}]");
  world_.Step(3);
  EXPECT_EQ(Row(0), "1 Ann 5 2");
  EXPECT_EQ(Row(1), "2 Bo 0 0");
}

}  // namespace
