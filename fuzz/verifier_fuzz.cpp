// The stored verifier is read from the registry: its parser must never crash,
// and every text it accepts must be the one spelling the writer produces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/u_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));

  if (auto parsed = kestrova::parseverifier(text)) {
    if (kestrova::verifiertext(*parsed) != text) std::abort();
  }
  if (auto bytes = kestrova::base64decode(text)) {
    if (kestrova::base64encode(*bytes) != text) std::abort();
  }
  return 0;
}
