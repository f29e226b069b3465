#pragma once
#include <asio.hpp>

namespace kestrova {

// Sets the options of the opened, unbound listener: on Windows exclusive use
// of the address, so that no other program can bind the port beside ours and
// take the client's commands (asio's default SO_REUSEADDR would allow that).
void prepareacceptor(asio::ip::tcp::acceptor& acceptor, asio::error_code& error);

}  // namespace kestrova
