#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova {

// A day count; 0 is midnight of 30 December 1899.
using tdatetime = double;
// Fixed point with four decimal places: 1.5 is 15000.
using tcurrency = std::int64_t;

// Raised when a settings file cannot be opened or written.
struct fileerror : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The fixed, locale-independent formats of every typed read and write.
struct tformatsettings {
  wchar_t decimalseparator;
  wchar_t thousandseparator;
  wchar_t dateseparator;
  wchar_t timeseparator;
  wchar_t listseparator;
  const wchar_t* shortdateformat;
  const wchar_t* longdateformat;
  const wchar_t* shorttimeformat;
  const wchar_t* longtimeformat;
  const wchar_t* timeamstring;
  const wchar_t* timepmstring;
  int twodigityearcenturywindow;
  const wchar_t* longmonthnames[12];
  const wchar_t* shortmonthnames[12];
  const wchar_t* longdaynames[7];  // Sunday first
  const wchar_t* shortdaynames[7];
  const wchar_t* currencystring;
  int currencyformat;
  int negcurrformat;
  int currencydecimals;
};
extern const tformatsettings iniformatsettings;

// Conversions in the fixed formats of iniformatsettings, the same on every
// machine. The readers give false for a bad text and never throw.
// Integer: optional sign, decimal digits, or hexadecimal digits after "$",
// "x" or "0x" (up to 8 of them, taken as the 32 bits of the number).
bool texttointeger(const std::wstring& text, std::int32_t& value);
// Optional sign, digits with an optional ".", an optional exponent.
bool texttofloat(const std::wstring& text, long double& value);
// As a float, rounded exactly to four decimal places (half to even).
bool texttocurrency(const std::wstring& text, tcurrency& value);
// "m/d/y"; a year of one or two digits is the year ending in them that lies
// from 50 years before to 49 years after currentyear.
bool texttodate(const std::wstring& text, tdatetime& value, int currentyear);
// "h:mm" or "h:mm:ss", 24-hour, or with "am"/"pm" before or after (then the
// hour alone is enough).
bool texttotime(const std::wstring& text, tdatetime& value);
// A date, optionally followed by blanks and a time.
bool texttodatetime(const std::wstring& text, tdatetime& value, int currentyear);
int windowyear(int twodigits, int currentyear);

// Up to 15 significant digits, "." and an exponent ("1E20", "1.5E-7") only
// for values of 1E15 and above or below 0.0001; "NAN", "INF", "-INF".
std::wstring floattotext(long double value);
// Up to four decimal places: 15000 gives "1.5".
std::wstring currencytotext(tcurrency value);
// "m/d/yyyy", "h:mm:ss", and both joined by a blank (no time at exactly
// midnight). A value outside the years 1 to 9999 gives the empty text.
std::wstring datetotext(tdatetime value);
std::wstring timetotext(tdatetime value);
std::wstring datetimetotext(tdatetime value);

// Day count of a calendar date; false outside the years 1 to 9999 or for a
// day that the month lacks.
bool encodedate(int year, int month, int day, tdatetime& value);
// Calendar date and milliseconds of the day, rounded to the millisecond.
bool decodedatetime(tdatetime value, int& year, int& month, int& day, int& millisecond);

// The local calendar year, for the two-digit year window.
int currentyear();

// Splits "key=value": key upper-cased (a-z only) and trimmed, value trimmed;
// a line without "=" has the empty key and the whole trimmed line as value.
void splitline(const std::wstring& line, std::wstring& key, std::wstring& value);
// key=value, both trimmed. A line break inside either (CR LF, CR or LF)
// becomes one blank, so that every written entry stays one line of the file
// and reads back as it was written.
std::wstring joinline(const std::wstring& key, const std::wstring& value);

// A small key=value settings file held in memory as its list of lines.
class tini {
 public:
  // Loads the file; with cancreate a missing file (and its folders) is
  // created first. Throws fileerror when it cannot be opened.
  static tini Create(const std::wstring& filename, bool cancreate);
  // Lines of a text (CR LF, CR or LF); saveinifile then writes nothing.
  // Bytes of a file that are not valid UTF-8 load as U+FFFD each.
  static tini Create(const std::wstring& text);

  std::wstring readstring(const std::wstring& key) const;
  std::wstring readstring(const std::wstring& key, const std::wstring& def) const;
  bool readboolean(const std::wstring& key) const;
  bool readboolean(const std::wstring& key, bool def) const;
  std::int32_t readinteger(const std::wstring& key) const;
  std::int32_t readinteger(const std::wstring& key, std::int32_t def) const;
  long double readfloat(const std::wstring& key) const;
  long double readfloat(const std::wstring& key, long double def) const;
  tcurrency readcurrency(const std::wstring& key) const;
  tcurrency readcurrency(const std::wstring& key, tcurrency def) const;
  tdatetime readdate(const std::wstring& key) const;
  tdatetime readdate(const std::wstring& key, tdatetime def) const;
  tdatetime readtime(const std::wstring& key) const;
  tdatetime readtime(const std::wstring& key, tdatetime def) const;
  tdatetime readdatetime(const std::wstring& key) const;
  tdatetime readdatetime(const std::wstring& key, tdatetime def) const;

  void writestring(const std::wstring& key, const std::wstring& value);
  void writeboolean(const std::wstring& key, bool value);
  void writeinteger(const std::wstring& key, std::int32_t value);
  void writefloat(const std::wstring& key, long double value);
  void writecurrency(const std::wstring& key, tcurrency value);
  void writedate(const std::wstring& key, tdatetime value);
  void writetime(const std::wstring& key, tdatetime value);
  void writedatetime(const std::wstring& key, tdatetime value);
  // A date-time outside the years 1 to 9999 (or not a number) is written as
  // the empty value, which reads back as the default.

  void deletekey(const std::wstring& key);
  void clear();
  // UTF-8 with byte-order mark, CR LF after every line. The file is replaced
  // whole (a new file renamed over it), so a failed save leaves it as it was.
  // Throws fileerror when the file cannot be written.
  void saveinifile() const;

  const std::wstring& filename() const { return ffilename; }
  const std::vector<std::wstring>& lines() const { return fbuffer; }

 private:
  tini() = default;
  // The value of the first line with the key.
  bool find(const std::wstring& key, std::wstring& value) const;
  std::wstring ffilename;
  std::vector<std::wstring> fbuffer;
};

}  // namespace kestrova
