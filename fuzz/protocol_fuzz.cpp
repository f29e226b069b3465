// The service's line step on arbitrary bytes: one line as the server hands it
// on (ASCII, LF and CR removed), unscrambled with the connection's key, split,
// and for "FWSTART" its ports parsed. Also the codec round trip on the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/dvxh2.h"
#include "foundation/u_shared.h"
#include "service/s_kestrova.h"

namespace {

struct tnothing final : kestrova::tcommandtarget {
  void startblocking(std::uint16_t, std::uint16_t) override {}
  void stopblocking() override {}
  void appendusage(const std::wstring& record) override {
    // The record is trimmed of blanks and control characters at both ends.
    if (!record.empty() && (record.front() <= L' ' || record.back() <= L' ')) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring line;
  for (std::size_t i = 0; i < size; ++i) line.push_back(data[i] < 0x80 ? static_cast<wchar_t>(data[i]) : L'?');
  // The first byte picks the key the connection has: the protocol key, an
  // exchange key, or the empty key after an empty handshake.
  kestrova::tcontextext record(kestrova::protocolkey());
  if (size > 0 && data[0] % 3 == 1) record.xhkeyclient = L"0BADF00D";
  if (size > 0 && data[0] % 3 == 2) record.xhkeyclient.clear();
  tnothing target;
  try {
    if (record.takeline(line) == kestrova::tcontextext::step::command) record.onread(target);
  } catch (const std::invalid_argument&) {
    // Only the empty key may raise, and only for a non-empty line.
    if (!record.xhkeyclient.empty() || line.size() < 2) std::abort();
  }
  std::wstring command, parameter;
  kestrova::splitcommand(line, command, parameter);
  std::uint16_t first = 1, second = 1;
  kestrova::fwstartports(line, first, second);
  if (line.find(L',') == std::wstring::npos && (first != 0 || second != 0)) std::abort();
  // Scrambling any text and back gives its low bytes again.
  const std::wstring plain = line.substr(0, 300);
  std::wstring low = plain;
  for (wchar_t& c : low) c = static_cast<wchar_t>(c & 0xFF);
  if (kestrova::unscramble(kestrova::scramble(plain, L"K"), L"K") != low) std::abort();
  return 0;
}
