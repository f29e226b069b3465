#include "service/s_kestrova.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio.hpp>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/dvxh2.h"
#include "foundation/u_shared.h"
#include "service/u_kestrovafw.h"
#include "service/support/servicefakes.h"

namespace kestrova {
namespace {

using testing::sendlines;
using testing::sendraw;
using testing::trecordingtarget;
using testing::wire;
using ::testing::ElementsAre;

const std::wstring xkey = L"0BADF00D";

TEST(Splitcommand, Table) {
  struct splitcase {
    const wchar_t* text;
    const wchar_t* command;
    const wchar_t* parameter;
  };
  const splitcase cases[] = {
      {L"FWSTOP ", L"FWSTOP", L""},
      {L"FWSTOP", L"FWSTOP", L""},
      {L" FWSTOP", L"", L"FWSTOP"},
      {L"LOG  a;b;30 \t", L"LOG", L"a;b;30"},
      {L"\tLOG x", L"LOG", L"x"},
      {L"FWSTART\t1,2", L"FWSTART\t1,2", L""},
      {L"", L"", L""},
  };
  for (const splitcase& c : cases) {
    std::wstring command = L"old", parameter = L"old";
    splitcommand(c.text, command, parameter);
    EXPECT_EQ(command, c.command) << c.text;
    EXPECT_EQ(parameter, c.parameter) << c.text;
  }
}

// A server on a free loopback port with a recording target.
struct tserverfixture : ::testing::Test {
  trecordingtarget target;
  std::unique_ptr<tcommandserver> server;
  std::uint16_t port = 0;

  void SetUp() override { start({}); }
  void start(peerfilter filter) {
    server.reset();
    server = std::make_unique<tcommandserver>(target, tcommandserver::options{0, protocolkey(), filter});
    ASSERT_TRUE(server->listen());
    port = server->port();
    ASSERT_NE(port, 0);
  }
  // The lines, then a marker command on the same connection: once the marker
  // has run, everything before it has been handled.
  // markerkey: the connection's key after the lines.
  std::vector<std::wstring> runlines(std::vector<std::string> lines, const std::wstring& markerkey = protocolkey()) {
    const std::size_t before = target.runs().size();
    lines.push_back(wire(L"LOG marker", markerkey));
    EXPECT_TRUE(sendlines(port, lines));
    auto runs = target.waitfor(before + 1);
    while (!runs.empty() && runs.back() != L"log marker") runs = target.waitfor(runs.size() + 1);
    EXPECT_FALSE(runs.empty());
    if (!runs.empty()) runs.pop_back();
    return std::vector<std::wstring>(runs.begin() + before, runs.end());
  }
};

using Commandserver = tserverfixture;

TEST_F(Commandserver, HandshakeThenCommand) {
  EXPECT_THAT(runlines({wire(L"XHKEY " + xkey, protocolkey()), wire(L"FWSTART 0,0", xkey)}, xkey), ElementsAre(L"start 0,0"));
}

TEST_F(Commandserver, RealSenderReachesTheServer) {
  ASSERT_TRUE(sendcommand(L"LOG", L"2026-12-16 07:00:00;anna;90", port));
  EXPECT_THAT(target.waitfor(1), ElementsAre(L"log 2026-12-16 07:00:00;anna;90"));
}

TEST_F(Commandserver, TwoHandshakesInARow) {
  const std::wstring second = L"12345678";
  EXPECT_THAT(runlines({wire(L"XHKEY " + xkey, protocolkey()), wire(L"XHKEY " + second, xkey),
                        wire(L"FWSTOP ", second), wire(L"XHKEY " + protocolkey(), second)}),
              ElementsAre(L"stop"));
  // The second handshake scrambled with the protocol key instead of the first
  // exchange key unscrambles to nothing useful, so the command after it is lost.
  EXPECT_TRUE(runlines({wire(L"XHKEY " + xkey, protocolkey()), wire(L"XHKEY " + second, protocolkey()),
                        wire(L"FWSTOP ", second)},
                       xkey)
                  .empty());
}

TEST_F(Commandserver, CommandWithTheProtocolKeyAloneRuns) {
  EXPECT_THAT(runlines({wire(L"FWSTOP", protocolkey())}), ElementsAre(L"stop"));
}

TEST_F(Commandserver, LinesThatRunNothing) {
  const std::pair<const char*, std::string> cases[] = {
      {"odd length", wire(L"FWSTOP ", protocolkey()) + "A"},
      {"one character", "A"},
      {"empty", ""},
      {"leading blank", wire(L" FWSTOP", protocolkey())},
      {"lower case", wire(L"fwstop ", protocolkey())},
      {"other key", wire(L"FWSTOP ", L"OTHERKEY")},
      {"not hex", "ZZZZZZZZZZZZZZ"},
      {"unknown word", wire(L"REBOOT now", protocolkey())},
  };
  for (const auto& [name, line] : cases) EXPECT_TRUE(runlines({line}).empty()) << name;
}

TEST_F(Commandserver, StopWithAndWithoutItsBlank) {
  EXPECT_THAT(runlines({wire(L"FWSTOP ", protocolkey()), wire(L"FWSTOP", protocolkey()),
                        wire(L"FWSTOP ignored", protocolkey())}),
              ElementsAre(L"stop", L"stop", L"stop"));
}

TEST_F(Commandserver, FwstartPorts) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"FWSTART 8080", L"start 0,0"},        {L"FWSTART 8080,abc", L"start 8080,0"},
      {L"FWSTART 70000,0", L"start 4464,0"},  {L"FWSTART 3128,8443", L"start 3128,8443"},
      {L"FWSTART", L"start 0,0"},             {L"FWSTART ,443", L"start 0,443"},
      {L"FWSTART 1,2,3", L"start 1,0"},
  };
  for (const auto& [plain, run] : cases) EXPECT_THAT(runlines({wire(plain, protocolkey())}), ElementsAre(run)) << plain;
}

