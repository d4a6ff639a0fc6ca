/*
 * Keeps one set of score server settings for the whole process, installed by Set() or loaded by
 * the first Current(), and finds or creates the device id in the settings store.
 */
#include "online/score_settings.h"

#include <optional>
#include <utility>

#include "platform/crypto/crypto.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/settings_file.h"
#include "platform/settings_store.h"

namespace {

// The optional tells "not loaded yet" from "loaded but empty".
std::optional<ScoreServerSettings>& Installed() {
  static std::optional<ScoreServerSettings> settings;
  return settings;
}

bool g_warnedNoSecret = false;

}  // namespace

const ScoreServerSettings& ScoreServerSettings::Current() {
  if (!Installed()) {
    const auto file = engine::SettingsFile::Load(engine::DataDirectory() / "score.conf");
    // A missing value becomes an empty string and still counts as installed, so the file is not
    // read again on the next call.
    Set(ScoreServerSettings{file.Get("base_url", "KORVANI_SCORE_URL").value_or(""),
                            file.Get("signing_secret", "KORVANI_SCORE_SECRET").value_or("")});
  }
  return *Installed();
}

void ScoreServerSettings::Set(ScoreServerSettings settings) {
  Installed() = std::move(settings);
  // New settings earn their own warning if they lack a signing string too.
  g_warnedNoSecret = false;
}

void ScoreServerSettings::WarnNoSecret() {
  if (g_warnedNoSecret) return;
  g_warnedNoSecret = true;
  engine::Log::Warning(
      "score server: no signing string configured (KORVANI_SCORE_SECRET, or signing_secret in "
      "score.conf); signed requests are not sent");
}

// For example, "host//" and "/a.php" give "host/a.php"; an empty base gives "/a.php".
std::string ScoreServerSettings::Address(std::string_view path) const {
  std::string_view base = baseUrl;
  while (!base.empty() && base.back() == '/')
    base.remove_suffix(1);
  while (!path.empty() && path.front() == '/')
    path.remove_prefix(1);
  return std::string(base) + "/" + std::string(path);
}

std::string GetOrCreateDeviceId() {
  std::string id = engine::SettingsStore::GetString(kDeviceIdKey, "");
  if (id.empty()) {
    id = engine::crypto::NewGuid();
    engine::SettingsStore::SetString(kDeviceIdKey, id);
    engine::SettingsStore::Save();
  }
  return id;
}
