#include "foundation/dvini.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <mutex>

#include "foundation/dvfileio.h"
#include "foundation/dvtext.h"

namespace kestrova {

const tformatsettings iniformatsettings{
    L'.',
    L',',
    L'/',
    L':',
    L',',
    L"m/d/yyyy",
    L"mmmm d, yyyy",
    L"h:mm",
    L"h:mm:ss",
    L"am",
    L"pm",
    50,
    {L"January", L"February", L"March", L"April", L"May", L"June", L"July", L"August", L"September", L"October",
     L"November", L"December"},
    {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun", L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"},
    {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"},
    {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"},
    L"",
    0,
    0,
    0,
};

namespace {

constexpr std::int64_t msecsperday = 86400000;
// Day count of 30 December 1899 counted from 1 January 1970.
constexpr std::int64_t epochshift = 25569;

bool isdigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int hexvalue(wchar_t c) {
  if (isdigit(c)) return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

wchar_t lowerascii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool sametextascii(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (lowerascii(a[i]) != lowerascii(b[i])) return false;
  return i == a.size() && !b[i];
}

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t daysfromcivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilfromdays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool isleap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysinmonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isleap(y) ? 29 : days[m - 1];
}

// Reads 1 to 9 decimal digits at i; false when there are none or too many.
bool readnumber(const std::wstring& s, std::size_t& i, int& value, std::size_t* count = nullptr) {
  const std::size_t start = i;
  value = 0;
  while (i < s.size() && isdigit(s[i])) {
    if (i - start >= 9) return false;
    value = value * 10 + (s[i] - L'0');
    ++i;
  }
  if (count) *count = i - start;
  return i > start;
}

// The parts of a decimal number: significant digits without leading or
// trailing zeros and the power of ten of the last one.
struct decimalparts {
  bool negative = false;
  std::string digits;
  std::int64_t exponent = 0;
};

bool scandecimal(const std::wstring& s, decimalparts& out) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) out.negative = s[i++] == L'-';
  std::size_t mantissadigits = 0;
  std::int64_t fractiondigits = 0;
  while (i < s.size() && isdigit(s[i])) {
    if (!out.digits.empty() || s[i] != L'0') out.digits.push_back(static_cast<char>(s[i]));
    ++i, ++mantissadigits;
  }
  if (i < s.size() && s[i] == L'.') {
    ++i;
    while (i < s.size() && isdigit(s[i])) {
      if (!out.digits.empty() || s[i] != L'0') out.digits.push_back(static_cast<char>(s[i]));
      ++i, ++mantissadigits, ++fractiondigits;
    }
  }
  if (mantissadigits == 0) return false;
  std::int64_t exponent = 0;
  if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    const std::size_t start = i;
    while (i < s.size() && isdigit(s[i])) {
      // Saturates: such exponents are out of every range anyway.
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - L'0');
      ++i;
    }
    if (i == start) return false;
    if (negative) exponent = -exponent;
  }
  if (i != s.size()) return false;
  out.exponent = exponent - fractiondigits;
  // Trailing zeros move into the exponent: "1.50" is 15 times 10^-1.
  while (!out.digits.empty() && out.digits.back() == '0') out.digits.pop_back(), ++out.exponent;
  return true;
}

bool scantime(const std::wstring& text, std::int64_t& msecs) {
  std::wstring s = trimtext(text);
  int marker = 0;  // 1 am, 2 pm
  auto takemarker = [&](bool atstart) {
    if (s.size() < 2) return;
    const std::wstring part = atstart ? s.substr(0, 2) : s.substr(s.size() - 2);
    if (sametextascii(part, L"am") || sametextascii(part, L"pm")) {
      marker = sametextascii(part, L"am") ? 1 : 2;
      s = trimtext(atstart ? s.substr(2) : s.substr(0, s.size() - 2));
    }
  };
  takemarker(true);
  if (!marker) takemarker(false);
  std::size_t i = 0;
  int h = 0, m = 0, sec = 0;
  if (!readnumber(s, i, h)) return false;
  bool hasminutes = false;
  if (i < s.size() && s[i] == L':') {
    ++i;
    if (!readnumber(s, i, m)) return false;
    hasminutes = true;
    if (i < s.size() && s[i] == L':') {
      ++i;
      if (!readnumber(s, i, sec)) return false;
    }
  }
  if (i != s.size()) return false;
  if (!hasminutes && !marker) return false;
  if (marker) {
    if (h > 12) return false;
    if (marker == 1 && h == 12) h = 0;
    if (marker == 2 && h < 12) h += 12;
  }
  if (h > 23 || m > 59 || sec > 59) return false;
  msecs = (static_cast<std::int64_t>(h) * 3600 + m * 60 + sec) * 1000;
  return true;
}

