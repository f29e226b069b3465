#include "foundation/dvlogfile.h"
#include "service/s_kestrova.h"
#include "service/u_kestrovafw.h"

namespace kestrova {

void tservicecommands::startblocking(std::uint16_t first, std::uint16_t second) {
  fblocking.startblocking(first, second);
}

void tservicecommands::stopblocking() { fblocking.stopblocking(); }

// The record as one line of the usage log; a failure loses only this record.
void tservicecommands::appendusage(const std::wstring& record) { logline(fusagelog, record); }

}  // namespace kestrova
