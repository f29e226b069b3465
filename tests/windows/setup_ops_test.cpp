#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/installcontext.h"
#include "setup/setupops.h"

namespace kestrova {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::wstring sessionmanager = L"\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const std::wstring pendingname = L"PendingFileRenameOperations";

std::wstring tempfolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"kestrova_ops_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void makefile(const std::wstring& path) {
  CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
}

std::wstring readvalue(const std::wstring& key, const wchar_t* name) {
  wchar_t buffer[1024];
  DWORD size = sizeof buffer;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return L"<missing>";
  return buffer;
}

TEST(SetupOps, ShortcutIsSavedAndReadsBack) {
  const std::wstring folder = tempfolder() + L"Start Menu\\Programs\\";
  const std::wstring lnk = folder + L"Kestrova.lnk";
  shortcut link{L"C:\\Kestrova\\kestrova.exe", L"/x", L"C:\\Kestrova", lnk, L"Lock", L"C:\\Kestrova\\kestrova.exe", 2};
  ASSERT_TRUE(createshortcut(link));
  ASSERT_TRUE(exists(lnk));

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* shelllink = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&shelllink)),
            S_OK);
  IPersistFile* file = nullptr;
  ASSERT_EQ(shelllink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
  ASSERT_EQ(file->Load(lnk.c_str(), STGM_READ), S_OK);
  wchar_t text[MAX_PATH] = {};
  shelllink->GetPath(text, MAX_PATH, nullptr, 0);
  EXPECT_STREQ(text, L"C:\\Kestrova\\kestrova.exe");
  shelllink->GetArguments(text, MAX_PATH);
  EXPECT_STREQ(text, L"/x");
  shelllink->GetWorkingDirectory(text, MAX_PATH);
  EXPECT_STREQ(text, L"C:\\Kestrova");
  shelllink->GetDescription(text, MAX_PATH);
  EXPECT_STREQ(text, L"Lock");
  int index = -1;
  shelllink->GetIconLocation(text, MAX_PATH, &index);
  EXPECT_STREQ(text, L"C:\\Kestrova\\kestrova.exe");
  EXPECT_EQ(index, 2);
  file->Release();
  shelllink->Release();
  CoUninitialize();

  EXPECT_TRUE(removefile(lnk));
  EXPECT_FALSE(removefile(lnk));
  removefolder(folder);
  EXPECT_FALSE(exists(folder));
  removefolder(tempfolder() + L"Start Menu\\");
  removefolder(tempfolder());
}

TEST(SetupOps, RemoveFileClearsReadOnlyAndFolderGoesOnlyWhenEmpty) {
  const std::wstring folder = tempfolder();
  ASSERT_TRUE(forcefolders(folder + L"a\\b"));
  const std::wstring file = folder + L"a\\b\\ro.txt";
  makefile(file);
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  removefolder(folder + L"a\\b");
  EXPECT_TRUE(exists(folder + L"a\\b"));
  EXPECT_TRUE(removefile(file));
  EXPECT_FALSE(exists(file));
  removefolder(folder + L"a\\b\\");
  EXPECT_FALSE(exists(folder + L"a\\b"));
  removefolder(folder + L"a");
  removefolder(folder);
}

TEST(SetupOps, MultiStringsReadBackAsWritten) {
  const std::wstring key = L"\\Software\\KestrovaTest\\Multi";
  std::vector<std::wstring> list;
  ASSERT_TRUE(writemultistring(registryroot::currentuser, key, L"v", {L"one", L"", L"three"}));
  ASSERT_TRUE(readmultistring(registryroot::currentuser, key, L"v", list));
  EXPECT_THAT(list, ElementsAre(L"one", L"", L"three"));
  // A value of the closing NUL only is an empty list.
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\KestrovaTest\\Multi", 0, KEY_SET_VALUE, &h), ERROR_SUCCESS);
  const wchar_t nul[1] = {0};
  RegSetValueExW(h, L"empty", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(nul), 2);
  RegSetValueExW(h, L"text", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
  RegCloseKey(h);
  list = {L"stale"};
  ASSERT_TRUE(readmultistring(registryroot::currentuser, key, L"empty", list));
  EXPECT_THAT(list, IsEmpty());
  EXPECT_FALSE(readmultistring(registryroot::currentuser, key, L"text", list));
  EXPECT_FALSE(readmultistring(registryroot::currentuser, key, L"missing", list));
  EXPECT_FALSE(readmultistring(registryroot::currentuser, L"\\Software\\KestrovaTest\\None", L"v", list));
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\KestrovaTest");
}

TEST(SetupOps, PendingDeletionsAreScheduledAndCancelled) {
  // Start without the value; the test leaves none behind.
  HKEY h = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                          KEY_SET_VALUE | KEY_QUERY_VALUE, &h),
            ERROR_SUCCESS);
  RegDeleteValueW(h, pendingname.c_str());
  const std::wstring folder = tempfolder();
  ASSERT_TRUE(forcefolders(folder));
  const std::wstring file = folder + L"setup.exe";
  makefile(file);

  std::vector<std::wstring> list;
  EXPECT_TRUE(cancelpendingdelete(file));
  EXPECT_FALSE(readmultistring(registryroot::localmachine, sessionmanager, pendingname, list));

  ASSERT_TRUE(deleteonreboot(file));
  ASSERT_TRUE(MoveFileExW(file.c_str(), (folder + L"renamed.exe").c_str(), MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(deleteonreboot(file));
  ASSERT_TRUE(deleteonreboot(withoutbackslash(folder)));
  ASSERT_TRUE(readmultistring(registryroot::localmachine, sessionmanager, pendingname, list));
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0], L"\\??\\" + file);
  EXPECT_EQ(list[1], L"");
  EXPECT_EQ(list[7], L"");

  EXPECT_TRUE(cancelpendingdelete(file));
  ASSERT_TRUE(readmultistring(registryroot::localmachine, sessionmanager, pendingname, list));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], L"\\??\\" + file);
  EXPECT_NE(list[1], L"");  // the rename stays
  EXPECT_EQ(list[2], L"\\??\\" + withoutbackslash(folder));
  EXPECT_TRUE(cancelpendingdelete(withoutbackslash(folder)));
  ASSERT_TRUE(readmultistring(registryroot::localmachine, sessionmanager, pendingname, list));
  EXPECT_EQ(list.size(), 2u);

  RegDeleteValueW(h, pendingname.c_str());
  RegCloseKey(h);
  removefile(file);
  removefolder(folder);
}

