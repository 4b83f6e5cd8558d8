// Page geometry of a device, and the capability records the engine asks for.
#pragma once
#include "render/device.h"

namespace t65::render {

// Settles the form, clamps the requested area into the imageable area
// (stored back into the settings) and converts everything to pixels.
BOOL ComputePageGeometry(PrinterDevice* dev);
// Fill at most cjCaps / cjDevInfo bytes. FillDevInfo makes the device's
// default palette (replacing one it held) and fails when it cannot.
void FillGdiInfo(const PrinterDevice* dev, ULONG cjCaps, ULONG* caps);
BOOL FillDevInfo(PrinterDevice* dev, ULONG cjDevInfo, DEVINFO* devInfo);

}  // namespace t65::render
