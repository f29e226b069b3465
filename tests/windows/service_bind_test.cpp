// The listener is bound exclusively: no other socket can bind its address
// beside it, not even one that asks for address reuse. (Wine follows the
// host's rules, which refuse that second bind in any case; on Windows only the
// exclusive use does.)
#include <asio.hpp>

#include <gtest/gtest.h>

#include "foundation/u_shared.h"
#include "service/s_kestrova.h"

namespace kestrova {
namespace {

struct tnothing final : tcommandtarget {
  void startblocking(std::uint16_t, std::uint16_t) override {}
  void stopblocking() override {}
  void appendusage(const std::wstring&) override {}
};

TEST(Servicebind, NoSecondBindBesideTheListener) {
  tnothing target;
  tcommandserver server(target, {0, protocolkey(), {}});
  ASSERT_TRUE(server.listen());
  asio::io_context io;
  for (const auto& address : {asio::ip::address(asio::ip::address_v4::loopback()),
                              asio::ip::address(asio::ip::address_v4::any())}) {
    asio::ip::tcp::acceptor other(io);
    other.open(asio::ip::tcp::v4());
    other.set_option(asio::socket_base::reuse_address(true));
    asio::error_code error;
    other.bind({address, server.port()}, error);
    EXPECT_TRUE(error) << address.to_string() << " could be bound beside the service";
  }
  // A second server fails quietly.
  tcommandserver second(target, {server.port(), protocolkey(), {}});
  EXPECT_FALSE(second.listen());
}

}  // namespace
}  // namespace kestrova
