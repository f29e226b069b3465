// A stand-in "fwpuclnt.dll" for the service run under Wine: exports the six
// functions the service binds and appends one line per call, with what it was
// given, to "fwpuclnt.calls" beside itself. While "fwpuclnt.hold" exists
// there, FwpmFilterAdd0 waits, so that a test can stop the service during a start.
#include <windows.h>
#include <fwpmu.h>

#include <cstdio>
#include <string>

namespace {

std::wstring folder() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&folder), &self);
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(self, path, MAX_PATH);
  std::wstring out(path, n);
  return out.substr(0, out.find_last_of(L'\\') + 1);
}

void record(const std::string& line) {
  const std::wstring name = folder() + L"fwpuclnt.calls";
  HANDLE file = CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string guid(const GUID& g) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buffer;
}

std::string text(const wchar_t* s) {
  if (!s) return "(null)";
  std::string out;
  for (; *s; ++s) out.push_back(*s < 128 && *s > 32 ? static_cast<char>(*s) : '?');
  return out;
}

std::string pointer(const void* p) { return p ? "set" : "null"; }
std::string number(unsigned long long n) { return std::to_string(n); }
std::string handle(HANDLE h) { return number(reinterpret_cast<ULONG_PTR>(h)); }

HANDLE const engine = reinterpret_cast<HANDLE>(0x4711);
UINT64 nextid = 1000;

}  // namespace

extern "C" {

__declspec(dllexport) DWORD WINAPI FwpmEngineOpen0(const wchar_t* serverName, UINT32 authnService,
                                                   SEC_WINNT_AUTH_IDENTITY_W* authIdentity,
                                                   const FWPM_SESSION0* session, HANDLE* engineHandle) {
  *engineHandle = engine;
  record("EngineOpen server=" + pointer(serverName) + " authn=" + number(authnService) +
         " identity=" + pointer(authIdentity) + " session=" + pointer(session) + " engine=" + handle(engine));
  return 0;
}

__declspec(dllexport) DWORD WINAPI FwpmSubLayerAdd0(HANDLE engineHandle, const FWPM_SUBLAYER0* s,
                                                    PSECURITY_DESCRIPTOR sd) {
  record("SubLayerAdd engine=" + handle(engineHandle) + " key=" + guid(s->subLayerKey) + " name=" +
         text(s->displayData.name) + " description=" + text(s->displayData.description) +
         " flags=" + number(s->flags) + " provider=" + pointer(s->providerKey) +
         " providerdata=" + number(s->providerData.size) + " weight=" + number(s->weight) + " sd=" + pointer(sd));
  return 0;
}

__declspec(dllexport) DWORD WINAPI FwpmFilterAdd0(HANDLE engineHandle, const FWPM_FILTER0* f,
                                                  PSECURITY_DESCRIPTOR sd, UINT64* id) {
  const std::wstring hold = folder() + L"fwpuclnt.hold";
  if (GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES) {
    record("FilterAddHeld");
    // Bounded, so that a forgotten hold file cannot hang a run for ever.
    for (int i = 0; i < 6000 && GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  }
  *id = ++nextid;
  std::string line = "FilterAdd engine=" + handle(engineHandle) + " key=" + guid(f->filterKey) +
                     " name=" + text(f->displayData.name) + " description=" + text(f->displayData.description) +
                     " flags=" + number(f->flags) + " provider=" + pointer(f->providerKey) +
                     " providerdata=" + number(f->providerData.size) + " layer=" + guid(f->layerKey) +
                     " sublayer=" + guid(f->subLayerKey) + " weighttype=" + number(f->weight.type) +
                     " conditions=" + number(f->numFilterConditions) + " action=" + number(f->action.type) +
                     " sd=" + pointer(sd);
  if (f->numFilterConditions == 1 && f->filterCondition) {
    const FWPM_FILTER_CONDITION0& c = f->filterCondition[0];
    line += " field=" + guid(c.fieldKey) + " match=" + number(c.matchType) +
            " valuetype=" + number(c.conditionValue.type) + " port=" + number(c.conditionValue.uint16);
  }
  record(line + " id=" + number(*id));
  return 0;
}

__declspec(dllexport) DWORD WINAPI FwpmFilterDeleteById0(HANDLE engineHandle, UINT64 id) {
  record("FilterDeleteById engine=" + handle(engineHandle) + " id=" + number(id));
  return 0;
}

__declspec(dllexport) DWORD WINAPI FwpmSubLayerDeleteByKey0(HANDLE engineHandle, const GUID* key) {
  record("SubLayerDeleteByKey engine=" + handle(engineHandle) + " key=" + (key ? guid(*key) : "(null)"));
  return 0;
}

__declspec(dllexport) DWORD WINAPI FwpmEngineClose0(HANDLE engineHandle) {
  record("EngineClose engine=" + handle(engineHandle));
  return 0;
}

}  // extern "C"
