#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "resources/strings/setup/window.h"
#include "setup/u_messages.h"

namespace kestrova {
namespace {

std::wstring loadfrom(HMODULE module, unsigned id) {
  const wchar_t* text = nullptr;
  int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 && text ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

HMODULE loadmodule(const wchar_t* name) {
  std::wstring path = std::wstring(KESTROVA_SETUP_MODULES) + L"\\" + name;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

struct modules {
  HMODULE english = loadmodule(L"setup.enu");
  HMODULE czech = loadmodule(L"setup.csy");
  ~modules() {
    if (english) FreeLibrary(english);
    if (czech) FreeLibrary(czech);
  }
};

// The page machine's English texts are the ones the English module shows,
// and the Czech module translates every one of them.
TEST(SetupTexts, ModulesHoldEveryMessage) {
  modules m;
  ASSERT_NE(m.english, nullptr);
  ASSERT_NE(m.czech, nullptr);
  for (unsigned id = IDS_SETUP_APPTITLE; id <= IDS_SETUP_WEBADDRESS; ++id) {
    SCOPED_TRACE(id);
    const auto text = static_cast<setuptext>(id);
    EXPECT_EQ(loadfrom(m.english, id), englishtext(text));
    EXPECT_FALSE(loadfrom(m.czech, id).empty());
  }
  EXPECT_EQ(loadfrom(m.czech, IDS_SETUP_WEBADDRESS), englishtext(setuptext::webaddress));
  EXPECT_NE(loadfrom(m.czech, IDS_SETUP_NOTADMIN), englishtext(setuptext::notadmin));
  for (unsigned id = IDS_SETUP_ENGLISH; id <= IDS_SETUP_FINISH; ++id) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(loadfrom(m.english, id).empty());
    EXPECT_FALSE(loadfrom(m.czech, id).empty());
  }
  EXPECT_EQ(loadfrom(m.english, IDS_SETUP_STATUS), L" Current status ");
}

}  // namespace
}  // namespace kestrova
