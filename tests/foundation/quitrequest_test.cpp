#include "foundation/quitrequest.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrova {
namespace {

TEST(Quitcheck, PairsMatchOnlyThemselves) {
  for (std::uint32_t value : {0u, 1u, 12345u, 2000000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    const std::uint32_t check = quitcheck(value);
    EXPECT_TRUE(isquitrequest(value, check)) << value;
    EXPECT_FALSE(isquitrequest(value, check ^ 1u)) << value;
    EXPECT_FALSE(isquitrequest(value ^ 1u, check)) << value;
    EXPECT_FALSE(isquitrequest(value, value)) << value;
    // Parameters beyond 32 bits are not the pair, whatever their low half.
    EXPECT_FALSE(isquitrequest(value | 0x100000000ull, check)) << value;
    EXPECT_FALSE(isquitrequest(value, check | 0x100000000ull)) << value;
    // A check value that went through a signed 32-bit LPARAM is the same value.
    const bool negative = (check & 0x80000000u) != 0;
    EXPECT_EQ(isquitrequest(value, check | 0xFFFFFFFF00000000ull), negative) << value;
  }
  EXPECT_FALSE(isquitrequest(0, 0));
}

TEST(Quitcheck, MixesEveryInput) {
  std::set<std::uint32_t> seen;
  for (std::uint32_t value = 0x1000; value < 0x11000; ++value) {
    EXPECT_NE(quitcheck(value), value);
    seen.insert(quitcheck(value));
  }
  EXPECT_EQ(seen.size(), 0x10000u);
  // Neighbouring inputs differ in many bits.
  EXPECT_GE(__builtin_popcount(quitcheck(1000) ^ quitcheck(1001)), 8);
}

TEST(Quitcheck, StaysTheSameAcrossReleases) {
  // A setup of one release must be able to close the client of another.
  EXPECT_EQ(quitcheck(0u), 0x38EFFD91u);
  EXPECT_EQ(quitcheck(2000000u), 0xBB94E9C6u);
}

}  // namespace
}  // namespace kestrova
