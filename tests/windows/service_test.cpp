// The real service under Wine: installed with "/install /silent", started with
// "net start", driven by the real sendcommand, stopped on every path and
// removed again. Filters go to our stand-in fwpuclnt.dll beside the service.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace kestrova {
namespace {

std::wstring servicedir() {
  const wchar_t* dir = _wgetenv(L"KESTROVA_SERVICEDIR");
  std::wstring out = dir ? dir : L"";
  if (!out.empty() && out.back() != L'\\') out += L'\\';
  return out;
}

std::string readfile(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// "Word key=value ..." into its fields; the word under "call".
std::map<std::string, std::string> fields(const std::string& line) {
  std::map<std::string, std::string> out;
  std::istringstream in(line);
  in >> out["call"];
  for (std::string token; in >> token;) {
    const std::size_t eq = token.find('=');
    if (eq != std::string::npos) out[token.substr(0, eq)] = token.substr(eq + 1);
  }
  return out;
}

// Polls until check holds; the bound only keeps a broken run from hanging.
template <typename F>
bool eventually(F check, std::chrono::seconds bound = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(20);
  }
  return true;
}

DWORD run(const std::wstring& commandline);

// The real sendcommand from kestrova.exe beside the service: the peer check
// lets only that program's commands act.
bool sendfromclient(const std::wstring& command, const std::wstring& parameter) {
  return run(L"\"" + servicedir() + L"kestrova.exe\" " + command + L" \"" + parameter + L"\"") == 0;
}

DWORD run(const std::wstring& commandline) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring mutablecommand = commandline;
  if (!CreateProcessW(nullptr, mutablecommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return 0xFFFFFFFF;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

struct tservice {
  SC_HANDLE manager = nullptr;
  SC_HANDLE service = nullptr;
  tservice() {
    manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager) service = OpenServiceW(manager, L"skestrova", SERVICE_ALL_ACCESS);
  }
  ~tservice() {
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
  }
  DWORD state() const {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!service || !QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                          sizeof status, &needed))
      return 0;
    return status.dwCurrentState;
  }
};

class Servicerun : public ::testing::Test {
 protected:
  static std::wstring dir;

