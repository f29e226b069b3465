#include "foundation/DvUtils.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(ShortVersion, UpToTheSecondDot) {
  const struct {
    const wchar_t* version;
    const wchar_t* expected;
  } cases[] = {
      {L"1.0.0.0", L"1.0"}, {L"12.34.5", L"12.34"}, {L"7", L"7"}, {L"7.1", L"7.1"}, {L"", L""}, {L"..", L"."},
  };
  for (const auto& c : cases) EXPECT_EQ(shortversion(c.version), c.expected) << c.version;
}

// The values ExitWindowsEx takes; a wrong one ends the session the wrong way.
TEST(ExitWindowsFlags, ExactFlagsOfEachAction) {
  EXPECT_EQ(exitwindowsflags(exitaction::logoff, false), 0u);
  EXPECT_EQ(exitwindowsflags(exitaction::logoff, true), 4u);
  EXPECT_EQ(exitwindowsflags(exitaction::reboot, false), 2u);
  EXPECT_EQ(exitwindowsflags(exitaction::reboot, true), 6u);
  EXPECT_EQ(exitwindowsflags(exitaction::poweroff, false), 9u);
  EXPECT_EQ(exitwindowsflags(exitaction::poweroff, true), 13u);
}

}  // namespace
}  // namespace kestrova
