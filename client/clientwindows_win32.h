#pragma once
// Win32 only: the client's four windows on the window layer. Each window
// offers the ports its rules use; the rules (portable) decide what happens.
#include <windows.h>

#include <memory>
#include <string>

#include "client/f_busy.h"
#include "client/f_kestrova.h"
#include "client/f_reminder.h"
#include "client/formports.h"
#include "client/lockports.h"
#include "foundation/dvlang.h"
#include "winui/controls.h"
#include "winui/picture.h"
#include "winui/timer.h"
#include "winui/trayicon.h"
#include "winui/window.h"

namespace kestrova {

// The application object for the rules.
class clientapplication : public tapplication {
 public:
  void ProcessMessages() override;
  void BringToFront() override;
  void Terminate() override;
};

// What the lock screen shows that the rules do not decide.
struct lockscreeninfo {
  std::wstring fullversion;
  std::wstring title;
  bool ADMIN = false;
};

// The lock screen Tfkestrova.
class Tfkestrova : public winui::form {
 public:
  Tfkestrova();
  ~Tfkestrova() override;

  // The rules, bound before create().
  void bind(tlockscreen& rules, tunlockpanel& panel, tlockcontroller& controller, const lockscreeninfo& info);
  // Title, version and switches alone (what bind also sets).
  void setinfo(const lockscreeninfo& info) { finfo = info; }
  void loadtexts();

  tlockscreenform& formport() { return fformport; }
  tlockscreenwindow& windowport() { return fwindowport; }
  tunlockcontrols& controlsport() { return fcontrolsport; }
  tbackgroundpicture& pictureport() { return fpictureport; }
  tforeground& foregroundport() { return fforegroundport; }

  // Controls, named as the design names them.
  winui::image image;
  winui::speedbutton sbunlock, sbx, sbshutdownmenu, sbabout;
  winui::panel ppassword, pshutdownmenu, pabout;
  winui::statictext stunlock, stmessage, stabout;
  winui::label lpassword, llimit, lhour, lminute, lshutdown, lreboot, llogoff, lname, lversion;
  winui::edit epassword;
  winui::spinbox sehour, seminute;
  winui::checkbox cbfirewall;
  winui::button bpok, bcancel, baok;
  winui::speedbutton sbshutdown, sbreboot, sblogoff;
  winui::image icon;
  winui::timer timer1, timer2;
  winui::trayicon tray;

 private:
  void FormCreate();
  winui::panel& panelof(tpanel which);

  struct formadapter : tlockscreenform {
    Tfkestrova& f;
    explicit formadapter(Tfkestrova& owner) : f(owner) {}
    void setbounds(const trect& bounds) override;
    tsize clientsize() override;
    void hideapplicationwindow() override;
    void postfirstshow() override;
    tsize panelsize(tpanel panel) override;
    void setpanelposition(tpanel panel, const tpoint& position) override;
    void showpanel(tpanel panel) override;
    void hidepanel(tpanel panel) override;
    bool panelvisible(tpanel panel) override;
    void setsbshutdownmenuvisible(bool visible) override;
    int sbshutdownmenuleft() override;
    void setsbaboutleft(int left) override;
    void focusbaok() override;
  };
  struct windowadapter : tlockscreenwindow {
    Tfkestrova& f;
    explicit windowadapter(Tfkestrova& owner) : f(owner) {}
    void Show() override;
    void Hide() override;
    bool Visible() override;
    void BringToFront() override;
    bool CanFocus() override;
    void SetFocus() override;
    void hideppassword() override;
  };
  struct controlsadapter : tunlockcontrols {
    Tfkestrova& f;
    explicit controlsadapter(Tfkestrova& owner) : f(owner) {}
    std::wstring epasswordtext() override;
    void setepasswordtext(const std::wstring& text) override;
    void focusepassword() override;
    void setstmessage(const std::wstring& text) override;
    std::wstring sehourtext() override;
    std::wstring seminutetext() override;
    void setsehour(std::int32_t value) override;
    void setseminute(std::int32_t value) override;
    bool cbfirewallchecked() override;
    void setcbfirewall(bool checked) override;
  };
  struct pictureadapter : tbackgroundpicture {
    Tfkestrova& f;
    winui::picture loaded;
    explicit pictureadapter(Tfkestrova& owner) : f(owner) {}
    bool fileexists(const std::wstring& filename) override;
    tpicturedisplay display() override;
    void setdisplay(const tpicturedisplay& display) override;
    void setvisible(bool visible) override;
    tsize loadpicture(const std::wstring& filename) override;
    tsize controlsize() override;
    void showloaded() override;
    void showtiled(const ttilingplan& plan) override;
  };
  struct foregroundadapter : tforeground {
    Tfkestrova& f;
    explicit foregroundadapter(Tfkestrova& owner) : f(owner) {}
    std::wstring foregroundclassname() override;
    void forcelockscreen() override;
  };

