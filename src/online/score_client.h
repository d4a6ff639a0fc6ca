#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/routine.h"
#include "platform/singleton.h"

// Upper-case hexadecimal MD5 of the UTF-8 bytes of `input`: the request signature.
std::string MakeMd5(std::string_view input);

// The fields the score uploaders share, and their signed POST request.
class ScoreUpload {
 public:
  std::string mURLToSet;   // the script's full address
  std::string mTableName;  // the server table it addresses
  std::string myHash;      // the last signature computed
  std::string secret;      // the signing string shared with the server (a setting)
  std::string deviceIdGenerated;
  std::string urlToCall;  // the last address built

  // TripleDES over the UTF-8 text, keyed with MD5(secret), in Base64; and back. A text that
  // does not decrypt gives an empty result and a warning.
  std::string MD5Encryption(std::string_view text) const;
  std::string MD5Decryption(std::string_view text) const;

 protected:
  ScoreUpload(std::string_view path, std::string_view table);

  // The device id, created (and saved) when this install has none yet.
  const std::string& DeviceId();

  // Signs `signedText` + secret now, waits 1 s, fills `pattern` ({0} the address, {1} the
  // table, {2} the signature, then `values`; every value after '=' percent-encoded), POSTs an
  // empty form there and logs `successLog` or the request's error text.
  engine::TimedRoutine SignedPost(std::string signedText, std::string pattern,
                                  std::vector<std::string> values, std::string successLog);
  // False without a signing string (warning once): nothing signed is sent then.
  bool CanSign() const;
};

class ZINT_HighScoreSet : public engine::GlobalSingleton<ZINT_HighScoreSet>, public ScoreUpload {
 public:
  ZINT_HighScoreSet();
  void OnFirstFrame() override;
  void PostHighScore(std::string UserName, std::string Score);
};

class ZINT_CheckMissionSolved : public engine::GlobalSingleton<ZINT_CheckMissionSolved>,
                                public ScoreUpload {
 public:
  ZINT_CheckMissionSolved();
  void OnFirstFrame() override;
  void CheckMissionSolved(std::string Score);
};

class ZINT_MissionUpdate : public engine::GlobalSingleton<ZINT_MissionUpdate>, public ScoreUpload {
 public:
  ZINT_MissionUpdate();
  void OnFirstFrame() override;
  void UpdateMission(int id);
  // Signs and builds the mission-owner address for `id`, keeps it in urlToCall and returns it;
  // sends nothing. Empty without a signing string.
  std::string GetUpdateUrl(std::string id);
};

// Carries the progress upload's address and table; posting progress sends nothing.
class ZINT_PostProgress : public engine::GlobalSingleton<ZINT_PostProgress>, public ScoreUpload {
 public:
  ZINT_PostProgress();
  void OnFirstFrame() override;
  void PostProgress(std::string UserName, std::string Score);
};