std::wstring twodigits(int v) {
  std::wstring out = std::to_wstring(v);
  if (out.size() < 2) out.insert(0, L"0");
  return out;
}

std::wstring normalisekey(const std::wstring& key) { return trimtext(upperascii(key)); }

// Each CR LF, CR or LF becomes one blank.
std::wstring onelinetext(const std::wstring& text) {
  if (text.find_first_of(L"\r\n") == std::wstring::npos) return text;
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      out.push_back(L' ');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::vector<std::wstring> splitlines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r' || text[i] == L'\n') {
      lines.emplace_back(text, start, i - start);
      if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text, start, text.size() - start);
  return lines;
}

}  // namespace

int windowyear(int twodigits, int currentyear) {
  const int first = currentyear - iniformatsettings.twodigityearcenturywindow;
  return first + (((twodigits - first) % 100) + 100) % 100;
}

int currentyear() {
  static std::mutex guard;
  const std::time_t now = std::time(nullptr);
  std::lock_guard lock(guard);
  const std::tm* local = std::localtime(&now);
  return local ? local->tm_year + 1900 : 2000;
}

bool texttointeger(const std::wstring& s, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
  bool hex = false;
  if (i < s.size() && (s[i] == L'$' || s[i] == L'x' || s[i] == L'X')) {
    hex = true, ++i;
  } else if (i + 1 < s.size() && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) {
    hex = true, i += 2;
  }
  if (i >= s.size()) return false;
  std::uint64_t magnitude = 0;
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : negative ? 2147483648ull : 2147483647ull;
  for (; i < s.size(); ++i) {
    const int d = hex ? hexvalue(s[i]) : isdigit(s[i]) ? s[i] - L'0' : -1;
    if (d < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(d);
    if (magnitude > limit) return false;
  }
  // Hexadecimal digits give the number's 32 bits.
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<std::int32_t>(bits);
  return true;
}

// The double conversions of the standard library are exact and never look
// at the C locale; its long double ones (mingw) print a decimal comma under
// a Czech locale. So the digits go through double, and numbers beyond
// double's range are scaled by a power of ten in long double.
bool texttofloat(const std::wstring& text, long double& value) {
  decimalparts parts;
  if (!scandecimal(text, parts)) return false;
  if (parts.digits.empty()) {
    value = parts.negative ? -0.0L : 0.0L;
    return true;
  }
  // Up to 19 digits and a power of ten that long double holds exactly: one
  // correctly rounded step gives the nearest extended value.
  if (parts.digits.size() <= 19 && parts.exponent >= -27 && parts.exponent <= 27) {
    std::uint64_t whole = 0;
    for (char c : parts.digits) whole = whole * 10 + static_cast<unsigned>(c - '0');
    long double scale = 1;
    for (std::int64_t i = 0; i < (parts.exponent < 0 ? -parts.exponent : parts.exponent); ++i) scale *= 10;
    const long double result = parts.exponent < 0 ? whole / scale : whole * scale;
    value = parts.negative ? -result : result;
    return true;
  }
  const std::int64_t power = parts.exponent + static_cast<std::int64_t>(parts.digits.size()) - 1;
  const std::int64_t shift = power > 300 || power < -300 ? power : 0;
  if (shift > 5000 || shift < -5000) {
    if (shift > 0) return false;
    value = parts.negative ? -0.0L : 0.0L;
    return true;
  }
  // d.ddd...e(power - shift)
  std::string normal = parts.negative ? "-" : "";
  normal.append(1, parts.digits[0]).append(".").append(parts.digits, 1).append("e").append(std::to_string(power - shift));
  double mantissa = 0;
  const auto [end, error] = std::from_chars(normal.data(), normal.data() + normal.size(), mantissa);
  if (error != std::errc() || end != normal.data() + normal.size()) return false;
  const long double result = shift ? mantissa * std::pow(10.0L, static_cast<long double>(shift)) : mantissa;
  if (!std::isfinite(result)) return false;
  value = result;
  return true;
}

bool texttocurrency(const std::wstring& text, tcurrency& value) {
  decimalparts parts;
  if (!scandecimal(text, parts)) return false;
  if (parts.digits.empty()) {
    value = 0;
    return true;
  }
  // Scaled by 10^4: the digits stand for digits * 10^shift.
  const std::int64_t shift = parts.exponent + 4;
  const std::int64_t count = static_cast<std::int64_t>(parts.digits.size());
  if (count + shift > 19) return false;
  // Every digit lies more than one place below the last decimal: less than half a unit.
  if (count + shift < 0) {
    value = 0;
    return true;
  }
  std::string whole = shift >= 0 ? parts.digits + std::string(static_cast<std::size_t>(shift), '0')
                                 : (count + shift > 0 ? parts.digits.substr(0, static_cast<std::size_t>(count + shift)) : "");
  std::string rest = shift >= 0 ? "" : parts.digits.substr(static_cast<std::size_t>(count + shift));
  std::uint64_t magnitude = 0;
  for (char c : whole) magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  if (!rest.empty()) {
    const bool abovehalf = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && !abovehalf;
    if (abovehalf || (half && magnitude % 2 == 1)) ++magnitude;
  }
  const std::uint64_t limit = parts.negative ? 9223372036854775808ull : 9223372036854775807ull;
  if (magnitude > limit) return false;
  value = parts.negative ? static_cast<tcurrency>(0ull - magnitude) : static_cast<tcurrency>(magnitude);
  return true;
}

bool encodedate(int year, int month, int day, tdatetime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysinmonth(year, month)) return false;
  value = static_cast<tdatetime>(daysfromcivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                 epochshift);
  return true;
}

