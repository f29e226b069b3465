#include "foundation/dvlogfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/dvtext.h"
#include "foundation/support/tempfolder.h"

namespace kestrova {
namespace {

using testing::readbytes;
using testing::tempfolder;
using testing::writebytes;

// lines of 48 characters and CR LF: 50 bytes each.
std::string fiftybytelines(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = std::to_string(i);
    line.resize(48, 'x');
    out += line + "\r\n";
  }
  return out;
}

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    setlogstampformatter([] { return std::wstring(L"3/5/2011 14:07:09"); });
  }
  void TearDown() override { setlogstampformatter(nullptr); }
  tempfolder folder;
  std::wstring file = folder.file(L"kestrova.err");
};

TEST_F(LogFile, EntryForms) {
  struct Case {
    const char* name;
    std::wstring text;
    bool timeonownline, addtime;
    std::string written;
  };
  const Case cases[] = {
      {"logentry", L"Access denied", true, true, "3/5/2011 14:07:09\r\nAccess denied\r\n\r\n"},
      {"logentry, text ending in CR LF", L"Access denied\r\n", true, true, "3/5/2011 14:07:09\r\nAccess denied\r\n\r\n"},
      {"stamp on the text's line", L"x", false, true, "3/5/2011 14:07:09  x\r\n"},
      {"blank line without stamp", L"x", true, false, "x\r\n\r\n"},
      {"logline", L"1/2/2011 9:00:00;pavel;90", false, false, "1/2/2011 9:00:00;pavel;90\r\n"},
      {"logline, empty text", L"", false, false, "\r\n"},
      {"lone LF is not a line end", L"x\n", false, false, "x\n\r\n"},
      {"UTF-8, no byte-order mark", L"P\u0159\u00EDli\u0161", false, false, "P\xC5\x99\xC3\xADli\xC5\xA1\r\n"},
  };
  for (const Case& c : cases) {
    const std::wstring name = folder.file(fromutf8(c.name) + L".log");
    ASSERT_TRUE(appendlog(name, c.text, 0, c.timeonownline, c.addtime)) << c.name;
    EXPECT_EQ(readbytes(name), c.written) << c.name;
  }
}

TEST_F(LogFile, AppendsBehindWhatIsThere) {
  writebytes(file, "old\r\n");
  ASSERT_TRUE(logline(file, L"new"));
  ASSERT_TRUE(logentry(file, L"error", 102400));
  EXPECT_EQ(readbytes(file), "old\r\nnew\r\n3/5/2011 14:07:09\r\nerror\r\n\r\n");
}

TEST_F(LogFile, LogExceptionWritesTheMessageOnly) {
  ASSERT_TRUE(logexception(file, std::runtime_error("Cannot open \xC5\x99.bmp"), 102400));
  EXPECT_EQ(readbytes(file), "3/5/2011 14:07:09\r\nCannot open \xC5\x99.bmp\r\n\r\n");
}

TEST_F(LogFile, MissingFolderCreatesNothing) {
  const std::wstring missing = folder.file(L"missing/kestrova.err");
  EXPECT_FALSE(logline(missing, L"x"));
  EXPECT_FALSE(logentry(missing, L"x", 102400));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
  EXPECT_FALSE(logline(L"", L"x"));
  // A folder in the file's place.
  std::filesystem::create_directory(folder.path() / "dir");
  EXPECT_FALSE(logline(folder.file(L"dir"), L"x"));
}

TEST_F(LogFile, TrimDropsWholeLinesUpToTheCut) {
  // 102000 bytes of 50-byte lines and a 600-byte entry under 102400: 200 bytes
  // must go; the cut moves behind the line holding byte 200, so 250 go.
  const std::string old = fiftybytelines(2040);
  ASSERT_EQ(old.size(), 102000u);
  writebytes(file, old);
  const std::wstring text(598, L'e');
  ASSERT_TRUE(appendlog(file, text, 102400, false, false));
  const std::string now = readbytes(file);
  EXPECT_EQ(now.size(), 102350u);
  EXPECT_EQ(now, old.substr(250) + std::string(598, 'e') + "\r\n");
}

