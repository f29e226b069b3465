#pragma once
#include <windows.h>

#include <utility>

namespace kestrova::winui {

// One move-only owner for every kind of system handle. A kind names the raw
// type, the value that means "none" and the function that closes it.
template <class Kind>
class uniquehandle {
public:
  using type = typename Kind::type;

  uniquehandle() noexcept = default;
  explicit uniquehandle(type value) noexcept : fvalue(value) {}
  uniquehandle(const uniquehandle&) = delete;
  uniquehandle& operator=(const uniquehandle&) = delete;
  uniquehandle(uniquehandle&& other) noexcept : fvalue(other.release()) {}
  uniquehandle& operator=(uniquehandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~uniquehandle() { reset(); }

  type get() const noexcept { return fvalue; }
  explicit operator bool() const noexcept { return fvalue != Kind::none(); }

  // Closes the held handle (if any) and takes the new one.
  void reset(type value = Kind::none()) noexcept {
    if (fvalue != Kind::none()) Kind::close(fvalue);
    fvalue = value;
  }
  type release() noexcept { return std::exchange(fvalue, Kind::none()); }

private:
  type fvalue = Kind::none();
};

struct kernelkind {
  using type = HANDLE;
  static type none() noexcept { return nullptr; }
  static void close(type h) noexcept { CloseHandle(h); }
};
// CreateFile and a few others report failure as INVALID_HANDLE_VALUE.
struct filekind {
  using type = HANDLE;
  static type none() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(type h) noexcept { CloseHandle(h); }
};
struct findkind {
  using type = HANDLE;
  static type none() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(type h) noexcept { FindClose(h); }
};
struct regkind {
  using type = HKEY;
  static type none() noexcept { return nullptr; }
  static void close(type h) noexcept { RegCloseKey(h); }
};
struct servicekind {
  using type = SC_HANDLE;
  static type none() noexcept { return nullptr; }
  static void close(type h) noexcept { CloseServiceHandle(h); }
};
struct gdikind {
  using type = HGDIOBJ;
  static type none() noexcept { return nullptr; }
  static void close(type h) noexcept { DeleteObject(h); }
};
struct iconkind {
  using type = HICON;
  static type none() noexcept { return nullptr; }
  static void close(type h) noexcept { DestroyIcon(h); }
};
struct modulekind {
  using type = HMODULE;
  static type none() noexcept { return nullptr; }
  static void close(type h) noexcept { FreeLibrary(h); }
};
struct dckind {
  using type = HDC;
  static type none() noexcept { return nullptr; }
  static void close(type h) noexcept { DeleteDC(h); }
};

using kernelhandle = uniquehandle<kernelkind>;
using filehandle = uniquehandle<filekind>;
using findhandle = uniquehandle<findkind>;
using regkey = uniquehandle<regkind>;
using servicehandle = uniquehandle<servicekind>;
using gdiobject = uniquehandle<gdikind>;
using iconhandle = uniquehandle<iconkind>;
using modulehandle = uniquehandle<modulekind>;
using memorydc = uniquehandle<dckind>;

}  // namespace kestrova::winui
