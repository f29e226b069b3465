#pragma once
#include "client/lockcontroller.h"
#include "client/lockports.h"
#include "client/screenports.h"

namespace kestrova {

// Where the busy window's outer frame goes: 8 pixels left of the right edge
// and 32 pixels above the bottom edge of the whole virtual screen.
tpoint busyposition(const trect& virtualscreen, const tsize& outersize);

// The busy window's placement as the rules need it.
struct tbusyframe {
  virtual ~tbusyframe() = default;
  // Outer size of the window, frame included, in pixels.
  virtual tsize outersize() = 0;
  // Moves the outer frame's top-left corner to this screen position.
  virtual void moveto(const tpoint& position) = 0;
};

// Tfbusy's handlers.
class tbusyrules {
 public:
  tbusyrules(tbusyframe& frame, tscreenmetrics& metrics, tconfirmwindow& confirm, tlockcontroller& controller)
      : fframe(frame), fmetrics(metrics), fconfirm(confirm), fcontroller(controller) {}

  // At every showing.
  void FormShow();
  // The user cannot close the busy window.
  tcloseaction FormClose() const { return tcloseaction::caNone; }
  // "Lock the computer": asks first; only "Yes" locks.
  void sblogoutClick();

 private:
  tbusyframe& fframe;
  tscreenmetrics& fmetrics;
  tconfirmwindow& fconfirm;
  tlockcontroller& fcontroller;
};

}  // namespace kestrova
