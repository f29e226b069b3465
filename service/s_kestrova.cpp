#include "service/s_kestrova.h"

#include <asio.hpp>
#include <atomic>
#include <set>
#include <thread>

#include "foundation/dvtext.h"
#include "foundation/dvwpfapi.h"
#include "foundation/dvxh2.h"
#include "service/s_kestrova_bind.h"

namespace kestrova {

void splitcommand(const std::wstring& text, std::wstring& command, std::wstring& parameter) {
  const std::size_t blank = text.find(L' ');
  if (blank == std::wstring::npos) {
    command = text;
    parameter.clear();
    return;
  }
  command = trimtext(text.substr(0, blank));
  parameter = trimtext(text.substr(blank + 1));
}

void fwstartports(const std::wstring& parameter, std::uint16_t& first, std::uint16_t& second) {
  const std::size_t comma = parameter.find(L',');
  if (comma == std::wstring::npos) {
    first = second = 0;
    return;
  }
  first = portvalue(parameter.substr(0, comma));
  second = portvalue(parameter.substr(comma + 1));
}

tcontextext::step tcontextext::takeline(const std::wstring& line) {
  const std::wstring plain = unscramble(line, xhkeyclient);
  splitcommand(plain, command, parameter);
  if (command == L"XHKEY") {
    xhkeyclient = parameter;
    return step::xhkey;
  }
  return step::command;
}

void tcontextext::onread(tcommandtarget& target) {
  if (command == L"FWSTART") {
    std::uint16_t first = 0, second = 0;
    fwstartports(parameter, first, second);
    target.startblocking(first, second);
  } else if (command == L"FWSTOP") {
    target.stopblocking();
  } else if (command == L"LOG") {
    target.appendusage(parameter);
  }
}

// The network side runs on one thread; commands on another.
struct tcommandserver::impl {
  struct connection {
    connection(const impl& owner, asio::ip::tcp::socket s, std::uint64_t id)
        : socket(std::move(s)), record(owner.settings.key, id) {}

    asio::ip::tcp::socket socket;
    tcontextext record;
    bool allowed = true;
    std::string pending;
    std::array<char, 4096> chunk{};
  };

  impl(tcommandtarget& t, options o) : target(t), settings(std::move(o)), acceptor(network) {}

  tcommandtarget& target;
  options settings;
  asio::io_context network;
  asio::io_context commands;
  asio::ip::tcp::acceptor acceptor;
  std::set<std::shared_ptr<connection>> open;
  std::uint64_t nextid = 1;
  std::atomic<std::uint16_t> boundport{0};
  std::thread networkthread;
  std::thread commandthread;
  std::unique_ptr<asio::executor_work_guard<asio::io_context::executor_type>> commandwork;
  bool running = false;

  bool listen() {
    if (running || acceptor.is_open()) return false;
    asio::error_code error;
    const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), settings.port);
    acceptor.open(endpoint.protocol(), error);
    if (!error) prepareacceptor(acceptor, error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
      acceptor.close(error);
      return false;
    }
    boundport = acceptor.local_endpoint(error).port();
    accept();
    commandwork = std::make_unique<asio::executor_work_guard<asio::io_context::executor_type>>(
        commands.get_executor());
    running = true;
    networkthread = std::thread([this] { runloop(network); });
    commandthread = std::thread([this] { runloop(commands); });
    return true;
  }

  static void runloop(asio::io_context& io) {
    for (;;) {
      try {
        io.run();
        return;
      } catch (...) {
        // A handler's failure is dropped; the loop goes on.
      }
    }
  }

  void accept() {
    acceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
      if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (error) {
        // Out of sockets or memory: try again shortly instead of spinning.
        auto timer = std::make_shared<asio::steady_timer>(network, std::chrono::milliseconds(50));
        timer->async_wait([this, timer](const asio::error_code& e) {
          if (!e && acceptor.is_open()) accept();
        });
        return;
      }
      welcome(std::move(socket));
      accept();
    });
  }

  void welcome(asio::ip::tcp::socket socket) {
    asio::error_code error;
    const auto remote = socket.remote_endpoint(error);
    if (error) return;
    auto c = std::make_shared<connection>(*this, std::move(socket), nextid++);
    try {
      c->allowed = !settings.allowpeer || settings.allowpeer(remote.port(), boundport);
    } catch (...) {
      c->allowed = false;
    }
    // The client waits for our end before it closes its socket, so that its
    // owner could be named above; the commands still come in.
    c->socket.shutdown(asio::socket_base::shutdown_send, error);
    open.insert(c);
    process(c);
  }

  void close(const std::shared_ptr<connection>& c) {
    asio::error_code error;
    c->socket.close(error);
    open.erase(c);
  }

  // Takes complete lines from what has arrived; reads more when none is left.
  void process(const std::shared_ptr<connection>& c) {
    for (;;) {
      const std::size_t lf = c->pending.find('\n');
      if (lf == std::string::npos) break;
      if (lf > maxlinelength) return close(c);
      std::size_t length = lf;
      if (length > 0 && c->pending[length - 1] == '\r') --length;
      std::wstring line(length, L'\0');
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(c->pending[i]);
        line[i] = b < 0x80 ? static_cast<wchar_t>(b) : L'?';
      }
      c->pending.erase(0, lf + 1);
      tcontextext::step step = tcontextext::step::dropped;
      try {
        step = c->record.takeline(line);
      } catch (...) {
        step = tcontextext::step::dropped;
      }
      if (step == tcontextext::step::command && c->allowed) {
        runcommand(c);
        return;
      }
    }
    if (c->pending.size() > maxlinelength) return close(c);
    read(c);
  }

  // Runs the connection's command on the command thread; the connection is
  // read again only after it has finished.
  void runcommand(const std::shared_ptr<connection>& c) {
    asio::post(commands, [this, c] {
      try {
        c->record.onread(target);
      } catch (...) {
      }
      asio::post(network, [this, c] {
        if (c->socket.is_open()) process(c);
      });
    });
  }

  void read(const std::shared_ptr<connection>& c) {
    c->socket.async_read_some(asio::buffer(c->chunk), [this, c](const asio::error_code& error, std::size_t n) {
      if (error) return close(c);
      c->pending.append(c->chunk.data(), n);
      process(c);
    });
  }

  void stop() {
    asio::error_code error;
    if (!running) {
      acceptor.close(error);
      return;
    }
    running = false;
    // A command that runs now finishes first; later ones never start.
    commandwork.reset();
    commands.stop();
    if (commandthread.joinable()) commandthread.join();
    asio::post(network, [this] {
      asio::error_code e;
      acceptor.close(e);
      for (const auto& c : open) c->socket.close(e);
      open.clear();
      network.stop();
    });
    if (networkthread.joinable()) networkthread.join();
    boundport = 0;
  }
};

tcommandserver::tcommandserver(tcommandtarget& target, options settings)
    : fimpl(std::make_unique<impl>(target, std::move(settings))) {}

tcommandserver::~tcommandserver() { stop(); }

bool tcommandserver::listen() {
  try {
    return fimpl->listen();
  } catch (...) {
    return false;
  }
}

std::uint16_t tcommandserver::port() const { return fimpl->boundport; }

void tcommandserver::stop() {
  try {
    fimpl->stop();
  } catch (...) {
  }
}

}  // namespace kestrova
