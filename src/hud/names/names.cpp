/*
 * Makes random player names from syllable tables, cleans typed ones and keeps the player's name in
 * the settings store under one key. On its first frame NameChange shows the stored name, or a
 * random one if there is none, and writes it back so that the random name lasts. SetName later
 * replaces it with the cleaned input. PlayerUIMgr only shows a random name and stores nothing.
 */
#include "hud/names/names.h"

#include <cctype>

#include "platform/bound_event.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings_store.h"

namespace {

constexpr const char* kNameKey = "CurPlayer";

std::string Syllables(const std::vector<std::string>& table, int count) {
  std::string name;
  for (int i = 0; i < count; ++i)
    name +=
        table[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(table.size())))];
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values.
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

void Show(const engine::Ref<engine::WorldTextLabel>& label, const std::string& name) {
  if (engine::WorldTextLabel* l = label.Get()) {
    // A typed name is shown as it is, never read as markup.
    l->SetRichText(false);
    l->SetText(name);
  }
}

}  // namespace

const std::vector<std::string>& RandomNameGenerator::firstNameSyllables() {
  static const std::vector<std::string> table = {
      "mel", "fay", "che", "bra", "car", "rash", "izen", "co",  "an",  "dil",   "lin", "bry",
      "an",  "lin", "jin", "es",  "jay", "huso", "dad",  "bad", "boy", "novik", "izza"};
  return table;
}

const std::vector<std::string>& RandomNameGenerator::lastNameSyllables() {
  static const std::vector<std::string> table = {"malo", "zak",  "abo",  "wonk", "web",
                                                 "ber",  "jor",  "dan",  "poz",  "zon",
                                                 "Evil", "Boss", "Wink", "Gorb"};
  return table;
}

std::string RandomNameGenerator::CreateFirstName() {
  // The upper bound is excluded, so this is always two syllables, such as "Melfay". CreateNewName
  // likewise gets two or three for the first name and one or two for the last.
  return Syllables(firstNameSyllables(), engine::Random::Range(2, 3));
}

std::string RandomNameGenerator::CreateNewName() {
  const std::string first = Syllables(firstNameSyllables(), engine::Random::Range(2, 4));
  const std::string last = Syllables(lastNameSyllables(), engine::Random::Range(1, 3));
  engine::Log::Info("First: " + first);
  engine::Log::Info("Last: " + last);
  return first + " " + last;
}

std::string CleanPlayerName(std::string_view typed) {
  std::string name;
  for (const char c : typed) {
    // The limit counts bytes, not characters, and dropped control characters do not use it up.
    if (name.size() == kMaxPlayerNameLength) break;
    if (std::iscntrl(static_cast<unsigned char>(c)) == 0) name += c;
  }
  // Never end inside a multi-byte character.
  std::size_t end = name.size();
  std::size_t lead = end;
  while (lead > 0 && (static_cast<unsigned char>(name[lead - 1]) & 0xC0) == 0x80)
    --lead;
  if (lead > 0 && (static_cast<unsigned char>(name[lead - 1]) & 0x80) != 0) {
    const unsigned char c = static_cast<unsigned char>(name[lead - 1]);
    // The lead byte tells how long the last UTF-8 character should be. If the text ends in E2 82,
    // three bytes are wanted but two are there, so both are cut; a complete two-byte character
    // stays.
    const std::size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (end - (lead - 1) < want) end = lead - 1;
  }
  name.resize(end);
  return name;
}

void NameChange::RegisterOperations() {
  engine::RegisterOperation<NameChange>("SetName", &NameChange::SetName);
}

void NameChange::OnFirstFrame() {
  const std::string name =
      engine::SettingsStore::GetString(kNameKey, RandomNameGenerator::CreateFirstName());
  Show(UserName, name);
  if (engine::InputField* input = UserNameInput.Get()) input->SetText(name);
  engine::SettingsStore::SetString(kNameKey, name);
}

void NameChange::SetName() {
  engine::InputField* input = UserNameInput.Get();
  // Nothing to read the name from.
  if (input == nullptr) return;
  const std::string name = CleanPlayerName(input->GetText());
  Show(UserName, name);
  engine::SettingsStore::SetString(kNameKey, name);
}

void PlayerUIMgr::OnFirstFrame() {
  if (PlayerNameLabel && SetRandomName)
    Show(PlayerNameLabel, RandomNameGenerator::CreateFirstName());
}
