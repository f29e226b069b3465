#include "windows/support/wintemp.h"

#include <windows.h>

#include <filesystem>
#include <stdexcept>

namespace kestrova::testing {

const wchar_t* const czechfolder = L"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD";

wintempfolder::wintempfolder() {
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary folder");
  std::wstring base(temp, n);
  if (!base.empty() && base.back() == L'\\') base.pop_back();
  for (unsigned attempt = 0;; ++attempt) {
    fpath = base + L"\\kestrova-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount() + attempt);
    if (CreateDirectoryW(fpath.c_str(), nullptr)) return;
    if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 100) throw std::runtime_error("no test folder");
  }
}

wintempfolder::~wintempfolder() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(fpath), ignored);
}

std::string readwholefile(const std::wstring& filename) {
  HANDLE h = CreateFileW(filename.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open test file");
  std::string out;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  CloseHandle(h);
  return out;
}

void writewholefile(const std::wstring& filename, const std::string& bytes) {
  HANDLE h = CreateFileW(filename.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create test file");
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  if (!ok || written != bytes.size()) throw std::runtime_error("cannot write test file");
}

bool pathexists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace kestrova::testing
