#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <ctime>

#include "foundation/dvlogfile.h"
#include "foundation/dvtext.h"

namespace kestrova {
namespace {

bool writeall(int fd, std::string_view head, std::string_view tail, off_t offset) {
  while (!head.empty() || !tail.empty()) {
    iovec parts[2] = {{const_cast<char*>(head.data()), head.size()}, {const_cast<char*>(tail.data()), tail.size()}};
    const ssize_t n = ::pwritev(fd, parts, 2, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    offset += n;
    std::size_t done = static_cast<std::size_t>(n);
    const std::size_t fromhead = std::min(done, head.size());
    head.remove_prefix(fromhead);
    tail.remove_prefix(done - fromhead);
  }
  return true;
}

class nativelogfile : public logfile {
 public:
  explicit nativelogfile(int fd) : ffd(fd) {}
  ~nativelogfile() override { ::close(ffd); }
  nativelogfile(const nativelogfile&) = delete;
  nativelogfile& operator=(const nativelogfile&) = delete;

  bool size(std::int64_t& bytes) override {
    struct stat st {};
    if (::fstat(ffd, &st) != 0) return false;
    bytes = st.st_size;
    return true;
  }
  bool read(char* buffer, std::size_t count) override {
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(ffd, buffer + done, count - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool rewrite(std::string_view head, std::string_view tail) override {
    std::int64_t old = 0;
    if (!size(old) || !writeall(ffd, head, tail, 0)) return false;
    const std::int64_t now = static_cast<std::int64_t>(head.size() + tail.size());
    return now >= old || ::ftruncate(ffd, static_cast<off_t>(now)) == 0;
  }
  bool append(std::string_view bytes) override {
    // RWF_APPEND writes at the end without a seek first.
    iovec part{const_cast<char*>(bytes.data()), bytes.size()};
    const ssize_t n = ::pwritev2(ffd, &part, 1, -1, RWF_APPEND);
    if (n == static_cast<ssize_t>(bytes.size())) return true;
    if (n < 0 && errno != EOPNOTSUPP && errno != EINVAL && errno != EINTR) return false;
    // Partly written or not supported: the rest goes behind the current end.
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    const off_t end = ::lseek(ffd, 0, SEEK_END);
    return end >= 0 && writeall(ffd, bytes, {}, end);
  }

 private:
  int ffd;
};

}  // namespace

std::unique_ptr<logfile> openlogfile(const std::wstring& filename, logopenstatus& status) {
  status = logopenstatus::failed;
  const std::string path = toutf8(filename);
  if (path.empty()) return nullptr;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  // Writers of other processes wait through flock, as share modes do on Windows.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    status = errno == EWOULDBLOCK ? logopenstatus::busy : logopenstatus::failed;
    ::close(fd);
    return nullptr;
  }
  status = logopenstatus::opened;
  return std::make_unique<nativelogfile>(fd);
}

std::wstring regionalstamp(const tlocalmoment& moment) {
  return cformatstamp(
      moment,
      [](const tlocalmoment& m) {
        return std::to_wstring(m.month) + L"/" + std::to_wstring(m.day) + L"/" + std::to_wstring(m.year);
      },
      [](const tlocalmoment& m) {
        std::wstring mm = std::to_wstring(m.minute), ss = std::to_wstring(m.second);
        if (mm.size() < 2) mm.insert(0, L"0");
        if (ss.size() < 2) ss.insert(0, L"0");
        return std::to_wstring(m.hour) + L":" + mm + L":" + ss;
      });
}

std::wstring platformlogstamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return regionalstamp({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms});
}

}  // namespace kestrova
