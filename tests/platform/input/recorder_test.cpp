/*
 * Records input notes while a test world steps its clock, then parses the written file as a script
 * and checks that verbs, positions, names and times survive the round trip.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/input/input_script.h"
#include "support/test_world.h"

namespace {

TEST(InputRecorderTest, WritesAScriptThatReadsBackWithItsTimes) {
  TestWorld tw;
  const auto file = tw.settings().Directory() / "recorded.txt";
  EXPECT_FALSE(engine::InputRecorder::Active());
  ASSERT_TRUE(engine::InputRecorder::Start(file.string()));
  tw.Step(30);
  engine::InputRecorder::Note("down 100 200");
  engine::InputRecorder::Comment("press StartButton");
  tw.Step(3);
  engine::InputRecorder::Note("key Space down");
  engine::InputRecorder::Note("up 100 210");
  engine::InputRecorder::Stop();
  engine::InputRecorder::Note("move 1 1");  // after the end: not written

  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  const auto script = engine::InputScript::Parse(text.str(), &error);
  ASSERT_TRUE(script) << error;
  const auto& c = script->Commands();
  // Four notes were made, but one came after Stop, and the comment is no command: three remain.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].verb, "down");
  // Thirty steps make 0.5 s, so a step is 1/60 s; the three further steps put the key at 33/60 =
  // 0.55.
  EXPECT_NEAR(c[0].time, 0.5, 1e-3);
  EXPECT_EQ(c[0].position, engine::Vec2(100.0f, 200.0f));
  EXPECT_EQ(c[1].verb, "key");
  EXPECT_EQ(c[1].name, "Space");
  EXPECT_NEAR(c[1].time, 0.55, 1e-3);
  EXPECT_NE(text.str().find("# 0.500 press StartButton"), std::string::npos);
  EXPECT_FALSE(engine::InputRecorder::Start((file.parent_path() / "no" / "such" / "x").string()));
}

}  // namespace
