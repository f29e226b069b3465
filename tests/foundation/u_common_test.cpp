#include "foundation/u_common.h"

#include <gtest/gtest.h>

#include "data/crossverifiers.h"
#include "data/pbkdf2vectors.h"

namespace kestrova {
namespace {

std::vector<std::uint8_t> bytesof(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Pbkdf2Sha256, PublishedVectors) {
  for (const auto& v : testdata::pbkdf2vectors) {
    std::vector<std::uint8_t> out(std::string(v.digesthex).size() / 2);
    ASSERT_TRUE(pbkdf2sha256(v.password, bytesof(v.salt), v.iterations, out.data(), out.size())) << v.password;
    EXPECT_EQ(testdata::hexof(out.data(), out.size()), v.digesthex) << v.password << " " << v.iterations;
  }
}

TEST(RandomBytes, DrawsFreshBytes) {
  std::vector<std::uint8_t> a(16), b(16);
  ASSERT_TRUE(randombytes(a.data(), a.size()));
  ASSERT_TRUE(randombytes(b.data(), b.size()));
  EXPECT_NE(a, b);
}

TEST(Base64, RoundTripsEveryLength) {
  std::vector<std::uint8_t> bytes;
  for (int n = 0; n < 40; ++n) {
    auto text = base64encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(base64decode(text), bytes) << n;
    bytes.push_back(static_cast<std::uint8_t>(n * 37 + 250));
  }
  EXPECT_EQ(base64encode(bytesof("foobar")), L"Zm9vYmFy");
  EXPECT_EQ(base64encode(bytesof("fo")), L"Zm8=");
  EXPECT_EQ(base64encode(bytesof("f")), L"Zg==");
}

TEST(Base64, RefusesWhatTheEncoderWouldNotWrite) {
  for (const wchar_t* bad : {L"Zg=", L"Zg", L"Z===", L"Zh==", L"Zm9=", L"Zm8=Zm8=", L"Zm 8", L"Zm-8", L"=Zm8",
                             L"Zm8\u00e1"}) {
    EXPECT_EQ(base64decode(bad), std::nullopt) << bad;
  }
}

TEST(ConstantTimeEqual, ComparesWholeContents) {
  EXPECT_TRUE(constanttimeequal({1, 2, 3}, {1, 2, 3}));
  EXPECT_FALSE(constanttimeequal({1, 2, 3}, {1, 2, 4}));
  EXPECT_FALSE(constanttimeequal({0, 2, 3}, {1, 2, 3}));
  EXPECT_FALSE(constanttimeequal({1, 2}, {1, 2, 3}));
  EXPECT_TRUE(constanttimeequal({}, {}));
}

TEST(Verifier, FormatAndFreshSalt) {
  std::wstring first = makeverifier(L"Tajne heslo");
  std::wstring second = makeverifier(L"Tajne heslo");
  EXPECT_NE(first, second);
  EXPECT_TRUE(verifypassword(L"Tajne heslo", first));
  EXPECT_TRUE(verifypassword(L"Tajne heslo", second));
  auto parsed = parseverifier(first);
  ASSERT_TRUE(parsed);
  EXPECT_GE(parsed->iterations, 600000u);
  EXPECT_EQ(parsed->iterations, verifieriterations);
  EXPECT_EQ(parsed->salt.size(), 16u);
  EXPECT_EQ(parsed->digest.size(), 32u);
  EXPECT_EQ(first.rfind(L"$pbkdf2-sha256$i=600000$", 0), 0u) << first;
  EXPECT_EQ(verifiertext(*parsed), first);
}

TEST(Verifier, PasswordExactlyAsTyped) {
  const std::vector<std::uint8_t> salt(16, 7);
  const std::wstring stored = makeverifier(L" Heslo ", salt, 1000);
  EXPECT_TRUE(verifypassword(L" Heslo ", stored));
  for (const wchar_t* wrong : {L"Heslo", L" heslo ", L" HESLO ", L" Heslo", L"", L" Heslo  "})
    EXPECT_FALSE(verifypassword(wrong, stored)) << wrong;
}

TEST(Verifier, EmptyStoredTextAcceptsOnlyTheEmptyPassword) {
  EXPECT_TRUE(verifypassword(L"", L""));
  EXPECT_FALSE(verifypassword(L" ", L""));
  EXPECT_FALSE(verifypassword(L"x", L""));
  // A real verifier of the empty password is not the same as no verifier, but
  // accepts the same.
  const std::wstring empty = makeverifier(L"", std::vector<std::uint8_t>(16, 1), 1000);
  EXPECT_TRUE(verifypassword(L"", empty));
  EXPECT_FALSE(verifypassword(L" ", empty));
}

TEST(Verifier, TextThatDoesNotParseVerifiesNothing) {
  const std::wstring good = makeverifier(L"abc", std::vector<std::uint8_t>(16, 9), 1000);
  ASSERT_TRUE(verifypassword(L"abc", good));
  auto parsed = *parseverifier(good);
  const std::wstring salt = base64encode(parsed.salt);
  const std::wstring digest = base64encode(parsed.digest);
  const std::wstring bad[] = {
      L"abc",                                                       // a password stored in the clear
      L" " + good,                                                  // blanks around
      good + L" ",
      L"$pbkdf2-sha1$i=1000$" + salt + L"$" + digest,               // another function
      L"$pbkdf2-sha256$i=0$" + salt + L"$" + digest,                // no cost
      L"$pbkdf2-sha256$i=01000$" + salt + L"$" + digest,            // leading zero
      L"$pbkdf2-sha256$i=-1000$" + salt + L"$" + digest,
      L"$pbkdf2-sha256$i=1000x$" + salt + L"$" + digest,
      L"$pbkdf2-sha256$i=99999999999$" + salt + L"$" + digest,      // overflow
      L"$pbkdf2-sha256$i=20000001$" + salt + L"$" + digest,         // would stall the unlock
      L"$pbkdf2-sha256$1000$" + salt + L"$" + digest,
      L"$pbkdf2-sha256$i=1000$" + salt.substr(4) + L"$" + digest,   // short salt
      L"$pbkdf2-sha256$i=1000$" + salt + L"$" + digest.substr(4),   // short digest
      L"$pbkdf2-sha256$i=1000$" + salt + L"$" + digest + L"$",
      L"pbkdf2-sha256$i=1000$" + salt + L"$" + digest,
      L"$pbkdf2-sha256$i=1000$" + salt + L"$$" + digest,
      L"$$$$",
      L"$",
  };
  for (const auto& text : bad) {
    EXPECT_EQ(parseverifier(text), std::nullopt) << text;
    EXPECT_FALSE(verifypassword(L"abc", text)) << text;
    EXPECT_FALSE(verifypassword(L"", text)) << text;
  }
}

TEST(Verifier, RefusesAnUnusableSaltOrCost) {
  EXPECT_THROW(makeverifier(L"x", std::vector<std::uint8_t>(8, 1), 1000), verifiererror);
  EXPECT_THROW(makeverifier(L"x", std::vector<std::uint8_t>(16, 1), 0), verifiererror);
}

// Verifiers made once by the Windows build and once natively: each build must
// accept both, or a setup could store a password its client never accepts.
TEST(Verifier, AcceptsVerifiersOfBothBuilds) {
  for (const auto& made : testdata::crossverifiers) {
    EXPECT_TRUE(verifypassword(testdata::crosspassword, made.verifier)) << made.build;
    EXPECT_FALSE(verifypassword(testdata::crosspassword + std::wstring(L"x"), made.verifier)) << made.build;
  }
}

TEST(Verifier, NonAsciiPasswordsUseUtf8) {
  // PBKDF2 over the UTF-8 bytes: the same digest as the byte-level primitive.
  const std::vector<std::uint8_t> salt(16, 3);
  auto parsed = *parseverifier(makeverifier(L"\u0159\u00ed", salt, 1000));
  std::vector<std::uint8_t> out(32);
  ASSERT_TRUE(pbkdf2sha256("\xc5\x99\xc3\xad", salt, 1000, out.data(), out.size()));
  EXPECT_EQ(parsed.digest, out);
}

}  // namespace
}  // namespace kestrova
