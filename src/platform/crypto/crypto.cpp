/*
 * Hashes, encrypts, compares and encodes byte strings, taking the cryptography from OpenSSL and
 * doing the hexadecimal, Base64 and GUID text itself. Api() opens libcrypto on first need and
 * fills a table of function pointers that the hashing, cipher, random and comparison functions
 * share, so they have to test it for null before calling through it. Both TripleDES directions run
 * through RunCipher, which handles the whole input in one call. Base64 is plain bit arithmetic and
 * works without the library.
 */
#include "platform/crypto/crypto.h"

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <random>

#include "platform/log.h"
#include "platform/shared_library.h"

namespace engine::crypto {
namespace {

// libcrypto is loaded on the first use: a game that never talks to a score server does without
// it, and it is one of the costliest libraries to map and relocate at launch.
#define KORVANI_CRYPTO_FUNCTIONS(X) \
  X(EVP_CIPHER_CTX_new)             \
  X(EVP_CIPHER_CTX_free)            \
  X(EVP_CipherInit_ex2)             \
  X(EVP_CipherUpdate)               \
  X(EVP_CipherFinal_ex)             \
  X(EVP_des_ede_ecb)                \
  X(EVP_Digest)                     \
  X(EVP_md5)                        \
  X(RAND_bytes)                     \
  X(CRYPTO_memcmp)

// One pointer per name in the list above. decltype takes each type from the OpenSSL headers, so
// calls through the table are type-checked, yet it creates no link-time reference to libcrypto.
struct CryptoApi {
#define KORVANI_CRYPTO_POINTER(name) decltype(&::name) name = nullptr;
  KORVANI_CRYPTO_FUNCTIONS(KORVANI_CRYPTO_POINTER)
#undef KORVANI_CRYPTO_POINTER
};

// Null when libcrypto cannot be loaded (reported once).
const CryptoApi* Api() {
  // The lambda runs once, and C++ makes concurrent first callers wait for it. Its result is kept
  // even when null, so a failed load is not tried again.
  static const CryptoApi* api = []() -> const CryptoApi* {
    void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
    // Static because its address is returned and must outlive the lambda.
    static CryptoApi c;
#define KORVANI_CRYPTO_BIND(name) &&BindSymbol(library, #name, c.name)
    // Expands to one && chain: a null library skips the lookups, and the first name that does not
    // bind ends it, so a partly filled table is not handed out.
    const bool ok = library != nullptr KORVANI_CRYPTO_FUNCTIONS(KORVANI_CRYPTO_BIND);
#undef KORVANI_CRYPTO_BIND
    if (!ok) {
      Log::Error("crypto: libcrypto.so.3 cannot be loaded");
      return nullptr;
    }
    return &c;
  }();
  return api;
}

// Api() can be used unchecked here: a context exists only if the table was there to create it, and
// unique_ptr does not call its deleter on null.
struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { Api()->EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

constexpr char kHexUpper[] = "0123456789ABCDEF";
constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const unsigned char* Bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs one whole TripleDES pass; nothing when OpenSSL refuses (for decryption: bad padding).
std::optional<std::string> RunCipher(const Md5Digest& key, std::string_view input, bool encrypt) {
  const CryptoApi* api = Api();
  if (api == nullptr) return std::nullopt;
  CipherContext ctx(api->EVP_CIPHER_CTX_new());
  // The two-key cipher reads 16 key bytes, exactly one Md5Digest. The IV is null because ECB has
  // none, and padding stays on, which is OpenSSL's default.
  if (!ctx || api->EVP_CipherInit_ex2(ctx.get(), api->EVP_des_ede_ecb(), key.data(), nullptr,
                                      encrypt ? 1 : 0, nullptr) != 1) {
    Log::Error("crypto: TripleDES is not available");
    return std::nullopt;
  }
  // OpenSSL takes the length as an int; leaving 16 spare also keeps the padded output length
  // within int.
  if (input.size() > static_cast<std::size_t>(INT32_MAX) - 16) {
    Log::Error("crypto: TripleDES input too large");
    return std::nullopt;
  }
  // Blocks are 8 bytes and padding adds 1 to 8, so 5 bytes become 8 and 8 become 16. The extra 16
  // cover that, and the resize below cuts the rest.
  std::string out(input.size() + 16, '\0');
  int written = 0;
  int last = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  // Update handles the complete blocks it can release; Final continues right after them, writing
  // the padded last block or, when decrypting, checking and removing the padding.
  if (api->EVP_CipherUpdate(ctx.get(), outBytes, &written, Bytes(input),
                            static_cast<int>(input.size())) != 1 ||
      api->EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(written + last));
  return out;
}

// The 6-bit value of a Base64 character, or -1 for others. '=' also gives -1, which is how
// Base64Decode refuses padding in the wrong place.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Md5Digest Md5(std::string_view data) {
  Md5Digest digest{};
  unsigned int length = 0;
  const CryptoApi* api = Api();
  if (api == nullptr ||
      api->EVP_Digest(data.data(), data.size(), digest.data(), &length, api->EVP_md5(), nullptr) !=
          1 ||
      length != digest.size()) {
    Log::Error("crypto: MD5 is not available");
    return Md5Digest{};
  }
  return digest;
}

std::string Md5Hex(std::string_view data) {
  const Md5Digest digest = Md5(data);
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (unsigned char b : digest) {
    hex.push_back(kHexUpper[b >> 4]);
    hex.push_back(kHexUpper[b & 0x0F]);
  }
  return hex;
}

// An empty result means failure: padding makes even an empty plaintext encrypt to 8 bytes.
std::string TripleDesEncrypt(const Md5Digest& key, std::string_view plain) {
  return RunCipher(key, plain, true).value_or(std::string());
}

std::optional<std::string> TripleDesDecrypt(const Md5Digest& key, std::string_view cipher) {
  // Ciphertext comes in 8-byte blocks and has at least one, so these lengths are refused before
  // the cipher is set up.
  if (cipher.empty() || cipher.size() % 8 != 0) return std::nullopt;
  return RunCipher(key, cipher, false);
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep bytes from 0x80 up from sign-extending over their neighbours. "Man" is
    // 0x4D616E, which splits into 19, 22, 5, 46 and gives "TWFu".
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kBase64Alphabet[(v >> 18) & 63]);
    out.push_back(kBase64Alphabet[(v >> 12) & 63]);
    out.push_back(kBase64Alphabet[(v >> 6) & 63]);
    out.push_back(kBase64Alphabet[v & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One leftover byte gives two characters and "==", two give three and "=": "M" becomes "TQ==".
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out.push_back(kBase64Alphabet[(v >> 18) & 63]);
    out.push_back(kBase64Alphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool lastGroup = i + 4 == text.size();
    int padding = 0;
    // Padding counts only at the end of the last group. Elsewhere '=' goes through Base64Value and
    // fails the decode, as in "A===", where just two are taken as padding.
    if (lastGroup && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    unsigned v = 0;
    for (int k = 0; k < 4 - padding; ++k) {
      const int value = Base64Value(text[i + static_cast<std::size_t>(k)]);
      if (value < 0) return std::nullopt;
      v |= static_cast<unsigned>(value) << (18 - 6 * k);
    }
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
    if (padding < 2) out.push_back(static_cast<char>((v >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(v & 0xFF));
  }
  return out;
}

std::string NewGuid() {
  std::array<unsigned char, 16> bytes{};
  const CryptoApi* api = Api();
  if (api == nullptr || api->RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    Log::Warning("crypto: the system random source failed; using std::random_device");
    std::random_device device;
    for (auto& b : bytes)
      b = static_cast<unsigned char>(device());
  }
  // These two lines fix 6 of the 128 bits: the third group then starts with 4 and the fourth with
  // 8, 9, a or b.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  std::string guid;
  guid.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) guid.push_back('-');
    guid.push_back(kHexLower[bytes[i] >> 4]);
    guid.push_back(kHexLower[bytes[i] & 0x0F]);
  }
  return guid;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  // Without libcrypto nothing compares equal: a check that cannot run refuses.
  const CryptoApi* api = Api();
  // CRYPTO_memcmp reads all the bytes wherever the first difference lies; it needs equal lengths,
  // which the first test has settled.
  return api != nullptr && api->CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace engine::crypto
