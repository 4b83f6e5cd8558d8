// The escapes an application may send: support queries and raw data.
#include <algorithm>

#include "render/callbacks.h"
#include "render/magnetic_track.h"
#include "render/work_buffers.h"

namespace t65::render {

namespace {

constexpr ULONG kFailed = static_cast<ULONG>(-1);

// Reads 16 bits little-endian from single bytes, so the pointer's alignment does not matter.
WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// A card hopper choice: this printer has no hopper command.
bool IsHopperChoice(const BYTE* data, WORD n) {
  return n == 4 && data[0] == 0x1B && data[1] == 'U' && (data[2] == '1' || data[2] == '2') && data[3] == 'H';
}

ULONG ReplaceTrack(PrinterDevice* dev, const BYTE* data, WORD n) {
  if (!ReplaceTrackText(dev, data[1] - '1', data + 2, n - 2u)) return kFailed;
  // The reported count caps the text at kPassThroughTrackMax; for example, n = 10 reports 8 + 4 =
  // 12 when that cap is at least 8.
  return std::min<DWORD>(n - 2u, kPassThroughTrackMax) + 4;
}

ULONG PassThroughEscape(PrinterDevice* dev, ULONG cjIn, const BYTE* in) {
  // The word count must fit in the bytes after it; cjIn is checked to be at least 2 first, so cjIn
  // - 2 cannot wrap.
  if (!in || cjIn < 2 || cjIn - 2 < ReadWord(in)) {
    SetLastError(ERROR_INVALID_DATA);
    return kFailed;
  }
  const WORD n = ReadWord(in);
  const BYTE* data = in + 2;
  // Hopper choices are dropped but still reported as consumed.
  if (IsHopperChoice(data, n)) return 2 + n;
  // '~1' to '~3' replace magnetic track text only when the device has an encoder; otherwise they
  // go through as data.
  if (HasMagEncoder(dev) && n >= 3 && data[0] == '~' && data[1] >= '1' && data[1] <= '3')
    return ReplaceTrack(dev, data, n);
  ChunkedStream* stream = PassThrough(dev);
  // Without a pass-through stream the escape returns 0, the same value as an unsupported escape.
  if (!stream) return 0;
  if (ChunkedStreamAppend(stream, data, n) != n) return kFailed;
  return 2 + n;
}

ULONG Escape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn) {
  PrinterDevice* dev = DeviceOfSurface(pso);
  if (!dev) return kFailed;
  const auto* in = static_cast<const BYTE*>(pvIn);
  switch (iEsc) {
    case QUERYESCSUPPORT:
      if (!in || cjIn < 2) {
        SetLastError(ERROR_INVALID_DATA);
        return kFailed;
      }
      if (ReadWord(in) == QUERYESCSUPPORT) return 1;
      // Pass-through is reported as supported only when the stream buffer holds exactly one item.
      if (ReadWord(in) == PASSTHROUGH) return Buffer(dev, PassThroughStream).count == 1 ? 1 : 0;
      return 0;
    case PASSTHROUGH:
      return PassThroughEscape(dev, cjIn, in);
    default:
      return 0;
  }
}

}  // namespace

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG, PVOID) {
  return Guarded<ULONG>(kFailed, [&] { return Escape(pso, iEsc, cjIn, pvIn); });
}

}  // namespace t65::render
