// Command server throughput and sender latency, each against the plainest
// loopback work measured in the same run:
//  - commands per second through tcommandserver with 1, 8 and 64 concurrent
//    clients, against a bare server that accepts, reads two lines and closes;
//  - p50 and p99 of one sendcommand against a bare connect-write-close.
// Goals: throughput at least 0.8x the baseline, p99 at most 2x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dvsend.h"
#include "foundation/dvxh2.h"
#include "foundation/u_shared.h"
#include "service/s_kestrova.h"

namespace kestrova {
namespace {

struct tcounter final : tcommandtarget {
  std::atomic<long> runs{0};
  void startblocking(std::uint16_t, std::uint16_t) override { ++runs; }
  void stopblocking() override { ++runs; }
  void appendusage(const std::wstring&) override { ++runs; }
};

// Accepts, reads two lines, closes; nothing else.
class tbareserver {
 public:
  tbareserver() : acceptor(io, {asio::ip::address_v4::loopback(), 0}) {
    accept();
    thread = std::thread([this] { io.run(); });
  }
  ~tbareserver() {
    asio::post(io, [this] { acceptor.close(); });
    io.stop();
    thread.join();
  }
  std::uint16_t port() const { return acceptor.local_endpoint().port(); }
  std::atomic<long> runs{0};

 private:
  struct connection {
    explicit connection(asio::io_context& io) : socket(io) {}
    asio::ip::tcp::socket socket;
    std::string buffer;
    int lines = 0;
  };
  void accept() {
    acceptor.async_accept([this](const asio::error_code& error, asio::ip::tcp::socket socket) {
      if (error) return;
      auto c = std::make_shared<connection>(io);
      c->socket = std::move(socket);
      readline(c);
      accept();
    });
  }
  void readline(std::shared_ptr<connection> c) {
    asio::async_read_until(c->socket, asio::dynamic_buffer(c->buffer), '\n',
                           [this, c](const asio::error_code& error, std::size_t n) {
                             if (error) return;
                             c->buffer.erase(0, n);
                             if (++c->lines == 2) {
                               ++runs;
                               asio::error_code e;
                               c->socket.close(e);
                               return;
                             }
                             readline(c);
                           });
  }
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor;
  std::thread thread;
};

std::map<std::string, double> results;

// Each of clients threads sends per commands; the time runs until the server
// has run them all.
template <typename Runs>
double throughput(std::uint16_t port, int clients, int per, Runs runs) {
  const long start = runs();
  const auto begin = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&] {
      for (int i = 0; i < per; ++i) sendcommand(L"FWSTOP", L"", port);
    });
  for (auto& t : threads) t.join();
  while (runs() - start < static_cast<long>(clients) * per) std::this_thread::yield();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return clients * per / seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Rounds of the bare server and ours, interleaved so that the noise of this
// shared machine hits both alike; the medians are compared.
void BM_Throughput(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int per = std::max(50, 4000 / clients);
  tcounter target;
  tcommandserver server(target, {0, protocolkey(), [](std::uint16_t, std::uint16_t) { return true; }});
  server.listen();
  tbareserver bare;
  std::vector<double> ours, plain;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      plain.push_back(throughput(bare.port(), clients, per, [&] { return bare.runs.load(); }));
      ours.push_back(throughput(server.port(), clients, per, [&] { return target.runs.load(); }));
    }
  }
  const double o = median(ours), b = median(plain);
  state.counters["server_commands_per_s"] = o;
  state.counters["bare_commands_per_s"] = b;
  state.counters["ratio"] = o / b;
  results["server/" + std::to_string(clients)] = o;
  results["bare/" + std::to_string(clients)] = b;
}

BENCHMARK(BM_Throughput)->Arg(1)->Arg(8)->Arg(64)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

std::vector<double> latencies(const std::function<void()>& once, int samples) {
  std::vector<double> out;
  out.reserve(samples);
  for (int i = 0; i < samples; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    once();
    out.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(out.begin(), out.end());
  return out;
}

double percentile(const std::vector<double>& sorted, double p) {
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

void BM_SendLatency(benchmark::State& state) {
  tcounter target;
  tcommandserver server(target, {0, protocolkey(), [](std::uint16_t, std::uint16_t) { return true; }});
  server.listen();
  const std::uint16_t port = server.port();
  std::string lines;
  for (wchar_t c : scramble(L"XHKEY 0BADF00D", protocolkey())) lines.push_back(static_cast<char>(c));
  lines += "\r\n";
  for (wchar_t c : scramble(L"FWSTOP ", L"0BADF00D")) lines.push_back(static_cast<char>(c));
  lines += "\r\n";
  asio::io_context io;
  const auto bare = [&] {
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), port});
    asio::write(socket, asio::buffer(lines));
    socket.close();
  };
  const auto send = [&] { sendcommand(L"FWSTOP", L"", port); };
  for (auto _ : state) {
    // Interleaved rounds, so that drift of the machine hits both alike.
    std::vector<double> b, s;
    for (int round = 0; round < 10; ++round) {
      auto rb = latencies(bare, 200), rs = latencies(send, 200);
      b.insert(b.end(), rb.begin(), rb.end());
      s.insert(s.end(), rs.begin(), rs.end());
    }
    std::sort(b.begin(), b.end());
    std::sort(s.begin(), s.end());
    results["bare p50"] = percentile(b, 0.50);
    results["bare p99"] = percentile(b, 0.99);
    results["send p50"] = percentile(s, 0.50);
    results["send p99"] = percentile(s, 0.99);
  }
  state.counters["send_p50_us"] = results["send p50"];
  state.counters["send_p99_us"] = results["send p99"];
  state.counters["bare_p50_us"] = results["bare p50"];
  state.counters["bare_p99_us"] = results["bare p99"];
}

BENCHMARK(BM_SendLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& r = kestrova::results;
  for (const char* clients : {"1", "8", "64"}) {
    const std::string s = std::string("server/") + clients, b = std::string("bare/") + clients;
    if (r.count(s) && r.count(b))
      std::printf("throughput, %2s clients: %8.0f commands/s vs bare %8.0f: ratio %.2f (goal >= 0.80)\n", clients,
                  r[s], r[b], r[s] / r[b]);
  }
  if (r.count("send p99"))
    std::printf("sendcommand p50 %.0f us, p99 %.0f us; bare connect-write-close p50 %.0f us, p99 %.0f us: "
                "p99 ratio %.2f (goal <= 2.00)\n",
                r["send p50"], r["send p99"], r["bare p50"], r["bare p99"], r["send p99"] / r["bare p99"]);
  return 0;
}
