#include "foundation/dvsend.h"

#include <gtest/gtest.h>

#include <asio.hpp>
#include <future>
#include <thread>

#include "foundation/dvxh2.h"
#include "foundation/u_shared.h"

namespace kestrova {
namespace {

// A bare listener that takes one connection, reads everything up to the
// client's end, then closes.
struct tcapture {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io, {asio::ip::address_v4::loopback(), 0}};
  std::string received;
  std::thread thread;
  bool closefirst;
  std::promise<void> release;

  // servercloses: end our side at once, as the service does; otherwise keep
  // the connection open until released.
  explicit tcapture(bool servercloses) : closefirst(servercloses) {
    thread = std::thread([this] {
      asio::ip::tcp::socket socket(io);
      acceptor.accept(socket);
      asio::error_code error;
      if (closefirst) socket.shutdown(asio::socket_base::shutdown_send, error);
      char buffer[512];
      for (;;) {
        const std::size_t n = socket.read_some(asio::buffer(buffer), error);
        if (error) break;
        received.append(buffer, n);
      }
      if (!closefirst) release.get_future().wait();
    });
  }
  std::uint16_t port() const { return acceptor.local_endpoint().port(); }
  ~tcapture() {
    if (thread.joinable()) thread.join();
  }
};

std::vector<std::wstring> splitlines(const std::string& bytes) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (std::size_t crlf; (crlf = bytes.find("\r\n", start)) != std::string::npos; start = crlf + 2)
    lines.emplace_back(bytes.begin() + start, bytes.begin() + crlf);
  EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
  return lines;
}

TEST(Sendcommand, WritesHandshakeThenCommandScrambledWithTheExchangeKey) {
  tcapture server(true);
  ASSERT_TRUE(sendcommand(L"FWSTOP", L"", server.port()));
  server.thread.join();
  const auto lines = splitlines(server.received);
  ASSERT_EQ(lines.size(), 2u);
  const std::wstring handshake = unscramble(lines[0], protocolkey());
  ASSERT_EQ(handshake.substr(0, 6), L"XHKEY ");
  const std::wstring key = handshake.substr(6);
  ASSERT_EQ(key.size(), 8u);
  EXPECT_EQ(key.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
  // The stop command keeps its blank.
  EXPECT_EQ(unscramble(lines[1], key), L"FWSTOP ");
  for (const std::wstring& line : lines) EXPECT_EQ(line.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
}

TEST(Sendcommand, FreshExchangeKeyPerConnection) {
  std::wstring keys[2];
  for (std::wstring& key : keys) {
    tcapture server(true);
    ASSERT_TRUE(sendcommand(L"LOG", L"x", server.port()));
    server.thread.join();
    key = unscramble(splitlines(server.received).at(0), protocolkey()).substr(6);
  }
  EXPECT_NE(keys[0], keys[1]);
}

TEST(Sendcommand, PeerThatNeverClosesStillGivesTrueAfterTheWait) {
  // The listener keeps its end open until sendcommand has returned: a
  // sender that waited for it without bound would never return.
  tcapture server(false);
  EXPECT_TRUE(sendcommand(L"LOG", L"x", server.port()));
  server.release.set_value();
}

TEST(Sendcommand, NothingListeningGivesFalse) {
  std::uint16_t port;
  {
    asio::io_context io;
    asio::ip::tcp::acceptor probe(io, {asio::ip::address_v4::loopback(), 0});
    port = probe.local_endpoint().port();
  }
  EXPECT_FALSE(sendcommand(L"FWSTOP", L"", port));
}

}  // namespace
}  // namespace kestrova
