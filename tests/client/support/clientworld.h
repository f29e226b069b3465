#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "client/clientlogic.h"

namespace kestrova::testing {

// Every fake appends what it was asked to do to one shared journal, so tests
// can check the order of steps across windows and the service.
using tjournal = std::vector<std::string>;

struct fakelockscreen : tlockscreenwindow {
  tjournal& journal;
  std::function<void()> onshow;
  std::function<void()> onhideppassword;
  bool visible = true;
  bool canfocus = true;
  explicit fakelockscreen(tjournal& j) : journal(j) {}
  void Show() override {
    journal.push_back("lockscreen.Show");
    visible = true;
    if (onshow) onshow();
  }
  void Hide() override {
    journal.push_back("lockscreen.Hide");
    visible = false;
  }
  bool Visible() override { return visible; }
  void BringToFront() override { journal.push_back("lockscreen.BringToFront"); }
  bool CanFocus() override { return canfocus; }
  void SetFocus() override { journal.push_back("lockscreen.SetFocus"); }
  void hideppassword() override {
    journal.push_back("ppassword.Hide");
    if (onhideppassword) onhideppassword();
  }
};

struct fakebusy : tbusywindow {
  tjournal& journal;
  bool visible = false;
  std::wstring ltime, llimit;
  int repaints = 0;
  explicit fakebusy(tjournal& j) : journal(j) {}
  void Show() override {
    journal.push_back("busy.Show");
    visible = true;
  }
  void Hide() override {
    journal.push_back("busy.Hide");
    visible = false;
  }
  bool Visible() override { return visible; }
  void BringToFront() override { journal.push_back("busy.BringToFront"); }
  void SetFocus() override { journal.push_back("busy.SetFocus"); }
  void setltime(const std::wstring& text) override {
    journal.push_back("busy.ltime");
    ltime = text;
  }
  void setllimit(const std::wstring& text) override {
    journal.push_back("busy.llimit");
    llimit = text;
  }
  void repaintltime() override { ++repaints; }
};

struct fakereminder : treminderwindow {
  tjournal& journal;
  bool visible = false;
  int shows = 0;
  std::wstring lmessage;
  explicit fakereminder(tjournal& j) : journal(j) {}
  void Show() override {
    journal.push_back("reminder.Show");
    visible = true;
    ++shows;
  }
  void Hide() override {
    journal.push_back("reminder.Hide");
    visible = false;
  }
  bool Visible() override { return visible; }
  void setlmessage(const std::wstring& text) override { lmessage = text; }
};

// The modal run: inside it `during` runs (as timer ticks would); then the
// run ends with what endmodal set, or else with `answer`.
struct fakeconfirm : tconfirmwindow {
  tjournal& journal;
  bool visible = false;
  int answer = mrNo;
  int runs = 0;
  std::function<void()> during;
  int ended = 0;
  explicit fakeconfirm(tjournal& j) : journal(j) {}
  bool Visible() override { return visible; }
  int ShowModal() override {
    journal.push_back("confirm.ShowModal");
    ++runs;
    visible = true;
    ended = 0;
    if (during) during();
    visible = false;
    return ended != 0 ? ended : answer;
  }
  void endmodal(int result) override {
    journal.push_back("confirm.endmodal " + std::to_string(result));
    if (visible) ended = result;
  }
};

struct fakeapplication : tapplication {
  tjournal& journal;
  std::function<void()> duringprocessmessages;
  int terminated = 0;
  explicit fakeapplication(tjournal& j) : journal(j) {}
  void ProcessMessages() override {
    journal.push_back("app.ProcessMessages");
    if (duringprocessmessages) duringprocessmessages();
  }
  void BringToFront() override { journal.push_back("app.BringToFront"); }
  void Terminate() override {
    journal.push_back("app.Terminate");
    ++terminated;
  }
};

// UTC milliseconds, plus the local "c" text the usage record carries.
struct fakeclock : tclock {
  std::int64_t now = 1'800'000'000'000;
  std::wstring ctext = L"16.12.2026 7:30:00";
  std::wstring separator = L":";
  std::int64_t utcnow() override { return now; }
  std::wstring formatnowc() override { return ctext; }
  std::wstring timeseparator() override { return separator; }
  void advance(std::int64_t milliseconds) { now += milliseconds; }
};

struct fakeservice : tservice {
  tjournal& journal;
  bool delivers = true;
  std::map<std::wstring, std::uint16_t> proxies;
  std::vector<std::pair<std::wstring, std::wstring>> sent;
  explicit fakeservice(tjournal& j) : journal(j) {}
  bool sendcommand(const std::wstring& command, const std::wstring& parameter) override {
    journal.push_back("send " + std::string(command.begin(), command.end()));
    sent.emplace_back(command, parameter);
    return delivers;
  }
  std::uint16_t proxyport(const std::wstring& scheme) override {
    journal.push_back("proxyport " + std::string(scheme.begin(), scheme.end()));
    auto found = proxies.find(scheme);
    return found == proxies.end() ? 0 : found->second;
  }
};

struct fakeuser : tuser {
  std::wstring name = L"anna";
  std::wstring username() override { return name; }
};

struct fakeform : tlockscreenform {
  tjournal& journal;
  trect bounds;
  std::map<tpanel, tsize> sizes{{tpanel::ppassword, {297, 225}},
                                {tpanel::pshutdownmenu, {233, 76}},
                                {tpanel::pabout, {313, 265}}};
  std::map<tpanel, tpoint> positions;
  std::set<tpanel> shown;
  bool appwindowhidden = false;
  int firstshowposts = 0;
  bool sbshutdownmenuvisible = true;
  int sbshutdownmenux = 16;
  int sbaboutx = 55;
  int baokfocus = 0;
  explicit fakeform(tjournal& j) : journal(j) {}
  void setbounds(const trect& b) override { bounds = b; }
  tsize clientsize() override { return {bounds.width, bounds.height}; }
  void hideapplicationwindow() override { appwindowhidden = true; }
  void postfirstshow() override { ++firstshowposts; }
  tsize panelsize(tpanel panel) override { return sizes[panel]; }
  void setpanelposition(tpanel panel, const tpoint& position) override { positions[panel] = position; }
  void showpanel(tpanel panel) override { shown.insert(panel); }
  void hidepanel(tpanel panel) override { shown.erase(panel); }
  bool panelvisible(tpanel panel) override { return shown.count(panel) != 0; }
  void setsbshutdownmenuvisible(bool visible) override { sbshutdownmenuvisible = visible; }
  int sbshutdownmenuleft() override { return sbshutdownmenux; }
  void setsbaboutleft(int left) override { sbaboutx = left; }
  void focusbaok() override { ++baokfocus; }
};

struct fakecontrols : tunlockcontrols {
  std::wstring password, message, hour = L"0", minute = L"30";
  bool firewall = false;
  int passwordfocus = 0;
  std::wstring epasswordtext() override { return password; }
  void setepasswordtext(const std::wstring& text) override { password = text; }
  void focusepassword() override { ++passwordfocus; }
  void setstmessage(const std::wstring& text) override { message = text; }
  std::wstring sehourtext() override { return hour; }
  std::wstring seminutetext() override { return minute; }
  void setsehour(std::int32_t value) override { hour = std::to_wstring(value); }
  void setseminute(std::int32_t value) override { minute = std::to_wstring(value); }
  bool cbfirewallchecked() override { return firewall; }
  void setcbfirewall(bool checked) override { firewall = checked; }
};

struct faketexts : ttexts {
  std::wstring loadtext(int id) override {
    if (id == sentertime) return sentertimetext;
    if (id == sinvalidpassword) return sinvalidpasswordtext;
    return L"?";
  }
};

// Stands in for the salted verifier: the "stored" text is the password.
struct fakeverifier : tpasswordcheck {
  bool verifypassword(const std::wstring& typed, const std::wstring& stored) override { return typed == stored; }
};

struct fakestore : tuserkeystore {
  std::map<std::wstring, std::int32_t> values;
  bool openfails = false;
  std::set<std::wstring> failingwrites;
  bool open = false;
  int opens = 0;
  std::function<void()> onopen;
  void openuserkey() override {
    ++opens;
    if (onopen) onopen();
    if (openfails) throw std::runtime_error("Failed to open the user key");
    open = true;
  }
  void writeinteger(const std::wstring& name, std::int32_t value) override {
    if (!open) throw std::logic_error("write without an open key");
    if (failingwrites.count(name)) throw std::runtime_error("write failed");
    values[name] = value;
  }
  void writeboolean(const std::wstring& name, bool value) override { writeinteger(name, value ? 1 : 0); }
  void closeuserkey() override { open = false; }
};

struct fakeerrorlog : terrorlog {
  std::vector<std::wstring> messages;
  void logerror(const std::wstring& message) override { messages.push_back(message); }
};

struct fakemetrics : tscreenmetrics {
  tsize primary{1024, 768};
  trect virtualdesktop{0, 0, 1024, 768};
  tsize primaryscreen() override { return primary; }
  trect virtualscreen() override { return virtualdesktop; }
};

struct fakepicture : tbackgroundpicture {
  std::map<std::wstring, tsize> files;   // files that exist and load, with their sizes
  std::set<std::wstring> broken;         // files that exist but do not load
  tpicturedisplay current;
  bool visible = true;
  tsize control{1024, 768};
  std::wstring loaded;
  std::wstring shown = L"built-in";
  bool showntiled = false;
  ttilingplan lastplan;
  bool fileexists(const std::wstring& name) override { return files.count(name) || broken.count(name); }
  tpicturedisplay display() override { return current; }
  void setdisplay(const tpicturedisplay& d) override { current = d; }
  void setvisible(bool v) override { visible = v; }
  tsize loadpicture(const std::wstring& name) override {
    if (broken.count(name)) throw std::runtime_error("Unknown picture file extension");
    loaded = name;
    return files.at(name);
  }
  tsize controlsize() override { return control; }
  void showloaded() override {
    shown = loaded;
    showntiled = false;
  }
  void showtiled(const ttilingplan& plan) override {
    shown = loaded;
    showntiled = true;
    lastplan = plan;
  }
};

struct fakesettingsfile : tsettingsfile {
  bool present = false;
  locksettings content;  // the four file keys as the file holds them
  bool throws = false;
  int reads = 0;
  void readsettingsfile(locksettings& settings) override {
    ++reads;
    if (throws) throw std::runtime_error("unreadable");
    if (!present) return;
    settings.Background = content.Background;
    settings.Shutdown = content.Shutdown;
    settings.RemainderTime = content.RemainderTime;
    settings.RemainderMsg = content.RemainderMsg;
  }
};

struct fakeforeground : tforeground {
  tjournal& journal;
  std::wstring classname = L"Shell_TrayWnd";
  explicit fakeforeground(tjournal& j) : journal(j) {}
  std::wstring foregroundclassname() override { return classname; }
  void forcelockscreen() override { journal.push_back("force lockscreen"); }
};

struct fakepower : tpower {
  std::vector<std::string> actions;
  void poweroff() override { actions.push_back("poweroff"); }
  void reboot() override { actions.push_back("reboot"); }
  void logoff() override { actions.push_back("logoff"); }
};

struct fakeframe : tbusyframe {
  tsize outer{118, 76};
  tpoint position{-1, -1};
  tsize outersize() override { return outer; }
  void moveto(const tpoint& p) override { position = p; }
};

struct fakebeeper : tbeeper {
  int beeps = 0;
  void beep() override { ++beeps; }
};

// The whole client wired together over fakes, as the program wires it over
// its windows: showing the lock screen runs its FormShow, and hiding
// ppassword hides the panel on the form.
struct clientworld {
  tjournal journal;
  locksettings settings;
  fakelockscreen lockscreen{journal};
  fakebusy busy{journal};
  fakereminder reminder{journal};
  fakeconfirm confirm{journal};
  fakeapplication application{journal};
  fakeclock clock;
  fakeservice service{journal};
  fakeuser user;
  fakeform form{journal};
  fakecontrols controls;
  faketexts texts;
  fakeverifier verifier;
  fakestore store;
  fakeerrorlog errorlog;
  fakemetrics metrics;
  fakepicture picture;
  fakesettingsfile settingsfile;
  fakeforeground foreground{journal};
  fakepower power;
  fakeframe frame;
  fakebeeper beeper;

  tclientlogic logic{{lockscreen, form, controls, busy, frame, reminder, confirm, application, clock, service, user,
                      texts, verifier, store, errorlog, metrics, picture, settingsfile, foreground, power, beeper},
                     settings};
  tlockcontroller& controller = logic.controller;
  tunlockpanel& panel = logic.panel;
  tlockscreen& screen = logic.screen;
  tbusyrules& busyrules = logic.busyrules;
  treminderrules& reminderrules = logic.reminderrules;

  clientworld();
  // Unlocks through the panel as a parent does.
  void unlock(const std::wstring& password, int hours, int minutes, bool firewall);
  // Advances the clock by the given time in 5-second ticks, ticking after each.
  void run(std::int64_t milliseconds);
  std::vector<std::wstring> commands() const;
};

}  // namespace kestrova::testing
