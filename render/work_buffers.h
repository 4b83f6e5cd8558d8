// The renderer's work buffers: sized from the settings, created in one order,
// destroyed in the same order, some reset for every page.
#pragma once
#include "render/chunked_stream.h"
#include "render/device.h"

namespace t65::render {

constexpr DWORD kMagTrackBytes = 203;
constexpr DWORD kMagTracks = 5;
constexpr DWORD kCommandTextBytes = 512;

// Creates every buffer in order, stopping at the first failure.
BOOL CreateWorkBuffers(PrinterDevice* dev);
// Destroys every buffer in order; FALSE when one was inconsistent (the rest
// are still destroyed).
BOOL DestroyWorkBuffers(PrinterDevice* dev);
BOOL CreateWorkBuffer(PrinterDevice* dev, WorkBufferId id);
BOOL DestroyWorkBuffer(PrinterDevice* dev, WorkBufferId id);

// Per-page resets: what the page walk fills for the side being rendered
// (panel streams, dither state, history, line records), and what escapes
// collect for a card (magnetic tracks, command text, pass-through data).
BOOL ResetSideForPage(PrinterDevice* dev);
void ResetCardTextsForPage(PrinterDevice* dev);

template <typename T>
T* Item(WorkBuffer& wb, DWORD i) {
  return reinterpret_cast<T*>(wb.items + static_cast<SIZE_T>(i) * wb.itemSize);
}
inline WorkBuffer& Buffer(PrinterDevice* dev, WorkBufferId id) { return dev->buffers[id]; }

// The stream of a panel; null with ERROR_INVALID_DATA when the index lies
// outside the streams allocated.
ChunkedStream* PanelStream(PrinterDevice* dev, LONG index);
// The pass-through stream, or null when the device has none.
ChunkedStream* PassThrough(PrinterDevice* dev);

// Adds wide text to the command text. Fails, leaving the text as it was,
// with ERROR_INSUFFICIENT_BUFFER when the data command that carries it would
// pass its 9999-byte limit.
BOOL AppendCommandText(PrinterDevice* dev, LPCWSTR text, int count);
// The command text (empty string when there is none).
LPCWSTR CommandTextOf(PrinterDevice* dev);
void ResetCommandText(PrinterDevice* dev);

}  // namespace t65::render
