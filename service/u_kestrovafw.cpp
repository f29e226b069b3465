#include "service/u_kestrovafw.h"

namespace kestrova {

twebblocking::twebblocking(tfilterplatform& platform, std::wstring title)
    : fplatform(platform), ftitle(std::move(title)) {}

bool twebblocking::on() const {
  std::lock_guard guard(flock);
  return hengine != 0 || !pfinterfaces.empty();
}

void twebblocking::startblocking(std::uint16_t first, std::uint16_t second) {
  std::lock_guard guard(flock);
  if (fclosed) return;
  if (fplatform.wfpavailable()) {
    if (twfpapi* api = fplatform.wfp()) startwfp(*api, first, second);
  } else {
    if (tpfapi* api = fplatform.pf()) startpf(*api, first, second);
  }
}

void twebblocking::stopblocking() {
  std::lock_guard guard(flock);
  stoplocked();
}

void twebblocking::close() {
  std::lock_guard guard(flock);
  fclosed = true;
  stoplocked();
}

void twebblocking::stoplocked() {
  if (fplatform.wfpavailable()) {
    if (twfpapi* api = fplatform.wfp()) stopwfp(*api);
  } else {
    if (tpfapi* api = fplatform.pf()) stoppf(*api);
  }
}

void twebblocking::startwfp(twfpapi& api, std::uint16_t first, std::uint16_t second) {
  if (hengine != 0) return;
  sublayer = twfpsublayer{};
  fwphandle engine = 0;
  if (api.engineopen(engine) != 0 || engine == 0) return;
  hengine = engine;
  sublayer.subLayerKey = fplatform.newguid();
  sublayer.name = ftitle;
  sublayer.description = ftitle;
  sublayer.flags = 0;
  sublayer.weight = sublayerweight;
  if (api.sublayeradd(hengine, sublayer) != 0) return;
  portfilters.clear();
  for (std::uint16_t port : blockedports(first, second)) {
    portfilter& entry = portfilters.emplace_back();
    entry.port = port;
    twfpfilter filter;
    filter.name = ftitle;
    filter.description = ftitle;
    filter.flags = 0;
    filter.subLayerKey = sublayer.subLayerKey;
    filter.conditionfield = conditioniplremoteport;
    filter.matchtype = fwpmatchequal;
    filter.port = port;
    filter.actiontype = fwpactionblock;
    entry.filterv4 = filter;
    entry.filterv4.filterKey = fplatform.newguid();
    entry.filterv4.layerKey = layeroutboundtransportv4;
    entry.filterv6 = filter;
    entry.filterv6.filterKey = fplatform.newguid();
    entry.filterv6.layerKey = layeroutboundtransportv6;
    std::uint64_t id = 0;
    if (api.filteradd(hengine, entry.filterv4, id) != 0) id = 0;
    entry.idv4 = id;
    id = 0;
    if (api.filteradd(hengine, entry.filterv6, id) != 0) id = 0;
    entry.idv6 = id;
  }
}

void twebblocking::stopwfp(twfpapi& api) {
  if (hengine == 0) return;
  // Every step is tried whatever the one before it gave; the state ends off.
  for (const portfilter& entry : portfilters) {
    try {
      api.filterdeletebyid(hengine, entry.idv4);
    } catch (...) {
    }
    try {
      api.filterdeletebyid(hengine, entry.idv6);
    } catch (...) {
    }
  }
  try {
    api.sublayerdeletebykey(hengine, sublayer.subLayerKey);
  } catch (...) {
  }
  try {
    api.engineclose(hengine);
  } catch (...) {
  }
  portfilters.clear();
  hengine = 0;
}

void twebblocking::startpf(tpfapi& api, std::uint16_t first, std::uint16_t second) {
  if (!pfinterfaces.empty()) return;
  const std::vector<std::wstring> addresses = fplatform.localaddresses();
  pfinterfaces.resize(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    pfinterface& entry = pfinterfaces[i];
    // A malformed address ends the start here; what was made stays for the stop.
    if (!dottedaddress(addresses[i], entry.iplocal)) {
      pfinterfaces.resize(i);
      return;
    }
    entry.hinterface = 0;
    entry.fhandle.clear();
    entry.filter.clear();
    for (std::uint16_t port : blockedports(first, second)) {
      tpfdescriptor d;
      d.srcaddr = entry.iplocal;
      d.wDstPort = port;
      d.wDstPortHighRange = port;
      entry.filter.push_back(d);
    }
    entry.fhandle.assign(entry.filter.size(), 0);
    api.createinterface(entry.hinterface);
    api.bindinterface(entry.hinterface, entry.iplocal);
    api.addfilters(entry.hinterface, entry.filter, entry.fhandle);
  }
}

void twebblocking::stoppf(tpfapi& api) {
  if (pfinterfaces.empty()) return;
  for (pfinterface& entry : pfinterfaces) {
    if (entry.hinterface != 0) {
      try {
        for (pfhandle h : entry.fhandle) api.removefilterhandle(entry.hinterface, h);
        api.unbindinterface(entry.hinterface);
        api.deleteinterface(entry.hinterface);
      } catch (...) {
      }
    }
    entry.fhandle.clear();
    entry.filter.clear();
  }
  pfinterfaces.clear();
}

}  // namespace kestrova
