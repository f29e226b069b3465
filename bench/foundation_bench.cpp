// Codec and log writer against the plainest code doing the same work, measured
// in the same run; prints each ratio (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>
#include <string>

#include "foundation/dvlogfile.h"
#include "foundation/dvtext.h"
#include "foundation/dvxh2.h"

namespace {

using namespace kestrova;

const std::wstring protocolline = L"FWSTART 8080,3128,8118";
const std::wstring exchangekey = L"8A3F01C2";
const wchar_t hexdigits[] = L"0123456789ABCDEF";

void BM_scramble(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(scramble(protocolline, exchangekey));
}

// Baseline: the same characters written as hex digits, nothing mixed in.
void BM_plainhex(benchmark::State& state) {
  for (auto _ : state) {
    std::wstring out;
    out.reserve(protocolline.size() * 2);
    for (wchar_t c : protocolline) {
      out.push_back(hexdigits[(c >> 4) & 15]);
      out.push_back(hexdigits[c & 15]);
    }
    benchmark::DoNotOptimize(out);
  }
}

void BM_unscramble(benchmark::State& state) {
  const std::wstring digits = scramble(protocolline, exchangekey);
  for (auto _ : state) benchmark::DoNotOptimize(unscramble(digits, exchangekey));
}

// Baseline: hex digits read back into characters.
void BM_plainunhex(benchmark::State& state) {
  const std::wstring digits = scramble(protocolline, exchangekey);
  for (auto _ : state) {
    std::wstring out;
    out.reserve(digits.size() / 2);
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
      const auto v = [](wchar_t c) { return c <= L'9' ? c - L'0' : c - L'A' + 10; };
      out.push_back(static_cast<wchar_t>(v(digits[i]) * 16 + v(digits[i + 1])));
    }
    benchmark::DoNotOptimize(out);
  }
}

std::string benchfolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  return folder;
}

const std::wstring usagerecord = L"3/5/2011 14:07:09;pavel;90";

void BM_appendlog(benchmark::State& state) {
  const std::string file = benchfolder() + "/append.log";
  const std::wstring wide = fromutf8(file);
  std::size_t count = 0;
  for (auto _ : state) {
    if (!logline(wide, usagerecord)) state.SkipWithError("appendlog failed");
    if (++count % 20000 == 0) {
      state.PauseTiming();
      std::filesystem::remove(file);
      state.ResumeTiming();
    }
  }
}

// Baseline: open for appending, write the same bytes, close.
void BM_plainappend(benchmark::State& state) {
  const std::string file = benchfolder() + "/plain.log";
  const std::string bytes = toutf8(usagerecord) + "\r\n";
  std::size_t count = 0;
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("append failed");
    }
    ::close(fd);
    if (++count % 20000 == 0) {
      state.PauseTiming();
      std::filesystem::remove(file);
      state.ResumeTiming();
    }
  }
}

constexpr int cap = 102400;

// A full error log of 50-byte lines.
std::string fulllog() {
  std::string out;
  while (out.size() < static_cast<std::size_t>(cap)) {
    std::string line = std::to_string(out.size());
    line.resize(48, '-');
    out += line + "\r\n";
  }
  out.resize(cap);
  return out;
}

void writefile(const std::string& file, const std::string& bytes) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

// Entries of 51 bytes keep the file above cap - 51 bytes, so every call trims.
const std::wstring capentry(49, L'e');

void BM_appendlog_atcap(benchmark::State& state) {
  const std::string file = benchfolder() + "/capped.log";
  writefile(file, fulllog());
  const std::wstring wide = fromutf8(file);
  for (auto _ : state)
    if (!appendlog(wide, capentry, cap, false, false)) state.SkipWithError("appendlog failed");
  if (std::filesystem::file_size(file) + 51 <= static_cast<std::uintmax_t>(cap)) state.SkipWithError("did not trim");
}

// Baseline: read the whole file and write it back.
void BM_plainrewrite(benchmark::State& state) {
  const std::string file = benchfolder() + "/rewrite.log";
  writefile(file, fulllog());
  std::string buffer;
  for (auto _ : state) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    buffer.resize(cap);
    const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), 0);
    if (fd < 0 || got != cap || ::pwrite(fd, buffer.data(), buffer.size(), 0) != cap) state.SkipWithError("rewrite failed");
    ::close(fd);
  }
}

BENCHMARK(BM_scramble);
BENCHMARK(BM_plainhex);
BENCHMARK(BM_unscramble);
BENCHMARK(BM_plainunhex);
BENCHMARK(BM_appendlog);
BENCHMARK(BM_plainappend);
BENCHMARK(BM_appendlog_atcap);
BENCHMARK(BM_plainrewrite);

// Keeps each benchmark's time per iteration for the ratios.
class ratioreporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::pair<double, double>> times;  // real, cpu
  std::set<std::string> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // The median of the repetitions when there are some.
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        medians.insert(name);
      } else if (run.run_type == Run::RT_Iteration && !medians.count(name) && run.iterations > 0) {
        times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Unless told otherwise: repetitions in random order, so that a busy moment
  // of a shared machine hits measured code and baseline alike; ratios of medians.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true";
  bool given = false;
  for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
  if (!given) {
    args.push_back(repetitions.data());
    args.push_back(interleave.data());
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  ratioreporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const struct {
    const char *measured, *baseline, *what;
  } pairs[] = {
      {"BM_scramble", "BM_plainhex", "scramble of a protocol line / plain hex writing"},
      {"BM_unscramble", "BM_plainunhex", "unscramble of a protocol line / plain hex reading"},
      {"BM_appendlog", "BM_plainappend", "appendlog, no trimming / open-append-close"},
      {"BM_appendlog_atcap", "BM_plainrewrite", "appendlog at the 102400-byte cap / read and rewrite"},
  };
  // CPU time counts the kernel's work for the file calls too, and unlike real
  // time it leaves out waiting for a core on a shared machine.
  std::printf("\nratios (goal: at most 1.5)                               real    cpu\n");
  for (const auto& p : pairs) {
    const auto m = reporter.times.find(p.measured), b = reporter.times.find(p.baseline);
    if (m == reporter.times.end() || b == reporter.times.end() || b->second.first <= 0 || b->second.second <= 0)
      continue;
    std::printf("  %-55s %5.2f  %5.2f\n", p.what, m->second.first / b->second.first,
                m->second.second / b->second.second);
  }
  std::filesystem::remove_all(benchfolder());
  benchmark::Shutdown();
  return 0;
}
