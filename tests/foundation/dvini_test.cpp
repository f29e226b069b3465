#include "foundation/dvini.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "foundation/dvtext.h"
#include "foundation/support/tempfolder.h"

namespace kestrova {
namespace {

using testing::readbytes;
using testing::tempfolder;
using testing::writebytes;

constexpr tdatetime march5of2011 = 40607;

TEST(IniLines, SplitAndJoin) {
  struct Case {
    std::wstring line, key, value;
  };
  const Case cases[] = {
      {L"  remaindertime  =  5 ", L"REMAINDERTIME", L"5"},
      {L"Wallpaper=C:\\pics\\a=b.bmp", L"WALLPAPER", L"C:\\pics\\a=b.bmp"},
      {L"  [Section]  ", L"", L"[Section]"},
      {L";comment=1", L";COMMENT", L"1"},
      {L"\u0159\u00EDzen\u00ED=x", L"\u0159\u00EDZEN\u00ED", L"x"},  // only a-z change case
      {L"=value", L"", L"value"},
      {L"key=", L"KEY", L""},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    std::wstring key, value;
    splitline(c.line, key, value);
    EXPECT_EQ(key, c.key) << toutf8(c.line);
    EXPECT_EQ(value, c.value);
  }
  EXPECT_EQ(joinline(L" Limit ", L" 7 "), L"Limit=7");
  EXPECT_EQ(joinline(L"Msg", L"two\r\nlines\rand\nmore"), L"Msg=two lines and more");
}

TEST(IniLookup, KeysNormaliseAndFirstLineWins) {
  tini ini = tini::Create(L"[Kestrova]\r\n  remaindertime = 5\r\nShutdown=False\r\nSHUTDOWN=True\r\nno equals here ");
  EXPECT_EQ(ini.readinteger(L"RemainderTime"), 5);
  EXPECT_EQ(ini.readinteger(L"  REMAINDERTIME "), 5);
  EXPECT_EQ(ini.readstring(L"Shutdown"), L"False");
  // The empty key finds the first line without "=".
  EXPECT_EQ(ini.readstring(L""), L"[Kestrova]");
  EXPECT_EQ(ini.readstring(L"   "), L"[Kestrova]");
  EXPECT_EQ(ini.readstring(L"[Kestrova]", L"none"), L"none");
  EXPECT_EQ(ini.readstring(L"no equals here", L"none"), L"none");

  ini.writestring(L"shutdown", L"True");
  EXPECT_EQ(ini.lines()[2], L"shutdown=True");
  EXPECT_EQ(ini.lines()[3], L"SHUTDOWN=True");
  ini.deletekey(L"Shutdown");
  EXPECT_EQ(ini.lines(), (std::vector<std::wstring>{L"[Kestrova]", L"  remaindertime = 5", L"no equals here "}));
  ini.writestring(L"  Limit ", L" 7 ");
  EXPECT_EQ(ini.lines().back(), L"Limit=7");
  ini.clear();
  EXPECT_TRUE(ini.lines().empty());
}

TEST(IniRead, MissingKeysGiveDefaults) {
  const tini ini = tini::Create(L"");
  EXPECT_EQ(ini.readstring(L"x"), L"");
  EXPECT_EQ(ini.readstring(L"x", L"d"), L"d");
  EXPECT_FALSE(ini.readboolean(L"x"));
  EXPECT_TRUE(ini.readboolean(L"x", true));
  EXPECT_EQ(ini.readinteger(L"x"), 0);
  EXPECT_EQ(ini.readinteger(L"x", 30), 30);
  EXPECT_EQ(ini.readfloat(L"x"), 0);
  EXPECT_EQ(ini.readfloat(L"x", 2.5L), 2.5L);
  EXPECT_EQ(ini.readcurrency(L"x", 7), 7);
  EXPECT_EQ(ini.readdate(L"x", 1.0), 1.0);
  EXPECT_EQ(ini.readtime(L"x", 0.5), 0.5);
  EXPECT_EQ(ini.readdatetime(L"x", 2.5), 2.5);
}

TEST(IniRead, Booleans) {
  const tini ini = tini::Create(L"a=true\nb=FALSE\nc=yes\nd=1\ne= True \nf=Truee");
  EXPECT_TRUE(ini.readboolean(L"a", false));
  EXPECT_FALSE(ini.readboolean(L"b", true));
  EXPECT_TRUE(ini.readboolean(L"c", true));
  EXPECT_FALSE(ini.readboolean(L"c", false));
  EXPECT_TRUE(ini.readboolean(L"d", true));
  EXPECT_TRUE(ini.readboolean(L"e", false));
  EXPECT_FALSE(ini.readboolean(L"f", false));
}

TEST(IniRead, Integers) {
  struct Case {
    const wchar_t* text;
    bool ok;
    std::int32_t value;
  };
  const Case cases[] = {
      {L"5", true, 5},
      {L"-17", true, -17},
      {L"+17", true, 17},
      {L"007", true, 7},
      {L"2147483647", true, 2147483647},
      {L"-2147483648", true, INT32_MIN},
      {L"2147483648", false, 0},
      {L"-2147483649", false, 0},
      {L"$FF", true, 255},
      {L"$ff", true, 255},
      {L"x1F", true, 31},
      {L"X1f", true, 31},
      {L"0x10", true, 16},
      {L"0X10", true, 16},
      {L"-$10", true, -16},
      {L"$FFFFFFFF", true, -1},
      {L"$80000000", true, INT32_MIN},
      {L"$100000000", false, 0},
      {L"12a", false, 0},
      {L"$", false, 0},
      {L"0x", false, 0},
      {L"-", false, 0},
      {L"", false, 0},
      {L"1 2", false, 0},
      {L"1,000", false, 0},
      {L"1.0", false, 0},
      {L"$G", false, 0},
      {L"\uFF11", false, 0},  // a full-width digit is not a digit
  };
  for (const Case& c : cases) {
    std::int32_t value = 12345;
    EXPECT_EQ(texttointeger(c.text, value), c.ok) << toutf8(c.text);
    if (c.ok) {
      EXPECT_EQ(value, c.value) << toutf8(c.text);
    }
    const tini ini = tini::Create(std::wstring(L"k=") + c.text);
    EXPECT_EQ(ini.readinteger(L"k", 99), c.ok ? c.value : 99) << toutf8(c.text);
  }
}

TEST(IniRead, Floats) {
  struct Case {
    const wchar_t* text;
    bool ok;
    long double value;
  };
  const Case cases[] = {
      {L"1.5", true, 1.5L},
      {L"-0.25", true, -0.25L},
      {L"+3", true, 3},
      {L"1.", true, 1},
      {L".5", true, 0.5L},
      {L"1e3", true, 1000},
      {L"1.5E-2", true, 0.015L},
      {L"2E+2", true, 200},
      {L"0.1000000000000000000000", true, 0.1L},  // trailing zeros do not cost precision
      {L"1,5", false, 0},
      {L"1,000.5", false, 0},
      {L"1.5.2", false, 0},
      {L"e5", false, 0},
      {L"1e", false, 0},
      {L".", false, 0},
      {L"", false, 0},
      {L"inf", false, 0},
      {L"nan", false, 0},
      {L"0x10", false, 0},
      {L"1e99999", false, 0},
  };
  for (const Case& c : cases) {
    long double value = 42;
    EXPECT_EQ(texttofloat(c.text, value), c.ok) << toutf8(c.text);
    if (c.ok) {
      EXPECT_EQ(value, c.value) << toutf8(c.text);
    }
    const tini ini = tini::Create(std::wstring(L"k=") + c.text);
    EXPECT_EQ(ini.readfloat(L"k", 99), c.ok ? c.value : 99) << toutf8(c.text);
  }
}

TEST(IniRead, FloatsBeyondDoubleRange) {
  // Extended precision reaches that far; the last digits may differ.
  long double value = 0;
  ASSERT_TRUE(texttofloat(L"1e4000", value));
  EXPECT_NEAR(static_cast<double>(value / 1e4000L), 1.0, 1e-15);
  ASSERT_TRUE(texttofloat(L"-2.5e-4000", value));
  EXPECT_NEAR(static_cast<double>(value / -2.5e-4000L), 1.0, 1e-15);
  EXPECT_EQ(floattotext(1e4000L), L"1E4000");
  EXPECT_EQ(floattotext(-2.5e-4000L), L"-2.5E-4000");
  EXPECT_FALSE(texttofloat(L"1e5000", value));
  ASSERT_TRUE(texttofloat(L"1e-6000", value));
  EXPECT_EQ(value, 0);
}

TEST(IniRead, FloatsIgnoreTheProcessLocale) {
  // Whatever the C library's numeric locale, "." is the separator.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  for (const char* name : {"cs_CZ.UTF-8", "de_DE.UTF-8", "Czech_Czechia.1250", "Czech"}) {
    if (!std::setlocale(LC_NUMERIC, name)) continue;
    long double value = 0;
    EXPECT_TRUE(texttofloat(L"1.5", value)) << name;
    EXPECT_EQ(value, 1.5L) << name;
    EXPECT_FALSE(texttofloat(L"1,5", value)) << name;
    EXPECT_EQ(floattotext(1.5L), L"1.5") << name;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(IniRead, Currency) {
  struct Case {
    const wchar_t* text;
    bool ok;
    tcurrency value;
  };
  const Case cases[] = {
      {L"1.5", true, 15000},
      {L"-1.23456", true, -12346},
      {L"0.00005", true, 0},  // half to even
      {L"0.00015", true, 2},
      {L"0.00025", true, 2},
      {L"0.000251", true, 3},
      {L"1e3", true, 10000000},
      {L"25E-4", true, 25},
      {L"0.0000000000000000000001", true, 0},
      {L"0e999999", true, 0},
      {L"1.5E-56888888888888885", true, 0},  // once built a string of a hundred million zeros
      {L"0.00004999", true, 0},
      {L"922337203685477.5807", true, INT64_MAX},
      {L"-922337203685477.5808", true, INT64_MIN},
      {L"922337203685477.5808", false, 0},
      {L"1e15", false, 0},
      {L"1,5", false, 0},
      {L"abc", false, 0},
  };
  for (const Case& c : cases) {
    tcurrency value = 42;
    EXPECT_EQ(texttocurrency(c.text, value), c.ok) << toutf8(c.text);
    if (c.ok) {
      EXPECT_EQ(value, c.value) << toutf8(c.text);
    }
    const tini ini = tini::Create(std::wstring(L"k=") + c.text);
    EXPECT_EQ(ini.readcurrency(L"k", 99), c.ok ? c.value : 99) << toutf8(c.text);
  }
}

TEST(IniRead, DatesMonthFirst) {
  struct Case {
    const wchar_t* text;
    bool ok;
    tdatetime value;
  };
  const Case cases[] = {
      {L"12/31/2011", true, 40908},
      {L"3/5/2011", true, march5of2011},
      {L"03/05/2011", true, march5of2011},
      {L"1/1/2000", true, 36526},
      {L"12/30/1899", true, 0},
      {L"1/1/1", true, 36892},  // one-digit year: the window gives 2001
      {L"1/1/0001", true, -693593},
      {L"12/31/9999", true, 2958465},
      {L"2/29/2012", true, 40968},
      {L"2/29/2011", false, 0},
      {L"31/12/2011", false, 0},
      {L"0/1/2011", false, 0},
      {L"1/0/2011", false, 0},
      {L"1/1/0000", false, 0},
      {L"1/1/10000", false, 0},
      {L"12-31-2011", false, 0},
      {L"12/31", false, 0},
      {L"12/31/2011/1", false, 0},
      {L"12/31/2011 ", false, 0},
      {L"", false, 0},
  };
  for (const Case& c : cases) {
    tdatetime value = 42;
    EXPECT_EQ(texttodate(c.text, value, 2026), c.ok) << toutf8(c.text);
    if (c.ok) {
      EXPECT_EQ(value, c.value) << toutf8(c.text);
    }
  }
  const tini ini = tini::Create(L"a=12/31/2011\nb=31/12/2011");
  EXPECT_EQ(ini.readdate(L"a"), 40908);
  EXPECT_EQ(ini.readdate(L"b", -5), -5);
}

TEST(IniRead, TwoDigitYearWindow) {
  // From 50 years before to 49 years after the current year.
  EXPECT_EQ(windowyear(11, 2026), 2011);
  EXPECT_EQ(windowyear(75, 2026), 2075);
  EXPECT_EQ(windowyear(76, 2026), 1976);
  EXPECT_EQ(windowyear(99, 2026), 1999);
  EXPECT_EQ(windowyear(0, 2026), 2000);
  EXPECT_EQ(windowyear(50, 2000), 1950);
  EXPECT_EQ(windowyear(49, 2000), 2049);
  tdatetime value = 0;
  ASSERT_TRUE(texttodate(L"12/31/11", value, 2026));
  EXPECT_EQ(value, 40908);
  // A three-digit year is taken as it stands.
  ASSERT_TRUE(texttodate(L"1/1/011", value, 2026));
  EXPECT_LT(value, -600000);
  // Readers use the current year: 49 years ahead is still ahead.
  const int ahead = (currentyear() + 49) % 100;
  const tini ini = tini::Create(L"d=1/1/" + std::to_wstring(ahead));
  tdatetime expected = 0;
  ASSERT_TRUE(encodedate(currentyear() + 49, 1, 1, expected));
  EXPECT_EQ(ini.readdate(L"d"), expected);
}

TEST(IniRead, Times) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int seconds;
  };
  const Case cases[] = {
      {L"14:07:09", true, 14 * 3600 + 7 * 60 + 9},
      {L"0:00:00", true, 0},
      {L"23:59:59", true, 86399},
      {L"6:30", true, 6 * 3600 + 1800},
      {L"2:07 pm", true, 14 * 3600 + 7 * 60},
      {L"2:07PM", true, 14 * 3600 + 7 * 60},
      {L"12:00 am", true, 0},
      {L"12:30 pm", true, 12 * 3600 + 1800},
      {L"am 9:30", true, 9 * 3600 + 1800},
      {L"5 pm", true, 17 * 3600},
      {L"5", false, 0},
      {L"24:00", false, 0},
      {L"13:00 pm", false, 0},
      {L"1:60", false, 0},
      {L"1:00:60", false, 0},
      {L"1.30", false, 0},
      {L"1:", false, 0},
      {L"pm", false, 0},
      {L"", false, 0},
  };
  for (const Case& c : cases) {
    tdatetime value = 42;
    EXPECT_EQ(texttotime(c.text, value), c.ok) << toutf8(c.text);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.seconds / 86400.0) << toutf8(c.text);
    }
    const tini ini = tini::Create(std::wstring(L"k=") + c.text);
    EXPECT_DOUBLE_EQ(ini.readtime(L"k", 9), c.ok ? c.seconds / 86400.0 : 9) << toutf8(c.text);
  }
}