bool decodedatetime(tdatetime value, int& year, int& month, int& day, int& millisecond) {
  if (!std::isfinite(value) || std::fabs(value) > 3000000.0) return false;
  // Time is the fraction's magnitude: -1.25 is 29 December 1899, 6:00.
  const std::int64_t total = static_cast<std::int64_t>(std::nearbyint(value * static_cast<double>(msecsperday)));
  const std::int64_t days = total / msecsperday;
  millisecond = static_cast<int>((total < 0 ? -total : total) % msecsperday);
  civilfromdays(days - epochshift, year, month, day);
  return year >= 1 && year <= 9999;
}

bool texttodate(const std::wstring& text, tdatetime& value, int currentyear) {
  std::size_t i = 0;
  int month = 0, day = 0, year = 0;
  std::size_t yeardigits = 0;
  if (!readnumber(text, i, month) || i >= text.size() || text[i++] != L'/') return false;
  if (!readnumber(text, i, day) || i >= text.size() || text[i++] != L'/') return false;
  if (!readnumber(text, i, year, &yeardigits) || i != text.size()) return false;
  if (yeardigits <= 2) year = windowyear(year, currentyear);
  return encodedate(year, month, day, value);
}

bool texttotime(const std::wstring& text, tdatetime& value) {
  std::int64_t msecs = 0;
  if (!scantime(text, msecs)) return false;
  value = static_cast<tdatetime>(msecs) / static_cast<tdatetime>(msecsperday);
  return true;
}

bool texttodatetime(const std::wstring& text, tdatetime& value, int currentyear) {
  const std::size_t blank = text.find(L' ');
  tdatetime date = 0;
  if (!texttodate(text.substr(0, blank), date, currentyear)) return false;
  if (blank == std::wstring::npos) {
    value = date;
    return true;
  }
  tdatetime time = 0;
  if (!texttotime(text.substr(blank + 1), time)) return false;
  value = date < 0 ? date - time : date + time;
  return true;
}

