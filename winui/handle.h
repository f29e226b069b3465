#pragma once
#include <windows.h>

#include "foundation/dvhandle_win32.h"

namespace kestrova::winui {

// The window layer's handle kinds on the foundation's one move-only owner
// (thandle): copy is deleted and reassignment closes the old handle.
struct closegdi {
  void operator()(HGDIOBJ h) const { DeleteObject(h); }
};
struct closeicon {
  void operator()(HICON h) const { DestroyIcon(h); }
};
struct closedc {
  void operator()(HDC h) const { DeleteDC(h); }
};
struct closefind {
  void operator()(HANDLE h) const { FindClose(h); }
};

using kernelhandle = kestrova::kernelhandle;
using regkey = kestrova::regkeyhandle;
using servicehandle = kestrova::servicehandle;
using modulehandle = kestrova::modulehandle;
using findhandle = thandle<HANDLE, closefind>;
using gdiobject = thandle<HGDIOBJ, closegdi>;
using iconhandle = thandle<HICON, closeicon>;
using memorydc = thandle<HDC, closedc>;

}  // namespace kestrova::winui