TEST(IniRead, DateTimes) {
  tdatetime value = 0;
  ASSERT_TRUE(texttodatetime(L"3/5/2011 14:07:09", value, 2026));
  EXPECT_DOUBLE_EQ(value, march5of2011 + (14 * 3600 + 7 * 60 + 9) / 86400.0);
  ASSERT_TRUE(texttodatetime(L"3/5/2011", value, 2026));
  EXPECT_EQ(value, march5of2011);
  ASSERT_TRUE(texttodatetime(L"3/5/2011 2:00 pm", value, 2026));
  EXPECT_DOUBLE_EQ(value, march5of2011 + 14 / 24.0);
  // Before 1899 the time is counted away from zero, as the day is.
  ASSERT_TRUE(texttodatetime(L"12/29/1899 6:00:00", value, 2026));
  EXPECT_DOUBLE_EQ(value, -1.25);
  EXPECT_FALSE(texttodatetime(L"3/5/2011 x", value, 2026));
  EXPECT_FALSE(texttodatetime(L"14:07:09", value, 2026));
  EXPECT_FALSE(texttodatetime(L"3/5/2011 25:00", value, 2026));
}

TEST(IniWrite, TextForms) {
  tini ini = tini::Create(L"");
  ini.writeboolean(L"b1", true);
  ini.writeboolean(L"b0", false);
  ini.writeinteger(L"i", -2147483647 - 1);
  ini.writefloat(L"f", 0.1L);
  ini.writecurrency(L"c", -12345);
  ini.writedate(L"d", march5of2011 + 0.75);
  ini.writetime(L"t", march5of2011 + 0.75);
  ini.writedatetime(L"dt", march5of2011 + 0.75);
  ini.writedatetime(L"midnight", march5of2011);
  ini.writedatetime(L"bad", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(ini.lines(), (std::vector<std::wstring>{L"b1=True", L"b0=False", L"i=-2147483648", L"f=0.1", L"c=-1.2345",
                                                    L"d=3/5/2011", L"t=18:00:00", L"dt=3/5/2011 18:00:00",
                                                    L"midnight=3/5/2011", L"bad="}));
  // Each reads back as written.
  EXPECT_TRUE(ini.readboolean(L"b1"));
  EXPECT_EQ(ini.readinteger(L"i"), INT32_MIN);
  EXPECT_EQ(ini.readfloat(L"f"), 0.1L);
  EXPECT_EQ(ini.readcurrency(L"c"), -12345);
  EXPECT_EQ(ini.readdate(L"d"), march5of2011);
  EXPECT_DOUBLE_EQ(ini.readtime(L"t"), 0.75);
  EXPECT_DOUBLE_EQ(ini.readdatetime(L"dt"), march5of2011 + 0.75);
  EXPECT_EQ(ini.readdatetime(L"bad", -3), -3);
}

TEST(IniWrite, FloatText) {
  struct Case {
    long double value;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, L"0"},
      {-0.0L, L"0"},
      {1.5L, L"1.5"},
      {-2, L"-2"},
      {100, L"100"},
      {0.1L, L"0.1"},
      {1.0L / 3, L"0.333333333333333"},
      {2.0L / 3, L"0.666666666666667"},
      {999999999999999.0L, L"999999999999999"},
      {1e15L, L"1E15"},
      {123456789012345678.0L, L"1.23456789012346E17"},
      {0.0001L, L"0.0001"},
      {0.00012345L, L"0.00012345"},
      {0.00001L, L"1E-5"},
      {-1.5e-7L, L"-1.5E-7"},
      {1e300L, L"1E300"},
      {std::numeric_limits<long double>::quiet_NaN(), L"NAN"},
      {std::numeric_limits<long double>::infinity(), L"INF"},
      {-std::numeric_limits<long double>::infinity(), L"-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(floattotext(c.value), c.text) << toutf8(c.text);
}

TEST(IniWrite, CurrencyAndDateText) {
  EXPECT_EQ(currencytotext(0), L"0");
  EXPECT_EQ(currencytotext(15000), L"1.5");
  EXPECT_EQ(currencytotext(10000), L"1");
  EXPECT_EQ(currencytotext(-1), L"-0.0001");
  EXPECT_EQ(currencytotext(INT64_MAX), L"922337203685477.5807");
  EXPECT_EQ(currencytotext(INT64_MIN), L"-922337203685477.5808");

  EXPECT_EQ(datetotext(0), L"12/30/1899");
  EXPECT_EQ(datetotext(-693593), L"1/1/0001");
  EXPECT_EQ(datetotext(2958465), L"12/31/9999");
  EXPECT_EQ(datetotext(2958466), L"");
  EXPECT_EQ(datetimetotext(-1.25), L"12/29/1899 6:00:00");
  EXPECT_EQ(timetotext(0.5 + 1.0 / 86400), L"12:00:01");
  // Rounded to the millisecond first: just before midnight is midnight.
  EXPECT_EQ(datetimetotext(march5of2011 - 1e-10), L"3/5/2011");
  EXPECT_EQ(datetimetotext(march5of2011 + 0.999 / 86400), L"3/5/2011 0:00:00");
}

TEST(IniFile, LoadsBomAndEveryLineEnd) {
  tempfolder folder;
  const std::wstring file = folder.file(L"kestrova.ini");
  writebytes(file, "\xEF\xBB\xBFWallpaper=C:\\Obr\xC3\xA1zky\\a.bmp\r\nShutdown=False\rRemainderTime=5\n\r\nlast");
  const tini ini = tini::Create(file, false);
  EXPECT_EQ(ini.filename(), file);
  EXPECT_EQ(ini.lines(), (std::vector<std::wstring>{L"Wallpaper=C:\\Obr\u00E1zky\\a.bmp", L"Shutdown=False",
                                                    L"RemainderTime=5", L"", L"last"}));
  EXPECT_EQ(ini.readstring(L"wallpaper"), L"C:\\Obr\u00E1zky\\a.bmp");
}

TEST(IniFile, SavesBomCrLfAndBlankLines) {
  tempfolder folder;
  const std::wstring file = folder.file(L"kestrova.ini");
  writebytes(file, "a=1\n\n[x]\nb=\xC5\x99");
  tini ini = tini::Create(file, false);
  ini.writeinteger(L"c", 3);
  ini.saveinifile();
  EXPECT_EQ(readbytes(file), "\xEF\xBB\xBF" "a=1\r\n\r\n[x]\r\nb=\xC5\x99\r\nc=3\r\n");
  ini.clear();
  ini.saveinifile();
  EXPECT_EQ(readbytes(file), "\xEF\xBB\xBF");
  // No leftovers of the replacing save.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST(IniFile, InvalidUtf8LoadsAsReplacementCharacters) {
  tempfolder folder;
  const std::wstring file = folder.file(L"kestrova.ini");
  writebytes(file, "Wallpaper=C:\\Obr\xE1zky\\a.bmp\r\nLimit=45\r\n");  // an ANSI file
  const tini ini = tini::Create(file, false);
  EXPECT_EQ(ini.readstring(L"Wallpaper"), L"C:\\Obr\uFFFDzky\\a.bmp");
  EXPECT_EQ(ini.readinteger(L"Limit"), 45);
}

TEST(IniFile, LineBreaksInValuesStayOnOneLine) {
  tempfolder folder;
  const std::wstring file = folder.file(L"kestrova.ini");
  tini ini = tini::Create(file, true);
  ini.writestring(L"RemainderMsg", L"Five minutes left.\r\nSave your work.");
  ini.writestring(L"Wallpaper", L"x\nPassword=injected");
  ini.saveinifile();
  const tini loaded = tini::Create(file, false);
  EXPECT_EQ(loaded.readstring(L"RemainderMsg"), L"Five minutes left. Save your work.");
  EXPECT_EQ(loaded.readstring(L"RemainderMsg"), ini.readstring(L"RemainderMsg"));
  EXPECT_EQ(loaded.readstring(L"Password", L"none"), L"none");
  EXPECT_EQ(loaded.lines().size(), 2u);
}

TEST(IniFile, CreateAndFailures) {
  tempfolder folder;
  const std::wstring missing = folder.file(L"a/b/kestrova.ini");
  EXPECT_THROW(tini::Create(missing, false), fileerror);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "a"));

  tini created = tini::Create(missing, true);
  EXPECT_TRUE(created.lines().empty());
  EXPECT_EQ(readbytes(missing), "");
  // cancreate leaves an existing file alone.
  writebytes(missing, "k=v");
  EXPECT_EQ(tini::Create(missing, true).readstring(L"k"), L"v");

  // A folder in the file's place cannot be opened or saved over.
  EXPECT_THROW(tini::Create(folder.file(L"a"), true), fileerror);
  // Saving into a folder that went away raises and leaves nothing behind.
  std::filesystem::remove_all(folder.path() / "a");
  EXPECT_THROW(created.saveinifile(), fileerror);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "a"));

  // An object made from a text saves nothing.
  tini fromtext = tini::Create(L"k=v");
  fromtext.writestring(L"x", L"y");
  EXPECT_NO_THROW(fromtext.saveinifile());
  EXPECT_TRUE(fromtext.filename().empty());
}

}  // namespace
}  // namespace kestrova
