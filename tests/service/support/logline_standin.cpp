// Stand-in for the log writer's logline until foundation/dvlogfile lands:
// appends the text and CR LF as UTF-8 (the protocol lines are ASCII).
#include <cstdio>
#include <string>

#include "foundation/dvlogfile.h"

namespace kestrova {

bool logline(const std::wstring& filename, const std::wstring& text) {
  std::string name, bytes;
  for (wchar_t c : filename) name.push_back(static_cast<char>(c));
  for (wchar_t c : text) bytes.push_back(static_cast<char>(c));
  if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0) bytes += "\r\n";
  std::FILE* f = std::fopen(name.c_str(), "ab");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace kestrova
