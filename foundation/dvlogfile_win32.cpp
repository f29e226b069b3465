#include <windows.h>

#include <string_view>

#include "foundation/dvlogfile.h"

namespace kestrova {
namespace {

bool writeall(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

bool seek(HANDLE h, LONGLONG offset, DWORD method) {
  LARGE_INTEGER to;
  to.QuadPart = offset;
  return SetFilePointerEx(h, to, nullptr, method) != 0;
}

class win32logfile : public logfile {
 public:
  explicit win32logfile(HANDLE h) : fhandle(h) {}
  ~win32logfile() override { CloseHandle(fhandle); }
  win32logfile(const win32logfile&) = delete;
  win32logfile& operator=(const win32logfile&) = delete;

  bool size(std::int64_t& bytes) override {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(fhandle, &s)) return false;
    bytes = s.QuadPart;
    return true;
  }
  bool read(char* buffer, std::size_t count) override {
    if (!seek(fhandle, 0, FILE_BEGIN)) return false;
    std::size_t done = 0;
    while (done < count) {
      const std::size_t left = count - done;
      DWORD got = 0;
      if (!ReadFile(fhandle, buffer + done, left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left), &got, nullptr) ||
          got == 0)
        return false;
      done += got;
    }
    return true;
  }
  bool rewrite(std::string_view head, std::string_view tail) override {
    return seek(fhandle, 0, FILE_BEGIN) && writeall(fhandle, head) && writeall(fhandle, tail) &&
           SetEndOfFile(fhandle) != 0;
  }
  bool append(std::string_view bytes) override { return seek(fhandle, 0, FILE_END) && writeall(fhandle, bytes); }

 private:
  HANDLE fhandle;
};

std::wstring localeformat(bool date, const SYSTEMTIME& st) {
  wchar_t buffer[128];
  const int n = date ? GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, 128, nullptr)
                     : GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, buffer, 128);
  if (n <= 0) return {};
  return std::wstring(buffer, static_cast<std::size_t>(n - 1));
}

}  // namespace

std::unique_ptr<logfile> openlogfile(const std::wstring& filename, logopenstatus& status) {
  status = logopenstatus::failed;
  if (filename.empty()) return nullptr;
  // Readers may look at the log meanwhile; another writer gets a sharing
  // violation and retries, so appends and trims never interleave.
  HANDLE h = CreateFileW(filename.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) status = logopenstatus::busy;
    return nullptr;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return nullptr;
  }
  status = logopenstatus::opened;
  return std::make_unique<win32logfile>(h);
}

std::wstring regionalstamp(const tlocalmoment& moment) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(moment.year);
  st.wMonth = static_cast<WORD>(moment.month);
  st.wDay = static_cast<WORD>(moment.day);
  st.wHour = static_cast<WORD>(moment.hour);
  st.wMinute = static_cast<WORD>(moment.minute);
  st.wSecond = static_cast<WORD>(moment.second);
  st.wMilliseconds = static_cast<WORD>(moment.millisecond);
  return cformatstamp(
      moment, [&](const tlocalmoment&) { return localeformat(true, st); },
      [&](const tlocalmoment&) { return localeformat(false, st); });
}

std::wstring platformlogstamp() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return regionalstamp({st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds});
}

}  // namespace kestrova