TEST(SetupOps, UninstallEntryHoldsItsFiveValues) {
  const std::wstring name = L"KestrovaTestEntry";
  const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name;
  ASSERT_TRUE(writeuninstallentry(name, L"C:\\Kestrova\\kestrova.exe", L"1.2.3.4", L"https://vendor/",
                                  L"\"C:\\Windows\\Kestrova\\setup.exe\""));
  EXPECT_EQ(readvalue(key, L"DisplayName"), name);
  EXPECT_EQ(readvalue(key, L"DisplayIcon"), L"C:\\Kestrova\\kestrova.exe");
  EXPECT_EQ(readvalue(key, L"DisplayVersion"), L"1.2.3.4");
  EXPECT_EQ(readvalue(key, L"UninstallString"), L"\"C:\\Windows\\Kestrova\\setup.exe\"");
  EXPECT_EQ(readvalue(key, L"Publisher"), L"https://vendor/");
  EXPECT_TRUE(deleteuninstallentry(name));
  EXPECT_EQ(readvalue(key, L"DisplayName"), L"<missing>");
  EXPECT_FALSE(deleteuninstallentry(name));
}

TEST(SetupOps, StopServiceOnStoppedAndMissingServices) {
  EXPECT_FALSE(stopservice(L"kestrova_no_such_service", 1500));
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SC_HANDLE service = CreateServiceW(manager, L"kestrovatestsvc", L"kestrova test", SERVICE_ALL_ACCESS,
                                     SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, self,
                                     nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  DWORD start = GetTickCount();
  EXPECT_TRUE(stopservice(L"kestrovatestsvc", 1500));
  EXPECT_LT(GetTickCount() - start, 1500u);
  DeleteService(service);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

TEST(SetupOps, RunAndWaitGivesTheExitCode) {
  runresult r = runandwait(L"cmd.exe /c exit 7");
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitcode, 7u);
  r = runandwait(L"\"C:\\Kestrova\\nothing here.exe\" /uninstall /silent");
  EXPECT_FALSE(r.started);
  EXPECT_EQ(r.exitcode, 0xFFFFFFFFu);
}

TEST(SetupOps, AccountExistsForTheCurrentUserOnly) {
  wchar_t name[256];
  DWORD size = 256;
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_TRUE(accountexists(name));
  EXPECT_FALSE(accountexists(L"kestrova_nobody_3141"));
}

TEST(SetupOps, ShellFolderEndsWithABackslashOrIsEmpty) {
  const std::wstring desktop = shellfolder(L"Common Desktop");
  if (!desktop.empty()) {
    EXPECT_EQ(desktop.back(), L'\\');
  }
  EXPECT_EQ(shellfolder(L"Kestrova No Such Folder"), L"");
}

struct posted {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
};

TEST(SetupOps, CloseClientPostsTheCheckedQuitRequest) {
  auto check = [](std::uint32_t v) { return v * 7u + 3u; };
  closeclient(check);  // no client: nothing happens

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Tfkestrova";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND client = CreateWindowExW(0, L"Tfkestrova", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                wc.hInstance, nullptr);
  ASSERT_NE(client, nullptr);
  const DWORD before = GetTickCount() >> 1;
  closeclient(check);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, client, 0x500, 0x500, PM_REMOVE));
  EXPECT_EQ(msg.message, 0x500u);
  const auto value = static_cast<std::uint32_t>(msg.wParam);
  EXPECT_GE(value, before);
  EXPECT_LE(value, (GetTickCount() >> 1));
  EXPECT_EQ(static_cast<std::uint32_t>(msg.lParam), check(value));
  DestroyWindow(client);
  UnregisterClassW(L"Tfkestrova", wc.hInstance);
}

}  // namespace
}  // namespace kestrova