TEST_F(LogFile, TrimCutsMidLineWithoutALineBreakBehindTheCut) {
  std::string old(102000, 'a');
  old.replace(50, 2, "\r\n");  // a break before the cut point does not count
  writebytes(file, old);
  ASSERT_TRUE(appendlog(file, std::wstring(598, L'e'), 102400, false, false));
  const std::string now = readbytes(file);
  EXPECT_EQ(now.size(), 102400u);
  EXPECT_EQ(now, old.substr(200) + std::string(598, 'e') + "\r\n");
}

TEST_F(LogFile, TrimDropsBlankLinesAtTheNewStart) {
  writebytes(file, "aaaa\r\n\r\n\r\nbbbb\r\n");  // 16 bytes
  // cap 20, entry 6 bytes: cut 2, inside "aaaa".
  ASSERT_TRUE(appendlog(file, L"cccc", 20, false, false));
  EXPECT_EQ(readbytes(file), "bbbb\r\ncccc\r\n");
}

TEST_F(LogFile, TrimStartsAtACrLfStraddlingTheCut) {
  // The pair that begins before the cut point is not the line end looked for.
  writebytes(file, "ab\r\ncd\r\nef\r\n");  // 12 bytes
  // cap 13, entry 4 bytes: cut 3 falls on the LF of the first line.
  ASSERT_TRUE(appendlog(file, L"gh", 13, false, false));
  EXPECT_EQ(readbytes(file), "ef\r\ngh\r\n");
}

TEST_F(LogFile, EntryLargerThanTheCapReplacesEverything) {
  writebytes(file, fiftybytelines(100));
  ASSERT_TRUE(appendlog(file, std::wstring(149998, L'z'), 102400, false, false));
  EXPECT_EQ(readbytes(file), std::string(149998, 'z') + "\r\n");
  // The same into an empty file.
  const std::wstring empty = folder.file(L"empty.log");
  ASSERT_TRUE(appendlog(empty, std::wstring(149998, L'z'), 102400, false, false));
  EXPECT_EQ(readbytes(empty).size(), 150000u);
}

TEST_F(LogFile, NoCapAtZeroOrBelow) {
  const std::string old = fiftybytelines(2048);
  for (int cap : {0, -1, -102400}) {
    writebytes(file, old);
    ASSERT_TRUE(appendlog(file, L"x", cap, false, false));
    EXPECT_EQ(readbytes(file), old + "x\r\n") << cap;
  }
}

TEST_F(LogFile, ExactlyAtTheCapIsNotTrimmed) {
  const std::string old = fiftybytelines(2047) + std::string(47, 'y') + "\r\n";  // 102399 bytes
  writebytes(file, old.substr(0, 102397));
  ASSERT_TRUE(appendlog(file, L"z", 102400, false, false));  // 102397 + 3 = 102400
  EXPECT_EQ(readbytes(file).size(), 102400u);
}

TEST_F(LogFile, CapCountsUtf8Bytes) {
  writebytes(file, fiftybytelines(2048));  // 102400 bytes, at the cap
  const std::wstring text(300, L'\u0159');  // 600 bytes in UTF-8
  ASSERT_TRUE(logentry(file, text, 102400));
  const std::string now = readbytes(file);
  const std::string entry = "3/5/2011 14:07:09\r\n" + toutf8(text) + "\r\n\r\n";
  EXPECT_LE(now.size(), 102400u);
  EXPECT_EQ(now.substr(now.size() - entry.size()), entry);
  EXPECT_EQ(now.substr(0, 2), "13");  // starts on a line start: lines 0..12 went
}

