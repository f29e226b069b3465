#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

// Appends one entry to a log file and keeps the file under maxsize bytes by
// dropping its oldest lines. Never throws; false on any failure. A missing
// folder is never created.
bool appendlog(const std::wstring& filename, const std::wstring& text, int maxsize, bool timeonownline,
               bool addtime);

// Stamp line, text, blank line.
bool logentry(const std::wstring& filename, const std::wstring& text, int maxsize);

// logentry with the error's message only.
bool logexception(const std::wstring& filename, const std::exception& error, int maxsize);

// The text as one line, no cap.
bool logline(const std::wstring& filename, const std::wstring& text);

// The time stamp in front of entries. The Windows build formats the local time
// with the user's regional "c" format; tests inject their own. An empty
// formatter restores the platform's.
using logstampformatter = std::function<std::wstring()>;
void setlogstampformatter(logstampformatter formatter);

// A local moment as the stamp needs it.
struct tlocalmoment {
  int year, month, day, hour, minute, second, millisecond;
};

// The "c" form: the short date, a blank and the long time; the time is left
// out when the moment is exactly midnight.
std::wstring cformatstamp(const tlocalmoment& moment, const std::function<std::wstring(const tlocalmoment&)>& shortdate,
                          const std::function<std::wstring(const tlocalmoment&)>& longtime);

// The "c" stamp of a moment: on Windows with the user's regional short date
// and long time; natively in the fixed form "m/d/yyyy h:mm:ss".
std::wstring regionalstamp(const tlocalmoment& moment);
// regionalstamp of the current local moment.
std::wstring platformlogstamp();

// The file operations appendlog needs: the platform adapter opens real files,
// tests bind their own.
class logfile {
 public:
  virtual ~logfile() = default;
  virtual bool size(std::int64_t& bytes) = 0;
  // Exactly count bytes from the start of the file.
  virtual bool read(char* buffer, std::size_t count) = 0;
  // Writes head and tail from the start of the file and cuts it off behind them.
  virtual bool rewrite(std::string_view head, std::string_view tail) = 0;
  virtual bool append(std::string_view bytes) = 0;
};

enum class logopenstatus { opened, busy, failed };

// Opens the file for reading and writing, creating it when missing (never its
// folder). Other writers are refused while it is open (busy), readers are not:
// appends of several programs wait for one another instead of interleaving.
std::unique_ptr<logfile> openlogfile(const std::wstring& filename, logopenstatus& status);

using logfileopener = std::function<std::unique_ptr<logfile>(const std::wstring&, logopenstatus&)>;

// A busy file is tried this often, this far apart, before appendlog gives up.
constexpr int logopenattempts = 50;
constexpr std::chrono::milliseconds logopendelay{20};

// appendlog over the given file operations.
bool appendlog(const logfileopener& opener, const std::wstring& filename, const std::wstring& text, int maxsize,
               bool timeonownline, bool addtime);

}  // namespace kestrova
