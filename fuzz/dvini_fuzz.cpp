// The settings file is written by hand: the loader and every reader must take
// any bytes without crashing, and writes must read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/dvini.h"
#include "foundation/dvtext.h"

using namespace kestrova;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tini ini = tini::Create(fromutf8(bytes));
  for (const std::wstring& line : ini.lines())
    if (line.find_first_of(L"\r\n") != std::wstring::npos) std::abort();

  // Every key that stands in the file, through every reader.
  std::wstring key, value;
  for (std::size_t i = 0; i < ini.lines().size() && i < 64; ++i) {
    splitline(ini.lines()[i], key, value);
    if (ini.readstring(key, L"\x01") == L"\x01") std::abort();
    ini.readboolean(key, true);
    ini.readinteger(key, 7);
    const long double f = ini.readfloat(key, 1.5L);
    if (!std::isfinite(f)) std::abort();
    ini.readcurrency(key, 3);
    ini.readdate(key, 2);
    const tdatetime t = ini.readtime(key, 0.5);
    if (t < 0 || t >= 1) std::abort();
    ini.readdatetime(key, 2);

    // Round trips through the writers' text forms.
    long double parsed;
    // Near the largest number, rounding to 15 digits may step beyond it.
    if (texttofloat(value, parsed) && std::fabs(parsed) < 1e4900L) {
      long double back;
      if (!texttofloat(floattotext(parsed), back)) std::abort();
    }
    tcurrency money;
    if (texttocurrency(value, money)) {
      tcurrency back;
      if (!texttocurrency(currencytotext(money), back) || back != money) std::abort();
    }
    tdatetime when;
    if (texttodatetime(value, when, 2026)) {
      tdatetime back;
      if (!texttodatetime(datetimetotext(when), back, 2026) || datetimetotext(back) != datetimetotext(when))
        std::abort();
    }
    std::int32_t number;
    if (texttointeger(value, number)) {
      std::int32_t back;
      if (!texttointeger(std::to_wstring(number), back) || back != number) std::abort();
    }
  }

  // A written value comes back trimmed and on one line.
  tini copy = tini::Create(L"");
  copy.writestring(L"k", fromutf8(bytes));
  const tini reloaded = tini::Create(fromutf8(toutf8(copy.lines()[0]) + "\r\n"));
  if (reloaded.readstring(L"k") != copy.readstring(L"k")) std::abort();
  return 0;
}
