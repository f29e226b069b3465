#pragma once
#include <string>

namespace kestrova {

// Thin operations over Windows shared by the client and the setup. None
// raises or shows anything: failure is false or the empty text. Everything
// but the portable helpers marked below exists in the Windows build only.

// The logged-on account name (GetUserNameW); empty on failure.
std::wstring username();
// "a.b.c.d" from the file's fixed version information; empty when the file is
// missing or has no version resource.
std::wstring fileversion(const std::wstring& filename);
// Portable: the text up to its second "."; the whole text with fewer than two.
std::wstring shortversion(const std::wstring& version);
// Opens a document or address with its associated program; false, starting
// nothing, when target is blank.
bool shellopen(const std::wstring& target);

// ExitWindowsEx flags of the three ends of a session.
enum class exitaction { logoff, reboot, poweroff };
// Portable: EWX_LOGOFF 0, EWX_REBOOT 2, EWX_SHUTDOWN|EWX_POWEROFF 9, plus
// EWX_FORCE 4 when force.
unsigned exitwindowsflags(exitaction action, bool force);
// Enables SeShutdownPrivilege around ExitWindowsEx and switches it off again.
bool exitwindows(unsigned flags);
bool logoff(bool force);
bool reboot(bool force);
bool poweroff(bool force);

// Brings a window (an HWND) to the foreground even from a background
// process; false when it already was there or could not be brought.
bool forceforeground(void* window);

}  // namespace kestrova
