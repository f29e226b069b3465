// The owner lookup of the peer check against the real TCP table. Wine names no
// owner pid; a real Windows names this test program.
#include <asio.hpp>
#include <windows.h>

#include <gtest/gtest.h>

#include "service/u_peer.h"

namespace kestrova {
namespace {

std::wstring ownpath() {
  wchar_t path[MAX_PATH];
  return std::wstring(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
}

// A real Windows always names this program; Wine names it or nobody.
void expectthisprogram(const tpeerowner& owner) {
  if (!ownersreported() && owner.status == tpeerowner::state::noowner) {
    EXPECT_EQ(owner.pid, 0u);
    return;
  }
  ASSERT_EQ(owner.status, tpeerowner::state::found);
  EXPECT_EQ(owner.pid, GetCurrentProcessId());
  EXPECT_TRUE(systempathequal()(owner.image, ownpath())) << std::string(owner.image.begin(), owner.image.end());
}

TEST(Peeridentity, NamesTheOwnerOfAnEstablishedConnection) {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  asio::ip::tcp::socket client(io), server(io);
  client.connect(acceptor.local_endpoint());
  acceptor.accept(server);
  const auto identity = makepeeridentity();
  const std::uint16_t clientport = client.local_endpoint().port(), serverport = acceptor.local_endpoint().port();
  // The client has written its lines and waits for the server's end.
  asio::write(client, asio::buffer("0A0B\r\n", 6));
  char bytes[6];
  asio::read(server, asio::buffer(bytes));
  expectthisprogram(identity->owner(clientport, serverport));
  // The server's end is a connection of this program as well.
  expectthisprogram(identity->owner(serverport, clientport));
  // No such connection.
  EXPECT_EQ(identity->owner(clientport, static_cast<std::uint16_t>(serverport + 1)).status,
            tpeerowner::state::failed);
}

TEST(Peeridentity, SystemPathComparisonIgnoresCaseAndShortForms) {
  const auto equal = systempathequal();
  std::wstring upper = ownpath();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  EXPECT_TRUE(equal(ownpath(), upper));
  EXPECT_FALSE(equal(ownpath(), ownpath() + L"x"));
  wchar_t shortform[MAX_PATH];
  if (GetShortPathNameW(ownpath().c_str(), shortform, MAX_PATH)) EXPECT_TRUE(equal(shortform, ownpath()));
}

}  // namespace
}  // namespace kestrova