TEST(Contextext, EmptyExchangeKeyMakesEveryLaterLineFail) {
  tcontextext record(protocolkey());
  EXPECT_EQ(record.takeline(scramble(L"XHKEY ", protocolkey())),
            tcontextext::step::xhkey);
  EXPECT_EQ(record.xhkeyclient, L"");
  EXPECT_THROW(record.takeline(scramble(L"FWSTOP ", L"X")), std::invalid_argument);
  // The empty line alone still unscrambles: to nothing, which runs nothing.
  EXPECT_EQ(record.takeline(L""), tcontextext::step::command);
  EXPECT_EQ(record.command, L"");
}

TEST_F(Commandserver, EmptyExchangeKeyDropsTheLinesAfterIt) {
  const std::size_t before = target.runs().size();
  ASSERT_TRUE(sendlines(port, {wire(L"XHKEY ", protocolkey()), wire(L"FWSTOP ", L"X"), wire(L"LOG a", L"X")}));
  // The server goes on serving; the dropped lines left no trace.
  EXPECT_THAT(runlines({wire(L"LOG after", protocolkey())}), ElementsAre(L"log after"));
  const auto runs = target.runs();
  EXPECT_EQ(std::count(runs.begin() + before, runs.end(), L"stop"), 0);
  EXPECT_EQ(std::count(runs.begin() + before, runs.end(), L"log a"), 0);
}

TEST_F(Commandserver, LogParameterIsTrimmedAtBothEnds) {
  EXPECT_THAT(runlines({wire(L"LOG   16.12.2026 7:00:00;anna;90 \t", protocolkey()), wire(L"LOG", protocolkey())}),
              ElementsAre(L"log 16.12.2026 7:00:00;anna;90", L"log "));
}

TEST_F(Commandserver, LineOfAtMost16384CharactersIsAcceptedALongerOneClosesTheConnection) {
  // 16382 digits and the CR.
  const std::string shorter = wire(L"LOG " + std::wstring(8187, L'x'), protocolkey());
  ASSERT_EQ(shorter.size(), 16382u);
  EXPECT_EQ(runlines({shorter}).size(), 1u);
  // Exactly 16384 characters before the LF.
  const std::string exact = wire(L"LOG " + std::wstring(8188, L'y'), protocolkey());
  ASSERT_EQ(exact.size(), 16384u);
  {
    const std::size_t before = target.runs().size();
    ASSERT_TRUE(sendraw(port, exact + "\n" + wire(L"LOG marker", protocolkey()) + "\r\n"));
    const auto runs = target.waitfor(before + 2);
    EXPECT_EQ(runs.at(before), L"log " + std::wstring(8188, L'y'));
    EXPECT_EQ(runs.at(before + 1), L"log marker");
  }
  // 16384 digits and the CR: one too many; the connection closes and the
  // marker after it on that connection never runs.
  const std::size_t before = target.runs().size();
  sendlines(port, {exact, wire(L"LOG marker", protocolkey())});
  // No LF at all within the bound: closed as well.
  sendraw(port, std::string(20000, 'A') + "\n" + wire(L"LOG marker", protocolkey()) + "\r\n");
  EXPECT_THAT(runlines({wire(L"LOG next", protocolkey())}), ElementsAre(L"log next"));
  const auto runs = target.runs();
  EXPECT_EQ(runs.size(), before + 2) << "only the last connection's commands ran";
}

TEST_F(Commandserver, ManyClientsAreSerialisedAndEachConnectionInOrder) {
  constexpr int clients = 16, each = 20;
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      std::vector<std::string> lines;
      for (int i = 0; i < each; ++i)
        lines.push_back(wire(L"LOG " + std::to_wstring(c) + L"." + std::to_wstring(i), protocolkey()));
      EXPECT_TRUE(sendlines(port, lines));
    });
  for (auto& t : threads) t.join();
  const auto runs = target.waitfor(clients * each);
  ASSERT_EQ(runs.size(), static_cast<std::size_t>(clients * each));
  EXPECT_FALSE(target.overlapped());
  std::vector<int> next(clients, 0);
  for (const std::wstring& run : runs) {
    const std::size_t dot = run.find(L'.');
    const int c = std::stoi(run.substr(4, dot - 4)), i = std::stoi(run.substr(dot + 1));
    EXPECT_EQ(i, next[c]++) << "client " << c;
  }
}

