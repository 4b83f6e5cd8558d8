// Engine bitmaps: the surfaces drivers and DCs draw into.
#pragma once
#include <memory>

#include "win/winddi.h"

namespace t65::gdi {

struct Surface {
  SURFOBJ so{};  // what EngLockSurface hands out; so.hsurf leads back here
  FLONG hooks = 0;
  std::unique_ptr<BYTE[]> owned;  // null for caller memory
};

// The surface behind a handle or a SURFOBJ this engine handed out; null otherwise.
Surface* FromHandle(HSURF hsurf);
Surface* FromObject(SURFOBJ* pso);

// Bytes of one scan line of a format, before any padding; 0 for an unknown format.
ULONG MinimumStride(ULONG iFormat, LONG cx);

}  // namespace t65::gdi

namespace t65::gdi {

// The driver's device behind an engine device handle; false when the handle
// is not a live engine device.
bool DriverDeviceOf(HDEV hdev, DHPDEV& dhpdev);

}  // namespace t65::gdi
