#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/setupops.h"

namespace kestrova {
namespace {

const std::wstring administrators = L"S-1-5-32-544";
const std::wstring everyone = L"S-1-1-0";
const std::wstring users = L"S-1-5-32-545";

struct aceinfo {
  std::wstring sid;
  DWORD mask;
  BYTE flags;
  BYTE type;
};

struct aclinfo {
  bool read = false;
  std::wstring owner;
  bool nulldacl = true;
  bool isprotected = false;
  std::vector<aceinfo> aces;
};

aclinfo describe(PSECURITY_DESCRIPTOR sd) {
  aclinfo info;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!sd || !GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted)) return info;
  info.read = true;
  info.nulldacl = !present || dacl == nullptr;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(sd, &control, &revision);
  info.isprotected = (control & SE_DACL_PROTECTED) != 0;
  PSID owner = nullptr;
  BOOL ownerdefaulted = FALSE;
  wchar_t* ownertext = nullptr;
  if (GetSecurityDescriptorOwner(sd, &owner, &ownerdefaulted) && owner && ConvertSidToStringSidW(owner, &ownertext)) {
    info.owner = ownertext;
    LocalFree(ownertext);
  }
  for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
    ACE_HEADER* header = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&header))) continue;
    aceinfo ace{L"", 0, header->AceFlags, header->AceType};
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
      auto* allowed = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
      ace.mask = allowed->Mask;
      wchar_t* text = nullptr;
      if (ConvertSidToStringSidW(&allowed->SidStart, &text)) {
        ace.sid = text;
        LocalFree(text);
      }
    }
    info.aces.push_back(ace);
  }
  return info;
}

aclinfo readacl(const std::wstring& path) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, nullptr, nullptr, &sd) != ERROR_SUCCESS)
    return {};
  aclinfo info = describe(sd);
  LocalFree(sd);
  return info;
}

// The generic rights, or what the system maps them to for files.
bool samemask(DWORD actual, DWORD generic) {
  DWORD mapped = 0;
  if (generic & GENERIC_ALL) mapped |= FILE_ALL_ACCESS;
  if (generic & GENERIC_READ) mapped |= FILE_GENERIC_READ;
  if (generic & GENERIC_EXECUTE) mapped |= FILE_GENERIC_EXECUTE;
  return actual == generic || actual == mapped;
}

constexpr DWORD writerights = GENERIC_ALL | GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                              FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | FILE_DELETE_CHILD;

// True when an ordinary user (Everyone, Users, Authenticated Users) holds a
// right to change the object.
bool userscanwrite(const aclinfo& acl) {
  if (acl.nulldacl) return true;
  for (const aceinfo& ace : acl.aces) {
    if (ace.type != ACCESS_ALLOWED_ACE_TYPE || (ace.flags & INHERIT_ONLY_ACE)) continue;
    if ((ace.sid == everyone || ace.sid == users || ace.sid == L"S-1-5-11") && (ace.mask & writerights)) return true;
  }
  return false;
}

const aceinfo* find(const aclinfo& acl, const std::wstring& sid) {
  for (const aceinfo& ace : acl.aces)
    if (ace.sid == sid && ace.type == ACCESS_ALLOWED_ACE_TYPE && ace.mask != 0) return &ace;
  return nullptr;
}

