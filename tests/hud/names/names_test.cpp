/*
 * Checks the random name generator, the cleaning of typed names and the components that show and
 * store a player's name. Generator tests compare names with the syllable tables themselves.
 * Component tests wire labels and an input field, step the world once and then compare the label
 * with the stored CurPlayer setting, which is what carries a name from one start to the next.
 */
#include "hud/names/names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/random.h"
#include "platform/settings_store.h"
#include "support/test_world.h"

namespace {

// Whether the name is two first-name syllables with its first letter capitalised.
bool IsTwoSyllables(const std::string& name) {
  // The empty test must come first because name[0] is read next. The cast matters since isupper is
  // undefined for negative char values, which bytes above 127 can be.
  if (name.empty() || std::isupper(static_cast<unsigned char>(name[0])) == 0) return false;
  std::string lower = name;
  lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
  // Tries each ordered pair, 23 * 23 = 529 of them. "Melan" becomes "melan" and matches "mel" +
  // "an". Just the first letter was lowered, so a capital further in is not forgiven.
  for (const std::string& a : RandomNameGenerator::firstNameSyllables()) {
    for (const std::string& b : RandomNameGenerator::firstNameSyllables()) {
      if (a + b == lower) return true;
    }
  }
  return false;
}

TEST(Names, TheTablesHoldTheirSyllablesInOrder) {
  const auto& first = RandomNameGenerator::firstNameSyllables();
  ASSERT_EQ(first.size(), 23u);
  EXPECT_EQ(first[0], "mel");
  EXPECT_EQ(first[8], "an");
  // "an" stands in the table twice, at 8 and 12. Removing the repeat would shift the later entries
  // and change how often it can be drawn.
  EXPECT_EQ(first[12], "an");
  EXPECT_EQ(first[13], "lin");
  EXPECT_EQ(first[22], "izza");
  const auto& last = RandomNameGenerator::lastNameSyllables();
  ASSERT_EQ(last.size(), 14u);
  EXPECT_EQ(last[10], "Evil");
  EXPECT_EQ(last[13], "Gorb");
}

TEST(Names, FirstNamesAreTwoSyllablesCapitalisedAndEverySyllableComesUp) {
  // A fixed seed makes the run repeatable. If the 23 syllables are equally likely, about 17 of 400
  // names end in the last one, so an off-by-one in the draw would show.
  engine::Random::Seed(7);
  bool sawLast = false;
  for (int i = 0; i < 400; ++i) {
    const std::string name = RandomNameGenerator::CreateFirstName();
    ASSERT_TRUE(IsTwoSyllables(name)) << name;
    // The size test guards the subtraction, which would wrap round for a name shorter than four
    // letters and make compare throw.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, "izza") == 0) sawLast = true;
  }
  EXPECT_TRUE(sawLast) << "the last syllable never came up";
}

TEST(Names, FullNamesHaveAFirstAndALastPartAndAreLogged) {
  TestWorld tw(1.0f / 60.0f, 3);
  for (int i = 0; i < 50; ++i) {
    const std::string name = RandomNameGenerator::CreateNewName();
    const auto blank = name.find(' ');
    ASSERT_NE(blank, std::string::npos) << name;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
    // If the blank were the last character, this index would read the string's terminating zero,
    // and the check would fail without reading out of bounds.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[blank + 1]))) << name;
  }
  EXPECT_TRUE(tw.log().Contains("First: "));
  EXPECT_TRUE(tw.log().Contains("Last: "));
}

TEST(Names, AFirstStartStoresTheNameAndTheNextStartShowsIt) {
  TestWorld tw;
  // With no stored name the first start has to make one. The key is left alone before the second
  // start, so that one must show the same name.
  engine::SettingsStore::DeleteKey("CurPlayer");
  auto start = [&] {
    engine::SceneObject* o = tw->CreateObject("Name");
    auto* change = o->AddComponent<NameChange>();
    change->UserName = tw->CreateObject("Label")->AddComponent<engine::WorldTextLabel>();
    change->UserNameInput = tw->CreateObject("Input")->AddComponent<engine::InputField>();
    tw.Step();
    return change;
  };
  NameChange* first = start();
  const std::string name = engine::SettingsStore::GetString("CurPlayer");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(first->UserName->GetText(), name);
  EXPECT_EQ(first->UserNameInput->GetText(), name);
  EXPECT_TRUE(IsTwoSyllables(name)) << name;

  tw.Restart();
  NameChange* second = start();
  EXPECT_EQ(second->UserName->GetText(), name);
}

TEST(Names, ATypedNameIsCappedCleanedAndShownAsPlainText) {
  TestWorld tw;
  engine::SceneObject* o = tw->CreateObject("Name");
  auto* change = o->AddComponent<NameChange>();
  change->UserName = tw->CreateObject("Label")->AddComponent<engine::WorldTextLabel>();
  change->UserNameInput = tw->CreateObject("Input")->AddComponent<engine::InputField>();
  tw.Step();
  // The tags take ten of the 32 bytes kept and stay as typed, and the long tail fills up the rest.
  // Because they are stored literally, the label must have rich text off or it would treat them as
  // formatting.
  change->UserNameInput->SetText("<b>Bob</b>\n\t" + std::string(40, 'x'));
  change->SetName();
  const std::string stored = engine::SettingsStore::GetString("CurPlayer");
  EXPECT_EQ(stored.size(), 32u);
  EXPECT_EQ(stored.substr(0, 10), "<b>Bob</b>");
  EXPECT_EQ(change->UserName->GetText(), stored);
  EXPECT_FALSE(change->UserName->RichText());
  // An empty edit is stored as it is.
  change->UserNameInput->SetText("");
  change->SetName();
  // The "unset" default tells a stored empty name from a missing key.
  EXPECT_EQ(engine::SettingsStore::GetString("CurPlayer", "unset"), "");

  // Without an input field nothing changes.
  change->UserNameInput = nullptr;
  change->SetName();
  EXPECT_EQ(engine::SettingsStore::GetString("CurPlayer", "unset"), "");
}

TEST(Names, ACutNeverSplitsAMultiByteCharacter) {
  // The two-byte character fills bytes 32 and 33, so a plain cut at 32 would keep half of it. The
  // whole character goes instead, leaving 31 bytes. The second name is short enough to keep its
  // last character.
  const std::string typed = std::string(31, 'a') + "\xC3\xA9" + "b";
  EXPECT_EQ(CleanPlayerName(typed), std::string(31, 'a'));
  EXPECT_EQ(CleanPlayerName("Zo\xC3\xA9"), "Zo\xC3\xA9");
}

TEST(Names, ALabelGetsARandomNameOnlyWhenAsked) {
  TestWorld tw;
  auto* on = tw->CreateObject("On")->AddComponent<PlayerUIMgr>();
  on->PlayerNameLabel = tw->CreateObject("L1")->AddComponent<engine::WorldTextLabel>();
  auto* off = tw->CreateObject("Off")->AddComponent<PlayerUIMgr>();
  // Must be set before the Step, when labels get their names. The other component leaves the flag
  // alone, so it also shows that the default is on.
  off->SetRandomName = false;
  off->PlayerNameLabel = tw->CreateObject("L2")->AddComponent<engine::WorldTextLabel>();
  tw.Step();
  EXPECT_TRUE(IsTwoSyllables(on->PlayerNameLabel->GetText()));
  EXPECT_EQ(off->PlayerNameLabel->GetText(), "");
}

}  // namespace
