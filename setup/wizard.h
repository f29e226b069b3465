#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/installcontext.h"
#include "setup/setupports.h"

namespace kestrova {

enum class wizardpage { none, language, select, license, password };
enum class wizardfocus { none, relicense, epasswordp, eusers };
enum class startupchoice { automatic, manual, users };

// The state of the wizard's controls. The window shows it after every event
// and copies the user's input (radio buttons, edits) into it before one.
struct wizardcontrols {
  wizardpage page = wizardpage::none;
  std::wstring header;
  std::wstring caption;
  bool czech = false;                  // rbczech, else rbenglish
  bool install = true;                 // rbinstall, else rbuninstall
  bool installenabled = true;
  bool uninstallenabled = true;
  bool statusvisible = true;           // gbstatus
  std::wstring status;                 // lstatus
  bool agree = false;                  // rbagree, else rbdonotagree
  std::wstring passwordp;
  std::wstring passwordc;
  startupchoice startup = startupchoice::automatic;
  std::wstring users;                  // eusers
  bool usersenabled = false;
  std::size_t usersselstart = 0;
  std::size_t usersellength = 0;
  bool backenabled = false;
  bool nextenabled = false;
  bool finishenabled = false;
  wizardfocus focus = wizardfocus::none;
};

// What the wizard asks of its window beyond the state above.
class wizardview : public setupmessages {
 public:
  virtual void hidewindow() = 0;
  virtual void showwindow() = 0;
  // Client area back to 424 x 320.
  virtual void resetlayout() = 0;
  // Empties the agreement box and loads LICENSE_CZ (1029) or LICENSE_EN.
  virtual void loadlicense(std::uint16_t locale) = 0;
  // Ends the program at once, without the close question.
  virtual void terminate() = 0;
};

// The system operations of other parts that the wizard calls, and the two
// procedures.
class wizardplatform {
 public:
  virtual ~wizardplatform() = default;
  virtual bool isadmin() = 0;
  virtual std::wstring fileversion(const std::wstring& path) = 0;
  virtual bool shellopen(const std::wstring& target) = 0;
  // Plain restart, programs not forced to close.
  virtual bool reboot() = 0;
  virtual std::uint16_t systemdefaultlangid() = 0;
  // Makes the language module of the locale the resource module and re-reads
  // every window's texts; false leaves the interface as it was.
  virtual bool switchlanguage(std::uint16_t locale) = 0;
  virtual bool installproduct(const std::wstring& password, const std::wstring& userstext) = 0;
  virtual bool uninstallproduct() = 0;
};

// The wizard's page machine: opening procedures, button rules, navigation
// and validations. Handlers carry the window's names.
class tsetupwizard {
 public:
  tsetupwizard(installcontext& context, wizardview& view, wizardplatform& platform, setupsystem& system,
               setupstore& store);

  wizardcontrols controls;

  void FormCreate();
  void FormShow();
  // True when the window may close.
  bool FormCloseQuery();
  void ienglishClick();
  void iczechClick();
  void stwebClick();
  void rbselectClick();
  void rbagreeClick();
  void rbrun();
  void bbackClick();
  void bnextClick();
  void bfinishClick();

  void applylanguage(std::uint16_t language);
  bool validateusers();
  std::wstring userstext() const;

 private:
  void showpage(setuptext title, wizardpage page);
  void showlanguagepage();
  void showselectpage();
  void showagreementpage();
  void showpasswordpage();
  void finishwizard();
  void runfinish();

  installcontext& fcontext;
  wizardview& fview;
  wizardplatform& fplatform;
  setupsystem& fsystem;
  setupstore& fstore;
};

}  // namespace kestrova
