#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "winui/handle.h"
#include "winui/window.h"

namespace kestrova::winui {

// An icon in the notification area with a hint; comes back when Explorer
// restarts.
class trayicon : public windowbase {
public:
  ~trayicon() override;
  // icon: a resource of the program. false when the shell refused it.
  bool create(UINT icon, const std::wstring& hint) noexcept;
  void sethint(const std::wstring& hint) noexcept;
  const std::wstring& hint() const noexcept { return fhint; }
  bool shown() const noexcept { return fadded; }
  std::function<void()> onclick;

protected:
  LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
  bool add() noexcept;
  void remove() noexcept;
  iconhandle ficon;
  std::wstring fhint;
  bool fadded = false;
  UINT ftaskbarcreated = 0;
};

}  // namespace kestrova::winui
