#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine::crypto {

using Md5Digest = std::array<unsigned char, 16>;

// MD5 of the bytes of `data`.
Md5Digest Md5(std::string_view data);
// MD5 of the bytes of `data` as 32 upper-case hexadecimal digits.
std::string Md5Hex(std::string_view data);

// Two-key TripleDES (K1, K2, K1) in ECB mode with PKCS#7 padding. Decryption gives nothing when
// the input is not a whole number of blocks or its padding is wrong.
std::string TripleDesEncrypt(const Md5Digest& key, std::string_view plain);
std::optional<std::string> TripleDesDecrypt(const Md5Digest& key, std::string_view cipher);

// Standard Base64 with padding. Decoding is strict: nothing on any character outside the
// alphabet, on a length that is not a multiple of 4, or on misplaced padding.
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// A random (version 4) GUID: 32 lower-case hexadecimal digits in groups of 8-4-4-4-12.
std::string NewGuid();

// Comparison whose time depends only on the lengths, not on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace engine::crypto
