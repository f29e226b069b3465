#pragma once
#include "foundation/dvlang.h"
#include "foundation/dvregistry.h"
#include "setup/setupports.h"

namespace kestrova {

// The setup's store over the registry port (HKLM), the language selection and
// the password verifier.
class registrystore : public setupstore {
 public:
  registrystore(registry& reg, languagesystem& language) : freg(reg), flanguage(language) {}

  std::wstring installpath() override;
  bool storedusers(std::wstring& users) override;
  bool writeinstallsettings(const std::wstring& installfolder, const std::wstring& password,
                            const std::wstring& userstext) override;
  removal removeinstallsettings() override;
  bool writelanguage(const std::wstring& language, const std::wstring& programpath) override;
  std::wstring languagename(std::uint16_t locale) override;

 private:
  registry& freg;
  languagesystem& flanguage;
};

}  // namespace kestrova
