// A graphics driver that records its callbacks in the engine's call list and
// writes one short record per page: enough to check what the engine does
// around a driver. It doubles as the printer's configuration library.
#include "tests/gdi/fake_driver.h"

#include <cstring>
#include <string>

#include "tests/support/jobcapture.h"
#include "win/kernel.h"
#include "win/winspool.h"

// Makes the exported symbols visible by name to the engine and the tests.
#define EXPORT extern "C" __attribute__((visibility("default")))

using gdi_test::Controls;

namespace {

// Shared by every callback and handed to tests by FakeControls. Countdown fields make the next
// calls fail, and record fields keep what the last call received.
Controls g_controls;

// One Device per PDEV, created by EnablePDEV and deleted by DisablePDEV. The engine hands its
// address back to the other callbacks as the DHPDEV.
struct Device {
  HDEV hdev = nullptr;
  HSURF hsurf = nullptr;
  HPALETTE palette = nullptr;
  HANDLE printer = nullptr;
  bool landscape = false;
  int pages = 0;
};

void Note(const std::string& s) { t65::test::jobcapture::Note(s); }

DHPDEV EnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                  ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR, HANDLE hDriver) {
  Note("DrvEnablePDEV");
  auto* d = new Device;
  d->printer = hDriver;
  // Without a DEVMODE the copies seen are recorded as 0.
  g_controls.copiesSeen = pdm ? pdm->dmCopies : 0;
  d->landscape = pdm && (pdm->dmFields & DM_ORIENTATION) && pdm->dmOrientation == DMORIENT_LANDSCAPE;
  GDIINFO gi{};
  gi.ulVersion = 0x4015;
  gi.ulTechnology = DT_RASPRINTER;
  // Landscape swaps width and height, here and in EnableSurface, so the surface matches the
  // resolution reported.
  gi.ulHorzRes = d->landscape ? gdi_test::kPageHeight : gdi_test::kPageWidth;
  gi.ulVertRes = d->landscape ? gdi_test::kPageWidth : gdi_test::kPageHeight;
  // Pixels at 300 per inch are converted with 25400 per inch and stored negated: 300 pixels give
  // 25400, stored as -25400.
  gi.ulHorzSize = static_cast<ULONG>(-static_cast<LONG>(gi.ulHorzRes * 25400 / 300));
  gi.ulVertSize = static_cast<ULONG>(-static_cast<LONG>(gi.ulVertRes * 25400 / 300));
  gi.cBitsPixel = 32;
  gi.cPlanes = 1;
  gi.ulLogPixelsX = gi.ulLogPixelsY = 300;
  gi.ptlPhysOffset = {3, 4};
  // The physical page is 6 dots wider and 8 taller than the printable area, which sits at offset
  // (3, 4).
  gi.szlPhysSize = {static_cast<LONG>(gi.ulHorzRes) + 6, static_cast<LONG>(gi.ulVertRes) + 8};
  // Copies no more than the caller's buffer can hold, both here and for DEVINFO below.
  std::memcpy(pdevcaps, &gi, std::min<size_t>(cjCaps, sizeof gi));
  DEVINFO di{};
  di.iDitherFormat = BMF_32BPP;
  d->palette = di.hpalDefault = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  std::memcpy(pdi, &di, std::min<size_t>(cjDevInfo, sizeof di));
  // The driver supplies no pattern surfaces.
  for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
  return reinterpret_cast<DHPDEV>(d);
}

VOID CompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Note("DrvCompletePDEV");
  reinterpret_cast<Device*>(dhpdev)->hdev = hdev;
}

VOID DisablePDEV(DHPDEV dhpdev) {
  Note("DrvDisablePDEV");
  auto* d = reinterpret_cast<Device*>(dhpdev);
  EngDeletePalette(d->palette);
  delete d;
}

