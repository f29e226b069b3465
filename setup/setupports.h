#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "setup/u_messages.h"

namespace kestrova {

// Access masks the setup grants.
constexpr std::uint32_t accessfull = 0x10000000;         // GENERIC_ALL
constexpr std::uint32_t accessreadrun = 0xA0000000;      // GENERIC_READ | GENERIC_EXECUTE
constexpr std::uint32_t accessread = 0x80000000;         // GENERIC_READ
constexpr std::uint32_t accessnone = 0;

// Raised by createshortcut when the shell link object or one of its
// interfaces cannot be had.
struct shelllinkerror : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct runresult {
  bool started = false;
  std::uint32_t exitcode = 0xFFFFFFFF;  // when it was not obtained
};

struct shortcut {
  std::wstring target;
  std::wstring arguments;
  std::wstring workingfolder;
  std::wstring file;
  std::wstring description;
  std::wstring iconfile;
  int iconindex = 0;
};

// The operating-system operations that the install and uninstall procedures
// and the wizard use. None shows anything; failures come back as results.
class setupsystem {
 public:
  virtual ~setupsystem() = default;

  // Posts the client's checked quit request to its lock window, if any.
  virtual void closeclient() = 0;
  virtual bool accountexists(const std::wstring& name) = 0;
  virtual bool stopservice(const std::wstring& name, std::uint32_t limitms) = 0;
  virtual runresult runandwait(const std::wstring& commandline) = 0;
  // True when the shortcut file was saved; throws shelllinkerror.
  virtual bool createshortcut(const shortcut& link) = 0;

  // Creates the folder with its missing parents and gives it its final access
  // list in one step: Administrators full control and Everyone `everyone`,
  // inherited by subfolders, nothing inherited from above. On failure the
  // folder keeps the list it had.
  virtual bool protectfolder(const std::wstring& folder, std::uint32_t everyone) = 0;
  // Copies, overwriting the target.
  virtual bool copyfile(const std::wstring& source, const std::wstring& target) = 0;
  // Creates an empty file when it does not exist; true when it exists after.
  virtual bool createfile(const std::wstring& path) = 0;
  // The file's final access list in one step: Administrators full control,
  // Everyone `everyone`, nothing inherited. On failure it keeps its list.
  virtual bool protectfile(const std::wstring& path, std::uint32_t everyone) = 0;

  virtual bool cancelpendingdelete(const std::wstring& path) = 0;
  virtual bool deleteonreboot(const std::wstring& path) = 0;
  virtual bool removefile(const std::wstring& path) = 0;
  virtual void removefolder(const std::wstring& path) = 0;
  virtual bool writeuninstallentry(const std::wstring& name, const std::wstring& icon, const std::wstring& version,
                                   const std::wstring& publisher, const std::wstring& uninstallcommand) = 0;
  virtual bool deleteuninstallentry(const std::wstring& name) = 0;
};

// What the setup needs of the settings store under HKLM: the product's
// values, the Run value and the client's language value.
enum class removal {
  done,
  runkeymissing,  // the Run key does not open: nothing changed
  failed          // the Run value is missing or a deletion failed
};

class setupstore {
 public:
  virtual ~setupstore() = default;
  // The stored `Install` path; empty when the key or the value is missing.
  virtual std::wstring installpath() = 0;
  // The stored `Users` setting, unscrambled and trimmed; false when the key
  // does not open or the value cannot be read.
  virtual bool storedusers(std::wstring& users) = 0;
  // `Install`, `Password` (a fresh salted verifier), `Users` (scrambled), then
  // the Run value; stops at the first failure, the values written before it
  // stay.
  virtual bool writeinstallsettings(const std::wstring& installfolder, const std::wstring& password,
                                    const std::wstring& userstext) = 0;
  // Deletes the Run value, and only when that worked the product key.
  virtual removal removeinstallsettings() = 0;
  // Records the client's language for all users; nothing for an empty
  // language, a write only when the stored value differs. False on a registry
  // error.
  virtual bool writelanguage(const std::wstring& language, const std::wstring& programpath) = 0;
  // The lower-case abbreviated language name of a locale; empty on failure.
  virtual std::wstring languagename(std::uint16_t locale) = 0;
};

// The setup's message boxes, its texts and the busy cursor.
class setupmessages {
 public:
  virtual ~setupmessages() = default;
  virtual std::wstring text(setuptext id) = 0;
  virtual void showerror(const std::wstring& text) = 0;
  virtual void showinfo(const std::wstring& text) = 0;
  virtual bool askconfirm(const std::wstring& text) = 0;
  virtual void setbusy(bool busy) = 0;
};

}  // namespace kestrova
