#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// The filtering interfaces that web blocking drives, in a portable form: the
// Windows adapter turns these records into the platform's structures and calls
// the functions bound from "fwpuclnt.dll" or "iphlpapi.dll"; tests bind fakes.

struct tguid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  bool operator==(const tguid&) const = default;
};
std::wstring guidtext(const tguid& guid);

// Well-known keys of the filtering platform.
extern const tguid conditioniplremoteport;
extern const tguid layeroutboundtransportv4;
extern const tguid layeroutboundtransportv6;

inline constexpr std::uint32_t fwpmatchequal = 0;     // FWP_MATCH_EQUAL
inline constexpr std::uint32_t fwpactionblock = 0x1001;  // FWP_ACTION_BLOCK
inline constexpr std::uint16_t sublayerweight = 0x100;
inline constexpr std::uint32_t rpccauthndefault = 0xFFFFFFFFu;  // RPC_C_AUTHN_DEFAULT

struct twfpsublayer {
  tguid subLayerKey;
  std::wstring name;
  std::wstring description;
  std::uint32_t flags = 0;
  std::uint16_t weight = 0;
};

// One outbound-transport filter with a single remote-port equality condition
// of type UINT16, an empty weight and no provider.
struct twfpfilter {
  tguid filterKey;
  std::wstring name;
  std::wstring description;
  std::uint32_t flags = 0;
  tguid layerKey;
  tguid subLayerKey;
  tguid conditionfield;
  std::uint32_t matchtype = fwpmatchequal;
  std::uint16_t port = 0;
  std::uint32_t actiontype = fwpactionblock;
};

using fwphandle = std::uintptr_t;

// The six bound WFP functions. Results are the functions' own DWORD codes.
class twfpapi {
 public:
  virtual ~twfpapi() = default;
  // Local engine, RPC_C_AUTHN_DEFAULT, no identity, no session record.
  virtual std::uint32_t engineopen(fwphandle& engine) = 0;
  virtual std::uint32_t sublayeradd(fwphandle engine, const twfpsublayer& sublayer) = 0;
  virtual std::uint32_t filteradd(fwphandle engine, const twfpfilter& filter, std::uint64_t& id) = 0;
  virtual std::uint32_t filterdeletebyid(fwphandle engine, std::uint64_t id) = 0;
  virtual std::uint32_t sublayerdeletebykey(fwphandle engine, const tguid& key) = 0;
  virtual std::uint32_t engineclose(fwphandle engine) = 0;
};

// PF_FILTER_DESCRIPTOR as web blocking fills it; the addresses are bytes in
// network order (the adapter points the descriptor at them).
struct tpfdescriptor {
  std::uint32_t dwFilterFlags = 1;  // FD_FLAGS_NOSYN
  std::uint32_t dwRule = 0;
  std::uint32_t pfatType = 0;  // PF_IPV4
  std::array<std::uint8_t, 4> srcaddr{};
  std::array<std::uint8_t, 4> srcmask{255, 255, 255, 255};
  std::array<std::uint8_t, 4> dstaddr{};
  std::array<std::uint8_t, 4> dstmask{};
  std::uint32_t dwProtocol = 6;
  std::uint32_t fLateBound = 0;
  std::uint16_t wSrcPort = 0;
  std::uint16_t wDstPort = 0;
  std::uint16_t wSrcPortHighRange = 0;
  std::uint16_t wDstPortHighRange = 0;
  bool operator==(const tpfdescriptor&) const = default;
};

using pfhandle = std::uintptr_t;

// The six bound PfAPI functions.
class tpfapi {
 public:
  virtual ~tpfapi() = default;
  // Name 0, forward in and out, no logging, not unique.
  virtual std::uint32_t createinterface(pfhandle& handle) = 0;
  virtual std::uint32_t bindinterface(pfhandle handle, const std::array<std::uint8_t, 4>& address) = 0;
  // No input filters; the descriptors as output filters; one handle each.
  virtual std::uint32_t addfilters(pfhandle handle, const std::vector<tpfdescriptor>& out,
                                   std::vector<pfhandle>& filterhandles) = 0;
  virtual std::uint32_t removefilterhandle(pfhandle handle, pfhandle filterhandle) = 0;
  virtual std::uint32_t unbindinterface(pfhandle handle) = 0;
  virtual std::uint32_t deleteinterface(pfhandle handle) = 0;
};

// What web blocking needs of the system besides the two interfaces.
class tfilterplatform {
 public:
  virtual ~tfilterplatform() = default;
  // True on Windows major versions above 5: WFP, otherwise PfAPI.
  virtual bool wfpavailable() = 0;
  // The bound interface; null when its library or a function is missing.
  virtual twfpapi* wfp() = 0;
  virtual tpfapi* pf() = 0;
  virtual tguid newguid() = 0;
  // The machine's own IPv4 addresses in dotted form, in the resolver's order.
  virtual std::vector<std::wstring> localaddresses() = 0;
};

// The Windows binding: loads the library that wfpavailable names and looks up
// its six functions when made; frees the library when destroyed. The native
// build gives a platform with neither interface.
std::unique_ptr<tfilterplatform> bindfilterplatform();

// Ports 80, 443, first unless 80, second unless 443 or first; 0 adds nothing.
std::vector<std::uint16_t> blockedports(std::uint16_t first, std::uint16_t second);

// A decimal integer with an optional sign that fits in 32 bits, reduced to
// its low 16 bits; anything else gives 0.
std::uint16_t portvalue(const std::wstring& text);

// The port for scheme ("http", "https") in a proxy list as lpszProxy holds
// it; 0 when there is none.
std::uint16_t proxyportfromlist(const std::wstring& proxylist, const std::wstring& scheme);

// The proxy port of scheme in the Internet settings of the calling user;
// every failure gives 0. Windows build only.
std::uint16_t proxyport(const std::wstring& scheme);

// The program's file name without folder, cut at its first ".", every letter
// after the first in lower case: "C:\x\KestrovaFW.exe" gives "Kestrovafw".
std::wstring programtitle(const std::wstring& programpath);

// Four decimal numbers 0-255 joined by "." into network-order bytes.
bool dottedaddress(const std::wstring& text, std::array<std::uint8_t, 4>& address);

}  // namespace kestrova
