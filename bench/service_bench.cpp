// Command server throughput and sender latency, each against the plainest
// loopback work measured in the same run:
//  - commands per second through tcommandserver with 1, 8 and 64 concurrent
//    clients, against a bare server that accepts, reads two lines and closes;
//  - p50 and p99 of one sendcommand against a bare connect-write-close.
// Goals: throughput at least 0.8x the baseline, p99 at most 2x.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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
#include "foundation/dvwpfapi.h"
#include "service/s_kestrova.h"
#include "service/u_kestrovafw.h"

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


// The load test (tools/loadtest runs it): bench_service --load [folder]
//  1. 64 clients send 1000 "LOG" commands each through the real sender and
//     server into a real usage log; exactly 64000 intact lines must result.
//  2. With 1000 idle connections open (half a line sent on each), another
//     client's command must run within 100 ms of its sending.
class ttimedcommands final : public tcommandtarget {
 public:
  explicit ttimedcommands(tcommandtarget& inner) : finner(inner) {}
  void startblocking(std::uint16_t a, std::uint16_t b) override { finner.startblocking(a, b); }
  void stopblocking() override { finner.stopblocking(); }
  void appendusage(const std::wstring& record) override {
    finner.appendusage(record);
    lastrun = std::chrono::steady_clock::now().time_since_epoch().count();
    ++runs;
  }
  std::atomic<long> runs{0};
  std::atomic<long long> lastrun{0};

 private:
  tcommandtarget& finner;
};

int loadtest(const std::filesystem::path& folder) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  std::filesystem::create_directories(folder);
  const auto logpath = folder / "kestrova.log";
  std::filesystem::remove(logpath);
  auto platform = bindfilterplatform();
  twebblocking blocking(*platform, L"kestrovafw");
  tservicecommands service(blocking, logpath.wstring());
  ttimedcommands commands(service);
  tcommandserver server(commands, {0, protocolkey(), [](std::uint16_t, std::uint16_t) { return true; }});
  if (!server.listen()) {
    std::printf("load: cannot listen\n");
    return 1;
  }
  const std::uint16_t port = server.port();
  bool ok = true;

  constexpr int clients = 64, each = 1000;
  std::atomic<int> failedsends{0};
  const auto begin = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      for (int i = 0; i < each; ++i)
        if (!sendcommand(L"LOG", L"16.12.2026 07:00:00;client" + std::to_wstring(c) + L";" + std::to_wstring(i), port))
          ++failedsends;
    });
  for (auto& t : threads) t.join();
  while (commands.runs < clients * each - failedsends) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::ifstream in(logpath, std::ios::binary);
  const std::string content((std::istreambuf_iterator<char>(in)), {});
  std::set<std::pair<int, int>> seen;
  long lines = 0, intact = 0;
  std::size_t start = 0;
  for (std::size_t crlf; (crlf = content.find("\r\n", start)) != std::string::npos; start = crlf + 2) {
    ++lines;
    const std::string line = content.substr(start, crlf - start);
    int c = -1, i = -1;
    char tail = 0;
    if (std::sscanf(line.c_str(), "16.12.2026 07:00:00;client%d;%d%c", &c, &i, &tail) == 2 && c >= 0 && c < clients &&
        i >= 0 && i < each && line == "16.12.2026 07:00:00;client" + std::to_string(c) + ";" + std::to_string(i) &&
        seen.insert({c, i}).second)
      ++intact;
  }
  const bool whole = start == content.size();
  std::printf("load: %d clients x %d LOG: %ld lines, %ld intact and distinct, %d sends failed, file ends %s, "
              "%.1f s (%.0f commands/s)\n",
              clients, each, lines, intact, failedsends.load(), whole ? "with CR LF" : "mid-line", seconds,
              clients * each / seconds);
  ok = ok && lines == clients * each && intact == clients * each && failedsends == 0 && whole;

  // Idle connections, each holding half a line; the server must not wait on them.
  asio::io_context io;
  std::vector<asio::ip::tcp::socket> idle;
  for (int n = 0; n < 1000; ++n) {
    idle.emplace_back(io);
    asio::error_code error;
    idle.back().connect({asio::ip::address_v4::loopback(), port}, error);
    if (!error) asio::write(idle.back(), asio::buffer(std::string("0A1B2C")), error);
    if (error) {
      std::printf("load: idle connection %d failed: %s\n", n, error.message().c_str());
      ok = false;
      break;
    }
  }
  std::vector<double> delays;
  for (int n = 0; n < 50; ++n) {
    const long before = commands.runs;
    const auto sent = std::chrono::steady_clock::now();
    if (!sendcommand(L"LOG", L"through the idle ones", port)) ok = false;
    while (commands.runs == before) std::this_thread::yield();
    delays.push_back(std::chrono::duration<double, std::milli>(
                         std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(commands.lastrun)) -
                         sent)
                         .count());
  }
  std::sort(delays.begin(), delays.end());
  std::printf("load: with %zu idle connections, a command runs %.2f ms (median) / %.2f ms (max of %zu) after "
              "sending (limit 100 ms)\n",
              idle.size(), delays[delays.size() / 2], delays.back(), delays.size());
  ok = ok && delays.back() <= 100.0;
  for (auto& socket : idle) {
    asio::error_code error;
    socket.close(error);
  }
  server.stop();
  std::printf("load: %s\n", ok ? "PASSED" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--load")
    return kestrova::loadtest(argc >= 3 ? argv[2] : std::filesystem::temp_directory_path() / "kestrova-load");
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
