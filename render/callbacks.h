// The engine callbacks of the driver, handed out by DrvEnableDriver.
#pragma once
#include <utility>

#include "win/excpt.h"
#include "win/kernel.h"
#include "win/winddi.h"

namespace t65::render {

// The engine calls DrvEnablePDEV first and passes the DHPDEV it returns to DrvCompletePDEV, to the
// surface calls and finally to DrvDisablePDEV.
DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps,
                     ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName, HANDLE hDriver);
VOID DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev);
VOID DrvDisablePDEV(DHPDEV dhpdev);
HSURF DrvEnableSurface(DHPDEV dhpdev);
VOID DrvDisableSurface(DHPDEV dhpdev);
BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
// For each document the engine calls DrvStartDoc, then DrvStartPage and DrvSendPage for each page,
// then DrvEndDoc.
BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
BOOL DrvStartPage(SURFOBJ* pso);
BOOL DrvSendPage(SURFOBJ* pso);
BOOL DrvEndDoc(SURFOBJ* pso, FLONG fl);
// With banding, the engine calls DrvStartBanding and then DrvNextBand for each following band.
BOOL DrvStartBanding(SURFOBJ* pso, POINTL* pptl);
BOOL DrvNextBand(SURFOBJ* pso, POINTL* pptl);

// Runs a callback body; an exception becomes `failure` with ERROR_INVALID_DATA.
template <typename R, typename F>
R Guarded(R failure, F&& body) noexcept {
  // The same error code is passed twice to GuardedCall; because of noexcept, any exception it lets
  // out ends the process instead of reaching the engine.
  return GuardedCall(failure, ERROR_INVALID_DATA, ERROR_INVALID_DATA, std::forward<F>(body));
}

}  // namespace t65::render
