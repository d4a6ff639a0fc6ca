#pragma once

#include <string>
#include <string_view>

// Where the score server is and the signing string it shares with the game. Both are settings,
// never code: "score.conf" in the data directory (keys base_url and signing_secret), overridden
// by the environment variables KORVANI_SCORE_URL and KORVANI_SCORE_SECRET.
struct ScoreServerSettings {
  std::string baseUrl;  // e.g. "https://scores.example.org"
  std::string secret;

  // Loaded on first use.
  static const ScoreServerSettings& Current();
  // Puts other settings in place (a test's, or a set-up with its own source).
  static void Set(ScoreServerSettings settings);
  // Logs, once for the settings in place, that signed requests are not sent for want of a
  // signing string.
  static void WarnNoSecret();
  // The base address and a script's path ("/highscore/..."), joined by exactly one slash
  // whatever the base ends with.
  std::string Address(std::string_view path) const;
};

// The settings key of this install's device id.
inline constexpr const char* kDeviceIdKey = "DeviceIdGenerated";

// This install's device id. Created on the first read when none is stored (a random GUID in
// its 36-character form) and saved at once, so that a crash cannot orphan the records sent
// under it.
std::string GetOrCreateDeviceId();
