#include "service/u_kestrovafw.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "service/support/servicefakes.h"

namespace kestrova {
namespace {

using testing::tfakeplatform;
using ::testing::ElementsAre;

// Ports of the filters added, in order, as "v4 80".
std::vector<std::string> filteradds(tfakeplatform& platform) {
  std::vector<std::string> out;
  for (const std::string& call : platform.calls())
    if (call.rfind("filteradd", 0) == 0) out.push_back(call.substr(call.find(' ', 10) + 1, call.find(" ->") - call.find(' ', 10) - 1));
  return out;
}

TEST(Wfpblocking, PortListTable) {
  struct blockcase {
    std::uint16_t first, second;
    std::vector<std::string> filters;
  };
  const blockcase cases[] = {
      {0, 0, {"v4 80", "v6 80", "v4 443", "v6 443"}},
      {8080, 8080, {"v4 80", "v6 80", "v4 443", "v6 443", "v4 8080", "v6 8080"}},
      {443, 80, {"v4 80", "v6 80", "v4 443", "v6 443", "v4 443", "v6 443", "v4 80", "v6 80"}},
  };
  for (const blockcase& c : cases) {
    tfakeplatform platform;
    twebblocking blocking(platform, L"kestrovafw");
    blocking.startblocking(c.first, c.second);
    EXPECT_EQ(filteradds(platform), c.filters) << c.first << "," << c.second;
    EXPECT_TRUE(blocking.on());
  }
}

TEST(Wfpblocking, ObjectsAsTheEngineExpectsThem) {
  tfakeplatform platform;
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(0, 0);
  ASSERT_EQ(platform.sublayers.size(), 1u);
  const twfpsublayer& sublayer = platform.sublayers[0];
  EXPECT_EQ(sublayer.name, L"kestrovafw");
  EXPECT_EQ(sublayer.description, L"kestrovafw");
  EXPECT_EQ(sublayer.flags, 0u);
  EXPECT_EQ(sublayer.weight, 0x100);
  EXPECT_NE(sublayer.subLayerKey, tguid{});
  ASSERT_EQ(platform.filters.size(), 4u);
  std::vector<tguid> keys{sublayer.subLayerKey};
  for (const twfpfilter& f : platform.filters) {
    EXPECT_EQ(f.name, L"kestrovafw");
    EXPECT_EQ(f.description, L"kestrovafw");
    EXPECT_EQ(f.flags, 0u);
    EXPECT_EQ(f.subLayerKey, sublayer.subLayerKey);
    EXPECT_EQ(f.conditionfield, conditioniplremoteport);
    EXPECT_EQ(f.matchtype, fwpmatchequal);
    EXPECT_EQ(f.actiontype, 0x1001u);
    keys.push_back(f.filterKey);
  }
  EXPECT_EQ(platform.filters[0].layerKey, layeroutboundtransportv4);
  EXPECT_EQ(platform.filters[1].layerKey, layeroutboundtransportv6);
  // Every key is fresh.
  for (std::size_t i = 0; i < keys.size(); ++i)
    for (std::size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]);
}

TEST(Wfpblocking, StopDeletesEveryFilterThenSublayerThenEngine) {
  tfakeplatform platform;
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(443, 80);
  const std::size_t before = platform.calls().size();
  blocking.stopblocking();
  const auto calls = platform.calls();
  std::vector<std::string> stop(calls.begin() + before, calls.end());
  ASSERT_EQ(stop.size(), 10u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(stop[i], "filterdelete 119 " + std::to_string(1001 + i));
  EXPECT_EQ(stop[8], "sublayerdelete 119 " + std::string("{00000001-abcd-0000-0000-000000000000}"));
  EXPECT_EQ(stop[9], "engineclose 119");
  EXPECT_FALSE(blocking.on());
}

TEST(Wfpblocking, SecondStartChangesNothingAndAStopLetsNewPortsIn) {
  tfakeplatform platform;
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(0, 0);
  const std::size_t calls = platform.calls().size();
  blocking.startblocking(8080, 8443);
  EXPECT_EQ(platform.calls().size(), calls);
  blocking.stopblocking();
  blocking.startblocking(8080, 8443);
  EXPECT_EQ(platform.filters.size(), 4u + 8u);
  EXPECT_EQ(platform.filters.back().port, 8443);
}

TEST(Wfpblocking, StopWhileOffCallsNothing) {
  tfakeplatform platform;
  twebblocking blocking(platform, L"kestrovafw");
  blocking.stopblocking();
  EXPECT_TRUE(platform.calls().empty());
  blocking.startblocking(0, 0);
  blocking.stopblocking();
  const std::size_t calls = platform.calls().size();
  blocking.stopblocking();
  EXPECT_EQ(platform.calls().size(), calls);
}

TEST(Wfpblocking, EngineThatDoesNotOpenLeavesBlockingOff) {
  tfakeplatform platform;
  platform.engineopenresult = 5;
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(0, 0);
  EXPECT_THAT(platform.calls(), ElementsAre("engineopen"));
  EXPECT_FALSE(blocking.on());
  blocking.stopblocking();
  EXPECT_EQ(platform.calls().size(), 1u);
}

TEST(Wfpblocking, FailedSublayerLeavesOnWithoutFiltersAndTheStopClosesTheEngine) {
  tfakeplatform platform;
  platform.sublayeraddresult = 5;
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(0, 0);
  EXPECT_TRUE(blocking.on());
  EXPECT_TRUE(platform.filters.empty());
  blocking.stopblocking();
  const auto calls = platform.calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].rfind("sublayerdelete", 0), 0u);
  EXPECT_EQ(calls[3], "engineclose 119");
  EXPECT_FALSE(blocking.on());
}

