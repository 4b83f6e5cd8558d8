/*
 * Marks a line's near-black pixels for the resin panel, following the side's DEVICE_JobFlags bits.
 * The back's area bits are read 3 higher and its no-dye bit 1 higher. The whole-line bit takes
 * precedence. Otherwise the side's K-panel areas are used, inside when that bit is set and outside
 * when only that bit is set; with neither bit set the line is unchanged.
 */
#include "render/resin_extract.h"

#include <algorithm>

#include "render/print_areas.h"

namespace t65::render {

namespace {

// DEVICE.JobFlags bits of the front; the back's are 3 and 1 higher.
constexpr int kWholeLineBit = 2;
constexpr int kInsideAreasBit = 3;
constexpr int kOutsideAreasBit = 4;
constexpr int kNoDyeBit = 8;

constexpr DWORD kResinOnly = 0xFFFFFFFF;  // resin, dye white
constexpr DWORD kResinMark = 0xFF000000;

bool NearBlack(DWORD pixel) { return (pixel & 0xFF) <= 2 && ((pixel >> 8) & 0xFF) <= 2 && ((pixel >> 16) & 0xFF) <= 2; }

void Extract(DWORD* pixels, LONG from, LONG to, bool noDye) {
  for (LONG j = from; j < to; ++j)
    if (NearBlack(pixels[j])) pixels[j] = noDye ? kResinOnly : pixels[j] | kResinMark;
}

}  // namespace

void ExtractAllBlack(const PrinterDevice* dev, DWORD* pixels, int count, LONG line) {
  const int side = PrintAreaSide(dev);
  // With the back's shift of 3, whole-line is bit 5, inside is bit 6 and outside is bit 7.
  const DWORD flags = Priv(dev).DEVICE_JobFlags >> (side == kBack ? 3 : 0);
  const bool noDye = (Priv(dev).DEVICE_JobFlags >> (kNoDyeBit + (side == kBack ? 1 : 0))) & 1;
  if (flags & (1u << kWholeLineBit)) {
    Extract(pixels, 0, count, noDye);
    return;
  }
  const bool inside = flags & (1u << kInsideAreasBit);
  if (!inside && !(flags & (1u << kOutsideAreasBit))) return;
  const auto& p = Priv(dev);
  const POINTL origin = AreaOrigin(dev);
  Span spans[kAreaCount + 1];
  const int n =
      MakeSpanList(side == kBack ? p.KPANEL_Back_Areas : p.KPANEL_Front_Areas, origin.x, line + origin.y, spans);
  LONG done = 0;
  for (int i = 0; i < n; ++i) {
    const LONG start = std::min<LONG>(spans[i].start, count), end = std::min<LONG>(spans[i].end, count);
    if (inside)
      Extract(pixels, start, end, noDye);
    else
      Extract(pixels, done, start, noDye);
    done = end;
  }
  if (!inside) Extract(pixels, done, count, noDye);
}

}  // namespace t65::render
