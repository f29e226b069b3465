#include "service/s_kestrova_win32.h"

int wmain(int argc, wchar_t** argv) { return kestrova::kestrovafwmain(argc, argv); }
