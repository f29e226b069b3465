#include <windows.h>
#include <aclapi.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <utility>

#include "setup/installcontext.h"
#include "setup/multistring.h"
#include "setup/setupops.h"

namespace kestrova {
namespace {

const wchar_t* const shellfolderskey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const wchar_t* const uninstallkey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const wchar_t* const sessionmanagerkey = L"\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr UINT quitmessage = WM_USER + 256;
constexpr DWORD allaccess = 0xF003F;

template <typename T, BOOL(WINAPI* close)(T)>
class scoped {
 public:
  scoped() = default;
  explicit scoped(T handle) : fhandle(handle) {}
  scoped(const scoped&) = delete;
  scoped& operator=(const scoped&) = delete;
  ~scoped() {
    if (fhandle) close(fhandle);
  }
  T get() const { return fhandle; }
  explicit operator bool() const { return fhandle != nullptr; }

 private:
  T fhandle = nullptr;
};
using servicehandle = scoped<SC_HANDLE, CloseServiceHandle>;
using kernelhandle = scoped<HANDLE, CloseHandle>;

class regkey {
 public:
  regkey() = default;
  regkey(const regkey&) = delete;
  regkey& operator=(const regkey&) = delete;
  ~regkey() {
    if (fkey) RegCloseKey(fkey);
  }
  HKEY* out() { return &fkey; }
  HKEY get() const { return fkey; }

 private:
  HKEY fkey = nullptr;
};

struct localmemory {
  void* p = nullptr;
  ~localmemory() {
    if (p) LocalFree(p);
  }
};

struct sidholder {
  PSID p = nullptr;
  ~sidholder() {
    if (p) FreeSid(p);
  }
};

template <typename T>
struct comptr {
  T* p = nullptr;
  ~comptr() {
    if (p) p->Release();
  }
};

struct comscope {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~comscope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

HKEY rootkey(registryroot root) { return root == registryroot::localmachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

std::wstring relativekey(const std::wstring& key) {
  return !key.empty() && key[0] == L'\\' ? key.substr(1) : key;
}

bool isfolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isfile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

shelllinkerror linkerror(const char* what, HRESULT hr) {
  char text[96];
  std::snprintf(text, sizeof text, "%s (error 0x%08lX)", what, static_cast<unsigned long>(hr));
  return shelllinkerror(text);
}

// The whole list of an object: one allowed entry per trustee with rights,
// inherited by subfolders of a folder. Empty unless every part was made.
struct builtacl {
  PACL acl = nullptr;
  ~builtacl() {
    if (acl) LocalFree(acl);
  }
};

bool buildacl(const std::vector<accessentry>& entries, bool folder, builtacl& out) {
  std::vector<sidholder> sids(entries.size());
  std::vector<EXPLICIT_ACCESS_W> access;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].mask == 0) continue;
    sids[i].p = allocatesid(entries[i].who);
    if (!sids[i].p) return false;
    EXPLICIT_ACCESS_W e{};
    e.grfAccessPermissions = entries[i].mask;
    e.grfAccessMode = SET_ACCESS;
    e.grfInheritance = folder ? SUB_CONTAINERS_ONLY_INHERIT : NO_INHERITANCE;
    e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    e.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    e.Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
    e.Trustee.ptstrName = static_cast<LPWSTR>(sids[i].p);
    access.push_back(e);
  }
  if (access.empty()) return false;
  if (SetEntriesInAclW(static_cast<ULONG>(access.size()), access.data(), nullptr, &out.acl) != ERROR_SUCCESS)
    return false;
  // A null list would let everyone in.
  return out.acl != nullptr;
}

// A descriptor holding a protected list, for objects made with their list.
// The list must outlive it.
struct protecteddescriptor {
  SECURITY_DESCRIPTOR sd{};
  bool make(PACL acl) {
    return InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) && SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE) &&
           SetSecurityDescriptorControl(&sd, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
  }
};

std::vector<accessentry> productentries(std::uint32_t everyone) {
  return {{trustee::administrators, accessfull}, {trustee::everyone, everyone}};
}

bool readstringvalue(HKEY key, const wchar_t* name, std::wstring& value) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
    return false;
  buffer.resize(size / sizeof(wchar_t));
  while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
  value = buffer;
  return true;
}

class win32setupsystem : public setupsystem {
 public:
  explicit win32setupsystem(quitcheckfunction check) : fcheck(std::move(check)) {}

