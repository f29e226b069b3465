#pragma once
// Windows-only: the raw function tables behind the bound filtering interfaces,
// so that tests can hand the adapters functions of their own.
#include <winsock2.h>
#include <windows.h>
#include <fltdefs.h>
#include <fwpmu.h>

#include <memory>

#include "foundation/dvwpfapi.h"

namespace kestrova {

struct wfpfunctions {
  DWORD(WINAPI* FwpmEngineOpen0)(const wchar_t*, UINT32, SEC_WINNT_AUTH_IDENTITY_W*, const FWPM_SESSION0*, HANDLE*);
  DWORD(WINAPI* FwpmSubLayerAdd0)(HANDLE, const FWPM_SUBLAYER0*, PSECURITY_DESCRIPTOR);
  DWORD(WINAPI* FwpmFilterAdd0)(HANDLE, const FWPM_FILTER0*, PSECURITY_DESCRIPTOR, UINT64*);
  DWORD(WINAPI* FwpmFilterDeleteById0)(HANDLE, UINT64);
  DWORD(WINAPI* FwpmSubLayerDeleteByKey0)(HANDLE, const GUID*);
  DWORD(WINAPI* FwpmEngineClose0)(HANDLE);
};

struct pffunctions {
  DWORD(WINAPI* PfCreateInterface)(DWORD, PFFORWARD_ACTION, PFFORWARD_ACTION, BOOL, BOOL, INTERFACE_HANDLE*);
  DWORD(WINAPI* PfBindInterfaceToIPAddress)(INTERFACE_HANDLE, PFADDRESSTYPE, PBYTE);
  DWORD(WINAPI* PfAddFiltersToInterface)(INTERFACE_HANDLE, DWORD, PPF_FILTER_DESCRIPTOR, DWORD, PPF_FILTER_DESCRIPTOR,
                                         PFILTER_HANDLE);
  DWORD(WINAPI* PfRemoveFilterHandles)(INTERFACE_HANDLE, DWORD, PFILTER_HANDLE);
  DWORD(WINAPI* PfUnBindInterface)(INTERFACE_HANDLE);
  DWORD(WINAPI* PfDeleteInterface)(INTERFACE_HANDLE);
};

std::unique_ptr<twfpapi> makewfpapi(const wfpfunctions& functions);
std::unique_ptr<tpfapi> makepfapi(const pffunctions& functions);

}  // namespace kestrova
