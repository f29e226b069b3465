#include "service/s_kestrova_bind.h"

namespace kestrova {

// Linux refuses a second listener on a bound port even with SO_REUSEADDR; the
// option only lets a restarted server bind past connections in TIME_WAIT.
void prepareacceptor(asio::ip::tcp::acceptor& acceptor, asio::error_code& error) {
  acceptor.set_option(asio::socket_base::reuse_address(true), error);
}

}  // namespace kestrova
