// proxyport's parsing of a proxy list on arbitrary 16-bit text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/dvwpfapi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring list;
  for (std::size_t i = 0; i + 1 < size; i += 2) list.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  for (const wchar_t* scheme : {L"http", L"https", L"HTTP", L""}) {
    const std::uint16_t port = kestrova::proxyportfromlist(list, scheme);
    // A port comes only from digits after a ":".
    if (port != 0 && (list.find(L':') == std::wstring::npos || list.find_first_of(L"0123456789") == std::wstring::npos))
      std::abort();
  }
  kestrova::portvalue(list);
  kestrova::blockedports(static_cast<std::uint16_t>(size), static_cast<std::uint16_t>(list.size()));
  return 0;
}
