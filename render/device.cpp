/*
 * Checks the device records that callbacks receive, answers page-level questions from the
 * settings, and releases a device. CheckDevice and DeviceOfSurface are the gates the callbacks
 * pass through: on a bad surface or record they set ERROR_INVALID_DATA and return null, so callers
 * only test for null. The other helpers read the settings through Dm and Priv and keep no state of
 * their own.
 */
#include "render/device.h"

#include <algorithm>
#include <cstring>

#include "render/line_record.h"
#include "render/memory.h"
#include "render/work_buffers.h"
#include "settings/fields.h"
#include "settings/panels.h"

namespace t65::render {

namespace st = t65::settings;

bool IsValidDevice(const PrinterDevice* dev) {
  // Head and tail both point at the record itself, and FreeDevice zeroes the whole record, which
  // clears them and the signature.
  return dev && dev->head == dev && dev->tail == dev &&
         std::memcmp(dev->signature, kDeviceSignature, sizeof kDeviceSignature) == 0;
}

PrinterDevice* CheckDevice(DHPDEV dhpdev) {
  auto* dev = reinterpret_cast<PrinterDevice*>(dhpdev);
  if (!IsValidDevice(dev)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return dev;
}

PrinterDevice* DeviceOfSurface(SURFOBJ* pso) {
  if (!pso || !pso->pvBits || !pso->pvScan0 || pso->iBitmapFormat != BMF_32BPP || pso->iType != STYPE_BITMAP) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return CheckDevice(pso->dhpdev);
}

bool IsLandscape(const DEVMODEW& dm) {
  return (dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE;
}

bool IsTwoSidedJob(const PrinterDevice* dev) { return st::IsTwoSided(Dm(dev), Priv(dev)); }

// PageCounter counts sent pages from 0, so in a two-sided job pages 0, 2, 4 are fronts and 1, 3, 5
// are backs.
bool IsBackPage(const PrinterDevice* dev) { return IsTwoSidedJob(dev) && (dev->PageCounter & 1); }

bool DisablePrint(const PrinterDevice* dev) { return st::Get(Priv(dev), st::DEVICE_DisablePrint); }

bool BacksideOnly(const PrinterDevice* dev) {
  const auto& p = Priv(dev);
  // The backside-only setting counts only when bit 1 of the capability mask is set.
  return (p.DEVICE_CapabilityMask & (1u << 1)) && st::Get(p, st::DEVICE_BacksideOnly);
}

bool HasMagEncoder(const PrinterDevice* dev) { return st::Get(Priv(dev), st::FEATURE_MagEncoding); }

int HeadOffset(const PrinterDevice* dev) {
  // Example: left 40, card width 1000 and calibration 0 give 40 - 1000 + 0 + 751 = -209, which is
  // clamped to 0.
  int offset = dev->imageablePx.left - dev->cardSizePx.cx + Priv(dev).CALIBRATE_Vertical + 751;
  return std::clamp(offset, 0, kLineImageMax);
}

void FreeDevice(PrinterDevice* dev) {
  if (dev->driverModule) EngFreeModule(dev->driverModule);
  if (dev->palette) EngDeletePalette(dev->palette);
  if (dev->surface) EngDeleteSurface(dev->surface);
  if (dev->textMask) EngDeleteSurface(dev->textMask);
  DestroyWorkBuffers(dev);
  FreeBlock(dev->dataFile);
  FreeBlock(dev->documentName);
  // Zeroing before the block is released clears the self-references and the signature.
  std::memset(dev, 0, sizeof *dev);
  FreeBlock(dev);
}

}  // namespace t65::render
