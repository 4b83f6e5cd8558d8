// Exports of the driver library.
#include "render/callbacks.h"
#include "win/kernel.h"

// Gives the exports default visibility, so they stay visible when other symbols are hidden.
#define T65_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

HINSTANCE g_instance = nullptr;

// This is both the version reported to the engine and the lowest engine version that
// DrvEnableDriver accepts.
constexpr ULONG kDriverVersion = 0x20000;

template <typename F>
PFN Fn(F f) {
  // Through void (*)(), the generic function pointer type.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

namespace r = t65::render;
const DRVFN kCallbacks[] = {
    {INDEX_DrvEnablePDEV, Fn(r::DrvEnablePDEV)},
    {INDEX_DrvCompletePDEV, Fn(r::DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Fn(r::DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Fn(r::DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Fn(r::DrvDisableSurface)},
    {INDEX_DrvResetPDEV, Fn(r::DrvResetPDEV)},
    {INDEX_DrvTextOut, Fn(r::DrvTextOut)},
    {INDEX_DrvStartDoc, Fn(r::DrvStartDoc)},
    {INDEX_DrvStartPage, Fn(r::DrvStartPage)},
    {INDEX_DrvSendPage, Fn(r::DrvSendPage)},
    {INDEX_DrvEndDoc, Fn(r::DrvEndDoc)},
    {INDEX_DrvStartBanding, Fn(r::DrvStartBanding)},
    {INDEX_DrvNextBand, Fn(r::DrvNextBand)},
    {INDEX_DrvEscape, Fn(r::DrvEscape)},
};
// Keeps the count handed to the engine in step with the table entries.
static_assert(sizeof kCallbacks / sizeof kCallbacks[0] == 14);

}  // namespace

T65_EXPORT BOOL DllEntryPoint(HINSTANCE hinst, DWORD reason, LPVOID) {
  // Only process attach is recorded; every other reason is accepted and does nothing.
  if (reason == DLL_PROCESS_ATTACH) g_instance = hinst;
  return TRUE;
}

T65_EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The needed size is reported before the buffer check, so a caller can size its buffer from a
  // failed call.
  if (pcbNeeded) *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = 1;
  return TRUE;
}

T65_EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  // A null pded or a record shorter than DRVENABLEDATA is rejected before anything is written.
  if (iEngineVersion < kDriverVersion || cj < sizeof(DRVENABLEDATA) || !pded) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  pded->iDriverVersion = kDriverVersion;
  pded->c = sizeof kCallbacks / sizeof kCallbacks[0];
  // The const_cast only satisfies the structure's non-const field; the table itself is constant.
  pded->pdrvfn = const_cast<DRVFN*>(kCallbacks);
  return TRUE;
}

T65_EXPORT VOID DrvDisableDriver() {}
