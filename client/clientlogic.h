#pragma once
#include "client/f_busy.h"
#include "client/f_kestrova.h"
#include "client/f_reminder.h"
#include "client/lockcontroller.h"
#include "client/unlockpanel.h"

namespace kestrova {

// Every port the client's logic uses, bound once by the program.
struct tclientports {
  tlockscreenwindow& lockscreen;
  tlockscreenform& form;
  tunlockcontrols& controls;
  tbusywindow& busy;
  tbusyframe& busyframe;
  treminderwindow& reminder;
  tconfirmwindow& confirm;
  tapplication& application;
  tclock& clock;
  tservice& service;
  tuser& user;
  ttexts& texts;
  tpasswordcheck& verifier;
  tuserkeystore& store;
  terrorlog& errorlog;
  tscreenmetrics& metrics;
  tbackgroundpicture& picture;
  tsettingsfile& settingsfile;
  tforeground& foreground;
  tpower& power;
  tbeeper& beeper;
};

// The client's logic for one run, wired over one settings record (which
// must outlive it). The windows forward their events to these objects.
class tclientlogic {
 public:
  tclientlogic(const tclientports& p, locksettings& settings)
      : controller({p.lockscreen, p.busy, p.reminder, p.confirm, p.application, p.clock, p.service, p.user}, settings),
        panel({p.form, p.controls, p.texts, p.verifier, p.store, p.errorlog}, controller, settings),
        screen({p.form, p.lockscreen, p.controls, p.application, p.metrics, p.picture, p.settingsfile, p.foreground,
                p.power, p.errorlog, p.busy, p.confirm, p.reminder},
               panel, controller, settings),
        busyrules(p.busyframe, p.metrics, p.confirm, controller),
        reminderrules(p.reminder, p.beeper) {}

  tclientlogic(const tclientlogic&) = delete;
  tclientlogic& operator=(const tclientlogic&) = delete;

  tlockcontroller controller;
  tunlockpanel panel;
  tlockscreen screen;
  tbusyrules busyrules;
  treminderrules reminderrules;
};

}  // namespace kestrova
