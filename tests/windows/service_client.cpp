// Stands in for the installed client in the service run: a program named
// kestrova.exe beside the service that sends one command with the real
// sendcommand. Exit code 0 when it was sent.
#include "foundation/dvsend.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  return kestrova::sendcommand(argv[1], argv[2]) ? 0 : 1;
}
