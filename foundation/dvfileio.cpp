#include "foundation/dvfileio.h"

namespace kestrova {

std::wstring folderof(const std::wstring& filename) {
  const std::size_t slash = filename.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return {};
  // "C:\x" and "/x" keep their root.
  if (slash == 0 || (slash == 2 && filename[1] == L':')) return filename.substr(0, slash + 1);
  return filename.substr(0, slash);
}

}  // namespace kestrova
