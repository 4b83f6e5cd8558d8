// The texts of the three magnetic tracks a card collects from escapes.
#pragma once
#include "render/device.h"

namespace t65::render {

// Longest track text from a text escape (the item keeps its terminator) and
// from a raw-data escape.
constexpr DWORD kTrackTextMax = 202;
constexpr DWORD kPassThroughTrackMax = 127;

// The text of track 0..2, or null when the device has no magnetic encoder.
char* TrackText(PrinterDevice* dev, int track);
// Adds one character to a track; dropped when the track is full or missing.
void AppendTrackChar(PrinterDevice* dev, int track, BYTE ch);
// Replaces a track with up to 127 bytes of `text`, up to its first NUL.
// FALSE with ERROR_INVALID_DATA when the tracks are missing or too small.
BOOL ReplaceTrackText(PrinterDevice* dev, int track, const BYTE* text, DWORD cb);

}  // namespace t65::render
