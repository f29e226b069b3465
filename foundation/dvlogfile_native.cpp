#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "foundation/dvlogfile.h"
#include "foundation/dvtext.h"

namespace kestrova {
namespace {

bool writeall(int fd, const char* data, std::size_t count, off_t offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, data, count, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= static_cast<std::size_t>(n);
    offset += n;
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
  bool readall(std::string& bytes) override {
    std::int64_t total = 0;
    if (!size(total)) return false;
    bytes.resize(static_cast<std::size_t>(total));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pread(ffd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
  }
  bool rewrite(const std::string& bytes) override {
    return writeall(ffd, bytes.data(), bytes.size(), 0) && ::ftruncate(ffd, static_cast<off_t>(bytes.size())) == 0;
  }
  bool append(const std::string& bytes) override {
    std::int64_t end = 0;
    return size(end) && writeall(ffd, bytes.data(), bytes.size(), static_cast<off_t>(end));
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
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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
