/*
 * Builds signed score and mission requests and sends them as HTTP POSTs whose data travels in the
 * query string. Each uploader's constructor fixes a script path and a table. Its posting method
 * checks CanSign(), takes the device id and starts SignedPost() as a routine, which hashes, waits,
 * builds the address, sends and logs. The base's myHash and urlToCall only record the latest
 * request, so overlapping routines may overwrite them without disturbing one another.
 */
#include "online/score_client.h"

#include <utility>

#include "online/score_settings.h"
#include "platform/crypto/crypto.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/net/http.h"
#include "platform/net/url.h"

namespace {

constexpr const char* kScoreQuery = "{0}?table={1}&hash={2}&name={3}&score={4}&device={5}";
constexpr const char* kMissionQuery = "{0}?table={1}&hash={2}&device={3}&id={4}";

// `address` goes in as it is, because encoding it would escape its slashes; everything placed
// after an '=' is encoded.
std::string BuildUrl(std::string_view pattern, const std::string& address, const std::string& table,
                     const std::string& hash, const std::vector<std::string>& values) {
  std::vector<std::string> v;
  for (const std::string& value : values)
    v.push_back(engine::PercentEncode(value));
  // Format gets exactly three values, so a shorter list is padded with empty strings. A mission
  // passes {device, id}, which leaves v[2] empty, and kMissionQuery has no {5} to show it.
  v.resize(3);
  return engine::Format(pattern, address, engine::PercentEncode(table), engine::PercentEncode(hash),
                        v[0], v[1], v[2]);
}

}  // namespace

std::string MakeMd5(std::string_view input) {
  return engine::crypto::Md5Hex(input);
}

// The address and the signing string are copied here, so a later ScoreServerSettings::Set() does
// not reach an uploader that already exists.
ScoreUpload::ScoreUpload(std::string_view path, std::string_view table)
    : mURLToSet(ScoreServerSettings::Current().Address(path)),
      mTableName(table),
      secret(ScoreServerSettings::Current().secret) {}

bool ScoreUpload::CanSign() const {
  if (secret.empty()) ScoreServerSettings::WarnNoSecret();
  return !secret.empty();
}

const std::string& ScoreUpload::DeviceId() {
  if (deviceIdGenerated.empty()) deviceIdGenerated = GetOrCreateDeviceId();
  return deviceIdGenerated;
}

std::string ScoreUpload::MD5Encryption(std::string_view text) const {
  return engine::crypto::Base64Encode(
      engine::crypto::TripleDesEncrypt(engine::crypto::Md5(secret), text));
}

std::string ScoreUpload::MD5Decryption(std::string_view text) const {
  const auto bytes = engine::crypto::Base64Decode(text);
  // Text that is not Base64 becomes the same empty optional as a failed decryption, so one branch
  // below handles both.
  const auto plain =
      bytes ? engine::crypto::TripleDesDecrypt(engine::crypto::Md5(secret), *bytes) : std::nullopt;
  if (!plain) {
    engine::Log::Warning("MD5Decryption: the text is not a cipher text of this key");
    return std::string();
  }
  return *plain;
}

// The text parameters are taken by value because the routine suspends and goes on after the
// caller's own strings are gone.
engine::TimedRoutine ScoreUpload::SignedPost(std::string signedText, std::string pattern,
                                             std::vector<std::string> values,
                                             std::string successLog) {
  const std::string hash = MakeMd5(signedText + secret);
  // The field is for readers outside; the local `hash` is what gets sent, since another request
  // may replace myHash during the wait.
  myHash = hash;
  co_await engine::WaitSeconds{1.0f};
  urlToCall.clear();
  const std::string url = BuildUrl(pattern, mURLToSet, mTableName, hash, values);
  urlToCall = url;
  // Holding the shared pointer across the wait keeps the request readable afterwards.
  std::shared_ptr<const engine::HttpRequest> request =
      engine::WebTransport().Send(engine::HttpMethod::Post, url);
  co_await engine::WaitForRequest(request);
  if (request->Succeeded()) {
    engine::Log::Info(successLog);
  } else {
    engine::Log::Warning(request->Error());
  }
}

ZINT_HighScoreSet::ZINT_HighScoreSet()
    : ScoreUpload("/highscore/savehighscores.php", "NOVIK_HIGHSCORE") {}

void ZINT_HighScoreSet::OnFirstFrame() {
  DeviceId();
}

void ZINT_HighScoreSet::PostHighScore(std::string UserName, std::string Score) {
  if (!CanSign()) return;
  const std::string device = DeviceId();
  // The signature covers the raw texts joined without a separator, not their encoded form: "Ann"
  // and "120" sign as "Ann120" + secret.
  StartRoutine(
      SignedPost(UserName + Score, kScoreQuery, {UserName, Score, device}, "Highscore Posted!"));
}

ZINT_CheckMissionSolved::ZINT_CheckMissionSolved()
    : ScoreUpload("/highscore/checkMissionVoucher.php", "NOVIK_MISSION") {}

void ZINT_CheckMissionSolved::OnFirstFrame() {
  DeviceId();
}

void ZINT_CheckMissionSolved::CheckMissionSolved(std::string Score) {
  if (!CanSign()) return;
  const std::string device = DeviceId();
  StartRoutine(SignedPost(device, kScoreQuery, {"_UserName", Score, device},
                          engine::Format("ZINT_CheckMissionSolved posted {0}", mTableName)));
}

ZINT_MissionUpdate::ZINT_MissionUpdate()
    : ScoreUpload("/highscore/saveMission.php", "NOVIK_MISSION_OWNER") {}

void ZINT_MissionUpdate::OnFirstFrame() {
  DeviceId();
}

void ZINT_MissionUpdate::UpdateMission(int id) {
  if (!CanSign()) return;
  const std::string device = DeviceId();
  StartRoutine(SignedPost(device, kMissionQuery, {device, engine::ToText(id)}, "Mission updated!"));
}

std::string ZINT_MissionUpdate::GetUpdateUrl(std::string id) {
  if (!CanSign()) return std::string();
  const std::string device = DeviceId();
  // Signs the same text as UpdateMission(), but at once and without the wait. Both fields keep
  // their earlier values when CanSign() has already returned false.
  myHash = MakeMd5(device + secret);
  urlToCall = BuildUrl(kMissionQuery, mURLToSet, mTableName, myHash, {device, id});
  return urlToCall;
}

ZINT_PostProgress::ZINT_PostProgress()
    : ScoreUpload("/highscore/saveprogress.php", "NOVIK_PROGRESS") {}

void ZINT_PostProgress::OnFirstFrame() {
  DeviceId();
}

void ZINT_PostProgress::PostProgress(std::string /*UserName*/, std::string /*Score*/) {}
