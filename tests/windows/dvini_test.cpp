#include "foundation/dvini.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <clocale>

#include "foundation/dvtext.h"
#include "windows/support/wintemp.h"

namespace kestrova {
namespace {

using testing::czechfolder;
using testing::pathexists;
using testing::readwholefile;
using testing::wintempfolder;
using testing::writewholefile;

TEST(WinIni, CreatesMissingCzechFoldersAndSavesRoundTrip) {
  wintempfolder temp;
  const std::wstring folder = temp.file(czechfolder) + L"\\k\u016F\u0148";
  const std::wstring file = folder + L"\\kestrova.ini";
  EXPECT_THROW(tini::Create(file, false), fileerror);
  EXPECT_FALSE(pathexists(temp.file(czechfolder)));

  tini ini = tini::Create(file, true);
  EXPECT_TRUE(pathexists(file));
  EXPECT_EQ(readwholefile(file), "");
  ini.writestring(L"Wallpaper", folder + L"\\obr\u00E1zek=1.bmp");
  ini.writeinteger(L"RemainderTime", 5);
  ini.writefloat(L"Scale", 1.25L);
  ini.writedatetime(L"Since", 40607.75);
  ini.saveinifile();

  const std::string bytes = readwholefile(file);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_NE(bytes.find("RemainderTime=5\r\nScale=1.25\r\nSince=3/5/2011 18:00:00\r\n"), std::string::npos);

  const tini loaded = tini::Create(file, false);
  EXPECT_EQ(loaded.readstring(L"WALLPAPER"), folder + L"\\obr\u00E1zek=1.bmp");
  EXPECT_EQ(loaded.readinteger(L"remaindertime"), 5);
  EXPECT_EQ(loaded.readfloat(L"scale"), 1.25L);
  EXPECT_DOUBLE_EQ(loaded.readdatetime(L"since"), 40607.75);
}

TEST(WinIni, NumbersIgnoreRegionalSettings) {
  // A Czech C runtime locale uses a decimal comma; the file's formats do not.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  bool switched = false;
  for (const char* name : {"Czech_Czechia.1250", "Czech_Czech Republic.1250", "cs-CZ", "Czech"})
    if (std::setlocale(LC_ALL, name)) {
      switched = true;
      break;
    }
  const tini ini = tini::Create(L"f=1.5\ng=1,5\nc=2.5\nd=12/31/2011\nh=0.1\ni=1e4000");
  EXPECT_EQ(ini.readfloat(L"f"), 1.5L);
  // The nearest extended value, as the native build gives.
  EXPECT_EQ(ini.readfloat(L"h"), 0.1L);
  EXPECT_NEAR(static_cast<double>(ini.readfloat(L"i") / 1e4000L), 1.0, 1e-15);
  EXPECT_EQ(floattotext(1.0L / 3), L"0.333333333333333");
  EXPECT_EQ(floattotext(-1.5e-7L), L"-1.5E-7");
  EXPECT_EQ(floattotext(1e4000L), L"1E4000");
  EXPECT_EQ(ini.readfloat(L"g", -1), -1);
  EXPECT_EQ(ini.readcurrency(L"c"), 25000);
  EXPECT_EQ(ini.readdate(L"d"), 40908);
  EXPECT_EQ(floattotext(0.5L), L"0.5");
  std::setlocale(LC_ALL, saved.c_str());
  if (!switched) GTEST_SKIP() << "no Czech C runtime locale here; the reads ran in the default one";
}

TEST(WinIni, FailedSaveKeepsTheOldFile) {
  wintempfolder temp;
  const std::wstring file = temp.file(L"kestrova.ini");
  writewholefile(file, "Limit=30\r\n");
  tini ini = tini::Create(file, false);
  ini.writeinteger(L"Limit", 45);
  // A program holding the file without sharing it blocks the replacement.
  HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_THROW(ini.saveinifile(), fileerror);
  CloseHandle(holder);
  EXPECT_EQ(readwholefile(file), "Limit=30\r\n");
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(temp.file(L"*.tmp").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left behind: " << toutf8(found.cFileName);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  ini.saveinifile();
  EXPECT_EQ(readwholefile(file), "\xEF\xBB\xBFLimit=45\r\n");
}

}  // namespace
}  // namespace kestrova
