#include "client/screenports.h"

namespace kestrova {

static std::wstring messagetext(const char* message) {
  // Messages of our own errors are ASCII; other bytes are not guessed at.
  std::wstring text;
  for (const char* p = message; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    text.push_back(c < 0x80 ? static_cast<wchar_t>(c) : L'?');
  }
  return text;
}

void logcurrentexception(terrorlog& log) {
  try {
    throw;
  } catch (const std::exception& error) {
    log.logerror(messagetext(error.what()));
  } catch (...) {
    log.logerror(L"Unknown error");
  }
}

}  // namespace kestrova
