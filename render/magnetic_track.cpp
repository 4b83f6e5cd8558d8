/*
 * Reads and edits the three track texts, held as NUL-terminated items of the device's MagTrackText
 * work buffer. TrackText checks the track number and item count, and both editors find their item
 * through it.
 */
#include "render/magnetic_track.h"

#include <algorithm>
#include <cstring>

#include "render/work_buffers.h"

namespace t65::render {

char* TrackText(PrinterDevice* dev, int track) {
  WorkBuffer& tracks = Buffer(dev, MagTrackText);
  if (!tracks.items || track < 0 || track > 2 || tracks.count <= static_cast<DWORD>(track)) return nullptr;
  return Item<char>(tracks, static_cast<DWORD>(track));
}

void AppendTrackChar(PrinterDevice* dev, int track, BYTE ch) {
  char* text = TrackText(dev, track);
  if (!text) return;
  // One byte is kept for the terminator, and the text is capped at kTrackTextMax characters, so a
  // 300-byte item still holds only 202.
  const DWORD room = std::min(Buffer(dev, MagTrackText).itemSize, kTrackTextMax + 1) - 1;
  const DWORD length = static_cast<DWORD>(strnlen(text, room));
  if (length >= room) return;
  text[length] = static_cast<char>(ch);
  text[length + 1] = 0;
}

BOOL ReplaceTrackText(PrinterDevice* dev, int track, const BYTE* text, DWORD cb) {
  WorkBuffer& tracks = Buffer(dev, MagTrackText);
  char* target = TrackText(dev, track);
  if (!target || tracks.count < 3 || tracks.itemSize < kPassThroughTrackMax + 1) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const DWORD available = std::min(cb, kPassThroughTrackMax);
  // The copy stops at the first NUL or at 127 bytes, whichever comes first; the item-size check
  // above leaves room for the terminator.
  const DWORD length = static_cast<DWORD>(std::find(text, text + available, 0) - text);
  std::memcpy(target, text, length);
  target[length] = 0;
  return TRUE;
}

}  // namespace t65::render