TEST_F(Commandserver, IdleAndHalfOpenConnectionsDoNotDelayOthers) {
  asio::io_context io;
  std::vector<asio::ip::tcp::socket> idle;
  for (int i = 0; i < 50; ++i) {
    idle.emplace_back(io);
    idle.back().connect({asio::ip::address_v4::loopback(), port});
  }
  // Half a line on one of them: the server waits for its LF without blocking anyone.
  asio::write(idle[0], asio::buffer(std::string("0A1B")));
  EXPECT_THAT(runlines({wire(L"LOG through", protocolkey())}), ElementsAre(L"log through"));
}

TEST(Commandserverbind, SecondServerOnTheSamePortFailsQuietly) {
  trecordingtarget target;
  tcommandserver first(target, {0, protocolkey(), {}});
  ASSERT_TRUE(first.listen());
  tcommandserver second(target, {first.port(), protocolkey(), {}});
  EXPECT_FALSE(second.listen());
  EXPECT_EQ(second.port(), 0);
  second.stop();
  ASSERT_TRUE(sendcommand(L"FWSTOP", L"", first.port()));
  EXPECT_THAT(target.waitfor(1), ElementsAre(L"stop"));
}

TEST(Commandserverbind, ListensOnLoopbackOnly) {
  trecordingtarget target;
  tcommandserver server(target, {0, protocolkey(), {}});
  ASSERT_TRUE(server.listen());
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  asio::error_code error;
  // Any other local address of this machine is refused.
  asio::ip::tcp::resolver resolver(io);
  for (const auto& entry : resolver.resolve(asio::ip::host_name(), "0", error)) {
    const auto address = entry.endpoint().address();
    if (!address.is_v4() || address.is_loopback()) continue;
    socket.connect({address, server.port()}, error);
    EXPECT_TRUE(error) << address.to_string();
    socket.close(error);
  }
}

TEST(Commandserverstop, StopClosesEveryConnectionAndCanRunTwice) {
  trecordingtarget target;
  tcommandserver server(target, {0, protocolkey(), {}});
  ASSERT_TRUE(server.listen());
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  socket.connect({asio::ip::address_v4::loopback(), server.port()});
  server.stop();
  server.stop();
  char byte;
  asio::error_code error;
  socket.read_some(asio::buffer(&byte, 1), error);
  EXPECT_TRUE(error);
}

// The peer check: lines of a connection whose owner is not the client are
// read and dropped; the connection stays usable for reading.
TEST(Commandserverpeer, LinesFromOtherPeersAreDropped) {
  trecordingtarget target;
  std::atomic<int> asked{0};
  std::atomic<bool> allow{false};
  tcommandserver server(target, {0, protocolkey(), [&](std::uint16_t clientport, std::uint16_t serverport) {
                                   ++asked;
                                   EXPECT_NE(clientport, 0);
                                   EXPECT_NE(clientport, serverport);
                                   return allow.load();
                                 }});
  ASSERT_TRUE(server.listen());
  ASSERT_TRUE(sendcommand(L"FWSTART", L"0,0", server.port()));
  ASSERT_TRUE(sendcommand(L"LOG", L"denied", server.port()));
  allow = true;
  ASSERT_TRUE(sendcommand(L"LOG", L"allowed", server.port()));
  EXPECT_THAT(target.waitfor(1), ElementsAre(L"log allowed"));
  EXPECT_EQ(asked.load(), 3);
}

TEST(Servicecommands, LogAppendsToTheUsageLogAndBlockingReachesTheFilters) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("kestrova-usage-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  const auto log = folder / "kestrova.log";
  testing::tfakeplatform platform;
  twebblocking blocking(platform, L"kestrovafw");
  tservicecommands commands(blocking, log.wstring());
  tcommandserver server(commands, {0, protocolkey(), {}});
  ASSERT_TRUE(server.listen());
  ASSERT_TRUE(sendlines(server.port(), {wire(L"LOG 16.12.2026 7:00:00;anna;90", protocolkey()),
                                        wire(L"LOG 16.12.2026;;30", protocolkey()),
                                        wire(L"FWSTART 443,80", protocolkey()), wire(L"FWSTOP ", protocolkey()),
                                        wire(L"LOG last", protocolkey())}));
  std::string content;
  for (int i = 0; i < 4000; ++i) {
    std::ifstream in(log, std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), {});
    if (content.find("last") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  server.stop();
  EXPECT_EQ(content, "16.12.2026 7:00:00;anna;90\r\n16.12.2026;;30\r\nlast\r\n");
  EXPECT_EQ(platform.filters.size(), 8u);
  EXPECT_EQ(platform.calls().back(), "engineclose 119");
  EXPECT_FALSE(blocking.on());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrova
