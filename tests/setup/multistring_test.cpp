#include "setup/multistring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MultiString, Split) {
  using namespace std::string_literals;
  EXPECT_THAT(splitmultistring(u"a\0b\0\0"s), ElementsAre(L"a", L"b"));
  EXPECT_THAT(splitmultistring(u"\0"s), IsEmpty());
  EXPECT_THAT(splitmultistring(u""s), IsEmpty());
  EXPECT_THAT(splitmultistring(u"a\0\0b\0\0"s), ElementsAre(L"a", L"", L"b"));
  EXPECT_THAT(splitmultistring(u"a\0b"s), ElementsAre(L"a", L"b"));
  EXPECT_EQ(joinmultistring({L"x", L"", L"yz"}), u"x\0\0yz\0\0"s);
  EXPECT_EQ(joinmultistring({}), u"\0"s);
  EXPECT_THAT(splitmultistring(joinmultistring({L"x", L"", L"y", L""})), ElementsAre(L"x", L"", L"y", L""));
}

TEST(PendingDeletes, RemovesEveryDeletionOfThePathOnly) {
  std::vector<std::wstring> list = {L"\\??\\C:\\W\\K\\setup.exe", L"",
                                    L"\\??\\C:\\W\\K\\setup.exe", L"",
                                    L"\\??\\C:\\W\\K\\setup.exe", L"\\??\\C:\\other.exe",
                                    L"C:\\W\\K\\setup.exe", L"",
                                    L"\\??\\c:\\w\\k\\setup.exe", L""};
  EXPECT_TRUE(removependingdeletes(list, L"C:\\W\\K\\setup.exe"));
  EXPECT_THAT(list, ElementsAre(L"\\??\\C:\\W\\K\\setup.exe", L"\\??\\C:\\other.exe", L"\\??\\c:\\w\\k\\setup.exe", L""));
  EXPECT_FALSE(removependingdeletes(list, L"C:\\W\\K\\setup.exe"));
  std::vector<std::wstring> odd = {L"\\??\\C:\\a", L"", L"\\??\\C:\\a"};
  EXPECT_TRUE(removependingdeletes(odd, L"C:\\a"));
  EXPECT_THAT(odd, ElementsAre(L"\\??\\C:\\a"));
}

}  // namespace
}  // namespace kestrova
