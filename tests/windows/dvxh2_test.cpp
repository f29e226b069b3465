#include "foundation/dvxh2.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// The codec must give the same digits in the Windows build as natively:
// client, service and setup exchange them.
TEST(WindowsCodec, SameDigitsAsNative) {
  EXPECT_EQ(scramble(L"abc", L"A"), L"27252B");
  EXPECT_EQ(unscramble(L"27252B", L"A"), L"abc");
  EXPECT_EQ(exchangekeytext(-1), L"80000001");
  EXPECT_EQ(drawexchangekey().size(), 8u);
}

}  // namespace
}  // namespace kestrova