std::wstring floattotext(long double value) {
  if (std::isnan(value)) return L"NAN";
  if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
  if (value == 0) return L"0";
  const long double magnitude = std::fabs(value);
  int shift = 0;
  double scaled = static_cast<double>(value);
  if (magnitude > 1e300L || magnitude < 1e-300L) {
    shift = static_cast<int>(std::floor(std::log10(magnitude)));
    scaled = static_cast<double>(value / std::pow(10.0L, static_cast<long double>(shift)));
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, scaled, std::chars_format::scientific, 14);
  const std::string sci(buffer, result.ptr);
  // d.dddddddddddddde±x: the 15 rounded digits and the power of ten.
  const bool negative = sci[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  const std::size_t epos = sci.find('e');
  std::string digits;
  for (std::size_t i = start; i < epos; ++i)
    if (sci[i] != '.') digits.push_back(sci[i]);
  const int exponent = std::stoi(sci.substr(epos + 1)) + shift;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) out.append(".").append(digits, 1);
    out.append("E").append(std::to_string(exponent));
  } else if (exponent >= 0) {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole).append(".").append(digits, whole);
    }
  } else {
    out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  }
  return std::wstring(out.begin(), out.end());
}

std::wstring currencytotext(tcurrency value) {
  const std::uint64_t magnitude = value < 0 ? 0ull - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::wstring out = value < 0 ? L"-" : L"";
  out += std::to_wstring(magnitude / 10000);
  std::uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    std::wstring digits = std::to_wstring(fraction);
    digits.insert(0, 4 - digits.size(), L'0');
    while (digits.back() == L'0') digits.pop_back();
    out += L"." + digits;
  }
  return out;
}

std::wstring datetotext(tdatetime value) {
  int year, month, day, ms;
  if (!decodedatetime(value, year, month, day, ms)) return {};
  std::wstring y = std::to_wstring(year);
  y.insert(0, 4 - y.size(), L'0');
  return std::to_wstring(month) + L"/" + std::to_wstring(day) + L"/" + y;
}

std::wstring timetotext(tdatetime value) {
  int year, month, day, ms;
  if (!decodedatetime(value, year, month, day, ms)) return {};
  const int seconds = ms / 1000;
  return std::to_wstring(seconds / 3600) + L":" + twodigits(seconds / 60 % 60) + L":" + twodigits(seconds % 60);
}

std::wstring datetimetotext(tdatetime value) {
  int year, month, day, ms;
  if (!decodedatetime(value, year, month, day, ms)) return {};
  return ms == 0 ? datetotext(value) : datetotext(value) + L" " + timetotext(value);
}

void splitline(const std::wstring& line, std::wstring& key, std::wstring& value) {
  const std::size_t eq = line.find(L'=');
  if (eq == std::wstring::npos) {
    key.clear();
    value = trimtext(line);
    return;
  }
  key = normalisekey(line.substr(0, eq));
  value = trimtext(line.substr(eq + 1));
}

std::wstring joinline(const std::wstring& key, const std::wstring& value) {
  return onelinetext(trimtext(key)) + L"=" + onelinetext(trimtext(value));
}

tini tini::Create(const std::wstring& filename, bool cancreate) {
  tini ini;
  ini.ffilename = filename;
  if (cancreate && !fileexists(filename)) {
    // Failures here show in the load below.
    const std::wstring folder = folderof(filename);
    if (!folder.empty()) createfolders(folder);
    createemptyfile(filename);
  }
  std::string bytes;
  if (!readfilebytes(filename, bytes)) throw fileerror("Cannot open file \"" + toutf8(filename) + "\"");
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  ini.fbuffer = splitlines(fromutf8(bytes));
  return ini;
}

tini tini::Create(const std::wstring& text) {
  tini ini;
  ini.fbuffer = splitlines(text);
  return ini;
}

bool tini::find(const std::wstring& key, std::wstring& value) const {
  const std::wstring wanted = normalisekey(key);
  std::wstring k;
  for (const std::wstring& line : fbuffer) {
    splitline(line, k, value);
    if (k == wanted) return true;
  }
  return false;
}

