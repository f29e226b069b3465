// proxyport against the user's real Internet settings.
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include "foundation/dvwpfapi.h"

namespace kestrova {
namespace {

const wchar_t settingskey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

struct tproxysettings {
  DWORD enable = 0;
  std::wstring server;
  bool hadenable = false, hadserver = false;
  tproxysettings() {
    DWORD size = sizeof enable;
    hadenable = RegGetValueW(HKEY_CURRENT_USER, settingskey, L"ProxyEnable", RRF_RT_REG_DWORD, nullptr, &enable,
                             &size) == ERROR_SUCCESS;
    wchar_t buffer[1024];
    size = sizeof buffer;
    hadserver = RegGetValueW(HKEY_CURRENT_USER, settingskey, L"ProxyServer", RRF_RT_REG_SZ, nullptr, buffer,
                             &size) == ERROR_SUCCESS;
    if (hadserver) server = buffer;
  }
  ~tproxysettings() {
    if (hadenable)
      RegSetKeyValueW(HKEY_CURRENT_USER, settingskey, L"ProxyEnable", REG_DWORD, &enable, sizeof enable);
    else
      RegDeleteKeyValueW(HKEY_CURRENT_USER, settingskey, L"ProxyEnable");
    if (hadserver)
      RegSetKeyValueW(HKEY_CURRENT_USER, settingskey, L"ProxyServer", REG_SZ, server.c_str(),
                      static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t)));
    else
      RegDeleteKeyValueW(HKEY_CURRENT_USER, settingskey, L"ProxyServer");
    InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  }
  static void set(DWORD on, const std::wstring& list) {
    RegSetKeyValueW(HKEY_CURRENT_USER, settingskey, L"ProxyEnable", REG_DWORD, &on, sizeof on);
    RegSetKeyValueW(HKEY_CURRENT_USER, settingskey, L"ProxyServer", REG_SZ, list.c_str(),
                    static_cast<DWORD>((list.size() + 1) * sizeof(wchar_t)));
    InternetSetOptionW(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
  }
};

TEST(Proxyport, ReadsTheUsersProxySettings) {
  tproxysettings saved;
  // Wine keeps only one proxy of a per-scheme list, so the lists of several
  // schemes are proven by the parsing's own tests; here one proxy for all.
  tproxysettings::set(1, L"proxy:3128");
  EXPECT_EQ(proxyport(L"http"), 3128);
  EXPECT_EQ(proxyport(L"https"), 3128);
  tproxysettings::set(1, L"proxy");
  EXPECT_EQ(proxyport(L"http"), 0);
  // Direct access: no proxy, whatever the list says.
  tproxysettings::set(0, L"proxy:3128");
  EXPECT_EQ(proxyport(L"http"), 0);
  EXPECT_EQ(proxyport(L"https"), 0);
}

}  // namespace
}  // namespace kestrova
