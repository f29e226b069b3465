#include "foundation/dvlogfile.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "foundation/dvtext.h"

namespace kestrova {
namespace {

std::mutex stampguard;
logstampformatter stampformatter;

std::wstring currentstamp() {
  logstampformatter formatter;
  {
    std::lock_guard lock(stampguard);
    formatter = stampformatter;
  }
  return formatter ? formatter() : platformlogstamp();
}

bool iscrlf(std::string_view b, std::size_t p) { return b[p] == '\r' && b[p + 1] == '\n'; }

// Where the surviving content starts when cut bytes must go: behind the first
// line break at or after the cut point, and behind any blank lines there.
std::size_t trimstart(std::string_view b, std::int64_t cut) {
  const std::size_t size = b.size();
  if (size == 0 || cut >= static_cast<std::int64_t>(size) - 1) return size;
  std::size_t p = static_cast<std::size_t>(cut);
  std::size_t q = p;
  while (q < size - 1) {
    // Jump from CR to CR rather than testing every pair.
    const void* cr = std::memchr(b.data() + q, '\r', size - 1 - q);
    if (!cr) {
      q = size - 1;
      break;
    }
    q = static_cast<std::size_t>(static_cast<const char*>(cr) - b.data());
    if (b[q + 1] == '\n') break;
    ++q;
  }
  if (q < size - 1) p = q + 2;
  while (p < size - 1 && iscrlf(b, p)) p += 2;
  return p;
}

std::unique_ptr<logfile> openwithretry(const logfileopener& opener, const std::wstring& filename) {
  for (int attempt = 1;; ++attempt) {
    logopenstatus status = logopenstatus::failed;
    std::unique_ptr<logfile> file = opener(filename, status);
    if (file && status == logopenstatus::opened) return file;
    if (status != logopenstatus::busy || attempt >= logopenattempts) return nullptr;
    std::this_thread::sleep_for(logopendelay);
  }
}

}  // namespace

void setlogstampformatter(logstampformatter formatter) {
  std::lock_guard lock(stampguard);
  stampformatter = std::move(formatter);
}

std::wstring cformatstamp(const tlocalmoment& moment, const std::function<std::wstring(const tlocalmoment&)>& shortdate,
                          const std::function<std::wstring(const tlocalmoment&)>& longtime) {
  const bool midnight = moment.hour == 0 && moment.minute == 0 && moment.second == 0 && moment.millisecond == 0;
  if (midnight) return shortdate(moment);
  return shortdate(moment) + L" " + longtime(moment);
}

bool appendlog(const logfileopener& opener, const std::wstring& filename, const std::wstring& text, int maxsize,
               bool timeonownline, bool addtime) {
  try {
    // Built in UTF-8 directly: CR and LF are the same bytes there.
    std::string bytes;
    if (addtime) {
      bytes = toutf8(currentstamp());
      bytes += timeonownline ? "\r\n" : "  ";
    }
    bytes += toutf8(text);
    const std::size_t n = bytes.size();
    if (n < 2 || bytes[n - 2] != '\r' || bytes[n - 1] != '\n') bytes += "\r\n";
    if (timeonownline) bytes += "\r\n";
    const std::int64_t elen = static_cast<std::int64_t>(bytes.size());

    std::unique_ptr<logfile> file = openwithretry(opener, filename);
    if (!file) return false;
    if (maxsize > 0) {
      std::int64_t size = 0;
      if (!file->size(size)) return false;
      if (size + elen > maxsize) {
        const std::size_t count = static_cast<std::size_t>(size);
        const auto old = std::make_unique_for_overwrite<char[]>(count);
        if (!file->read(old.get(), count)) return false;
        const std::string_view content(old.get(), count);
        // The survivors and the entry go out in one write.
        return file->rewrite(content.substr(trimstart(content, size + elen - maxsize)), bytes);
      }
    }
    return file->append(bytes);
  } catch (...) {
    // Logging never breaks the operation that logs.
    return false;
  }
}

bool appendlog(const std::wstring& filename, const std::wstring& text, int maxsize, bool timeonownline,
               bool addtime) {
  return appendlog(openlogfile, filename, text, maxsize, timeonownline, addtime);
}

bool logentry(const std::wstring& filename, const std::wstring& text, int maxsize) {
  return appendlog(filename, text, maxsize, true, true);
}

bool logexception(const std::wstring& filename, const std::exception& error, int maxsize) {
  try {
    return logentry(filename, fromutf8(error.what()), maxsize);
  } catch (...) {
    return false;
  }
}

bool logline(const std::wstring& filename, const std::wstring& text) {
  return appendlog(filename, text, 0, false, false);
}

}  // namespace kestrova