std::wstring tini::readstring(const std::wstring& key) const { return readstring(key, std::wstring()); }
std::wstring tini::readstring(const std::wstring& key, const std::wstring& def) const {
  std::wstring v;
  return find(key, v) ? v : def;
}

bool tini::readboolean(const std::wstring& key) const { return readboolean(key, false); }
bool tini::readboolean(const std::wstring& key, bool def) const {
  std::wstring v;
  if (!find(key, v)) return def;
  if (sametextascii(v, L"true")) return true;
  if (sametextascii(v, L"false")) return false;
  return def;
}

std::int32_t tini::readinteger(const std::wstring& key) const { return readinteger(key, 0); }
std::int32_t tini::readinteger(const std::wstring& key, std::int32_t def) const {
  std::wstring v;
  std::int32_t result = 0;
  return find(key, v) && texttointeger(v, result) ? result : def;
}

long double tini::readfloat(const std::wstring& key) const { return readfloat(key, 0); }
long double tini::readfloat(const std::wstring& key, long double def) const {
  std::wstring v;
  long double result = 0;
  return find(key, v) && texttofloat(v, result) ? result : def;
}

tcurrency tini::readcurrency(const std::wstring& key) const { return readcurrency(key, 0); }
tcurrency tini::readcurrency(const std::wstring& key, tcurrency def) const {
  std::wstring v;
  tcurrency result = 0;
  return find(key, v) && texttocurrency(v, result) ? result : def;
}

tdatetime tini::readdate(const std::wstring& key) const { return readdate(key, 0); }
tdatetime tini::readdate(const std::wstring& key, tdatetime def) const {
  std::wstring v;
  tdatetime result = 0;
  return find(key, v) && texttodate(v, result, currentyear()) ? result : def;
}

tdatetime tini::readtime(const std::wstring& key) const { return readtime(key, 0); }
tdatetime tini::readtime(const std::wstring& key, tdatetime def) const {
  std::wstring v;
  tdatetime result = 0;
  return find(key, v) && texttotime(v, result) ? result : def;
}

tdatetime tini::readdatetime(const std::wstring& key) const { return readdatetime(key, 0); }
tdatetime tini::readdatetime(const std::wstring& key, tdatetime def) const {
  std::wstring v;
  tdatetime result = 0;
  return find(key, v) && texttodatetime(v, result, currentyear()) ? result : def;
}

void tini::writestring(const std::wstring& key, const std::wstring& value) {
  const std::wstring wanted = normalisekey(key);
  std::wstring k, v;
  for (std::wstring& line : fbuffer) {
    splitline(line, k, v);
    if (k == wanted) {
      line = joinline(key, value);
      return;
    }
  }
  fbuffer.push_back(joinline(key, value));
}

void tini::writeboolean(const std::wstring& key, bool value) { writestring(key, value ? L"True" : L"False"); }
void tini::writeinteger(const std::wstring& key, std::int32_t value) { writestring(key, std::to_wstring(value)); }
void tini::writefloat(const std::wstring& key, long double value) { writestring(key, floattotext(value)); }
void tini::writecurrency(const std::wstring& key, tcurrency value) { writestring(key, currencytotext(value)); }
void tini::writedate(const std::wstring& key, tdatetime value) { writestring(key, datetotext(value)); }
void tini::writetime(const std::wstring& key, tdatetime value) { writestring(key, timetotext(value)); }
void tini::writedatetime(const std::wstring& key, tdatetime value) { writestring(key, datetimetotext(value)); }

void tini::deletekey(const std::wstring& key) {
  const std::wstring wanted = normalisekey(key);
  std::wstring k, v;
  for (std::size_t i = fbuffer.size(); i-- > 0;) {
    splitline(fbuffer[i], k, v);
    if (k == wanted) fbuffer.erase(fbuffer.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void tini::clear() { fbuffer.clear(); }

void tini::saveinifile() const {
  if (ffilename.empty()) return;
  std::string bytes = "\xEF\xBB\xBF";
  for (const std::wstring& line : fbuffer) {
    bytes += toutf8(line);
    bytes += "\r\n";
  }
  if (!replacefilebytes(ffilename, bytes)) throw fileerror("Cannot write file \"" + toutf8(ffilename) + "\"");
}

}  // namespace kestrova