  static void SetUpTestSuite() {
    dir = servicedir();
    ASSERT_FALSE(dir.empty()) << "KESTROVA_SERVICEDIR is not set";
    // Leftovers of an interrupted run.
    {
      tservice old;
      if (old.service) {
        SERVICE_STATUS status;
        ControlService(old.service, SERVICE_CONTROL_STOP, &status);
        eventually([&] { return old.state() == SERVICE_STOPPED; });
      }
    }
    run(L"\"" + dir + L"kestrovafw.exe\" /uninstall /silent");
    DeleteFileW((dir + L"kestrova.log").c_str());
    DeleteFileW((dir + L"fwpuclnt.calls").c_str());
    DeleteFileW((dir + L"fwpuclnt.hold").c_str());
    // Wine prefers its own fwpuclnt unless told to take ours for this program.
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\kestrovafw.exe\\DllOverrides", L"fwpuclnt",
                    REG_SZ, L"native,builtin", sizeof(L"native,builtin"));
  }

  static void TearDownTestSuite() {
    tservice service;
    if (service.service) {
      SERVICE_STATUS status;
      ControlService(service.service, SERVICE_CONTROL_STOP, &status);
      eventually([&] { return service.state() == SERVICE_STOPPED; });
      run(L"\"" + dir + L"kestrovafw.exe\" /uninstall /silent");
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\kestrovafw.exe");
  }

  static std::vector<std::string> calls() { return lines(readfile(dir + L"fwpuclnt.calls")); }
  static std::size_t callcount() { return calls().size(); }
  // The calls from index from onwards, once last appears among them.
  static std::vector<std::string> callsuntil(std::size_t from, const std::string& last, std::size_t times = 1) {
    std::vector<std::string> out;
    eventually([&] {
      const auto all = calls();
      out.assign(all.begin() + std::min(from, all.size()), all.end());
      std::size_t seen = 0;
      for (const auto& line : out) seen += line.rfind(last, 0) == 0;
      return seen >= times;
    });
    return out;
  }

  static void startservice() {
    EXPECT_EQ(run(L"net start skestrova"), 0u);
    tservice service;
    EXPECT_TRUE(eventually([&] { return service.state() == SERVICE_RUNNING; }));
  }

  // Checks a start and its stop: one engine, one sublayer, a v4 and a v6
  // filter per port, then every filter deleted, the sublayer, the engine closed.
  static void expectstartandstop(const std::vector<std::string>& got, const std::vector<int>& ports) {
    const std::size_t n = ports.size();
    ASSERT_EQ(got.size(), 2 + 2 * n + 2 * n + 2) << ::testing::PrintToString(got);
    auto open = fields(got[0]);
    EXPECT_EQ(open["call"], "EngineOpen");
    EXPECT_EQ(open["server"], "null");
    EXPECT_EQ(open["authn"], std::to_string(0xFFFFFFFFu));
    EXPECT_EQ(open["identity"], "null");
    EXPECT_EQ(open["session"], "null");
    auto sub = fields(got[1]);
    EXPECT_EQ(sub["call"], "SubLayerAdd");
    EXPECT_EQ(sub["name"], "kestrovafw");
    EXPECT_EQ(sub["description"], "kestrovafw");
    EXPECT_EQ(sub["flags"], "0");
    EXPECT_EQ(sub["provider"], "null");
    EXPECT_EQ(sub["providerdata"], "0");
    EXPECT_EQ(sub["weight"], "256");
    EXPECT_EQ(sub["sd"], "null");
    std::vector<std::string> ids, keys{sub["key"]};
    for (std::size_t i = 0; i < 2 * n; ++i) {
      auto f = fields(got[2 + i]);
      EXPECT_EQ(f["call"], "FilterAdd");
      EXPECT_EQ(f["engine"], open["engine"]);
      EXPECT_EQ(f["name"], "kestrovafw");
      EXPECT_EQ(f["description"], "kestrovafw");
      EXPECT_EQ(f["flags"], "0");
      EXPECT_EQ(f["provider"], "null");
      EXPECT_EQ(f["providerdata"], "0");
      EXPECT_EQ(f["layer"], i % 2 == 0 ? "{09e61aea-d214-46e2-9b21-b26b0b2f28c8}"
                                       : "{e1735bde-013f-4655-b351-a49e15762df0}");
      EXPECT_EQ(f["sublayer"], sub["key"]);
      EXPECT_EQ(f["weighttype"], "0");
      EXPECT_EQ(f["conditions"], "1");
      EXPECT_EQ(f["field"], "{c35a604d-d22b-4e1a-91b4-68f674ee674b}");
      EXPECT_EQ(f["match"], "0");
      EXPECT_EQ(f["valuetype"], "2");
      EXPECT_EQ(f["port"], std::to_string(ports[i / 2]));
      EXPECT_EQ(f["action"], std::to_string(0x1001));
      EXPECT_EQ(f["sd"], "null");
      ids.push_back(f["id"]);
      keys.push_back(f["key"]);
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
      for (std::size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]) << "keys are fresh";
    for (std::size_t i = 0; i < 2 * n; ++i) {
      auto d = fields(got[2 + 2 * n + i]);
      EXPECT_EQ(d["call"], "FilterDeleteById");
      EXPECT_EQ(d["id"], ids[i]);
    }
    auto subdelete = fields(got[2 + 4 * n]);
    EXPECT_EQ(subdelete["call"], "SubLayerDeleteByKey");
    EXPECT_EQ(subdelete["key"], sub["key"]);
    auto close = fields(got[3 + 4 * n]);
    EXPECT_EQ(close["call"], "EngineClose");
    EXPECT_EQ(close["engine"], open["engine"]);
  }
};

std::wstring Servicerun::dir;

TEST_F(Servicerun, InstallRegistersTheServiceWithItsSettings) {
  ASSERT_EQ(run(L"\"" + dir + L"kestrovafw.exe\" /INSTALL -Silent"), 0u);
  tservice service;
  ASSERT_TRUE(service.service);
  std::vector<BYTE> buffer(8192);
  DWORD needed = 0;
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  ASSERT_TRUE(QueryServiceConfigW(service.service, config, static_cast<DWORD>(buffer.size()), &needed));
  EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
  EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
  EXPECT_EQ(std::wstring(config->lpDisplayName), L"Kestrova");
  EXPECT_EQ(std::wstring(config->lpBinaryPathName), L"\"" + dir + L"kestrovafw.exe\"");
  EXPECT_TRUE(!config->lpDependencies || !config->lpDependencies[0]);
  EXPECT_TRUE(!config->lpServiceStartName || std::wstring(config->lpServiceStartName) == L"LocalSystem");
  // A second install finds it there and fails quietly.
  EXPECT_NE(run(L"\"" + dir + L"kestrovafw.exe\" /install /silent"), 0u);
}

