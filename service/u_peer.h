#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kestrova {

// Who owns the client end of an accepted loopback connection.
struct tpeerowner {
  enum class state {
    found,    // the owning process and its image path are known
    noowner,  // the connection was found but the system names no owner (pid 0)
    failed,   // no such connection, or the process could not be asked
  };
  state status = state::failed;
  std::uint32_t pid = 0;
  std::wstring image;
};

class tpeeridentity {
 public:
  virtual ~tpeeridentity() = default;
  // The connection from 127.0.0.1:clientport to 127.0.0.1:serverport.
  virtual tpeerowner owner(std::uint16_t clientport, std::uint16_t serverport) = 0;
};

using pathequal = std::function<bool(const std::wstring&, const std::wstring&)>;

// Letters A to Z compared without case, every other character exactly.
bool samepathascii(const std::wstring& a, const std::wstring& b);

// The service acts only on connections owned by the installed client, the
// program expectedimage. ownersreported says whether the system names the
// owner of every live connection (false only where the host is known not to,
// see ownersreported()); only then is an unnamed owner refused.
class tpeercheck {
 public:
  tpeercheck(tpeeridentity& identity, std::wstring expectedimage, bool ownersreported,
             pathequal equal = samepathascii);
  bool allowed(std::uint16_t clientport, std::uint16_t serverport) const;

 private:
  tpeeridentity& fidentity;
  std::wstring fexpected;
  bool fownersreported;
  pathequal fequal;
};

// Windows build: the TCP owner table and the process image path.
std::unique_ptr<tpeeridentity> makepeeridentity();
// Windows build: false only under Wine, whose TCP table carries no owner pids;
// a real Windows always names the owner of a live connection.
bool ownersreported();
// Windows build: paths compared as the file system does (long form, case
// ignored).
pathequal systempathequal();

}  // namespace kestrova