HSURF EnableSurface(DHPDEV dhpdev) {
  Note("DrvEnableSurface");
  // Each pending failure makes one call fail with ERROR_NOT_ENOUGH_MEMORY and uses up one count.
  if (g_controls.failSurfaces > 0) {
    --g_controls.failSurfaces;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* d = reinterpret_cast<Device*>(dhpdev);
  SIZEL size{d->landscape ? gdi_test::kPageHeight : gdi_test::kPageWidth,
             d->landscape ? gdi_test::kPageWidth : gdi_test::kPageHeight};
  // 32 bits per pixel gives a stride of width times 4 bytes.
  d->hsurf = EngCreateBitmap(size, size.cx * 4, BMF_32BPP, BMF_NOZEROINIT | BMF_USERMEM, nullptr);
  // Hooking only text output sends text through TextOut below and leaves all other drawing to the
  // engine.
  if (!d->hsurf || !EngAssociateSurface(d->hsurf, d->hdev, HOOK_TEXTOUT)) return nullptr;
  return d->hsurf;
}

VOID DisableSurface(DHPDEV dhpdev) {
  Note("DrvDisableSurface");
  auto* d = reinterpret_cast<Device*>(dhpdev);
  EngDeleteSurface(d->hsurf);
  d->hsurf = nullptr;
}

BOOL ResetPDEV(DHPDEV oldDev, DHPDEV) {
  Note("DrvResetPDEV");
  // Records whether the old device's surface can still be locked during a reset.
  SURFOBJ* so = EngLockSurface(reinterpret_cast<Device*>(oldDev)->hsurf);
  g_controls.lockedOld = so != nullptr;
  if (so) EngUnlockSurface(so);
  return TRUE;
}

Device* Of(SURFOBJ* pso) { return reinterpret_cast<Device*>(pso->dhpdev); }

BOOL StartDoc(SURFOBJ* pso, LPWSTR, DWORD job) {
  Note("DrvStartDoc " + std::to_string(job));
  // Page numbers restart with each document.
  Of(pso)->pages = 0;
  return TRUE;
}

BOOL StartPage(SURFOBJ*) {
  Note("DrvStartPage");
  return TRUE;
}

// One record per page: "P", the page number and the first pixel's bytes.
BOOL SendPage(SURFOBJ* pso) {
  Note("DrvSendPage");
  if (g_controls.failSendPages > 0) {
    --g_controls.failSendPages;
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  // Page numbers count from 1 within the document, and the last four bytes copy the first pixel,
  // so tests see what was drawn there.
  BYTE record[6] = {'P', static_cast<BYTE>(++Of(pso)->pages)};
  std::memcpy(record + 2, pso->pvScan0, 4);
  DWORD written = 0;
  // The record goes to the printer handle kept from EnablePDEV, and the result of WritePrinter
  // becomes the result of the page.
  return WritePrinter(Of(pso)->printer, record, sizeof record, &written);
}

BOOL EndDoc(SURFOBJ*, FLONG fl) {
  Note(fl & ED_ABORTDOC ? "DrvEndDoc abort" : "DrvEndDoc");
  return TRUE;
}

BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
             BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  Note("DrvTextOut");
  auto& t = g_controls.text;
  ++t.calls;
  // The text is copied only when a string pointer is present, and then exactly cGlyphs characters.
  t.text.assign(pstro->pwszOrg ? pstro->pwszOrg : u"", pstro->pwszOrg ? pstro->cGlyphs : 0);
  t.glyphs = pstro->cGlyphs;
  t.accel = pstro->flAccel;
  t.box = pstro->rclBkGround;
  // 0xFFFFFFFF marks a missing brush and 0xFF a missing clip object.
  t.fore = pboFore ? pboFore->iSolidColor : 0xFFFFFFFF;
  t.hasOpaque = prclOpaque != nullptr;
  if (prclOpaque) t.opaque = *prclOpaque;
  t.opaqueColor = pboOpaque ? pboOpaque->iSolidColor : 0xFFFFFFFF;
  t.hasExtra = prclExtra != nullptr;
  t.clipComplexity = pco ? pco->iDComplexity : 0xFF;
  t.mix = mix;
  // Hands the call on to EngTextOut, so the text is still drawn onto the surface.
  return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

// Answers 1000 + the input size, so the tests see what arrived.
ULONG Escape(SURFOBJ*, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID) {
  Note("DrvEscape");
  auto& e = g_controls.escape;
  e.iEsc = iEsc;
  // A null input is recorded as empty.
  e.input.assign(static_cast<BYTE*>(pvIn), static_cast<BYTE*>(pvIn) + (pvIn ? cjIn : 0));
  e.cjOut = cjOut;
  // For example, a 16-byte input returns 1016.
  return 1000 + cjIn;
}

template <class F>
PFN P(F f) {
  // The cast goes through void(*)(), so callbacks with different signatures all fit the table's
  // type.
  return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(f));
}

// DrvEnableDriver hands this table to the engine and takes its count from the array size.
DRVFN g_table[] = {
    {INDEX_DrvEnablePDEV, P(EnablePDEV)},
    {INDEX_DrvCompletePDEV, P(CompletePDEV)},
    {INDEX_DrvDisablePDEV, P(DisablePDEV)},
    {INDEX_DrvEnableSurface, P(EnableSurface)},
    {INDEX_DrvDisableSurface, P(DisableSurface)},
    {INDEX_DrvResetPDEV, P(ResetPDEV)},
    {INDEX_DrvTextOut, P(TextOut)},
    {INDEX_DrvEscape, P(Escape)},
    {INDEX_DrvStartDoc, P(StartDoc)},
    {INDEX_DrvStartPage, P(StartPage)},
    {INDEX_DrvSendPage, P(SendPage)},
    {INDEX_DrvEndDoc, P(EndDoc)},
};

}  // namespace

