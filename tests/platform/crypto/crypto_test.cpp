/*
 * Pins the crypto helpers to fixed outputs and checks that malformed input is refused. Triple DES
 * and Base64 are also run in both directions, so an encoder and decoder that drift apart are
 * noticed. The triple DES tests take the MD5 digest of a short text as their key, so a change to
 * Md5 breaks them too.
 */
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace engine::crypto;

TEST(Md5Test, UpperCaseHexOfKnownTexts) {
  struct Case {
    const char* input;
    const char* hex;
  };
  const Case cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"Ann120abcde", "621365BA865988753CB967A721056200"},
      {"Ann & Bo120abcde", "392BE8A84FADEB09788852E9ADD96C0A"},
      {"\xC3\xA9", "66DDCD97CFDEABB2F6FB8A999B4BC76F"},  // the UTF-8 bytes of e-acute
      {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Md5Hex(c.input), c.hex) << c.input;
}

TEST(TripleDesTest, KnownVectorAndRoundTrip) {
  const Md5Digest key = Md5("abcde");
  EXPECT_EQ(Base64Encode(TripleDesEncrypt(key, "hello")), "WdGGVTwOvXc=");
  // The last text is built with an explicit length because it contains a zero byte, which would
  // otherwise end it. Its literal is split so that the hex escape before the "e" does not swallow
  // that letter as another digit.
  for (const std::string& plain : {std::string(), std::string("12345678"), std::string("hello"),
                                   std::string("Gr\xC3\xBC\xC3\x9F"
                                               "e, 17 \x00 bytes",
                                               17)}) {
    const std::string cipher = TripleDesEncrypt(key, plain);
    // Padding fills whole 8-byte blocks: an empty text gives 8 bytes, 8 bytes give 16 and 17 give
    // 24.
    EXPECT_EQ(cipher.size() % 8, 0u);
    EXPECT_GT(cipher.size(), plain.size());  // PKCS#7 always pads
    EXPECT_EQ(TripleDesDecrypt(key, cipher), plain);
  }
}

TEST(TripleDesTest, RefusesBrokenCipherText) {
  const Md5Digest key = Md5("abcde");
  const std::string cipher = TripleDesEncrypt(key, "hello");
  // Even an empty plain text encrypts to one full block, so neither 0 nor 7 bytes can be valid
  // cipher text.
  EXPECT_FALSE(TripleDesDecrypt(key, ""));
  EXPECT_FALSE(TripleDesDecrypt(key, cipher.substr(0, 7)));
  // The wrong key gives bad padding (or, rarely, other text), never the plain text.
  EXPECT_NE(TripleDesDecrypt(Md5("other"), cipher), std::optional<std::string>("hello"));
}

TEST(Base64Test, EncodesAndDecodesEveryTailLength) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  const Case cases[] = {{"", ""},
                        {"f", "Zg=="},
                        {"fo", "Zm8="},
                        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="},
                        {"fooba", "Zm9vYmE="},
                        {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Base64Encode(c.plain), c.encoded);
    EXPECT_EQ(Base64Decode(c.encoded), std::optional<std::string>(c.plain));
  }
  // The explicit length of 4 keeps the leading zero byte from ending the string.
  const std::string binary("\x00\xFF\xFE\x80", 4);
  EXPECT_EQ(Base64Decode(Base64Encode(binary)), binary);
}

TEST(Base64Test, RefusesMalformedText) {
  // Covers missing or excess padding, padding before the end, and characters outside the alphabet,
  // including a space.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm9v!A==", "Zm 9", "=Zm9"}) {
    EXPECT_FALSE(Base64Decode(bad)) << bad;
  }
}

TEST(GuidTest, Version4InCanonicalForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string g = NewGuid();
    ASSERT_EQ(g.size(), 36u);
    for (std::size_t k = 0; k < g.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        EXPECT_EQ(g[k], '-');
      } else {
        EXPECT_TRUE((g[k] >= '0' && g[k] <= '9') || (g[k] >= 'a' && g[k] <= 'f')) << g;
      }
    }
    // Index 14 holds the version digit. Index 19 holds the variant, whose top two bits are 10,
    // leaving only 8, 9, a or b.
    EXPECT_EQ(g[14], '4');
    EXPECT_NE(std::string("89ab").find(g[19]), std::string::npos) << g;
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(ConstantTimeEqualsTest, ComparesWholeTexts) {
  EXPECT_TRUE(ConstantTimeEquals("", ""));
  EXPECT_TRUE(ConstantTimeEquals("ABC", "ABC"));
  EXPECT_FALSE(ConstantTimeEquals("ABC", "ABD"));
  EXPECT_FALSE(ConstantTimeEquals("ABC", "ABCD"));
  EXPECT_FALSE(ConstantTimeEquals("abc", "ABC"));
}

}  // namespace
