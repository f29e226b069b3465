#pragma once
// The registry port's contract, run against the in-memory fake natively and
// against the real registry under Wine, so that the two cannot drift apart.
#include <gtest/gtest.h>

#include "foundation/dvregistry.h"

namespace kestrova::testdata {

// base: a key path under root that the caller owns; it is deleted first and
// last.
inline void checkregistrycontract(registry& reg, registryroot root, const std::wstring& base) {
  ASSERT_TRUE(reg.deletekey(root, base));
  const std::wstring sub = base + L"\\Inner\\Deeper";

  // Missing keys: read-only open fails without effect; delete of a missing key is fine.
  EXPECT_EQ(reg.openread(root, sub), nullptr);
  EXPECT_EQ(reg.openread(root, base), nullptr);
  EXPECT_TRUE(reg.deletekey(root, sub));

  {
    // Opening for values creates the key with its parents.
    auto key = reg.openwrite(root, L"\\" + sub);
    ASSERT_NE(key, nullptr);
    EXPECT_NE(reg.openread(root, base), nullptr);

    // Missing values: a string reads empty, an integer is an error, a list is empty.
    EXPECT_EQ(key->readstring(L"Nothing"), std::wstring());
    EXPECT_EQ(key->readinteger(L"Nothing"), std::nullopt);
    EXPECT_EQ(key->readmultistring(L"Nothing"), std::vector<std::wstring>());
    EXPECT_FALSE(key->valueexists(L"Nothing"));

    EXPECT_TRUE(key->writestring(L"Text", L"Kestrova \u010Desky"));
    EXPECT_TRUE(key->writestring(L"Empty", L""));
    EXPECT_TRUE(key->writestring(L"", L"unnamed"));
    EXPECT_TRUE(key->writeinteger(L"Number", -5));
    EXPECT_TRUE(key->writeinteger(L"Big", 2147483647));
    EXPECT_TRUE(key->writemultistring(L"List", {L"one", L"two \u0159"}));
    EXPECT_TRUE(key->writemultistring(L"NoItems", {}));
    EXPECT_FALSE(key->writemultistring(L"EmptyItem", {L"a", L"", L"b"}));
    EXPECT_FALSE(key->valueexists(L"EmptyItem"));

    // Values read back, names without regard to letter case.
    EXPECT_EQ(key->readstring(L"text"), L"Kestrova \u010Desky");
    EXPECT_EQ(key->readstring(L"Empty"), std::wstring());
    EXPECT_TRUE(key->valueexists(L"Empty"));
    EXPECT_EQ(key->readstring(L""), L"unnamed");
    EXPECT_EQ(key->readinteger(L"NUMBER"), -5);
    EXPECT_EQ(key->readinteger(L"Big"), 2147483647);
    EXPECT_EQ(key->readmultistring(L"List"), (std::vector<std::wstring>{L"one", L"two \u0159"}));
    EXPECT_EQ(key->readmultistring(L"NoItems"), std::vector<std::wstring>());

    // Another type where one is expected is an error of that single read.
    EXPECT_EQ(key->readinteger(L"Text"), std::nullopt);
    EXPECT_EQ(key->readstring(L"Number"), std::nullopt);
    EXPECT_EQ(key->readstring(L"List"), std::nullopt);
    EXPECT_EQ(key->readmultistring(L"Text"), std::nullopt);
    EXPECT_EQ(key->readinteger(L"List"), std::nullopt);
    EXPECT_EQ(key->readstring(L"Text"), L"Kestrova \u010Desky");

    // Overwriting changes the type.
    EXPECT_TRUE(key->writestring(L"Number", L"30"));
    EXPECT_EQ(key->readinteger(L"Number"), std::nullopt);
    EXPECT_EQ(key->readstring(L"Number"), L"30");

    EXPECT_TRUE(key->deletevalue(L"Text"));
    EXPECT_FALSE(key->valueexists(L"Text"));
    EXPECT_TRUE(key->deletevalue(L"Text"));  // already gone
  }

  // A read-only key reads but does not write.
  {
    auto key = reg.openread(root, sub);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->readinteger(L"Big"), 2147483647);
    EXPECT_FALSE(key->writestring(L"Refused", L"x"));
    EXPECT_FALSE(key->valueexists(L"Refused"));
  }

  // Opening an existing key for values keeps what it holds.
  {
    auto key = reg.openwrite(root, sub);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->readstring(L"Number"), L"30");
  }

  // The whole tree goes with its root key; parents stay.
  ASSERT_NE(reg.openwrite(root, base + L"\\Other"), nullptr);
  EXPECT_TRUE(reg.deletekey(root, base + L"\\Inner"));
  EXPECT_EQ(reg.openread(root, sub), nullptr);
  EXPECT_NE(reg.openread(root, base + L"\\Other"), nullptr);
  EXPECT_TRUE(reg.deletekey(root, base));
  EXPECT_EQ(reg.openread(root, base), nullptr);
  EXPECT_FALSE(reg.deletekey(root, L"\\"));  // never a whole root
}

}  // namespace kestrova::testdata
