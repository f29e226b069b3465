#pragma once
#include <exception>
#include <functional>
#include <string>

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
// with the user's regional "c" format; tests inject their own.
using logstampformatter = std::function<std::wstring()>;
void setlogstampformatter(logstampformatter formatter);

}  // namespace kestrova
