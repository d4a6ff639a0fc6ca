// What the game reads back from the score server: a reply's status and body as the request
// records them, and a reply text through the decryption the score client applies (Base64,
// then TripleDES keyed with the MD5 of the signing string). Input: two bytes of status, then
// the body.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/crypto/crypto.h"
#include "platform/net/http.h"
#include "platform/world.h"

// The request alone is exercised: no world polls a client here.
namespace engine {
int World::AddHook(FramePhase, std::function<void()>) {
  return 0;
}
void World::RemoveHook(int) {}
}  // namespace engine

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace crypto = engine::crypto;
  if (size < 2) return 0;
  const long status = data[0] << 8 | data[1];
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);

  engine::HttpRequest request(engine::HttpMethod::Get, "http://127.0.0.1/highscore/x.php");
  request.Complete(status, body);
  if (!request.Done() || request.Text() != body) std::abort();
  if (request.Succeeded() != (status >= 200 && status < 300)) std::abort();
  request.Complete(200, "again");  // only the first completion counts
  if (request.Text() != body) std::abort();

  static const auto key = crypto::Md5("abcde");
  if (const auto bytes = crypto::Base64Decode(body)) {
    (void)crypto::TripleDesDecrypt(key, *bytes);
    if (crypto::Base64Decode(crypto::Base64Encode(*bytes)) != *bytes) std::abort();
  }
  const auto back = crypto::TripleDesDecrypt(
      key, *crypto::Base64Decode(crypto::Base64Encode(crypto::TripleDesEncrypt(key, body))));
  if (!back || *back != body) std::abort();
  return 0;
}
