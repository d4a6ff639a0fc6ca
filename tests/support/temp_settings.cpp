/*
 * Gives each object its own new directory and runs the settings store on a file inside it.
 */
#include "support/temp_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <system_error>

#include "platform/settings_store.h"

TempDirectory::TempDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvani-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real directory name.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory from " << pattern;
    return;
  }
  path_ = pattern;
}

TempDirectory::~TempDirectory() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TempSettings::TempSettings() {
  EXPECT_TRUE(engine::SettingsStore::Open(File())) << "cannot open " << File();
}

TempSettings::~TempSettings() {
  // Runs before the directory_ member is destroyed, so the store closes while its file's directory
  // still exists.
  engine::SettingsStore::Close();
}

bool TempSettings::Reopen() {
  engine::SettingsStore::Close();
  return engine::SettingsStore::Open(File());
}
