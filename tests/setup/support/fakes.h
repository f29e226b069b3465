#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/dvlang.h"
#include "foundation/dvregistryfake.h"
#include "foundation/u_shared.h"
#include "setup/registrystore.h"
#include "setup/setupports.h"
#include "setup/wizard.h"

namespace kestrova::testing {

// An in-memory machine for the setup: files with their access for Everyone,
// folders, services, shortcuts, pending deletions, uninstall entries. Every
// call is also written to `calls` in order.
class fakesystem : public setupsystem {
 public:
  struct file {
    std::wstring content;
    std::int64_t everyone = -1;  // -1: no list of its own applied
  };

  std::vector<std::wstring> calls;
  std::map<std::wstring, std::wstring> sources;  // the setup's working folder
  std::map<std::wstring, file> files;            // full paths
  std::map<std::wstring, std::int64_t> folders;  // with trailing backslash
  std::set<std::wstring> accounts;
  std::set<std::wstring> services;
  std::map<std::wstring, shortcut> shortcuts;
  std::vector<std::wstring> pending;
  std::map<std::wstring, std::map<std::wstring, std::wstring>> uninstallentries;
  std::set<std::wstring> failcopy, failprotect, inuse, failfolders;
  bool throwshortcut = false;
  int clientrequests = 0;

  void closeclient() override;
  bool accountexists(const std::wstring& name) override;
  bool stopservice(const std::wstring& name, std::uint32_t limitms) override;
  runresult runandwait(const std::wstring& commandline) override;
  bool createshortcut(const shortcut& link) override;
  bool protectfolder(const std::wstring& folder, std::uint32_t everyone) override;
  bool copyfile(const std::wstring& source, const std::wstring& target) override;
  bool createfile(const std::wstring& path) override;
  bool protectfile(const std::wstring& path, std::uint32_t everyone) override;
  bool cancelpendingdelete(const std::wstring& path) override;
  bool deleteonreboot(const std::wstring& path) override;
  bool removefile(const std::wstring& path) override;
  void removefolder(const std::wstring& path) override;
  bool writeuninstallentry(const std::wstring& name, const std::wstring& icon, const std::wstring& version,
                           const std::wstring& publisher, const std::wstring& uninstallcommand) override;
  bool deleteuninstallentry(const std::wstring& name) override;

  // Names of the files directly in a folder.
  std::set<std::wstring> filesin(const std::wstring& folder) const;
  // Puts the seven shipped files into the working folder.
  void shipall();
};

// The locale names Windows gives for the wizard's two languages.
class fakelanguage : public languagesystem {
 public:
  std::wstring programpath() override { return L"C:\\Setup\\setup.exe"; }
  bool loadmodule(const std::wstring&) override { return false; }
  std::wstring localeabbreviation(std::uint32_t locale) override {
    return locale == 1029 ? L"CSY" : locale == 1033 ? L"ENU" : L"";
  }
  std::uint32_t userinterfacelanguage() override { return 1033; }
  std::uint32_t systeminterfacelanguage() override { return 1033; }
};

// A machine's registry after Windows set-up (the Run key is there) and the
// setup's store over it.
struct machine {
  machine() { reg.createkey(registryroot::localmachine, inventory::runkey); }
  std::wstring value(const std::wstring& key, const std::wstring& name) const {
    auto v = reg.get(registryroot::localmachine, key, name);
    return v ? v->text : L"<missing>";
  }
  bool has(const std::wstring& key, const std::wstring& name) const {
    return reg.get(registryroot::localmachine, key, name).has_value();
  }
  fakeregistry reg;
  fakelanguage lang;
  registrystore store{reg, lang};
};

// Records the message boxes; askconfirm answers from `answers` (Yes when empty).
class fakeview : public wizardview {
 public:
  std::vector<std::wstring> errors, infos, questions, calls;
  std::deque<bool> answers;
  std::vector<bool> busy;
  bool terminated = false;
  std::uint16_t license = 0;

  std::wstring text(setuptext id) override;
  void showerror(const std::wstring& text) override;
  void showinfo(const std::wstring& text) override;
  bool askconfirm(const std::wstring& text) override;
  void setbusy(bool on) override;
  void hidewindow() override;
  void showwindow() override;
  void resetlayout() override;
  void loadlicense(std::uint16_t locale) override;
  void terminate() override;
};

class fakeplatform : public wizardplatform {
 public:
  bool admin = true;
  std::map<std::wstring, std::wstring> versions;
  std::vector<std::wstring> opened;
  int reboots = 0;
  std::uint16_t langid = 0x0409;
  bool switchworks = true;
  std::vector<std::uint16_t> switches;
  std::vector<std::pair<std::wstring, std::wstring>> installs;
  int uninstalls = 0;
  bool installresult = true, uninstallresult = true;
  bool throwoninstall = false;

  bool isadmin() override { return admin; }
  std::wstring fileversion(const std::wstring& path) override;
  bool shellopen(const std::wstring& target) override;
  bool reboot() override;
  std::uint16_t systemdefaultlangid() override { return langid; }
  bool switchlanguage(std::uint16_t locale) override;
  bool installproduct(const std::wstring& password, const std::wstring& userstext) override;
  bool uninstallproduct() override;
};

}  // namespace kestrova::testing
