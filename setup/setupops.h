#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dvregistry.h"
#include "setup/setupports.h"

// The setup's operations over Windows (Windows build only). None shows
// anything; failures come back as results.
namespace kestrova {

// Well-known trustees the setup grants access to.
enum class trustee { administrators, everyone };

struct accessentry {
  trustee who;
  std::uint32_t mask;
};

// The check value the client expects with its quit request.
using quitcheckfunction = std::function<std::uint32_t(std::uint32_t)>;

// Posts the quit request (0x500, tick count >> 1, its check value) to the
// top-level window of class Tfkestrova, if there is one; does not wait.
void closeclient(const quitcheckfunction& check);
bool accountexists(const std::wstring& name);
bool stopservice(const std::wstring& name, std::uint32_t limitms);
runresult runandwait(const std::wstring& commandline);
// Throws shelllinkerror when the shell link object or an interface of it
// cannot be had.
bool createshortcut(const shortcut& link);

// The self-relative security descriptor holding an object's owner
// (Administrators) and its whole access list, protected from inheritance: one
// allowed entry per trustee with a non-zero mask, inherited by subfolders when
// made for a folder. Empty when
// it cannot be made or would hold no entry (an empty list is never a null one).
std::vector<std::uint8_t> makedescriptor(const std::vector<accessentry>& entries, bool folder);

// Gives a file or folder that descriptor's owner and list in one step. A
// failure leaves the old ones.
bool setaccesslist(const std::wstring& path, const std::vector<accessentry>& entries);
// Starts an object's list afresh: Administrators full control only, never a
// null list.
bool resetaccess(const std::wstring& path);
// Sets one trustee's explicit entry in the object's current list. Takes over
// sid (from AllocateAndInitializeSid) and frees it in every case.
bool grantaccess(const std::wstring& path, void* sid, std::uint32_t mask);
// New SIDs for grantaccess.
void* allocatesid(trustee who);

std::wstring shellfolder(const std::wstring& valuename);
bool readmultistring(registryroot root, const std::wstring& key, const std::wstring& name,
                     std::vector<std::wstring>& list);
bool writemultistring(registryroot root, const std::wstring& key, const std::wstring& name,
                      const std::vector<std::wstring>& list);
bool cancelpendingdelete(const std::wstring& path);
bool deleteonreboot(const std::wstring& path);
bool removefile(const std::wstring& path);
void removefolder(const std::wstring& path);
bool writeuninstallentry(const std::wstring& name, const std::wstring& icon, const std::wstring& version,
                         const std::wstring& publisher, const std::wstring& uninstallcommand);
bool deleteuninstallentry(const std::wstring& name);
// Creates a folder with all missing folders above it.
bool forcefolders(const std::wstring& folder);

// The Windows form of setupsystem.
std::unique_ptr<setupsystem> makewin32setupsystem(quitcheckfunction check);

}  // namespace kestrova
