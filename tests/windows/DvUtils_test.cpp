#include <windows.h>
// windows.h first: aclapi.h needs its types.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <vector>

#include "foundation/DvUtils.h"
#include "foundation/dvservice.h"
#include "foundation/dvwinnt.h"

namespace kestrova {
namespace {

std::wstring besideme(const std::wstring& name) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self = path;
  return self.substr(0, self.find_last_of(L'\\') + 1) + name;
}

TEST(WindowsSystem, FileVersionFromTheFixedInformation) {
  EXPECT_EQ(fileversion(besideme(L"versionfixture.dll")), L"7.8.9.10");
  EXPECT_EQ(shortversion(fileversion(besideme(L"versionfixture.dll"))), L"7.8");
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(fileversion(self), L"");  // a program without a version resource
  EXPECT_EQ(fileversion(besideme(L"no-such-file.exe")), L"");
  EXPECT_EQ(fileversion(L""), L"");
}

TEST(WindowsSystem, ShellOpenOfBlanksStartsNothing) {
  EXPECT_FALSE(shellopen(L""));
  EXPECT_FALSE(shellopen(L"   "));
  EXPECT_FALSE(shellopen(L" \t "));
}

TEST(WindowsSystem, UserName) {
  wchar_t expected[256] = {};
  DWORD size = 256;
  ASSERT_TRUE(GetUserNameW(expected, &size));
  EXPECT_EQ(username(), expected);
  EXPECT_FALSE(username().empty());
}

TEST(WindowsSystem, Privileges) {
  EXPECT_TRUE(setprivilege(L"SeShutdownPrivilege", true));
  EXPECT_TRUE(setprivilege(L"SeShutdownPrivilege", false));
  EXPECT_FALSE(setprivilege(L"SeNoSuchPrivilege", true));
}

// Wine's user is a member of the Administrators group.
TEST(WindowsSystem, IsAdminFromTheTokenGroups) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  PSID administrators = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(L"S-1-5-32-544", &administrators));
  DWORD size = 0;
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<ULONG_PTR> buffer(size / sizeof(ULONG_PTR) + 1);
  ASSERT_TRUE(GetTokenInformation(token, TokenGroups, buffer.data(), size, &size));
  bool member = false;
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) member = member || EqualSid(groups->Groups[i].Sid, administrators);
  LocalFree(administrators);
  CloseHandle(token);
  EXPECT_TRUE(member) << "the Wine prefix's user is expected to be an administrator";
  EXPECT_EQ(isadmin(), member);
}

TEST(WindowsSystem, ServiceRunning) {
  EXPECT_FALSE(servicerunning(L"skestrova-no-such-service"));
  EXPECT_FALSE(servicerunning(L""));
}

struct aceinfo {
  BYTE type;
  ACCESS_MASK mask;
  std::wstring sid;
};

std::vector<aceinfo> processaces() {
  std::vector<aceinfo> aces;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                      nullptr, &descriptor) != ERROR_SUCCESS || !dacl)
    return aces;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    GetAce(dacl, i, &ace);
    auto* header = static_cast<ACE_HEADER*>(ace);
    // Allowed and denied entries share this layout.
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    wchar_t* text = nullptr;
    ConvertSidToStringSidW(&allowed->SidStart, &text);
    aces.push_back({header->AceType, allowed->Mask, text ? text : L""});
    LocalFree(text);
  }
  LocalFree(descriptor);
  return aces;
}

// Adds an allowed entry without the terminate right and a denied entry that
// holds it, so that both kinds are seen untouched afterwards.
void addtestentries() {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(GetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPLICIT_ACCESSW entries[2] = {};
  PSID guests = nullptr, network = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(L"S-1-5-32-546", &guests));
  ASSERT_TRUE(ConvertStringSidToSidW(L"S-1-5-2", &network));
  entries[0].grfAccessPermissions = PROCESS_TERMINATE | PROCESS_VM_READ;
  entries[0].grfAccessMode = DENY_ACCESS;
  entries[0].Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entries[0].Trustee.ptstrName = static_cast<LPWSTR>(network);
  entries[1].grfAccessPermissions = PROCESS_QUERY_INFORMATION;
  entries[1].grfAccessMode = GRANT_ACCESS;
  entries[1].Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entries[1].Trustee.ptstrName = static_cast<LPWSTR>(guests);
  PACL changed = nullptr;
  ASSERT_EQ(SetEntriesInAclW(2, entries, dacl, &changed), static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            changed, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(changed);
  LocalFree(guests);
  LocalFree(network);
  LocalFree(descriptor);
}

TEST(WindowsSystem, ProtectProcessClearsOnlyTheTerminateRightOfAllowedEntries) {
  addtestentries();
  const std::vector<aceinfo> before = processaces();
  ASSERT_FALSE(before.empty());
  bool sawdenied = false, sawallowedwithterminate = false;
  for (const auto& ace : before) {
    sawdenied = sawdenied || (ace.type == ACCESS_DENIED_ACE_TYPE && (ace.mask & PROCESS_TERMINATE));
    sawallowedwithterminate =
        sawallowedwithterminate || (ace.type == ACCESS_ALLOWED_ACE_TYPE && (ace.mask & PROCESS_TERMINATE));
  }
  ASSERT_TRUE(sawdenied);
  ASSERT_TRUE(sawallowedwithterminate);

  ASSERT_TRUE(protectprocess());

  const std::vector<aceinfo> after = processaces();
  ASSERT_EQ(after.size(), before.size());  // nothing added or removed
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].type, before[i].type) << i;
    EXPECT_EQ(after[i].sid, before[i].sid) << i;
    ACCESS_MASK expected = before[i].type == ACCESS_ALLOWED_ACE_TYPE
                               ? before[i].mask & ~static_cast<ACCESS_MASK>(PROCESS_TERMINATE)
                               : before[i].mask;
    EXPECT_EQ(after[i].mask, expected) << i << " " << after[i].sid;
  }
  EXPECT_TRUE(protectprocess());  // again: nothing left to clear, still fine
  const std::vector<aceinfo> again = processaces();
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(again[i].mask, after[i].mask) << i;
}

}  // namespace
}  // namespace kestrova