  void closeclient() override { kestrova::closeclient(fcheck); }
  bool accountexists(const std::wstring& name) override { return kestrova::accountexists(name); }
  bool stopservice(const std::wstring& name, std::uint32_t limitms) override {
    return kestrova::stopservice(name, limitms);
  }
  runresult runandwait(const std::wstring& commandline) override { return kestrova::runandwait(commandline); }
  bool createshortcut(const shortcut& link) override { return kestrova::createshortcut(link); }

  // A missing folder is made with its final list, so that it never shows
  // what it would inherit from above.
  bool protectfolder(const std::wstring& folder, std::uint32_t everyone) override {
    const std::wstring path = withoutbackslash(folder);
    if (!isfolder(path)) {
      std::size_t cut = path.find_last_of(L'\\');
      if (cut != std::wstring::npos && !forcefolders(path.substr(0, cut))) return false;
      std::vector<std::uint8_t> descriptor = makedescriptor(productentries(everyone), true);
      if (descriptor.empty()) return false;
      SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.data(), FALSE};
      if (!CreateDirectoryW(path.c_str(), &attributes) && !isfolder(path)) return false;
    }
    return setaccesslist(path, productentries(everyone));
  }

  bool copyfile(const std::wstring& source, const std::wstring& target) override {
    return CopyFileW(source.c_str(), target.c_str(), FALSE) != 0;
  }

  // Made with the administrators-only list; protectfile then gives the
  // final one.
  bool createfile(const std::wstring& path) override {
    if (isfile(path)) return true;
    std::vector<std::uint8_t> descriptor = makedescriptor(productentries(accessnone), false);
    if (descriptor.empty()) return false;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.data(), FALSE};
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return isfile(path);
    CloseHandle(file);
    return true;
  }

  bool protectfile(const std::wstring& path, std::uint32_t everyone) override {
    return isfile(path) && setaccesslist(path, productentries(everyone));
  }

  bool cancelpendingdelete(const std::wstring& path) override { return kestrova::cancelpendingdelete(path); }
  bool deleteonreboot(const std::wstring& path) override { return kestrova::deleteonreboot(path); }
  bool removefile(const std::wstring& path) override { return kestrova::removefile(path); }
  void removefolder(const std::wstring& path) override { kestrova::removefolder(path); }
  bool writeuninstallentry(const std::wstring& name, const std::wstring& icon, const std::wstring& version,
                           const std::wstring& publisher, const std::wstring& uninstallcommand) override {
    return kestrova::writeuninstallentry(name, icon, version, publisher, uninstallcommand);
  }
  bool deleteuninstallentry(const std::wstring& name) override { return kestrova::deleteuninstallentry(name); }

 private:
  quitcheckfunction fcheck;
};

}  // namespace

void closeclient(const quitcheckfunction& check) {
  HWND client = FindWindowW(L"Tfkestrova", nullptr);
  if (!client) return;
  const std::uint32_t value = GetTickCount() >> 1;
  PostMessageW(client, quitmessage, static_cast<WPARAM>(value), static_cast<LPARAM>(check(value)));
}

bool accountexists(const std::wstring& name) {
  DWORD sidsize = 0, domainsize = 0;
  SID_NAME_USE use;
  LookupAccountNameW(nullptr, name.c_str(), nullptr, &sidsize, nullptr, &domainsize, &use);
  return sidsize > 0;
}

bool stopservice(const std::wstring& name, std::uint32_t limitms) {
  const DWORD start = GetTickCount();
  servicehandle manager(OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, allaccess));
  if (!manager) return false;
  servicehandle service(OpenServiceW(manager.get(), name.c_str(), allaccess));
  if (!service) return false;
  SERVICE_STATUS_PROCESS status{};
  auto query = [&] {
    DWORD needed = 0;
    return QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                sizeof status, &needed) != 0;
  };
  auto overdue = [&] { return GetTickCount() - start > limitms; };
  if (!query()) return false;
  while (true) {
    if (status.dwCurrentState == SERVICE_STOPPED) return true;
    if (status.dwCurrentState == SERVICE_STOP_PENDING) {
      Sleep(status.dwWaitHint);
      if (!query()) return false;
      if (status.dwCurrentState == SERVICE_STOPPED) return true;
      if (overdue()) return false;
      continue;
    }
    if (!ControlService(service.get(), SERVICE_CONTROL_STOP, reinterpret_cast<SERVICE_STATUS*>(&status)))
      return false;
    while (true) {
      if (status.dwCurrentState == SERVICE_STOPPED) return true;
      Sleep(status.dwWaitHint);
      if (!query()) return false;
      if (status.dwCurrentState == SERVICE_STOPPED) return true;
      if (overdue()) return false;
    }
  }
}