  formadapter fformport{*this};
  windowadapter fwindowport{*this};
  controlsadapter fcontrolsport{*this};
  pictureadapter fpictureport{*this};
  foregroundadapter fforegroundport{*this};
  tlockscreen* frules = nullptr;
  tunlockpanel* fpanel = nullptr;
  tlockcontroller* fcontroller = nullptr;
  lockscreeninfo finfo;
  bool fdestroyhandled = false;
  std::unique_ptr<languagelistener> flanguage;
};

// The busy window Tfbusy.
class Tfbusy : public winui::form {
 public:
  Tfbusy();
  ~Tfbusy() override;
  void bind(tbusyrules& rules);
  void loadtexts();

  tbusywindow& windowport() { return fwindowport; }
  tbusyframe& frameport() { return fframeport; }

  winui::label lltime, ltime, lllimit, llimit;
  winui::speedbutton sblogout;

 private:
  struct windowadapter : tbusywindow {
    Tfbusy& f;
    explicit windowadapter(Tfbusy& owner) : f(owner) {}
    void Show() override;
    void Hide() override;
    bool Visible() override;
    void BringToFront() override;
    void SetFocus() override;
    void setltime(const std::wstring& text) override;
    void setllimit(const std::wstring& text) override;
    void repaintltime() override;
  };
  struct frameadapter : tbusyframe {
    Tfbusy& f;
    explicit frameadapter(Tfbusy& owner) : f(owner) {}
    tsize outersize() override;
    void moveto(const tpoint& position) override;
  };
  windowadapter fwindowport{*this};
  frameadapter fframeport{*this};
  tbusyrules* frules = nullptr;
  std::unique_ptr<languagelistener> flanguage;
};

// The confirmation Tflock.
class Tflock : public winui::form {
 public:
  Tflock();
  ~Tflock() override;
  void loadtexts();
  tconfirmwindow& confirmport() { return fconfirmport; }

  winui::image image;
  winui::label lquestion;
  winui::button bbok, bbcancel;

 private:
  struct confirmadapter : tconfirmwindow {
    Tflock& f;
    explicit confirmadapter(Tflock& owner) : f(owner) {}
    bool Visible() override;
    int ShowModal() override;
    void endmodal(int result) override;
  };
  confirmadapter fconfirmport{*this};
  std::unique_ptr<languagelistener> flanguage;
};

// The reminder Tfreminder.
class Tfreminder : public winui::form {
 public:
  Tfreminder();
  ~Tfreminder() override;
  void bind(treminderrules& rules);
  void loadtexts();
  treminderwindow& windowport() { return fwindowport; }
  tbeeper& beeperport() { return fbeeperport; }

  winui::image iinfo;
  winui::label lmessage;
  winui::button bok;

 private:
  struct windowadapter : treminderwindow {
    Tfreminder& f;
    explicit windowadapter(Tfreminder& owner) : f(owner) {}
    void Show() override;
    void Hide() override;
    bool Visible() override;
    void setlmessage(const std::wstring& text) override;
  };
  struct beeperadapter : tbeeper {
    void beep() override;
  };
  windowadapter fwindowport{*this};
  beeperadapter fbeeperport;
  treminderrules* frules = nullptr;
  std::unique_ptr<languagelistener> flanguage;
};

// A picture of the program's icons at a 96-dpi size, scaled.
winui::picture iconpicture(UINT id, int designsize, int dpi);

}  // namespace kestrova
