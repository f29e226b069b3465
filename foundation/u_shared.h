#pragma once
#include <cstdint>
#include <string>

namespace kestrova {

// What the client has read at start and from its settings file, kept for its
// whole run.
struct locksettings {
  std::wstring Users;
  std::wstring Password;
  std::int32_t Limit = 30;
  bool FireWall = false;
  std::wstring Wallpaper;
  std::wstring WallpaperStyle;
  std::wstring Background;
  bool Shutdown = true;
  std::int32_t RemainderTime = 0;
  std::wstring RemainderMsg;
};

// The build's protocol key (8 characters, the same in all three programs).
std::wstring protocolkey();

}  // namespace kestrova
