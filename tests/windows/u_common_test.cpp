#include "foundation/u_common.h"

#include <gtest/gtest.h>

#include "data/crossverifiers.h"
#include "data/pbkdf2vectors.h"

namespace kestrova {
namespace {

// Windows CNG must give the digests of the published vectors, like OpenSSL natively.
TEST(WindowsPbkdf2, PublishedVectors) {
  for (const auto& v : testdata::pbkdf2vectors) {
    std::vector<std::uint8_t> out(std::string(v.digesthex).size() / 2);
    std::vector<std::uint8_t> salt(v.salt.begin(), v.salt.end());
    ASSERT_TRUE(pbkdf2sha256(v.password, salt, v.iterations, out.data(), out.size())) << v.password;
    EXPECT_EQ(testdata::hexof(out.data(), out.size()), v.digesthex) << v.password << " " << v.iterations;
  }
}

TEST(WindowsPbkdf2, EmptyPassword) {
  std::vector<std::uint8_t> out(32);
  ASSERT_TRUE(pbkdf2sha256("", std::vector<std::uint8_t>(16, 1), 1, out.data(), out.size()));
}

TEST(WindowsVerifier, MadeAndVerifiedWithCng) {
  std::wstring first = makeverifier(L"Tajn\u00e9 heslo");
  std::wstring second = makeverifier(L"Tajn\u00e9 heslo");
  EXPECT_NE(first, second);
  EXPECT_TRUE(verifypassword(L"Tajn\u00e9 heslo", first));
  EXPECT_FALSE(verifypassword(L"tajn\u00e9 heslo", first));
  EXPECT_EQ(first.rfind(L"$pbkdf2-sha256$i=600000$", 0), 0u);
  EXPECT_TRUE(verifypassword(L"", L""));
  EXPECT_FALSE(verifypassword(L"x", L""));
  EXPECT_FALSE(verifypassword(L"x", L"x"));
}

// The same texts as the native test: a verifier of either build verifies here.
TEST(WindowsVerifier, AcceptsVerifiersOfBothBuilds) {
  for (const auto& made : testdata::crossverifiers) {
    EXPECT_TRUE(verifypassword(testdata::crosspassword, made.verifier)) << made.build;
    EXPECT_FALSE(verifypassword(L"Heslo", made.verifier)) << made.build;
  }
}

}  // namespace
}  // namespace kestrova
