#include "service/s_kestrova_win32.h"

#include "service/s_kestrova_bind.h"
// asio brings winsock2.h before windows.h.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/dvwpfapi.h"
#include "foundation/u_shared.h"
#include "service/s_kestrova.h"
#include "service/u_kestrovafw.h"
#include "service/u_peer.h"

namespace kestrova {

void prepareacceptor(asio::ip::tcp::acceptor& acceptor, asio::error_code& error) {
  using exclusiveaddressuse = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
  acceptor.set_option(exclusiveaddressuse(true), error);
}

namespace {

const wchar_t servicename[] = L"skestrova";
const wchar_t displayname[] = L"Kestrova";

struct schandleclose {
  void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
using schandle = std::unique_ptr<std::remove_pointer_t<SC_HANDLE>, schandleclose>;

struct handleclose {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using kernelhandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, handleclose>;

std::wstring programpath() {
  std::vector<wchar_t> buffer(32768);
  const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return std::wstring(buffer.data(), n);
}

std::wstring folderof(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Everything the service owns, made when the program starts.
struct tservicehost {
  std::wstring program = programpath();
  std::wstring folder = folderof(program);
  std::unique_ptr<tfilterplatform> platform = bindfilterplatform();
  twebblocking blocking{*platform, programtitle(program)};
  tservicecommands commands{blocking, folder + L"kestrova.log"};
  std::unique_ptr<tpeeridentity> identity = makepeeridentity();
  tpeercheck peers{*identity, folder + L"kestrova.exe", ownersreported(), systempathequal()};
  tcommandserver server{commands,
                        {commandport, protocolkey(),
                         [this](std::uint16_t client, std::uint16_t local) { return peers.allowed(client, local); }}};

  SERVICE_STATUS_HANDLE statushandle = nullptr;
  kernelhandle stoprequested{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

  void report(DWORD state, DWORD waithint = 0) {
    if (!statushandle) return;
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = NO_ERROR;
    status.dwWaitHint = waithint;
    static DWORD checkpoint = 0;
    status.dwCheckPoint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : ++checkpoint;
    SetServiceStatus(statushandle, &status);
  }
};

tservicehost* host = nullptr;

DWORD WINAPI controlhandler(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      // The service thread wakes at once and removes the blocking.
      if (host) SetEvent(host->stoprequested.get());
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI servicemain(DWORD, wchar_t**) {
  if (!host) return;
  host->statushandle = RegisterServiceCtrlHandlerExW(servicename, controlhandler, nullptr);
  if (!host->statushandle) return;
  host->report(SERVICE_START_PENDING, 5000);
  host->report(SERVICE_RUNNING);
  WaitForSingleObject(host->stoprequested.get(), INFINITE);
  host->report(SERVICE_STOP_PENDING, 5000);
  // Waits for a start that runs now, removes everything, and keeps any later
  // command from switching blocking on again.
  try {
    host->blocking.close();
  } catch (...) {
  }
  host->report(SERVICE_STOPPED);
}

std::wstring errortext(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring out = text ? text : L"Error " + std::to_wstring(code);
  if (text) LocalFree(text);
  while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r')) out.pop_back();
  return out;
}

// Texts of the program's string table.
constexpr UINT textinstalled = 1;
constexpr UINT textuninstalled = 2;

std::wstring resourcetext(UINT id) {
  const wchar_t* text = nullptr;
  const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
  return length > 0 ? std::wstring(text, length) : std::wstring();
}

void tell(bool silent, const std::wstring& text, bool error) {
  if (!silent) MessageBoxW(nullptr, text.c_str(), displayname, MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

bool installservice(const std::wstring& program, bool silent) {
  schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
  if (!manager) {
    tell(silent, errortext(GetLastError()), true);
    return false;
  }
  // Quoted, so that a folder with blanks cannot be read as another program.
  const std::wstring commandline = L"\"" + program + L"\"";
  schandle service(CreateServiceW(manager.get(), servicename, displayname, SERVICE_ALL_ACCESS,
                                  SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                  commandline.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  if (!service) {
    tell(silent, errortext(GetLastError()), true);
    return false;
  }
  tell(silent, resourcetext(textinstalled), false);
  return true;
}

bool uninstallservice(bool silent) {
  schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  schandle service(manager ? OpenServiceW(manager.get(), servicename, DELETE) : nullptr);
  if (!service || !DeleteService(service.get())) {
    tell(silent, errortext(GetLastError()), true);
    return false;
  }
  tell(silent, resourcetext(textuninstalled), false);
  return true;
}

bool isswitch(const wchar_t* argument, const wchar_t* name) {
  if (!argument || (argument[0] != L'/' && argument[0] != L'-')) return false;
  return CompareStringOrdinal(argument + 1, -1, name, -1, TRUE) == CSTR_EQUAL;
}

}  // namespace

int kestrovafwmain(int argc, wchar_t** argv) {
  bool install = false, uninstall = false, silent = false;
  for (int i = 1; i < argc; ++i) {
    install = install || isswitch(argv[i], L"install");
    uninstall = uninstall || isswitch(argv[i], L"uninstall");
    silent = silent || isswitch(argv[i], L"silent");
  }
  try {
    auto service = std::make_unique<tservicehost>();
    // A second copy of the program finds the port taken; that is ignored.
    service->server.listen();
    int result = 0;
    if (install) {
      result = installservice(service->program, silent) ? 0 : 1;
    } else if (uninstall) {
      result = uninstallservice(silent) ? 0 : 1;
    } else {
      host = service.get();
      SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(servicename), servicemain}, {nullptr, nullptr}};
      if (!StartServiceCtrlDispatcherW(table)) result = 1;
      service->blocking.close();
    }
    service->server.stop();
    host = nullptr;
    return result;
  } catch (...) {
    return 1;
  }
}

}  // namespace kestrova