// Answers only the user-mode query, with a DWORD of 1. The needed size is set before the buffer
// check, so a caller with a short buffer still learns it.
EXPORT BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) return FALSE;
  *pcbNeeded = sizeof(DWORD);
  if (!pBuffer || cbBuf < sizeof(DWORD)) return FALSE;
  *static_cast<DWORD*>(pBuffer) = 1;
  return TRUE;
}

EXPORT BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  Note("DrvEnableDriver");
  // Refuses an engine older than the NT4 driver interface, or a DRVENABLEDATA too short to fill.
  if (iEngineVersion < DDI_DRIVER_VERSION_NT4 || cj < sizeof(DRVENABLEDATA)) return FALSE;
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = sizeof g_table / sizeof g_table[0];
  pded->pdrvfn = g_table;
  return TRUE;
}

EXPORT VOID DrvDisableDriver() { Note("DrvDisableDriver"); }

// Lets tests read and set g_controls.
EXPORT Controls* FakeControls() { return &g_controls; }

// As configuration library: a default DEVMODE the tests recognise.
EXPORT BOOL DrvPrinterEvent(LPWSTR, INT, DWORD, LPARAM) { return TRUE; }

// Produces only the driver default. Without an output buffer large enough for a DEVMODEW, it
// reports the size needed and fails with ERROR_INSUFFICIENT_BUFFER.
EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW, PDEVMODEW pdmOut, PLONG pcbNeeded, DWORD fMode) {
  if (fMode != CDM_DRIVER_DEFAULT || !pcbNeeded) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!pdmOut || *pcbNeeded < static_cast<LONG>(sizeof(DEVMODEW))) {
    *pcbNeeded = sizeof(DEVMODEW);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(pdmOut, 0, sizeof(DEVMODEW));
  // The printer name is cut to CCHDEVICENAME characters.
  lstrcpynW(pdmOut->dmDeviceName, pPrinterName, CCHDEVICENAME);
  pdmOut->dmSpecVersion = DM_SPECVERSION;
  pdmOut->dmSize = sizeof(DEVMODEW);
  // Only the copies field is marked valid, set to the default the tests look for.
  pdmOut->dmFields = DM_COPIES;
  pdmOut->dmCopies = gdi_test::kDefaultCopies;
  *pcbNeeded = sizeof(DEVMODEW);
  return TRUE;
}
