#include "foundation/dvregistry.h"

namespace kestrova {

std::wstring registrysubkey(const std::wstring& path) {
  std::size_t first = path.find_first_not_of(L'\\');
  if (first == std::wstring::npos) return L"";
  std::size_t last = path.find_last_not_of(L'\\');
  return path.substr(first, last - first + 1);
}

}  // namespace kestrova
