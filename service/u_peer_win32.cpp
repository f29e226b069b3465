#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <vector>

#include "service/u_peer.h"

namespace kestrova {
namespace {

constexpr DWORD loopback = 0x0100007F;  // 127.0.0.1 as the table stores it

class twin32identity final : public tpeeridentity {
 public:
  tpeerowner owner(std::uint16_t clientport, std::uint16_t serverport) override {
    tpeerowner result;
    std::vector<unsigned char> table;
    DWORD size = 0;
    DWORD status = ERROR_INSUFFICIENT_BUFFER;
    // The table may grow between the two calls.
    for (int attempt = 0; attempt < 4 && status == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
      table.resize(size + 4096);
      size = static_cast<DWORD>(table.size());
      status = GetExtendedTcpTable(table.data(), &size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    }
    if (status != NO_ERROR) return result;
    const auto* rows = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(table.data());
    for (DWORD i = 0; i < rows->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& row = rows->table[i];
      if (row.dwLocalAddr != loopback || row.dwRemoteAddr != loopback) continue;
      if (ntohs(static_cast<u_short>(row.dwLocalPort)) != clientport) continue;
      if (ntohs(static_cast<u_short>(row.dwRemotePort)) != serverport) continue;
      if (row.dwState != MIB_TCP_STATE_ESTAB && row.dwState != MIB_TCP_STATE_FIN_WAIT1 &&
          row.dwState != MIB_TCP_STATE_FIN_WAIT2 && row.dwState != MIB_TCP_STATE_CLOSE_WAIT)
        continue;
      result.pid = row.dwOwningPid;
      if (result.pid == 0) {
        result.status = tpeerowner::state::noowner;
        return result;
      }
      HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, result.pid);
      if (!process) return result;
      std::vector<wchar_t> image(32768);
      DWORD length = static_cast<DWORD>(image.size());
      const BOOL ok = QueryFullProcessImageNameW(process, 0, image.data(), &length);
      CloseHandle(process);
      if (!ok) return result;
      result.image.assign(image.data(), length);
      result.status = tpeerowner::state::found;
      return result;
    }
    return result;
  }
};

std::wstring longpath(const std::wstring& path) {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  return n > 0 && n < buffer.size() ? std::wstring(buffer.data(), n) : path;
}

}  // namespace

std::unique_ptr<tpeeridentity> makepeeridentity() { return std::make_unique<twin32identity>(); }

bool ownersreported() {
  // Only Wine's ntdll exports wine_get_version; a real Windows never lacks
  // the owner of a live connection, so there the check stays strict.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
}

pathequal systempathequal() {
  return [](const std::wstring& a, const std::wstring& b) {
    const std::wstring x = longpath(a), y = longpath(b);
    return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
  };
}

}  // namespace kestrova
