#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/dvwpfapi.h"
#include "service/s_kestrova.h"

namespace kestrova::testing {

// Records the commands the server runs, as "start 80,443", "stop", "log text".
class trecordingtarget final : public tcommandtarget {
 public:
  void startblocking(std::uint16_t first, std::uint16_t second) override;
  void stopblocking() override;
  void appendusage(const std::wstring& record) override;
  // Waits (at most 20 s) until n commands have been run; returns them all.
  std::vector<std::wstring> waitfor(std::size_t n);
  std::vector<std::wstring> runs();
  // Set while a command runs in two threads at once.
  bool overlapped();

 private:
  void add(std::wstring entry);
  std::mutex fguard;
  std::condition_variable fchanged;
  std::vector<std::wstring> fruns;
  int factive = 0;
  bool foverlapped = false;
};

// Lines written raw over one loopback connection, each ended by CR LF unless
// rawbytes. Waits for the server's end before closing, as the client does.
bool sendlines(std::uint16_t port, const std::vector<std::string>& lines);
bool sendraw(std::uint16_t port, const std::string& bytes);

// The scrambled forms the client writes.
std::string wire(const std::wstring& plain, const std::wstring& key);

// A filtering platform that records every call of both interfaces in order.
class tfakeplatform final : public tfilterplatform {
 public:
  struct twfp final : twfpapi {
    explicit twfp(tfakeplatform& p) : owner(p) {}
    std::uint32_t engineopen(fwphandle& engine) override;
    std::uint32_t sublayeradd(fwphandle engine, const twfpsublayer& sublayer) override;
    std::uint32_t filteradd(fwphandle engine, const twfpfilter& filter, std::uint64_t& id) override;
    std::uint32_t filterdeletebyid(fwphandle engine, std::uint64_t id) override;
    std::uint32_t sublayerdeletebykey(fwphandle engine, const tguid& key) override;
    std::uint32_t engineclose(fwphandle engine) override;
    tfakeplatform& owner;
  };
  struct tpf final : tpfapi {
    explicit tpf(tfakeplatform& p) : owner(p) {}
    std::uint32_t createinterface(pfhandle& handle) override;
    std::uint32_t bindinterface(pfhandle handle, const std::array<std::uint8_t, 4>& address) override;
    std::uint32_t addfilters(pfhandle handle, const std::vector<tpfdescriptor>& out,
                             std::vector<pfhandle>& filterhandles) override;
    std::uint32_t removefilterhandle(pfhandle handle, pfhandle filterhandle) override;
    std::uint32_t unbindinterface(pfhandle handle) override;
    std::uint32_t deleteinterface(pfhandle handle) override;
    tfakeplatform& owner;
  };

  bool wfpavailable() override { return usewfp; }
  twfpapi* wfp() override { return haswfp ? &fwfp : nullptr; }
  tpfapi* pf() override { return haspf ? &fpf : nullptr; }
  tguid newguid() override;
  std::vector<std::wstring> localaddresses() override { return addresses; }

  bool usewfp = true;
  bool haswfp = true;
  bool haspf = true;
  std::uint32_t engineopenresult = 0;
  std::uint32_t sublayeraddresult = 0;
  std::vector<std::wstring> addresses{L"192.168.1.5"};
  // Called inside every filteradd, to hold a start in progress.
  std::function<void()> duringfilteradd;

  // Every call in order, one text each.
  std::vector<std::string> calls();
  std::vector<twfpsublayer> sublayers;
  std::vector<twfpfilter> filters;
  std::vector<std::vector<tpfdescriptor>> pffilters;
  std::vector<std::array<std::uint8_t, 4>> boundaddresses;

 private:
  void record(std::string call);
  std::mutex fguard;
  std::vector<std::string> fcalls;
  std::uint32_t fguids = 0;
  std::uint64_t fnextid = 1000;
  std::uintptr_t fnexthandle = 0x50;
  int finside = 0;
  twfp fwfp{*this};
  tpf fpf{*this};

 public:
  // Set when two calls were ever inside the interfaces at once.
  bool overlapped = false;
};

}  // namespace kestrova::testing
