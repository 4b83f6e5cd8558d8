/*
 * Turns the settings' form into the device's pixel geometry and fills the two capability records
 * the engine asks for. ComputePageGeometry has to run first, because FillGdiInfo reads the pixel
 * and micrometre sizes it stores. Horizontal resolution comes from dmPrintQuality and vertical
 * from dmYResolution. Both fillers copy only as many bytes as the caller's size allows.
 */
#include "render/geometry.h"

#include <algorithm>
#include <cstring>

#include "settings/settings.h"

namespace t65::render {

namespace {

constexpr LONG kMicronsPerInch = 25400;

LONG ToPixels(LONG dpi, LONG microns) {
  // The 64-bit product cannot overflow, and the division truncates: 300 dpi and 54000 um give
  // 16200000 / 25400 = 637 pixels.
  return static_cast<LONG>(static_cast<LONGLONG>(dpi) * microns / kMicronsPerInch);
}

LONG Width(const RECTL& r) { return r.right - r.left; }
LONG Height(const RECTL& r) { return r.bottom - r.top; }

}  // namespace

BOOL ComputePageGeometry(PrinterDevice* dev) {
  BOOL valid = settings::ValidateForm(dev->printer, &Dm(dev));
  auto& form = Priv(dev).CARD_Form;
  const auto& im = form.ImageableArea;
  auto& req = form.RequestedArea;
  // The requested area is clamped in place, so the clamped rectangle stays in the settings even
  // when this call fails.
  req.left = std::max(req.left, im.left);
  req.top = std::max(req.top, im.top);
  req.right = std::min(req.right, im.right);
  req.bottom = std::min(req.bottom, im.bottom);
  // The call also fails when the clamped right or bottom edge does not go past the imageable left
  // or top edge.
  if (!valid || im.left >= req.right || im.top >= req.bottom) return FALSE;

  const LONG dpiX = Dm(dev).dmPrintQuality, dpiY = Dm(dev).dmYResolution;
  auto x = [&](LONG v) { return ToPixels(dpiX, v); };
  auto y = [&](LONG v) { return ToPixels(dpiY, v); };
  dev->cardSizePx = {x(form.Size.cx), y(form.Size.cy)};
  dev->imageablePx = {x(im.left), y(im.top), x(im.right), y(im.bottom)};
  dev->physicalSizePx = {x(form.RequestedSize.cx), y(form.RequestedSize.cy)};
  dev->printablePx = {x(req.left), y(req.top), x(req.right), y(req.bottom)};
  // These sizes stay in micrometres because FillGdiInfo reports them as negative sizes.
  dev->printableSizeUm = {req.right - req.left, req.bottom - req.top};
  return TRUE;
}

void FillGdiInfo(const PrinterDevice* dev, ULONG cjCaps, ULONG* caps) {
  if (!caps) return;
  const DEVMODEW& dm = Dm(dev);
  const LONG dpiX = dm.dmPrintQuality, dpiY = dm.dmYResolution;
  const bool square = dpiX == dpiY;
  GDIINFO gi{};
  gi.ulVersion = 0x4015;
  gi.ulTechnology = DT_RASPRINTER;
  // Negative sizes are micrometres.
  gi.ulHorzSize = static_cast<ULONG>(-dev->printableSizeUm.cx);
  gi.ulVertSize = static_cast<ULONG>(-dev->printableSizeUm.cy);
  gi.ulHorzRes = Width(dev->printablePx);
  gi.ulVertRes = Height(dev->printablePx);
  const bool mono = dm.dmColor == DMCOLOR_MONOCHROME;
  gi.cBitsPixel = mono ? 1 : 32;
  gi.ulNumColors = mono ? 2 : 8;
  gi.cPlanes = 1;
  gi.ulLogPixelsX = dpiX;
  gi.ulLogPixelsY = dpiY;
  gi.flTextCaps = 0x3FFF;
  gi.ulAspectX = dpiX;
  // When the resolutions differ, the vertical aspect is half the horizontal one; for example, 300
  // gives 150.
  gi.ulAspectY = square ? dpiX : dpiX / 2;
  // The diagonal is approximated: 707/500 is about the square root of 2 for square pixels, and
  // 559/500 is about the square root of 1.25 for the half-height aspect.
  gi.ulAspectXY = square ? dpiX * 707 / 500 : dpiX * 559 / 500;
  gi.xStyleStep = square ? 1 : 2;
  gi.yStyleStep = 1;
  // At 300 dpi the style step denominator is 300 / 25 = 12 when square and 300 / 100 = 3
  // otherwise.
  gi.denStyleStep = square ? dpiX / 25 : dpiX / 100;
  gi.ptlPhysOffset = {dev->printablePx.left, dev->printablePx.top};
  gi.szlPhysSize = dev->physicalSizePx;
  gi.ciDevice = {{6380, 3350, 0},
                 {2345, 6075, 0},
                 {1410, 932, 0},
                 {2000, 2450, 0},
                 {5210, 2100, 0},
                 {4750, 5100, 0},
                 {3127, 3290, 0},
                 12500,
                 12500,
                 12500,
                 585,
                 120,
                 0,
                 0,
                 0,
                 10000};
  gi.ulPrimaryOrder = PRIMARY_ORDER_ABC;
  gi.ulHTPatternSize = HT_PATSIZE_6x6_M;
  gi.ulHTOutputFormat = HT_FORMAT_4BPP;
  gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
  // Landscape swaps each axis pair, and the horizontal physical offset is then measured from the
  // bottom of the physical page.
  if (IsLandscape(dm)) {
    std::swap(gi.ulHorzSize, gi.ulVertSize);
    std::swap(gi.ulHorzRes, gi.ulVertRes);
    std::swap(gi.ulLogPixelsX, gi.ulLogPixelsY);
    std::swap(gi.ulAspectX, gi.ulAspectY);
    std::swap(gi.xStyleStep, gi.yStyleStep);
    gi.szlPhysSize = {dev->physicalSizePx.cy, dev->physicalSizePx.cx};
    gi.ptlPhysOffset = {dev->physicalSizePx.cy - dev->printablePx.bottom, dev->printablePx.left};
  }
  // A caps buffer larger than GDIINFO is left untouched beyond the structure.
  std::memcpy(caps, &gi, std::min<SIZE_T>(cjCaps, sizeof gi));
}

BOOL FillDevInfo(PrinterDevice* dev, ULONG cjDevInfo, DEVINFO* devInfo) {
  if (dev->palette) {
    EngDeletePalette(dev->palette);
    dev->palette = nullptr;
  }
  // The palette is created before devInfo is checked, so a call with null devInfo still gives the
  // device its palette.
  dev->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  if (!dev->palette) return FALSE;
  if (!devInfo) return TRUE;
  DEVINFO di{};
  di.flGraphicsCaps = 0x81CF;
  di.iDitherFormat = BMF_32BPP;
  di.hpalDefault = dev->palette;
  std::memcpy(devInfo, &di, std::min<SIZE_T>(cjDevInfo, sizeof di));
  return TRUE;
}

}  // namespace t65::render
