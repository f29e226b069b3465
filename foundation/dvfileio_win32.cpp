#include <windows.h>

#include <atomic>

#include "foundation/dvfileio.h"

namespace kestrova {
namespace {

struct handle {
  HANDLE h;
  explicit handle(HANDLE value) : h(value) {}
  ~handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  bool valid() const { return h != INVALID_HANDLE_VALUE; }
};

bool isfolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool readfilebytes(const std::wstring& filename, std::string& bytes) {
  if (filename.empty()) return false;
  handle file(CreateFileW(filename.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || GetFileType(file.h) != FILE_TYPE_DISK) return false;
  bytes.clear();
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.h, buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    bytes.append(buffer, got);
  }
}

bool replacefilebytes(const std::wstring& filename, const std::string& bytes) {
  if (filename.empty()) return false;
  static std::atomic<unsigned> counter{0};
  const std::wstring temp =
      filename + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L".tmp";
  bool ok;
  {
    handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      const std::size_t left = bytes.size() - done;
      const DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
      DWORD written = 0;
      ok = WriteFile(file.h, bytes.data() + done, chunk, &written, nullptr) && written > 0;
      done += written;
    }
    ok = ok && FlushFileBuffers(file.h);
  }
  // Renamed over the old file in one step. (ReplaceFileW would keep the old
  // file's access list, but Wine's leaves a stray file behind when it fails.)
  ok = ok && MoveFileExW(temp.c_str(), filename.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

bool fileexists(const std::wstring& filename) {
  return !filename.empty() && GetFileAttributesW(filename.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool createemptyfile(const std::wstring& filename) {
  if (filename.empty()) return false;
  handle file(CreateFileW(filename.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.valid();
}

bool createfolders(const std::wstring& folder) {
  std::wstring path = folder;
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  if (path.empty()) return false;
  if (isfolder(path)) return true;
  const std::wstring parent = folderof(path);
  if (!parent.empty() && parent != path) createfolders(parent);
  return CreateDirectoryW(path.c_str(), nullptr) || isfolder(path);
}

}  // namespace kestrova
