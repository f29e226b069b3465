#pragma once
// The wizard's platform over Windows (Windows build only).
#include "setup/installer.h"
#include "setup/wizard.h"

namespace kestrova {

class win32wizardplatform : public wizardplatform {
 public:
  win32wizardplatform(installcontext& context, setupsystem& system, setupstore& store)
      : fcontext(context), fsystem(system), fstore(store) {}
  // The window, once it exists: the procedures' message boxes and texts.
  void setmessages(setupmessages* messages) { fmessages = messages; }

  bool isadmin() override;
  std::wstring fileversion(const std::wstring& path) override;
  bool shellopen(const std::wstring& target) override;
  bool reboot() override;
  std::uint16_t systemdefaultlangid() override;
  bool switchlanguage(std::uint16_t locale) override;
  bool installproduct(const std::wstring& password, const std::wstring& userstext) override;
  bool uninstallproduct() override;

 private:
  installcontext& fcontext;
  setupsystem& fsystem;
  setupstore& fstore;
  setupmessages* fmessages = nullptr;
};

// The Windows folder with a trailing backslash.
std::wstring windowsfolder();

}  // namespace kestrova
