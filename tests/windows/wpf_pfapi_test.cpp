// The PfAPI adapter with a function table of our own: what reaches the
// platform's functions, descriptors and address buffers included.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/dvwpfapi_win32.h"
#include "service/u_kestrovafw.h"

namespace kestrova {
namespace {

struct tseen {
  std::vector<std::string> calls;
  struct descriptor {
    PF_FILTER_DESCRIPTOR raw;
    BYTE src[4], srcmask[4], dst[4], dstmask[4];
  };
  std::vector<std::vector<descriptor>> outfilters;
  std::vector<std::vector<BYTE>> boundaddresses;
  ULONG_PTR nexthandle = 0x100;
};
tseen* seen = nullptr;

std::string hex(const void* p) { return std::to_string(reinterpret_cast<ULONG_PTR>(p)); }

DWORD WINAPI fakecreate(DWORD name, PFFORWARD_ACTION in, PFFORWARD_ACTION out, BOOL log, BOOL unique,
                        INTERFACE_HANDLE* handle) {
  *handle = reinterpret_cast<INTERFACE_HANDLE>(++seen->nexthandle);
  seen->calls.push_back("create name=" + std::to_string(name) + " in=" + std::to_string(in) + " out=" +
                        std::to_string(out) + " log=" + std::to_string(log) + " unique=" + std::to_string(unique) +
                        " -> " + hex(*handle));
  return 0;
}

DWORD WINAPI fakebind(INTERFACE_HANDLE handle, PFADDRESSTYPE type, PBYTE address) {
  seen->boundaddresses.emplace_back(address, address + 4);
  seen->calls.push_back("bind " + hex(handle) + " type=" + std::to_string(type));
  return 0;
}

DWORD WINAPI fakeadd(INTERFACE_HANDLE handle, DWORD cin, PPF_FILTER_DESCRIPTOR in, DWORD cout,
                     PPF_FILTER_DESCRIPTOR out, PFILTER_HANDLE handles) {
  std::vector<tseen::descriptor> copies;
  for (DWORD i = 0; i < cout; ++i) {
    tseen::descriptor d{};
    d.raw = out[i];
    std::memcpy(d.src, out[i].SrcAddr, 4);
    std::memcpy(d.srcmask, out[i].SrcMask, 4);
    std::memcpy(d.dst, out[i].DstAddr, 4);
    std::memcpy(d.dstmask, out[i].DstMask, 4);
    copies.push_back(d);
    handles[i] = reinterpret_cast<FILTER_HANDLE>(reinterpret_cast<ULONG_PTR>(handle) * 16 + i);
  }
  seen->outfilters.push_back(copies);
  seen->calls.push_back("add " + hex(handle) + " in=" + std::to_string(cin) + (in ? " inptr" : " nullin") +
                        " out=" + std::to_string(cout));
  return 0;
}

DWORD WINAPI fakeremove(INTERFACE_HANDLE handle, DWORD count, PFILTER_HANDLE handles) {
  seen->calls.push_back("remove " + hex(handle) + " count=" + std::to_string(count) + " " + hex(handles[0]));
  return 0;
}

DWORD WINAPI fakeunbind(INTERFACE_HANDLE handle) {
  seen->calls.push_back("unbind " + hex(handle));
  return 0;
}

DWORD WINAPI fakedelete(INTERFACE_HANDLE handle) {
  seen->calls.push_back("delete " + hex(handle));
  return 0;
}

struct tpfplatform final : tfilterplatform {
  std::unique_ptr<tpfapi> api =
      makepfapi({fakecreate, fakebind, fakeadd, fakeremove, fakeunbind, fakedelete});
  bool wfpavailable() override { return false; }
  twfpapi* wfp() override { return nullptr; }
  tpfapi* pf() override { return api.get(); }
  tguid newguid() override { return {}; }
  std::vector<std::wstring> localaddresses() override { return {L"192.168.1.5", L"10.0.0.7"}; }
};

TEST(Pfapiadapter, TwoAddressesGiveTwoInterfacesWithTheFullDescriptorSet) {
  tseen record;
  seen = &record;
  tpfplatform platform;
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(8080, 8443);
  const std::vector<std::string> started{
      "create name=0 in=0 out=0 log=0 unique=0 -> 257", "bind 257 type=0", "add 257 in=0 nullin out=4",
      "create name=0 in=0 out=0 log=0 unique=0 -> 258", "bind 258 type=0", "add 258 in=0 nullin out=4"};
  EXPECT_EQ(record.calls, started);
  ASSERT_EQ(record.boundaddresses.size(), 2u);
  EXPECT_EQ(record.boundaddresses[0], (std::vector<BYTE>{192, 168, 1, 5}));
  EXPECT_EQ(record.boundaddresses[1], (std::vector<BYTE>{10, 0, 0, 7}));
  const WORD ports[] = {80, 443, 8080, 8443};
  ASSERT_EQ(record.outfilters.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(record.outfilters[i].size(), 4u);
    for (std::size_t j = 0; j < 4; ++j) {
      const auto& d = record.outfilters[i][j];
      EXPECT_EQ(d.raw.dwFilterFlags, static_cast<DWORD>(FD_FLAGS_NOSYN));
      EXPECT_EQ(d.raw.dwRule, 0u);
      EXPECT_EQ(d.raw.pfatType, PF_IPV4);
      EXPECT_EQ(std::vector<BYTE>(d.src, d.src + 4), record.boundaddresses[i]);
      EXPECT_EQ(std::vector<BYTE>(d.srcmask, d.srcmask + 4), (std::vector<BYTE>{255, 255, 255, 255}));
      EXPECT_EQ(std::vector<BYTE>(d.dst, d.dst + 4), (std::vector<BYTE>{0, 0, 0, 0}));
      EXPECT_EQ(std::vector<BYTE>(d.dstmask, d.dstmask + 4), (std::vector<BYTE>{0, 0, 0, 0}));
      EXPECT_EQ(d.raw.dwProtocol, 6u);
      EXPECT_EQ(d.raw.fLateBound, 0u);
      EXPECT_EQ(d.raw.wSrcPort, 0);
      EXPECT_EQ(d.raw.wSrcPortHighRange, 0);
      EXPECT_EQ(d.raw.wDstPort, ports[j]);
      EXPECT_EQ(d.raw.wDstPortHighRange, ports[j]);
    }
  }
  record.calls.clear();
  blocking.stopblocking();
  const std::vector<std::string> stopped{
      "remove 257 count=1 4112", "remove 257 count=1 4113", "remove 257 count=1 4114", "remove 257 count=1 4115",
      "unbind 257",              "delete 257",              "remove 258 count=1 4128", "remove 258 count=1 4129",
      "remove 258 count=1 4130", "remove 258 count=1 4131", "unbind 258",              "delete 258"};
  EXPECT_EQ(record.calls, stopped);
  seen = nullptr;
}

TEST(Filterbinding, WineOrWindowsAbove5BindsTheFilteringPlatform) {
  const auto platform = bindfilterplatform();
  EXPECT_TRUE(platform->wfpavailable());
  EXPECT_EQ(platform->pf(), nullptr);
  EXPECT_NE(platform->newguid(), platform->newguid());
}

}  // namespace
}  // namespace kestrova