TEST(LogStamp, CFormatLeavesOutTheTimeAtExactlyMidnight) {
  const auto date = [](const tlocalmoment& m) { return std::to_wstring(m.day) + L"." + std::to_wstring(m.month) + L"."; };
  const auto time = [](const tlocalmoment& m) { return std::to_wstring(m.hour) + L"h" + std::to_wstring(m.second); };
  EXPECT_EQ(cformatstamp({2011, 3, 5, 0, 0, 0, 0}, date, time), L"5.3.");
  EXPECT_EQ(cformatstamp({2011, 3, 5, 0, 0, 0, 1}, date, time), L"5.3. 0h0");
  EXPECT_EQ(cformatstamp({2011, 3, 5, 0, 0, 1, 0}, date, time), L"5.3. 0h1");
  EXPECT_EQ(cformatstamp({2011, 3, 5, 14, 0, 0, 0}, date, time), L"5.3. 14h0");
  // The native default uses the fixed formats.
  EXPECT_EQ(regionalstamp({2011, 3, 5, 14, 7, 9, 0}), L"3/5/2011 14:07:09");
  EXPECT_EQ(regionalstamp({2011, 12, 31, 0, 0, 0, 0}), L"12/31/2011");
}

TEST(LogStamp, DefaultFormatterStampsTheCurrentMoment) {
  setlogstampformatter(nullptr);
  tempfolder folder;
  const std::wstring file = folder.file(L"x.log");
  ASSERT_TRUE(logentry(file, L"x", 0));
  const std::string written = readbytes(file);
  const std::string stamp = written.substr(0, written.find("\r\n"));
  // m/d/yyyy, optionally h:mm:ss.
  EXPECT_TRUE(stamp.find('/') != std::string::npos && stamp.size() >= 8) << stamp;
}

// In-memory file operations for the failure paths.
struct fakefile : logfile {
  std::string* content;
  bool failappend = false, failrewrite = false;
  bool size(std::int64_t& bytes) override {
    bytes = static_cast<std::int64_t>(content->size());
    return true;
  }
  bool read(char* buffer, std::size_t count) override {
    if (count > content->size()) return false;
    content->copy(buffer, count);
    return true;
  }
  bool rewrite(std::string_view head, std::string_view tail) override {
    if (failrewrite) return false;
    *content = std::string(head) + std::string(tail);
    return true;
  }
  bool append(std::string_view bytes) override {
    if (failappend) return false;
    *content += bytes;
    return true;
  }
};

TEST(LogFailures, BusyFileIsRetriedThenGivenUp) {
  std::string content;
  int calls = 0;
  const auto busytwice = [&](const std::wstring&, logopenstatus& status) -> std::unique_ptr<logfile> {
    if (++calls <= 2) {
      status = logopenstatus::busy;
      return nullptr;
    }
    status = logopenstatus::opened;
    auto f = std::make_unique<fakefile>();
    f->content = &content;
    return f;
  };
  EXPECT_TRUE(appendlog(busytwice, L"f", L"x", 0, false, false));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(content, "x\r\n");

  calls = 0;
  const auto alwaysbusy = [&](const std::wstring&, logopenstatus& status) -> std::unique_ptr<logfile> {
    ++calls;
    status = logopenstatus::busy;
    return nullptr;
  };
  EXPECT_FALSE(appendlog(alwaysbusy, L"f", L"x", 0, false, false));
  EXPECT_EQ(calls, logopenattempts);

  calls = 0;
  const auto failed = [&](const std::wstring&, logopenstatus& status) -> std::unique_ptr<logfile> {
    ++calls;
    status = logopenstatus::failed;
    return nullptr;
  };
  EXPECT_FALSE(appendlog(failed, L"f", L"x", 0, false, false));
  EXPECT_EQ(calls, 1);  // only a busy file is worth waiting for
}

