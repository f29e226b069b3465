#pragma once
// Win32 only: one move-only owner for every handle kind the foundation uses.
#include <windows.h>

#include <type_traits>
#include <utility>

namespace kestrova {

template <typename T, typename Close>
class thandle {
 public:
  thandle() = default;
  explicit thandle(T value) : fvalue(value) {}
  thandle(const thandle&) = delete;
  thandle& operator=(const thandle&) = delete;
  thandle(thandle&& other) noexcept : fvalue(std::exchange(other.fvalue, T{})) {}
  thandle& operator=(thandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fvalue, T{}));
    return *this;
  }
  ~thandle() { reset(); }

  T get() const { return fvalue; }
  explicit operator bool() const { return fvalue != T{} && fvalue != invalid(); }
  T release() { return std::exchange(fvalue, T{}); }
  void reset(T value = T{}) {
    T old = std::exchange(fvalue, value);
    if (old != T{} && old != invalid()) Close{}(old);
  }
  // For out-parameters: closes what is held and hands out the slot.
  T* put() {
    reset();
    return &fvalue;
  }

 private:
  static T invalid() {
    if constexpr (std::is_same_v<T, HANDLE>) {
      return INVALID_HANDLE_VALUE;
    } else {
      return T{};
    }
  }
  T fvalue{};
};

struct closekernel {
  void operator()(HANDLE h) const { CloseHandle(h); }
};
struct closeregkey {
  void operator()(HKEY h) const { RegCloseKey(h); }
};
struct closeservice {
  void operator()(SC_HANDLE h) const { CloseServiceHandle(h); }
};
struct closemodule {
  void operator()(HMODULE h) const { FreeLibrary(h); }
};
struct closelocal {
  void operator()(HLOCAL h) const { LocalFree(h); }
};
struct closesid {
  void operator()(PSID h) const { FreeSid(h); }
};

using kernelhandle = thandle<HANDLE, closekernel>;
using regkeyhandle = thandle<HKEY, closeregkey>;
using servicehandle = thandle<SC_HANDLE, closeservice>;
using modulehandle = thandle<HMODULE, closemodule>;
using localhandle = thandle<HLOCAL, closelocal>;
using sidhandle = thandle<PSID, closesid>;

}  // namespace kestrova
