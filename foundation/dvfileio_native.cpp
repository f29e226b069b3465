#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "foundation/dvfileio.h"
#include "foundation/dvtext.h"

namespace kestrova {
namespace {

bool writeall(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool readfilebytes(const std::wstring& filename, std::string& bytes) {
  const int fd = ::open(toutf8(filename).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bytes.clear();
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

bool replacefilebytes(const std::wstring& filename, const std::string& bytes) {
  const std::string path = toutf8(filename);
  if (path.empty()) return false;
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = writeall(fd, bytes) && ::fsync(fd) == 0;
  struct stat st {};
  // Keep the permissions of the file being replaced.
  if (ok && ::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else if (ok) ::fchmod(fd, 0644);
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool fileexists(const std::wstring& filename) {
  struct stat st {};
  return ::stat(toutf8(filename).c_str(), &st) == 0;
}

bool createemptyfile(const std::wstring& filename) {
  const int fd = ::open(toutf8(filename).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool createfolders(const std::wstring& folder) {
  std::wstring wide = folder;
  while (wide.size() > 1 && wide.back() == L'/') wide.pop_back();
  if (wide.empty()) return false;
  const std::string path = toutf8(wide);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::wstring parent = folderof(wide);
  if (!parent.empty() && parent != wide) createfolders(parent);
  return ::mkdir(path.c_str(), 0755) == 0 || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

}  // namespace kestrova
