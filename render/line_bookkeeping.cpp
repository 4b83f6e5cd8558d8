/*
 * After each printhead line, KeepLineRecords compares each complete current record with its
 * panel's pending one. An identical data line raises the pending record's repeat byte, and an
 * identical blank line lengthens the blank run. A different line releases the pending record to
 * the panel's stream, and the two buffers trade places. Release packs a record into wire form,
 * sending a blank run as repeat-counted records. FlushLineRecords writes pending data at page end
 * and drops pending blank runs.
 */
#include "render/line_bookkeeping.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "render/line_record.h"
#include "render/work_buffers.h"

namespace t65::render {

namespace {

// Resin-only lines carry pre-heat levels (1) that transfer nothing.
bool IsBlank(const BYTE* record, bool resinOnly) {
  const BYTE* data = record + kPackedAt;
  // With (b & 0xEE) == 0 each nibble may be 0 or 1, so 0x11 (two pre-heat dots) is blank and 0x12
  // is not.
  if (resinOnly) return std::all_of(data, data + kPackedBytes, [](BYTE b) { return (b & 0xEE) == 0; });
  return std::all_of(data, data + kPackedBytes, [](BYTE b) { return b == 0; });
}

ChunkedStream* StreamOf(PrinterDevice* dev, int panel) {
  const LONG first = dev->plan.firstStream;
  // A negative firstStream means no panel streams exist; the comma expression sets the error and
  // yields null.
  return first < 0 ? (SetLastError(ERROR_INVALID_DATA), nullptr) : PanelStream(dev, first + panel);
}

BOOL AppendRecord(ChunkedStream* stream, const BYTE* record, BYTE repeatByte) {
  BYTE wire[kWireRecordSize];
  PackLineRecord(record, wire);
  // The repeat byte is overwritten, so one pending blank record can go out several times with
  // different counts.
  wire[1] = repeatByte;
  if (ChunkedStreamAppend(stream, wire, sizeof wire) != sizeof wire) {
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  return TRUE;
}

// Writes the pending record; a blank run goes as records of up to 256 lines.
BOOL Release(PrinterDevice* dev, int panel) {
  LineState& s = dev->line;
  const DWORD kind = s.pendingKind[panel];
  if (kind == kPendingNone) return TRUE;
  ChunkedStream* stream = StreamOf(dev, panel);
  if (!stream) return FALSE;
  if (kind == kPendingData) return AppendRecord(stream, s.pending[panel], s.pending[panel][1]);
  DWORD run = s.blankRun[panel];
  s.blankRun[panel] = 0;
  // Repeat byte n stands for n + 1 lines: a run of 600 goes as 255, 255, then 87 (600 - 512 = 88
  // lines).
  for (; run > 256; run -= 256)
    if (!AppendRecord(stream, s.pending[panel], 255)) return FALSE;
  return run ? AppendRecord(stream, s.pending[panel], static_cast<BYTE>(run - 1)) : TRUE;
}

// Makes the panel's current record the pending one.
void Promote(LineState& s, int panel, DWORD kind) {
  // The buffers trade places, so the old pending buffer becomes the next current one without a
  // copy.
  std::swap(s.current[panel], s.pending[panel]);
  s.pendingKind[panel] = kind;
}

BOOL KeepPanel(PrinterDevice* dev, int panel, bool resinOnly) {
  LineState& s = dev->line;
  const BYTE* current = s.current[panel];
  const bool blank = IsBlank(current, resinOnly);
  const DWORD kind = blank ? kPendingBlank : kPendingData;
  // Lines match only when their kinds agree and all 384 packed bytes are equal; the mark and
  // repeat bytes are not compared.
  const bool sameLine =
      kind == s.pendingKind[panel] && std::memcmp(current + kPackedAt, s.pending[panel] + kPackedAt, kPackedBytes) == 0;
  if (sameLine) {
    if (blank) {
      s.blankRun[panel] += 1;
    } else if (s.pending[panel][1] < 255) {
      s.pending[panel][1] += 1;
    } else {
      if (!Release(dev, panel)) return FALSE;
      Promote(s, panel, kind);
    }
    return TRUE;
  }
  // This holds only for offset panels, and only while the blank run still equals the line counter,
  // that is, before any data line has come.
  if (dev->plan.offsetPanel[panel] && static_cast<LONG>(s.blankRun[panel]) == s.lineCounter) {
    // Every line so far was blank: the printer skips them by the offset.
    s.leadingBlank[dev->plan.side][panel] = static_cast<LONG>(s.blankRun[panel]);
    s.blankRun[panel] = 0;
  } else if (!Release(dev, panel)) {
    return FALSE;
  }
  Promote(s, panel, kind);
  // A new blank line starts a run of one.
  if (blank) s.blankRun[panel] = 1;
  return TRUE;
}

}  // namespace

BOOL KeepLineRecords(PrinterDevice* dev) {
  const bool resinOnly = dev->plan.resinOnly;
  LineState& s = dev->line;
  for (int panel = 0; panel < kMaxPanels; ++panel) {
    // Panels are visited in order, and the first one lacking either buffer or a complete 386-byte
    // record ends the loop for all later panels.
    if (!s.current[panel] || !s.pending[panel] || s.currentLength[panel] != kLineRecordSize) break;
    if (!KeepPanel(dev, panel, resinOnly)) return FALSE;
    s.currentLength[panel] = 0;
  }
  return TRUE;
}

BOOL FlushLineRecords(PrinterDevice* dev) {
  LineState& s = dev->line;
  for (int panel = 0; panel < kMaxPanels; ++panel) {
    // Pending blank runs are cleared here without being written, so trailing blank lines never
    // reach the stream.
    if (s.pendingKind[panel] == kPendingData && !Release(dev, panel)) return FALSE;
    s.pendingKind[panel] = kPendingNone;
    s.blankRun[panel] = 0;
  }
  return TRUE;
}

}  // namespace t65::render