TEST(Wfpblocking, MissingLibraryDoesNothing) {
  tfakeplatform platform;
  platform.haswfp = false;
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(0, 0);
  blocking.stopblocking();
  EXPECT_TRUE(platform.calls().empty());
  EXPECT_FALSE(blocking.on());
}

TEST(Wfpblocking, StopFromAnotherThreadWaitsForARunningStartThenRemovesAll) {
  tfakeplatform platform;
  twebblocking blocking(platform, L"kestrovafw");
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, release = false;
  platform.duringfilteradd = [&] {
    std::unique_lock lock(m);
    if (!entered) {
      entered = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    }
  };
  std::thread start([&] { blocking.startblocking(443, 80); });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  std::thread stop([&] { blocking.close(); });
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  start.join();
  stop.join();
  EXPECT_FALSE(platform.overlapped);
  const auto calls = platform.calls();
  // Eight adds, then eight deletes, the sublayer and the engine.
  ASSERT_EQ(calls.size(), 2u + 8u + 10u);
  for (std::size_t i = 2; i < 10; ++i) EXPECT_EQ(calls[i].rfind("filteradd", 0), 0u) << calls[i];
  for (std::size_t i = 10; i < 18; ++i) EXPECT_EQ(calls[i].rfind("filterdelete", 0), 0u) << calls[i];
  EXPECT_EQ(calls.back(), "engineclose 119");
  // After the final stop no start switches blocking on again.
  blocking.startblocking(0, 0);
  EXPECT_EQ(platform.calls().size(), calls.size());
  EXPECT_FALSE(blocking.on());
}

TEST(Pfblocking, TwoLocalAddressesGiveTwoInterfacesWithTheFullDescriptorSet) {
  tfakeplatform platform;
  platform.usewfp = false;
  platform.addresses = {L"192.168.1.5", L"10.0.0.7"};
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(3128, 0);
  EXPECT_THAT(platform.calls(),
              ElementsAre("createinterface -> 81", "bind 81 192.168.1.5", "addfilters 81 3",
                          "createinterface -> 82", "bind 82 10.0.0.7", "addfilters 82 3"));
  ASSERT_EQ(platform.pffilters.size(), 2u);
  const std::uint16_t ports[] = {80, 443, 3128};
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(platform.pffilters[i].size(), 3u);
    for (std::size_t j = 0; j < 3; ++j) {
      const tpfdescriptor& d = platform.pffilters[i][j];
      tpfdescriptor expected;
      expected.srcaddr = platform.boundaddresses[i];
      expected.wDstPort = ports[j];
      expected.wDstPortHighRange = ports[j];
      EXPECT_EQ(d, expected);
      EXPECT_EQ(d.dwFilterFlags, 1u);
      EXPECT_EQ(d.dwProtocol, 6u);
      EXPECT_EQ(d.srcmask, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
      EXPECT_EQ(d.dstaddr, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
      EXPECT_EQ(d.dstmask, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    }
  }
  EXPECT_EQ(platform.boundaddresses[1], (std::array<std::uint8_t, 4>{10, 0, 0, 7}));
  const std::size_t before = platform.calls().size();
  blocking.startblocking(0, 0);
  EXPECT_EQ(platform.calls().size(), before);
  blocking.stopblocking();
  const auto calls = platform.calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()),
            (std::vector<std::string>{"removefilter 81 8100", "removefilter 81 8101", "removefilter 81 8102",
                                      "unbind 81", "deleteinterface 81", "removefilter 82 8200",
                                      "removefilter 82 8201", "removefilter 82 8202", "unbind 82",
                                      "deleteinterface 82"}));
  EXPECT_FALSE(blocking.on());
}

TEST(Pfblocking, MalformedAddressEndsTheStartAndTheStopRemovesWhatWasMade) {
  tfakeplatform platform;
  platform.usewfp = false;
  platform.addresses = {L"192.168.1.5", L"fe80::1", L"10.0.0.7"};
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(0, 0);
  EXPECT_EQ(platform.pffilters.size(), 1u);
  EXPECT_TRUE(blocking.on());
  blocking.stopblocking();
  EXPECT_EQ(platform.calls().back(), "deleteinterface 81");
  EXPECT_FALSE(blocking.on());
}

TEST(Pfblocking, NoAddressLeavesBlockingOff) {
  tfakeplatform platform;
  platform.usewfp = false;
  platform.addresses.clear();
  twebblocking blocking(platform, L"kestrovafw");
  blocking.startblocking(0, 0);
  blocking.stopblocking();
  EXPECT_TRUE(platform.calls().empty());
  EXPECT_FALSE(blocking.on());
}

}  // namespace
}  // namespace kestrova
