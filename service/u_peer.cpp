#include "service/u_peer.h"

namespace kestrova {

bool samepathascii(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'a' && x <= L'z') x = static_cast<wchar_t>(x - 32);
    if (y >= L'a' && y <= L'z') y = static_cast<wchar_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

tpeercheck::tpeercheck(tpeeridentity& identity, std::wstring expectedimage, bool ownersreported, pathequal equal)
    : fidentity(identity), fexpected(std::move(expectedimage)), fownersreported(ownersreported),
      fequal(std::move(equal)) {}

bool tpeercheck::allowed(std::uint16_t clientport, std::uint16_t serverport) const {
  try {
    const tpeerowner owner = fidentity.owner(clientport, serverport);
    switch (owner.status) {
      case tpeerowner::state::found:
        return !owner.image.empty() && fequal(owner.image, fexpected);
      case tpeerowner::state::noowner:
        return !fownersreported;
      case tpeerowner::state::failed:
        return false;
    }
  } catch (...) {
  }
  return false;
}

}  // namespace kestrova
