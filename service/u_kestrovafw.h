#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/dvwpfapi.h"

namespace kestrova {

// Web blocking: outbound filters on ports 80, 443 and the proxy ports while
// surfing is off. Start and stop run under one lock, whichever thread calls
// them, so each sees the state the other left.
class twebblocking {
 public:
  struct portfilter {
    std::uint16_t port = 0;
    twfpfilter filterv4;
    std::uint64_t idv4 = 0;
    twfpfilter filterv6;
    std::uint64_t idv6 = 0;
  };
  struct pfinterface {
    std::array<std::uint8_t, 4> iplocal{};
    pfhandle hinterface = 0;
    std::vector<pfhandle> fhandle;
    std::vector<tpfdescriptor> filter;
  };

  // title names every WFP object (the program's application title).
  twebblocking(tfilterplatform& platform, std::wstring title);

  void startblocking(std::uint16_t first, std::uint16_t second);
  void stopblocking();
  // The final stop of the service: waits for a running start, removes
  // everything and lets no later start switch blocking on again.
  void close();

  bool on() const;

 private:
  void startwfp(twfpapi& api, std::uint16_t first, std::uint16_t second);
  void startpf(tpfapi& api, std::uint16_t first, std::uint16_t second);
  void stopwfp(twfpapi& api);
  void stoppf(tpfapi& api);
  void stoplocked();

  mutable std::mutex flock;
  tfilterplatform& fplatform;
  std::wstring ftitle;
  bool fclosed = false;
  fwphandle hengine = 0;
  twfpsublayer sublayer;
  std::vector<portfilter> portfilters;
  std::vector<pfinterface> pfinterfaces;
};

}  // namespace kestrova
