// Device creation, completion, reset hand-over and release.
#include <cstring>

#include "render/callbacks.h"
#include "render/document.h"
#include "render/geometry.h"
#include "render/memory.h"
#include "render/work_buffers.h"
#include "settings/settings.h"
#include "win/winspool.h"

namespace t65::render {

namespace {

// The driver file named by the printer's driver, and its data-file path.
BOOL LoadDriverFiles(PrinterDevice* dev, HANDLE hDriver) {
  // The first call only asks for the size; a zero size fails without setting a last error here.
  DWORD needed = 0;
  GetPrinterDriverW(hDriver, nullptr, 2, nullptr, 0, &needed);
  if (!needed) return FALSE;
  auto* info = static_cast<DRIVER_INFO_2W*>(AllocZeroed(needed));
  if (!info) {
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  BOOL ok = GetPrinterDriverW(hDriver, nullptr, 2, reinterpret_cast<LPBYTE>(info), needed, &needed);
  // A missing driver path or a failed load leaves driverModule null, which fails the whole step.
  if (ok && info->pDriverPath) dev->driverModule = EngLoadModule(info->pDriverPath);
  if (ok && !dev->driverModule) ok = FALSE;
  if (ok) {
    if (!info->pDataFile) {
      SetLastError(ERROR_INVALID_DATA);
      ok = FALSE;
    } else {
      // The data-file path is copied because info is freed below on every path.
      dev->dataFile = CopyWideString(info->pDataFile);
      ok = dev->dataFile != nullptr;
    }
  }
  FreeBlock(info);
  return ok;
}

DHPDEV EnablePDEV(DEVMODEW* pdm, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo,
                  DEVINFO* pdi, LPWSTR pwszDeviceName, HANDLE hDriver) {
  auto* dev = static_cast<PrinterDevice*>(AllocZeroed(sizeof(PrinterDevice)));
  if (!dev) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }
  dev->head = dev->tail = dev;
  std::memcpy(dev->signature, kDeviceSignature, sizeof dev->signature);
  dev->printer = hDriver;

  bool ok = LoadDriverFiles(dev, hDriver);
  if (ok) {
    // Order matters: the default record is built first, then the caller's DEVMODE is merged into
    // it if one was given, and only then is page geometry computed from the result. Any failure
    // here is reported as ERROR_INVALID_DATA.
    ok = settings::BuildDefaultRecord(hDriver, pwszDeviceName, &Dm(dev)) &&
         (!pdm || settings::MergeRecord(hDriver, &Dm(dev), pdm)) && ComputePageGeometry(dev);
    if (ok) {
      FillGdiInfo(dev, cjCaps, pdevcaps);
      ok = FillDevInfo(dev, cjDevInfo, pdi);
    }
    if (!ok) SetLastError(ERROR_INVALID_DATA);
  }
  // The partly built device is freed and null returned; a LoadDriverFiles failure keeps the error
  // it set.
  if (!ok) {
    FreeDevice(dev);
    return nullptr;
  }
  // The driver supplies no hatch patterns.
  if (phsurfPatterns)
    for (ULONG i = 0; i < cPat; ++i) phsurfPatterns[i] = nullptr;
  // The handle given back to the engine is the device pointer itself.
  return reinterpret_cast<DHPDEV>(dev);
}

// Moves one work buffer to the device that continues the card.
void MoveBuffer(PrinterDevice* from, PrinterDevice* to, WorkBufferId id) {
  // The target's own buffer is destroyed first. The source entry is emptied so that only one
  // device holds the buffer.
  DestroyWorkBuffer(to, id);
  to->buffers[id] = from->buffers[id];
  from->buffers[id] = {};
}

BOOL ResetPDEV(PrinterDevice* old, PrinterDevice* dev) {
  // The front of a two-sided card has been sent and its back comes to the
  // new device: the card's data go with it.
  const bool handOver = (old->flags & DocStarted) && IsTwoSidedJob(old) && (old->PageCounter & 1) && IsTwoSidedJob(dev);
  if (old->flags & DocStarted) {
    if (handOver) old->flags |= CarriedOver;
    // Ending needs the old surface; without one the reset fails and nothing is handed over.
    SURFOBJ* pso = old->surface ? EngLockSurface(old->surface) : nullptr;
    if (!pso) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    BOOL ended = EndDocument(old, pso);
    // Unlocked whether or not ending succeeded.
    EngUnlockSurface(pso);
    if (!ended) return FALSE;
  }
  // The card's three buffers, the ribbon setting and the page counter move to the new device,
  // which is marked CarriedOver.
  if (handOver) {
    MoveBuffer(old, dev, PanelStreams);
    MoveBuffer(old, dev, MagTrackText);
    MoveBuffer(old, dev, PassThroughStream);
    Priv(dev).DEVICE_Ribbon = Priv(old).DEVICE_Ribbon;
    dev->PageCounter = old->PageCounter;
    dev->flags |= CarriedOver;
  }
  return TRUE;
}

}  // namespace

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG cPat, HSURF* phsurfPatterns, ULONG cjCaps, ULONG* pdevcaps,
                     ULONG cjDevInfo, DEVINFO* pdi, HDEV, LPWSTR pwszDeviceName, HANDLE hDriver) {
  // Guarded returns nullptr as its fallback value.
  return Guarded<DHPDEV>(nullptr, [&] {
    return EnablePDEV(pdm, cPat, phsurfPatterns, cjCaps, pdevcaps, cjDevInfo, pdi, pwszDeviceName, hDriver);
  });
}

VOID DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  Guarded<int>(0, [&] {
    // The engine device is recorded only when the handle passes CheckDevice.
    if (PrinterDevice* dev = CheckDevice(dhpdev)) dev->engineDevice = hdev;
    return 0;
  });
}

VOID DrvDisablePDEV(DHPDEV dhpdev) {
  Guarded<int>(0, [&] {
    if (PrinterDevice* dev = CheckDevice(dhpdev)) FreeDevice(dev);
    return 0;
  });
}

BOOL DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    PrinterDevice* old = CheckDevice(dhpdevOld);
    // The new handle is checked only when the old one passes; if either check fails, FALSE is
    // returned.
    PrinterDevice* dev = old ? CheckDevice(dhpdevNew) : nullptr;
    return dev ? ResetPDEV(old, dev) : FALSE;
  });
}

}  // namespace t65::render
