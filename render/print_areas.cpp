/*
 * Reads a side's print and overlay area modes from DEVICE_JobFlags, turns area rectangles into
 * sorted, merged spans of one printhead line, and blanks print pixels accordingly. A side is
 * WholeCard when its enable bit is clear or its whole-card bit is set. Otherwise inside-only is
 * tested before outside-only, and WholeCard is the result when neither is set. Blanking uses the
 * side's overlay rectangles with the print mode, at the line counter offset by the area origin.
 */
#include "render/print_areas.h"

#include <algorithm>
#include <utility>

#include "settings/fields.h"

namespace t65::render {

namespace st = t65::settings;

namespace {

// The front's mode bits of DEVICE.JobFlags; the back's are 8 bits higher.
constexpr int kWholeCardBit = 14;
constexpr int kInsideOnlyBit = 15;
constexpr int kOutsideOnlyBit = 16;
constexpr int kPrintEnableBit = 20;
constexpr int kOverlayEnableBit = 21;
constexpr int kBackShift = 8;

constexpr DWORD kBlankPixel = 0x00FFFFFF;  // white, no resin mark

bool JobBit(const PrinterDevice* dev, int side, int bit) {
  // Back bits sit kBackShift higher: inside-only is bit 15 for the front and 23 for the back.
  return (Priv(dev).DEVICE_JobFlags >> (bit + (side == kBack ? kBackShift : 0))) & 1;
}

AreaMode Mode(const PrinterDevice* dev, int side, int enableBit) {
  if (!JobBit(dev, side, enableBit) || JobBit(dev, side, kWholeCardBit)) return AreaMode::WholeCard;
  if (JobBit(dev, side, kInsideOnlyBit)) return AreaMode::InsideOnly;
  // The omitted chip, stripe and signature choices are this mode with their
  // preset rectangle in the areas.
  if (JobBit(dev, side, kOutsideOnlyBit)) return AreaMode::OutsideOnly;
  // An enabled side with no mode bit is not restricted.
  return AreaMode::WholeCard;
}

// Areas are unsigned; offsets past any line are kept positive.
LONG Offset(LONGLONG v) { return static_cast<LONG>(std::clamp<LONGLONG>(v, 0, 0x7FFFFFFF)); }

void Fill(DWORD* pixels, LONG from, LONG to) { std::fill(pixels + from, pixels + to, kBlankPixel); }

}  // namespace

int MakeSpanList(const st::AreaRect* areas, LONG x0, LONG y, Span* spans) {
  int count = 0;
  for (int i = 0; i < kAreaCount; ++i) {
    const st::AreaRect& a = areas[i];
    const LONGLONG left = a.left, top = a.top, right = a.right, bottom = a.bottom;
    // An area counts only if it crosses y, is not empty and ends right of x0. A left edge before
    // x0 clamps to 0: with x0 100, left 80 and right 300 give (0, 200).
    if (top <= y && y < bottom && left < right && x0 < right) spans[count++] = {Offset(left - x0), Offset(right - x0)};
  }
  // Sorts the at most kAreaCount spans by start.
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (spans[j].start < spans[i].start) std::swap(spans[i], spans[j]);
  int merged = 0;
  for (int i = 0; i < count; ++i) {
    // Only overlapping spans merge, because the test is strict: (0, 50) and (40, 90) give (0, 90),
    // while (0, 50) and (50, 90) stay two.
    if (merged > 0 && spans[i].start < spans[merged - 1].end)
      spans[merged - 1].end = std::max(spans[merged - 1].end, spans[i].end);
    else
      spans[merged++] = spans[i];
  }
  // The end marker sits at index merged, so the array needs kAreaCount + 1 entries.
  spans[merged] = {0, 0};
  return merged;
}

// The back's areas apply to back-only jobs and to the back page.
int PrintAreaSide(const PrinterDevice* dev) { return BacksideOnly(dev) || IsBackPage(dev) ? kBack : kFront; }

AreaMode PrintAreaMode(const PrinterDevice* dev, int side) { return Mode(dev, side, kPrintEnableBit); }

AreaMode OverlayAreaMode(const PrinterDevice* dev, int side) { return Mode(dev, side, kOverlayEnableBit); }

const st::AreaRect* OverlayAreas(const PrinterDevice* dev, int side) {
  return side == kBack ? Priv(dev).OVERLAY_Back_Areas : Priv(dev).OVERLAY_Front_Areas;
}

POINTL AreaOrigin(const PrinterDevice* dev) { return {dev->imageablePx.left, dev->imageablePx.top}; }

void BlankPrintAreas(PrinterDevice* dev, DWORD* pixels, int count) {
  const int side = PrintAreaSide(dev);
  const AreaMode mode = PrintAreaMode(dev, side);
  if (mode == AreaMode::WholeCard) return;
  const POINTL origin = AreaOrigin(dev);
  Span spans[kAreaCount + 1];
  const int n = MakeSpanList(OverlayAreas(dev, side), origin.x, dev->line.lineCounter + origin.y, spans);
  LONG done = 0;  // pixels before this one are settled
  for (int i = 0; i < n; ++i) {
    const LONG start = std::min<LONG>(spans[i].start, count), end = std::min<LONG>(spans[i].end, count);
    // InsideOnly blanks the gaps before each span, and OutsideOnly blanks the spans themselves.
    if (mode == AreaMode::InsideOnly)
      Fill(pixels, done, start);
    else
      Fill(pixels, start, end);
    done = end;
  }
  // InsideOnly also blanks the tail after the last span; with no spans, that is the whole line.
  if (mode == AreaMode::InsideOnly) Fill(pixels, done, count);
}

}  // namespace t65::render
