// The drawing surface of a device and the work buffers that go with it.
#include "render/surface.h"

#include <algorithm>

#include "render/callbacks.h"
#include "render/text_capture.h"
#include "render/work_buffers.h"

namespace t65::render {

namespace {

// Work buffers go first, then both bitmaps. Each handle is set to null afterwards, so a later call
// skips the EngDeleteSurface calls.
void DisableSurface(PrinterDevice* dev) {
  DestroyWorkBuffers(dev);
  if (dev->surface) EngDeleteSurface(dev->surface);
  if (dev->textMask) EngDeleteSurface(dev->textMask);
  dev->surface = nullptr;
  dev->textMask = nullptr;
}

// HOOK_TEXTOUT makes the engine send text output on this surface to DrvTextOut; all other drawing
// stays with the engine.
HSURF EnableSurface(PrinterDevice* dev) {
  if (!CreateDrawingSurface(dev)) return nullptr;
  if (!EngAssociateSurface(dev->surface, dev->engineDevice, HOOK_TEXTOUT)) {
    DisableSurface(dev);
    return nullptr;
  }
  return dev->surface;
}

}  // namespace

// Work buffers come before the bitmap, and every failure path tears down whatever exists so far.
HSURF CreateDrawingSurface(PrinterDevice* dev) {
  if (!CreateWorkBuffers(dev)) {
    DisableSurface(dev);
    return nullptr;
  }
  const RECTL& pr = dev->printablePx;
  const bool landscape = IsLandscape(Dm(dev));
  SIZEL size = {pr.right - pr.left, pr.bottom - pr.top};
  if (landscape) std::swap(size.cx, size.cy);
  // Without BMF_TOPDOWN the engine makes a bottom-up bitmap.
  dev->surface = EngCreateBitmap(size, size.cx * 4, BMF_32BPP, BMF_NOZEROINIT | BMF_USERMEM, nullptr);
  if (!dev->surface) {
    DisableSurface(dev);
    return nullptr;
  }
  const LONG length = dev->physicalSizePx.cy;
  // In landscape the card area is the printable rectangle rotated within the physical length. With
  // length 1000 and a printable area of {10,20,500,980}, the card area is {20,10,980,500}.
  dev->cardArea = landscape ? RECTL{length - pr.bottom, pr.left, length - pr.top, pr.right} : pr;
  // Runs after cardArea is set, because the mask is sized from it.
  CreateTextMask(dev);
  return dev->surface;
}

HSURF DrvEnableSurface(DHPDEV dhpdev) {
  // The device is checked first; a bad handle or a thrown failure gives the engine a null surface.
  return Guarded<HSURF>(nullptr, [&]() -> HSURF {
    PrinterDevice* dev = CheckDevice(dhpdev);
    return dev ? EnableSurface(dev) : nullptr;
  });
}

VOID DrvDisableSurface(DHPDEV dhpdev) {
  Guarded<int>(0, [&] {
    if (PrinterDevice* dev = CheckDevice(dhpdev)) DisableSurface(dev);
    return 0;
  });
}

}  // namespace t65::render