TEST_F(Servicerun, StartsWithNetStart) { startservice(); }

TEST_F(Servicerun, CommandsFromTheRealSenderReachTheUsageLog) {
  ASSERT_TRUE(sendfromclient(L"LOG", L"16.12.2026 7:00:00;anna;90"));
  ASSERT_TRUE(sendfromclient(L"LOG", L"  16.12.2026;;30  "));
  std::string log;
  EXPECT_TRUE(eventually([&] { return (log = readfile(dir + L"kestrova.log")).find(";;30") != std::string::npos; }));
  EXPECT_EQ(log, "16.12.2026 7:00:00;anna;90\r\n16.12.2026;;30\r\n");
}

TEST_F(Servicerun, FwstartAndFwstopDriveTheFilterLibrary) {
  const std::pair<const wchar_t*, std::vector<int>> cases[] = {
      {L"0,0", {80, 443}},
      {L"443,80", {80, 443, 443, 80}},
      {L"8080,8080", {80, 443, 8080}},
  };
  for (const auto& [parameter, ports] : cases) {
    const std::size_t from = callcount();
    ASSERT_TRUE(sendfromclient(L"FWSTART", parameter));
    callsuntil(from, "FilterAdd", 2 * ports.size());
    ASSERT_TRUE(sendfromclient(L"FWSTOP", L""));
    expectstartandstop(callsuntil(from, "EngineClose"), ports);
  }
}

TEST_F(Servicerun, ServiceStopRemovesEveryFilter) {
  const std::size_t from = callcount();
  ASSERT_TRUE(sendfromclient(L"FWSTART", L"0,0"));
  callsuntil(from, "FilterAdd", 4);
  tservice service;
  SERVICE_STATUS status{};
  const auto requested = std::chrono::steady_clock::now();
  ASSERT_TRUE(ControlService(service.service, SERVICE_CONTROL_STOP, &status));
  ASSERT_TRUE(eventually([&] { return service.state() == SERVICE_STOPPED; }));
  std::printf("stop with blocking on: reported stopped %.1f ms after the request\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - requested).count());
  // Everything is gone by the time the service reports stopped.
  const auto all = calls();
  ASSERT_GE(all.size(), from);
  expectstartandstop(std::vector<std::string>(all.begin() + from, all.end()), {80, 443});
}

TEST_F(Servicerun, StopDuringAStartWaitsForItThenRemovesEverything) {
  startservice();
  const std::wstring hold = dir + L"fwpuclnt.hold";
  std::ofstream(std::filesystem::path(hold)).put('x');
  const std::size_t from = callcount();
  ASSERT_TRUE(sendfromclient(L"FWSTART", L"443,80"));
  callsuntil(from, "FilterAddHeld");
  tservice service;
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service.service, SERVICE_CONTROL_STOP, &status));
  // The stop waits for the start that is under way: it cannot end while
  // the start is held.
  EXPECT_TRUE(eventually([&] { return service.state() == SERVICE_STOP_PENDING; }));
  EXPECT_EQ(service.state(), static_cast<DWORD>(SERVICE_STOP_PENDING));
  DeleteFileW(hold.c_str());
  ASSERT_TRUE(eventually([&] { return service.state() == SERVICE_STOPPED; }));
  std::vector<std::string> got;
  for (const auto& line : calls()) got.push_back(line);
  got.erase(got.begin(), got.begin() + from);
  std::erase(got, std::string("FilterAddHeld"));
  expectstartandstop(got, {80, 443, 443, 80});
}

TEST_F(Servicerun, NetStopWhileBlockingIsOffGoesThrough) {
  startservice();
  const std::size_t from = callcount();
  EXPECT_EQ(run(L"net stop skestrova"), 0u);
  tservice service;
  ASSERT_TRUE(eventually([&] { return service.state() == SERVICE_STOPPED; }));
  EXPECT_EQ(callcount(), from) << "nothing to remove, nothing called";
}

TEST_F(Servicerun, UninstallRemovesTheService) {
  ASSERT_EQ(run(L"\"" + dir + L"kestrovafw.exe\" /uninstall /silent"), 0u);
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_TRUE(manager);
  SC_HANDLE service = OpenServiceW(manager, L"skestrova", SERVICE_QUERY_STATUS);
  EXPECT_FALSE(service);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

}  // namespace
}  // namespace kestrova