// Descriptors are built before anything is applied; they are what every
// object of the install receives.
TEST(AccessDescriptor, HoldsExactlyTheWholeProtectedList) {
  struct descriptorcase {
    const char* name;
    std::vector<accessentry> entries;
    bool folder;
    std::vector<std::pair<std::wstring, DWORD>> aces;
  };
  const descriptorcase cases[] = {
      {"install folder", {{trustee::administrators, accessfull}, {trustee::everyone, accessnone}}, true,
       {{administrators, GENERIC_ALL}}},
      {"setup folder", {{trustee::administrators, accessfull}, {trustee::everyone, accessreadrun}}, true,
       {{administrators, GENERIC_ALL}, {everyone, GENERIC_READ | GENERIC_EXECUTE}}},
      {"client", {{trustee::administrators, accessfull}, {trustee::everyone, accessreadrun}}, false,
       {{administrators, GENERIC_ALL}, {everyone, GENERIC_READ | GENERIC_EXECUTE}}},
      {"usage log", {{trustee::administrators, accessfull}, {trustee::everyone, accessread}}, false,
       {{administrators, GENERIC_ALL}, {everyone, GENERIC_READ}}},
      {"service program", {{trustee::administrators, accessfull}, {trustee::everyone, accessnone}}, false,
       {{administrators, GENERIC_ALL}}},
  };
  for (const descriptorcase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = makedescriptor(c.entries, c.folder);
    ASSERT_FALSE(bytes.empty());
    aclinfo a = describe(bytes.data());
    ASSERT_TRUE(a.read);
    EXPECT_EQ(a.owner, administrators);
    EXPECT_FALSE(a.nulldacl);
    EXPECT_TRUE(a.isprotected);
    EXPECT_FALSE(userscanwrite(a));
    ASSERT_EQ(a.aces.size(), c.aces.size());
    for (std::size_t i = 0; i < a.aces.size(); ++i) {
      EXPECT_EQ(a.aces[i].type, ACCESS_ALLOWED_ACE_TYPE);
      EXPECT_EQ(a.aces[i].sid, c.aces[i].first);
      EXPECT_EQ(a.aces[i].mask, c.aces[i].second);
      EXPECT_EQ(a.aces[i].flags, c.folder ? CONTAINER_INHERIT_ACE : 0);
    }
  }
}

TEST(AccessDescriptor, IsNeverMadeWithoutAnEntry) {
  EXPECT_TRUE(makedescriptor({}, true).empty());
  EXPECT_TRUE(makedescriptor({{trustee::everyone, 0}}, false).empty());
  EXPECT_TRUE(makedescriptor({{trustee::administrators, accessfull}, {static_cast<trustee>(99), accessread}}, false)
                  .empty());
}

