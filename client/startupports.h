#pragma once
#include <string>

// What the client's admission at program start needs from the system. Calls
// are made before any window exists; none may throw.

namespace kestrova {

// MessageBoxW flags, by value.
inline constexpr unsigned mbok = 0x00000000;
inline constexpr unsigned mbiconinformation = 0x00000040;
inline constexpr unsigned mbtopmost = 0x00040000;

struct tstartupsystem {
  virtual ~tstartupsystem() = default;
  // A top-level window of class "Tfkestrova" exists (FindWindowW, no title).
  virtual bool clientwindowexists() = 0;
  // The process token's groups hold the local Administrators group.
  virtual bool isadmin() = 0;
  // The machine key's Users value, unscrambled with the protocol key; empty
  // when the key or value is missing or cannot be read.
  virtual std::wstring readautorunusers() = 0;
  // GetUserNameW; empty when it fails.
  virtual std::wstring username() = 0;
  // Upper case by the rules of the user's locale.
  virtual std::wstring localeupper(const std::wstring& text) = 0;
  // A message box without owner window; returns when it is closed.
  virtual void messagebox(const std::wstring& text, const std::wstring& caption, unsigned flags) = 0;
};

}  // namespace kestrova