TEST(LogFailures, WriteFailuresGiveFalse) {
  std::string content = "old\r\n";
  bool failappend = false, failrewrite = false;
  const auto opener = [&](const std::wstring&, logopenstatus& status) -> std::unique_ptr<logfile> {
    status = logopenstatus::opened;
    auto f = std::make_unique<fakefile>();
    f->content = &content;
    f->failappend = failappend;
    f->failrewrite = failrewrite;
    return f;
  };
  failappend = true;
  EXPECT_FALSE(appendlog(opener, L"f", L"x", 0, false, false));
  failappend = false, failrewrite = true;
  EXPECT_FALSE(appendlog(opener, L"f", L"x", 4, false, false));
  EXPECT_EQ(content, "old\r\n");
}

TEST(LogFailures, ThrowingStampGivesFalse) {
  setlogstampformatter([]() -> std::wstring { throw std::runtime_error("no clock"); });
  tempfolder folder;
  EXPECT_FALSE(logentry(folder.file(L"x.log"), L"x", 0));
  setlogstampformatter(nullptr);
}

TEST_F(LogFile, WaitsForAnotherWriter) {
  writebytes(file, "");
  const int fd = ::open(testing::nativepath(file).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  std::thread release([fd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(::write(fd, "first\r\n", 7), 7);
    ::close(fd);
  });
  EXPECT_TRUE(logline(file, L"second"));
  release.join();
  EXPECT_EQ(readbytes(file), "first\r\nsecond\r\n");
}

// Entries of 3 lines (stamp, text, blank) from a file written by several
// writers; the first may have lost its stamp line to trimming.
std::vector<std::pair<int, int>> parseentries(const std::string& content) {
  std::vector<std::pair<int, int>> found;
  std::size_t pos = 0;
  while (pos < content.size()) {
    const std::string head =
        pos == 0 && content.compare(0, 7, "writer ") == 0 ? "writer " : "3/5/2011 14:07:09\r\nwriter ";
    if (content.compare(pos, head.size(), head) != 0) throw std::runtime_error("broken entry at " + std::to_string(pos));
    const std::size_t end = content.find("\r\n\r\n", pos + head.size());
    if (end == std::string::npos) throw std::runtime_error("unterminated entry");
    const std::string text = content.substr(pos + head.size(), end - pos - head.size());
    const int w = std::stoi(text);
    const int i = std::stoi(text.substr(text.find("entry ") + 6));
    if (text.size() - text.find_last_not_of('.') - 1 != static_cast<std::size_t>(20 + (i * 7) % 50))
      throw std::runtime_error("entry cut short");
    found.emplace_back(w, i);
    pos = end + 4;
  }
  return found;
}

TEST_F(LogFile, ConcurrentWritersLoseNothingAndKeepEntriesWhole) {
  constexpr int writers = 8, entries = 100;
  for (const int cap : {0, 2000}) {
    std::filesystem::remove(testing::nativepath(file));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
      threads.emplace_back([&, w] {
        for (int i = 0; i < entries; ++i) {
          const std::wstring text = L"writer " + std::to_wstring(w) + L" entry " + std::to_wstring(i) +
                                    std::wstring(static_cast<std::size_t>(20 + (i * 7) % 50), L'.');
          if (!logentry(file, text, cap)) ++failures;
        }
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    const std::string content = readbytes(file);
    std::vector<std::pair<int, int>> found;
    ASSERT_NO_THROW(found = parseentries(content)) << "cap " << cap;
    std::map<int, int> lastseen;
    for (const auto& [w, i] : found) {
      EXPECT_GT(i, lastseen.count(w) ? lastseen[w] : -1) << "cap " << cap;
      lastseen[w] = i;
    }
    if (cap == 0) {
      EXPECT_EQ(found.size(), static_cast<std::size_t>(writers * entries));
    } else {
      EXPECT_LE(content.size(), static_cast<std::size_t>(cap));
      EXPECT_FALSE(found.empty());
    }
  }
}

}  // namespace
}  // namespace kestrova
