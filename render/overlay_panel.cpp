/*
 * Builds one card side's overlay panel as run-length line records appended to a chunked stream.
 * OverlayLines holds what every line shares: the head offset, the card width clamped to
 * kLineImageMax, and the levels outside and inside the areas, set from the side's overlay area
 * mode. In whole-card mode one base line is repeated. Otherwise each imageable line gets a span
 * list, and consecutive lines with equal spans share one record. A record's repeat count is stored
 * as count minus one.
 */
#include "render/overlay_panel.h"

#include <algorithm>
#include <cstring>

#include "render/line_record.h"
#include "render/print_areas.h"

namespace t65::render {

namespace {

// The repeat count goes into one record byte as lines - 1, so one record covers at most 256 lines.
constexpr LONG kMaxRepeat = 256;

struct OverlayLines {
  int headOffset;
  LONG width;    // dots of the card on the line
  BYTE outside;  // level outside the areas (and of the whole line with none)
  BYTE inside;
};

void FillDots(BYTE* record, int from, int to, BYTE level) {
  for (int dot = from; dot < to; ++dot) SetDot(record, dot, level);
}

// A line with the given spans (none: the base line).
void MakeLine(const OverlayLines& o, const Span* spans, int count, BYTE* record) {
  StartLineRecord(record);
  // The whole card width takes the outside level first; the spans then overwrite their dots with
  // the inside level.
  FillDots(record, o.headOffset, o.headOffset + o.width, o.outside);
  for (int i = 0; i < count; ++i) {
    // Spans are clipped to the card width, so a span past it fills nothing: with width 600, (620,
    // 700) becomes (600, 600).
    const LONG start = std::min(spans[i].start, o.width), end = std::min(spans[i].end, o.width);
    FillDots(record, o.headOffset + start, o.headOffset + end, o.inside);
  }
}

BOOL Append(ChunkedStream* stream, BYTE* record, LONG lines) {
  // The caller must pass 1 to 256 lines; 256 is stored as 255.
  record[1] = static_cast<BYTE>(lines - 1);
  BYTE wire[kWireRecordSize];
  PackLineRecord(record, wire);
  if (ChunkedStreamAppend(stream, wire, sizeof wire) != sizeof wire) {
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  return TRUE;
}

bool SameSpans(const Span* a, int na, const Span* b, int nb) {
  return na == nb &&
         std::equal(a, a + na, b, [](const Span& x, const Span& y) { return x.start == y.start && x.end == y.end; });
}

}  // namespace

BOOL BuildOverlayPanel(PrinterDevice* dev, int side, ChunkedStream* stream) {
  const AreaMode mode = OverlayAreaMode(dev, side);
  const RECTL& im = dev->imageablePx;
  const LONG lines = im.bottom - im.top;
  // InsideOnly gives outside 0 and inside kOverlayLevel, and OutsideOnly the reverse. WholeCard
  // uses the outside level over a line with no spans.
  OverlayLines o{HeadOffset(dev), std::clamp<LONG>(im.right - im.left, 0, kLineImageMax),
                 mode == AreaMode::InsideOnly ? BYTE{0} : kOverlayLevel,
                 mode == AreaMode::InsideOnly ? kOverlayLevel : BYTE{0}};
  BYTE record[kLineRecordSize];
  if (mode == AreaMode::WholeCard) {
    MakeLine(o, nullptr, 0, record);
    // Whole-card runs are cut at 256: for example, 600 lines give records of 256, 256 and 88.
    for (LONG done = 0; done < lines; done += kMaxRepeat)
      if (!Append(stream, record, std::min(kMaxRepeat, lines - done))) return FALSE;
    return TRUE;
  }
  // Lines whose spans match share a record.
  const settings::AreaRect* areas = OverlayAreas(dev, side);
  const POINTL origin = AreaOrigin(dev);
  // One entry more than kAreaCount holds the (0, 0) end marker.
  Span run[kAreaCount + 1], next[kAreaCount + 1];
  int runCount = 0;
  LONG runLength = 0;
  for (LONG k = 0; k < lines; ++k) {
    const int count = MakeSpanList(areas, origin.x, origin.y + k, next);
    // A line joins the run only while the run is under 256 and its spans equal the run's, so a
    // 257th equal line starts a new record.
    if (runLength > 0 && runLength < kMaxRepeat && SameSpans(run, runCount, next, count)) {
      ++runLength;
      continue;
    }
    if (runLength > 0) {
      MakeLine(o, run, runCount, record);
      if (!Append(stream, record, runLength)) return FALSE;
    }
    // Copies count + 1 entries so the end marker comes along.
    std::copy(next, next + count + 1, run);
    runCount = count;
    runLength = 1;
  }
  // Flushes the last run; with no imageable lines nothing is appended.
  if (runLength > 0) {
    MakeLine(o, run, runCount, record);
    if (!Append(stream, record, runLength)) return FALSE;
  }
  return TRUE;
}

}  // namespace t65::render