// Some Wine builds keep no access lists of files (no extended attributes);
// there the lists can be built and handed over but not read back.
bool filelistsarekept(const std::wstring& file) {
  if (!setaccesslist(file, {{trustee::administrators, accessfull}})) return false;
  aclinfo a = readacl(file);
  return a.read && a.aces.size() == 1 && a.aces[0].sid == administrators;
}

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root = std::wstring(temp) + L"kestrova_access_" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(root.c_str(), nullptr));
    // An open parent, like a drive root that lets users make and change
    // everything below it.
    PSID sid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(users.c_str(), &sid));
    EXPLICIT_ACCESS_W e{};
    e.grfAccessPermissions = GENERIC_ALL;
    e.grfAccessMode = GRANT_ACCESS;
    e.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    e.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &e, nullptr, &acl), ERROR_SUCCESS);
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(root.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, acl, nullptr),
              ERROR_SUCCESS);
    LocalFree(acl);
    LocalFree(sid);
    file = root + L"\\source.txt";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, "abc", 3, &written, nullptr);
    CloseHandle(h);
    probe = root + L"\\probe.txt";
    CloseHandle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    kept = filelistsarekept(probe);
  }

  void TearDown() override {
    // Open everything up again so the tree can go.
    for (const std::wstring& p : created) {
      SetNamedSecurityInfoW(const_cast<LPWSTR>(p.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, nullptr, nullptr);
    }
    for (auto it = created.rbegin(); it != created.rend(); ++it) {
      DeleteFileW(it->c_str());
      RemoveDirectoryW(it->c_str());
    }
    SetNamedSecurityInfoW(const_cast<LPWSTR>(probe.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, nullptr, nullptr);
    SetNamedSecurityInfoW(const_cast<LPWSTR>(file.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, nullptr, nullptr);
    DeleteFileW(probe.c_str());
    DeleteFileW(file.c_str());
    RemoveDirectoryW(root.c_str());
  }

  std::wstring root, file, probe;
  bool kept = false;
  std::vector<std::wstring> created;
};

TEST_F(AccessTest, ProgramFolderAndFilesGetTheirWholeListInOneStep) {
  auto system = makewin32setupsystem([](std::uint32_t v) { return v; });
  const std::wstring folder = root + L"\\Kestrova\\";
  created = {folder, folder + L"kestrova.exe", folder + L"kestrovafw.exe", folder + L"kestrova.log"};
  ASSERT_TRUE(system->protectfolder(folder, accessnone));
  ASSERT_TRUE(system->copyfile(file, folder + L"kestrova.exe"));
  ASSERT_TRUE(system->protectfile(folder + L"kestrova.exe", accessreadrun));
  ASSERT_TRUE(system->copyfile(file, folder + L"kestrovafw.exe"));
  ASSERT_TRUE(system->protectfile(folder + L"kestrovafw.exe", accessnone));
  ASSERT_TRUE(system->createfile(folder + L"kestrova.log"));
  ASSERT_TRUE(system->protectfile(folder + L"kestrova.log", accessread));
  if (!kept) GTEST_SKIP() << "this system keeps no access lists of files";

  aclinfo f = readacl(folder);
  ASSERT_TRUE(f.read);
  EXPECT_EQ(f.owner, administrators);
  EXPECT_FALSE(f.nulldacl);
  EXPECT_TRUE(f.isprotected);
  ASSERT_EQ(f.aces.size(), 1u);
  EXPECT_EQ(f.aces[0].sid, administrators);
  EXPECT_TRUE(samemask(f.aces[0].mask, GENERIC_ALL)) << std::hex << f.aces[0].mask;
  EXPECT_EQ(f.aces[0].flags & (CONTAINER_INHERIT_ACE | OBJECT_INHERIT_ACE | INHERITED_ACE), CONTAINER_INHERIT_ACE);
  EXPECT_FALSE(userscanwrite(f));

  struct expectation {
    std::wstring name;
    DWORD everyonemask;
  };
  for (const expectation& e : {expectation{L"kestrova.exe", GENERIC_READ | GENERIC_EXECUTE},
                               expectation{L"kestrovafw.exe", 0}, expectation{L"kestrova.log", GENERIC_READ}}) {
    SCOPED_TRACE(std::string(e.name.begin(), e.name.end()));
    aclinfo a = readacl(folder + e.name);
    ASSERT_TRUE(a.read);
    EXPECT_FALSE(a.nulldacl);
    EXPECT_TRUE(a.isprotected);
    EXPECT_FALSE(userscanwrite(a));
    for (const aceinfo& ace : a.aces) EXPECT_EQ(ace.flags & (INHERITED_ACE | CONTAINER_INHERIT_ACE | OBJECT_INHERIT_ACE), 0);
    const aceinfo* admins = find(a, administrators);
    ASSERT_NE(admins, nullptr);
    EXPECT_TRUE(samemask(admins->mask, GENERIC_ALL));
    const aceinfo* world = find(a, everyone);
    if (e.everyonemask == 0) {
      EXPECT_EQ(world, nullptr);
    } else {
      ASSERT_NE(world, nullptr);
      EXPECT_TRUE(samemask(world->mask, e.everyonemask)) << std::hex << world->mask;
    }
    EXPECT_EQ(a.aces.size(), e.everyonemask ? 2u : 1u);
  }
}

TEST_F(AccessTest, ExistingOpenFolderIsShieldedFromWhatItInherits) {
  const std::wstring folder = root + L"\\Existing";
  created = {folder + L"\\"};
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  auto system = makewin32setupsystem([](std::uint32_t v) { return v; });
  ASSERT_TRUE(system->protectfolder(folder + L"\\", accessreadrun));
  if (!kept) GTEST_SKIP() << "this system keeps no access lists of files";
  aclinfo f = readacl(folder);
  EXPECT_TRUE(f.isprotected);
  EXPECT_FALSE(userscanwrite(f));
  for (const aceinfo& ace : f.aces) EXPECT_EQ(ace.flags & INHERITED_ACE, 0);
  const aceinfo* world = find(f, everyone);
  ASSERT_NE(world, nullptr);
  EXPECT_TRUE(samemask(world->mask, GENERIC_READ | GENERIC_EXECUTE));
  EXPECT_EQ(world->flags & (CONTAINER_INHERIT_ACE | OBJECT_INHERIT_ACE), CONTAINER_INHERIT_ACE);
}

TEST_F(AccessTest, FailedChangeLeavesTheListAsItWas) {
  auto system = makewin32setupsystem([](std::uint32_t v) { return v; });
  EXPECT_FALSE(setaccesslist(root + L"\\missing.txt", {{trustee::administrators, accessfull}}));
  EXPECT_FALSE(system->protectfile(root + L"\\missing.txt", accessread));
  EXPECT_FALSE(system->copyfile(root + L"\\missing.txt", root + L"\\copy.txt"));
  if (!kept) GTEST_SKIP() << "this system keeps no access lists of files";
  ASSERT_TRUE(setaccesslist(file, {{trustee::administrators, accessfull}, {trustee::everyone, accessread}}));
  aclinfo before = readacl(file);
  // An entry that cannot be built stops the change before anything is applied.
  EXPECT_FALSE(setaccesslist(file, {{trustee::administrators, accessfull}, {static_cast<trustee>(99), accessfull}}));
  // A list without any rights would be no list at all: refused.
  EXPECT_FALSE(setaccesslist(file, {{trustee::everyone, 0}}));
  aclinfo after = readacl(file);
  EXPECT_FALSE(after.nulldacl);
  EXPECT_TRUE(after.isprotected);
  ASSERT_EQ(after.aces.size(), before.aces.size());
  for (std::size_t i = 0; i < after.aces.size(); ++i) {
    EXPECT_EQ(after.aces[i].sid, before.aces[i].sid);
    EXPECT_EQ(after.aces[i].mask, before.aces[i].mask);
  }
}

TEST_F(AccessTest, ResetNeverLeavesANullList) {
  ASSERT_TRUE(resetaccess(file));
  if (!kept) GTEST_SKIP() << "this system keeps no access lists of files";
  aclinfo a = readacl(file);
  EXPECT_FALSE(a.nulldacl);
  EXPECT_TRUE(a.isprotected);
  ASSERT_EQ(a.aces.size(), 1u);
  EXPECT_EQ(a.aces[0].sid, administrators);
  EXPECT_FALSE(userscanwrite(a));
}

TEST_F(AccessTest, GrantSetsOneTrusteesEntryWithTheInheritanceOfTheObject) {
  const std::wstring folder = root + L"\\Granted";
  created = {folder + L"\\"};
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_FALSE(grantaccess(file, nullptr, accessread));
  EXPECT_FALSE(grantaccess(root + L"\\missing.txt", allocatesid(trustee::everyone), accessread));
  ASSERT_TRUE(resetaccess(folder));
  ASSERT_TRUE(grantaccess(folder, allocatesid(trustee::everyone), accessreadrun));
  if (!kept) GTEST_SKIP() << "this system keeps no access lists of files";
  aclinfo f = readacl(folder);
  EXPECT_TRUE(f.isprotected);
  const aceinfo* world = find(f, everyone);
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(world->flags & (CONTAINER_INHERIT_ACE | OBJECT_INHERIT_ACE), CONTAINER_INHERIT_ACE);

  ASSERT_TRUE(resetaccess(file));
  ASSERT_TRUE(grantaccess(file, allocatesid(trustee::everyone), accessread));
  const aceinfo* onfile = find(readacl(file), everyone);
  ASSERT_NE(onfile, nullptr);
  EXPECT_EQ(onfile->flags & (CONTAINER_INHERIT_ACE | OBJECT_INHERIT_ACE), 0);
  EXPECT_TRUE(samemask(onfile->mask, GENERIC_READ));
  // Mask 0 takes the trustee's explicit rights away.
  ASSERT_TRUE(grantaccess(file, allocatesid(trustee::everyone), 0));
  EXPECT_EQ(find(readacl(file), everyone), nullptr);
  EXPECT_NE(find(readacl(file), administrators), nullptr);
}

}  // namespace
}  // namespace kestrova
