#include "foundation/dvlogfile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/dvtext.h"
#include "windows/support/wintemp.h"

namespace kestrova {
namespace {

using testing::czechfolder;
using testing::pathexists;
using testing::readwholefile;
using testing::wintempfolder;
using testing::writewholefile;

std::wstring userdate(const SYSTEMTIME& st) {
  wchar_t buffer[128];
  const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, 128, nullptr);
  return n > 0 ? std::wstring(buffer, n - 1) : L"?";
}

std::wstring usertime(const SYSTEMTIME& st) {
  wchar_t buffer[128];
  const int n = GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, buffer, 128);
  return n > 0 ? std::wstring(buffer, n - 1) : L"?";
}

class WinLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    setlogstampformatter([] { return std::wstring(L"STAMP"); });
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  }
  void TearDown() override { setlogstampformatter(nullptr); }
  wintempfolder temp;
  std::wstring folder = temp.file(czechfolder);
  std::wstring file = folder + L"\\kestrova.err";
};

TEST_F(WinLogFile, WritesIntoAFolderWithCzechLetters) {
  ASSERT_TRUE(logentry(file, L"Nelze otev\u0159\u00EDt", 102400));
  ASSERT_TRUE(logline(file, L""));
  EXPECT_EQ(readwholefile(file), "STAMP\r\nNelze otev\xC5\x99\xC3\xADt\r\n\r\n\r\n");
  // A Czech file name too.
  const std::wstring czechname = folder + L"\\z\u00E1znam.log";
  ASSERT_TRUE(logline(czechname, L"x"));
  EXPECT_EQ(readwholefile(czechname), "x\r\n");
}

TEST_F(WinLogFile, MissingFolderCreatesNothing) {
  const std::wstring missing = folder + L"\\chyb\u00ED";
  EXPECT_FALSE(logentry(missing + L"\\kestrova.err", L"x", 102400));
  EXPECT_FALSE(pathexists(missing));
  EXPECT_FALSE(logline(folder, L"x"));  // a folder, not a file
}

TEST_F(WinLogFile, TrimsAsTheWorkedExampleSays) {
  std::string old;
  for (int i = 0; i < 2040; ++i) old += std::string(48, static_cast<char>('a' + i % 26)) + "\r\n";
  writewholefile(file, old);
  ASSERT_TRUE(appendlog(file, std::wstring(598, L'e'), 102400, false, false));
  const std::string now = readwholefile(file);
  EXPECT_EQ(now.size(), 102350u);
  EXPECT_EQ(now, old.substr(250) + std::string(598, 'e') + "\r\n");

  ASSERT_TRUE(appendlog(file, std::wstring(149998, L'z'), 102400, false, false));
  EXPECT_EQ(readwholefile(file), std::string(149998, 'z') + "\r\n");
}

TEST_F(WinLogFile, WaitsForAnotherWriterButNotForReaders) {
  writewholefile(file, "");
  HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(logline(file, L"while read"));
  CloseHandle(reader);

  HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  std::thread release([writer] {
    Sleep(150);
    SetFilePointer(writer, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(writer, "other\r\n", 7, &written, nullptr);
    CloseHandle(writer);
  });
  EXPECT_TRUE(logline(file, L"after"));
  release.join();
  EXPECT_EQ(readwholefile(file), "while read\r\nother\r\nafter\r\n");
}

TEST_F(WinLogFile, GivesUpOnAFileHeldTooLong) {
  writewholefile(file, "kept\r\n");
  HANDLE holder = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(logline(file, L"x"));
  CloseHandle(holder);
  EXPECT_EQ(readwholefile(file), "kept\r\n");
}

TEST_F(WinLogFile, ConcurrentWritersKeepEveryEntry) {
  constexpr int writers = 6, entries = 40;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w)
    threads.emplace_back([&, w] {
      for (int i = 0; i < entries; ++i)
        if (!logline(file, L"writer " + std::to_wstring(w) + L" entry " + std::to_wstring(i))) ++failures;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  const std::string content = readwholefile(file);
  for (int w = 0; w < writers; ++w)
    for (int i = 0; i < entries; ++i) {
      const std::string line = "writer " + std::to_string(w) + " entry " + std::to_string(i) + "\r\n";
      EXPECT_NE(content.find(line), std::string::npos) << line;
    }
  std::size_t lines = 0;
  for (std::size_t p = content.find("\r\n"); p != std::string::npos; p = content.find("\r\n", p + 2)) ++lines;
  EXPECT_EQ(lines, static_cast<std::size_t>(writers * entries));
}

TEST(WinLogStamp, UsersShortDateAndLongTime) {
  SYSTEMTIME st{};
  st.wYear = 2011, st.wMonth = 3, st.wDay = 5;
  EXPECT_EQ(regionalstamp({2011, 3, 5, 0, 0, 0, 0}), userdate(st));
  st.wHour = 14, st.wMinute = 7, st.wSecond = 9;
  EXPECT_EQ(regionalstamp({2011, 3, 5, 14, 7, 9, 0}), userdate(st) + L" " + usertime(st));
  st.wHour = 0, st.wMinute = 0, st.wSecond = 1;
  EXPECT_EQ(regionalstamp({2011, 3, 5, 0, 0, 1, 0}), userdate(st) + L" " + usertime(st));
}

TEST(WinLogStamp, EntriesCarryTheCurrentRegionalStamp) {
  setlogstampformatter(nullptr);
  wintempfolder temp;
  const std::wstring file = temp.file(L"kestrova.err");
  for (int attempt = 0; attempt < 5; ++attempt) {
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    ASSERT_TRUE(logentry(file, L"x", 102400));
    GetLocalTime(&after);
    const bool midnightsecond = !before.wHour && !before.wMinute && !before.wSecond;
    if (before.wSecond != after.wSecond || before.wMinute != after.wMinute || midnightsecond) {
      DeleteFileW(file.c_str());
      continue;
    }
    before.wMilliseconds = 0;
    const std::wstring stamp = userdate(before) + L" " + usertime(before);
    EXPECT_EQ(readwholefile(file), toutf8(stamp) + "\r\nx\r\n\r\n");
    return;
  }
  FAIL() << "the clock never held still for one second";
}

}  // namespace
}  // namespace kestrova
