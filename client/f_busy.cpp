#include "client/f_busy.h"

namespace kestrova {

tpoint busyposition(const trect& virtualscreen, const tsize& outersize) {
  return {virtualscreen.left + virtualscreen.width - outersize.width - 8,
          virtualscreen.top + virtualscreen.height - outersize.height - 32};
}

void tbusyrules::FormShow() { fframe.moveto(busyposition(fmetrics.virtualscreen(), fframe.outersize())); }

void tbusyrules::sblogoutClick() {
  if (fconfirm.Visible()) return;
  if (fconfirm.ShowModal() == mrYes) fcontroller.lockcomputer();
}

}  // namespace kestrova
