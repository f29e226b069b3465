#pragma once
// The setup's window (Windows build only).
#include <windows.h>

#include <memory>
#include <string>

#include "foundation/dvlang.h"
#include "setup/wizard.h"
#include "winui/controls.h"

namespace kestrova {

class radiobutton;
class groupbox;
class richedit;
class separatorline;
class linklabel;
class wizardpanel;

// The wizard window: shows the page machine's state and passes the user's
// input and clicks to it.
class Tfmain : public winui::form, public wizardview {
 public:
  Tfmain(installcontext& context, wizardplatform& platform, setupsystem& system, setupstore& store);
  ~Tfmain() override;

  tsetupwizard& wizard() { return fwizard; }

  // wizardview
  std::wstring text(setuptext id) override;
  void showerror(const std::wstring& text) override;
  void showinfo(const std::wstring& text) override;
  bool askconfirm(const std::wstring& text) override;
  void setbusy(bool busy) override;
  void hidewindow() override;
  void showwindow() override;
  void resetlayout() override;
  void loadlicense(std::uint16_t locale) override;
  void terminate() override;

 private:
  void createcontrols();
  void readtexts();
  // Copies the user's input into the page machine, runs the handler, shows
  // the result.
  template <class F>
  void handle(F&& handler);
  void collect();
  void sync();

  tsetupwizard fwizard;
  bool fsuppressshow = false;
  bool fterminating = false;
  int fbusy = 0;

  winui::panel pheader;
  winui::label llabel;
  winui::image ilabel;
  std::unique_ptr<wizardpanel> planguage, pselect, plicense, ppassword;
  std::unique_ptr<separatorline> bvseparator;
  winui::button bexit, bback, bnext, bfinish;

  winui::image ienglish, iczech;
  std::unique_ptr<radiobutton> rbenglish, rbczech;
  std::unique_ptr<linklabel> stweb;

  std::unique_ptr<radiobutton> rbinstall, rbuninstall;
  std::unique_ptr<groupbox> gbstatus;
  winui::label lstatus;

  std::unique_ptr<richedit> relicense;
  std::unique_ptr<radiobutton> rbagree, rbdonotagree;

  winui::label lpasswordp, lpasswordc;
  winui::edit epasswordp, epasswordc;
  std::unique_ptr<radiobutton> rbauto, rbmanually, rbusers;
  winui::edit eusers;
  std::unique_ptr<linklabel> lnote1, lnote2;

  languagelistener flanguage;
};

}  // namespace kestrova