runresult runandwait(const std::wstring& commandline) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  std::wstring line = commandline;  // CreateProcessW may write into it
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                      &startup, &process))
    return {};
  kernelhandle thread(process.hThread);
  kernelhandle handle(process.hProcess);
  runresult result{true, 0xFFFFFFFF};
  if (WaitForSingleObject(thread.get(), INFINITE) == WAIT_OBJECT_0 &&
      WaitForSingleObject(handle.get(), INFINITE) == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (GetExitCodeProcess(handle.get(), &code)) result.exitcode = code;
  }
  return result;
}

bool forcefolders(const std::wstring& folder) {
  std::wstring path = withoutbackslash(folder);
  if (path.empty()) return false;
  if (isfolder(path)) return true;
  std::size_t cut = path.find_last_of(L'\\');
  // A drive ("C:") or a share root cannot be made here.
  if (cut != std::wstring::npos && cut > 0 && path[cut - 1] != L'\\' && !forcefolders(path.substr(0, cut)))
    return false;
  return CreateDirectoryW(path.c_str(), nullptr) != 0 || isfolder(path);
}

bool createshortcut(const shortcut& link) {
  comscope com;
  comptr<IShellLinkW> shelllink;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shelllink.p));
  if (FAILED(hr)) throw linkerror("The shell link object cannot be created", hr);
  comptr<IPersistFile> file;
  hr = shelllink.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p));
  if (FAILED(hr)) throw linkerror("The shell link object cannot be saved", hr);
  shelllink.p->SetPath(link.target.c_str());
  shelllink.p->SetArguments(link.arguments.c_str());
  shelllink.p->SetWorkingDirectory(link.workingfolder.c_str());
  shelllink.p->SetDescription(link.description.c_str());
  shelllink.p->SetIconLocation(link.iconfile.c_str(), link.iconindex);
  std::size_t cut = link.file.find_last_of(L'\\');
  if (cut != std::wstring::npos) forcefolders(link.file.substr(0, cut));
  return file.p->Save(link.file.c_str(), FALSE) == S_OK;
}

void* allocatesid(trustee who) {
  PSID sid = nullptr;
  if (who == trustee::administrators) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &sid))
      return nullptr;
  } else if (who == trustee::everyone) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid)) return nullptr;
  }
  return sid;
}

std::vector<std::uint8_t> makedescriptor(const std::vector<accessentry>& entries, bool folder) {
  builtacl acl;
  protecteddescriptor descriptor;
  sidholder owner;
  owner.p = allocatesid(trustee::administrators);
  if (!owner.p || !buildacl(entries, folder, acl) || !descriptor.make(acl.acl)) return {};
  // An ordinary user who made the object before would keep the right to
  // change its list as its owner.
  if (!SetSecurityDescriptorOwner(&descriptor.sd, owner.p, FALSE)) return {};
  DWORD size = 0;
  MakeSelfRelativeSD(&descriptor.sd, nullptr, &size);
  if (size == 0) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!MakeSelfRelativeSD(&descriptor.sd, bytes.data(), &size)) return {};
  return bytes;
}

bool setaccesslist(const std::wstring& path, const std::vector<accessentry>& entries) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  std::vector<std::uint8_t> descriptor = makedescriptor(entries, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
  if (descriptor.empty()) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  PSID owner = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted) || !present || !acl) return false;
  if (!GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || !owner) return false;
  return SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT,
                               OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                   PROTECTED_DACL_SECURITY_INFORMATION,
                               owner, nullptr, acl, nullptr) == ERROR_SUCCESS;
}

bool resetaccess(const std::wstring& path) { return setaccesslist(path, {{trustee::administrators, accessfull}}); }

