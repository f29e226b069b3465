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
};
extern const tformatsettings iniformatsettings;

// Splits "key=value": key upper-cased (a-z only) and trimmed, value trimmed;
// a line without "=" has the empty key and the whole trimmed line as value.
void splitline(const std::wstring& line, std::wstring& key, std::wstring& value);
std::wstring joinline(const std::wstring& key, const std::wstring& value);

// A small key=value settings file held in memory as its list of lines.
class tini {
 public:
  // Loads the file; with cancreate a missing file (and its folders) is
  // created first. Throws fileerror when it cannot be opened.
  static tini Create(const std::wstring& filename, bool cancreate);
  // Lines of a text; saveinifile then writes nothing.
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

  void deletekey(const std::wstring& key);
  void clear();
  // Throws fileerror when the file cannot be written.
  void saveinifile() const;

  const std::wstring& filename() const { return ffilename; }
  const std::vector<std::wstring>& lines() const { return fbuffer; }

 private:
  tini() = default;
  std::wstring ffilename;
  std::vector<std::wstring> fbuffer;
};

}  // namespace kestrova