bool grantaccess(const std::wstring& path, void* sid, std::uint32_t mask) {
  sidholder owned;
  owned.p = sid;
  if (!sid || !IsValidSid(sid)) return false;
  PACL old = nullptr;
  localmemory descriptor;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old, nullptr,
                            reinterpret_cast<PSECURITY_DESCRIPTOR*>(&descriptor.p)) != ERROR_SUCCESS)
    return false;
  EXPLICIT_ACCESS_W e{};
  e.grfAccessPermissions = mask;
  e.grfAccessMode = SET_ACCESS;
  e.grfInheritance = isfile(path) ? NO_INHERITANCE : SUB_CONTAINERS_ONLY_INHERIT;
  e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  e.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
  e.Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
  e.Trustee.ptstrName = static_cast<LPWSTR>(sid);
  builtacl updated;
  if (SetEntriesInAclW(1, &e, old, &updated.acl) != ERROR_SUCCESS || !updated.acl) return false;
  // An object already shielded from inheritance stays shielded.
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
  if (GetSecurityDescriptorControl(descriptor.p, &control, &revision) && (control & SE_DACL_PROTECTED))
    what |= PROTECTED_DACL_SECURITY_INFORMATION;
  return SetNamedSecurityInfoW(const_cast<LPWSTR>(path.c_str()), SE_FILE_OBJECT, what, nullptr, nullptr, updated.acl,
                               nullptr) == ERROR_SUCCESS;
}

std::wstring shellfolder(const std::wstring& valuename) {
  regkey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, shellfolderskey, 0, KEY_READ, key.out()) != ERROR_SUCCESS) return {};
  std::wstring value;
  if (!readstringvalue(key.get(), valuename.c_str(), value) || value.empty()) return {};
  return withbackslash(value);
}

bool readmultistring(registryroot root, const std::wstring& key, const std::wstring& name,
                     std::vector<std::wstring>& list) {
  regkey handle;
  if (RegOpenKeyExW(rootkey(root), relativekey(key).c_str(), 0, KEY_QUERY_VALUE, handle.out()) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_MULTI_SZ)
    return false;
  std::u16string data(size / 2 + 1, u'\0');
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  data.resize(size / 2);
  list = splitmultistring(data);
  return true;
}

bool writemultistring(registryroot root, const std::wstring& key, const std::wstring& name,
                      const std::vector<std::wstring>& list) {
  regkey handle;
  if (RegCreateKeyExW(rootkey(root), relativekey(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, handle.out(), nullptr) != ERROR_SUCCESS)
    return false;
  std::u16string data = joinmultistring(list);
  return RegSetValueExW(handle.get(), name.c_str(), 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size() * 2)) == ERROR_SUCCESS;
}

bool cancelpendingdelete(const std::wstring& path) {
  std::vector<std::wstring> list;
  if (!readmultistring(registryroot::localmachine, sessionmanagerkey, L"PendingFileRenameOperations", list))
    list.clear();
  if (!removependingdeletes(list, path)) return true;
  return writemultistring(registryroot::localmachine, sessionmanagerkey, L"PendingFileRenameOperations", list);
}

bool deleteonreboot(const std::wstring& path) {
  return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

bool removefile(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str()) != 0;
}

void removefolder(const std::wstring& path) {
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(path.c_str());
}

bool writeuninstallentry(const std::wstring& name, const std::wstring& icon, const std::wstring& version,
                         const std::wstring& publisher, const std::wstring& uninstallcommand) {
  const std::wstring path = uninstallkey + name;
  bool written = true;
  {
    regkey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.out(), nullptr) != ERROR_SUCCESS)
      return false;
    const std::pair<const wchar_t*, const std::wstring*> values[] = {{L"DisplayName", &name},
                                                                     {L"DisplayIcon", &icon},
                                                                     {L"DisplayVersion", &version},
                                                                     {L"UninstallString", &uninstallcommand},
                                                                     {L"Publisher", &publisher}};
    for (const auto& [valuename, text] : values) {
      if (RegSetValueExW(key.get(), valuename, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->c_str()),
                         static_cast<DWORD>((text->size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS) {
        written = false;
        break;
      }
    }
  }
  if (!written) RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
  return written;
}

bool deleteuninstallentry(const std::wstring& name) {
  return RegDeleteTreeW(HKEY_LOCAL_MACHINE, (uninstallkey + name).c_str()) == ERROR_SUCCESS;
}

std::unique_ptr<setupsystem> makewin32setupsystem(quitcheckfunction check) {
  return std::make_unique<win32setupsystem>(std::move(check));
}

}  // namespace kestrova
