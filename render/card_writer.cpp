/*
 * Turns a rendered card into the printer's command stream. WriteCardIfComplete checks the ribbon,
 * encodes any magnetic data, writes a zero preamble when PageCounter is 0 and then calls WriteCopy
 * once per copy. WriteCopy sends its parts in a fixed order: data text, card start, magnetic
 * sequence, offsets, ribbon, flips, each side's panels and overlays, lamination, and a final
 * command. The inline commands begin with ESC NUL STX. Each helper returns FALSE at its first
 * failed write, and its callers stop there.
 */
#include "render/card_writer.h"

#include <cstdio>
#include <cstring>

#include "render/job_output.h"
#include "render/line_record.h"
#include "render/magnetic_encoding.h"
#include "render/overlay.h"
#include "render/work_buffers.h"
#include "settings/fields.h"
#include "settings/panels.h"

namespace t65::render {

namespace st = t65::settings;

namespace {

constexpr DWORD kPreambleSize = 512;

bool Bit(DWORD word, int bit) { return (word >> bit) & 1; }

struct RibbonCodes {
  BYTE ribbon;
  BYTE resin;
};

// The 'J' arguments; FALSE with ERROR_INVALID_DATA for a ribbon the printer
// cannot take.
BOOL RibbonCommandCodes(const PrinterDevice* dev, RibbonCodes* codes) {
  const LONG ribbon = Priv(dev).DEVICE_Ribbon;
  // Ribbons outside 0..8 have no printer code and are refused.
  const LONG printerCode = ribbon >= 0 && ribbon <= 8 ? st::RibbonCode(ribbon) : -1;
  const LONG dye = st::PanelCount(Dm(dev), Priv(dev), st::kKindDye, st::kSideBoth, 0);
  const LONG resin = st::PanelCount(Dm(dev), Priv(dev), st::kKindResin, st::kSideBoth, 0);
  if (printerCode < 0 || (dye <= 0 && resin <= 0)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  *codes = {static_cast<BYTE>(printerCode), static_cast<BYTE>(dye > 0 ? 38 : 127)};
  return TRUE;
}

BOOL WriteDataCommand(PrinterDevice* dev) {
  LPCWSTR text = CommandTextOf(dev);
  DWORD units = 0;
  while (text[units]) ++units;
  // The byte count includes the terminator: "AB" is 2 units and 6 bytes, so the header reads
  // D0006.
  const DWORD bytes = (units + 1) * sizeof(WCHAR);
  // An over-long text is refused when it is collected; never sent cut.
  if (units == 0 || bytes > kDataCommandMax) return TRUE;
  char head[9];
  std::snprintf(head, sizeof head, "%c%c%cD%04u", ESC, NUL, STX, static_cast<unsigned>(bytes));
  if (!WriteRaw(dev, head, 8)) return FALSE;
  // UTF-16LE with the terminator.
  BYTE data[kDataCommandMax + 1];
  for (DWORD i = 0; i <= units; ++i) {
    data[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    data[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
  return WriteRaw(dev, data, bytes);
}

BOOL WriteCardStart(PrinterDevice* dev) {
  const BYTE small[] = {ESC, NUL, STX, 'R', ESC, NUL, STX, 'X', 'Z'};
  const bool smallCard = Priv(dev).CARD_Size == 1;
  // A small card sends the R command before XZ; other sizes start at the second command, the last
  // 5 bytes.
  return smallCard ? WriteBlock(dev, small, sizeof small) : WriteBlock(dev, small + 4, sizeof small - 4);
}

BOOL WriteStream(PrinterDevice* dev, ChunkedStream* stream) {
  ChunkedStreamRewind(stream);
  const BYTE* run;
  DWORD cb;
  DWORD total = 0;
  while (ChunkedStreamReadNext(stream, &run, &cb)) {
    if (!WriteRaw(dev, run, cb)) return FALSE;
    total += cb;
  }
  // Sending fewer bytes than the stream holds fails with ERROR_READ_FAULT, since the block header
  // in front has already announced the full length.
  if (total != ChunkedStreamLength(stream)) {
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
  }
  return TRUE;
}

BOOL WriteMagneticData(PrinterDevice* dev) {
  ChunkedStream* stream = PassThrough(dev);
  // Absent pass-through data or an empty stream writes nothing.
  if (!stream || ChunkedStreamLength(stream) == 0) return TRUE;
  return WriteBlockHeader(dev, ChunkedStreamLength(stream)) && WriteStream(dev, stream);
}

// Magnetic commands; *encodeOnly tells that the copy ends after them.
BOOL WriteMagneticSequence(PrinterDevice* dev, bool* encodeOnly) {
  *encodeOnly = false;
  if (!HasMagEncoder(dev)) return TRUE;
  const auto& p = Priv(dev);
  const DWORD cap = p.DEVICE_CapabilityMask, flags = p.DEVICE_PrintFlags;
  // Each command goes only when its capability bit is set, and for Q and > the print flag as well;
  // for bit 7 the flag only picks w or W.
  if (Bit(cap, 5) && Bit(flags, 5) && !WriteCommandBlock(dev, 'Q')) return FALSE;
  if (Bit(cap, 17) && Bit(flags, 17) && !WriteCommandBlock(dev, '>')) return FALSE;
  if (Bit(cap, 7) && !WriteCommandBlock(dev, Bit(flags, 7) ? 'w' : 'W')) return FALSE;
  if (!WriteMagneticData(dev)) return FALSE;
  // With these bits and lamination side 0, the copy is encode-only: the two closing commands are
  // sent and WriteCopy stops after the magnetic step.
  if (Bit(p.DEVICE_FeatureMask, 16) && Bit(cap, 6) && Bit(flags, 6) && p.LAMINATION_Side == 0) {
    const BYTE end[] = {ESC, NUL, STX, 'i', ESC, NUL, STX, 'e'};
    if (!WriteBlock(dev, end, sizeof end)) return FALSE;
    *encodeOnly = true;
  }
  return TRUE;
}

struct OffsetBlock {
  char bytes[4 * 24];
  int length;
};

// Signed, '-' first when negative, exactly four digits.
void AppendOffset(OffsetBlock& block, const char* op, LONG value) {
  // Zero offsets are left out; a value of -12 for op A1 gives ESC NUL STX A1-0012.
  if (value == 0) return;
  const long magnitude = value < 0 ? -static_cast<long>(value) : value;
  block.length += std::snprintf(block.bytes + block.length, sizeof block.bytes - block.length, "%c%c%c%s%s%04ld", ESC,
                                NUL, STX, op, value < 0 ? "-" : "", magnitude);
}

BOOL WriteOffsets(PrinterDevice* dev) {
  const auto& p = Priv(dev);
  const DWORD cap = p.DEVICE_CapabilityMask;
  if (!Bit(cap, 8)) return TRUE;
  // The calibration is multiplied by 4 and negated, so 3 becomes -12.
  const LONG horizontal = 0 - p.CALIBRATE_Horizontal * 4;
  const bool a1 = Bit(cap, 15);
  OffsetBlock block{};
  // With capability bit 15, the horizontal offset goes in A1 and O carries only the bit-29 extra;
  // otherwise it goes in O and, with bit 0, in o as well.
  AppendOffset(block, "A1", a1 ? horizontal : 0);
  AppendOffset(block, "A5", 0 - p.LAMINATION_Horizontal * 4);
  AppendOffset(block, "O", (a1 ? 0 : horizontal) + (Bit(cap, 29) && Bit(p.DEVICE_PrintFlags, 29) ? 60 : 0));
  AppendOffset(block, "o", !a1 && Bit(cap, 0) ? horizontal : 0);
  return WriteBlock(dev, block.bytes, static_cast<DWORD>(block.length));
}

BOOL WriteRibbon(PrinterDevice* dev, const RibbonCodes& codes) {
  const BYTE command[] = {ESC, NUL, STX, 'J', codes.ribbon, codes.resin};
  return WriteBlock(dev, command, sizeof command);
}

BOOL WriteFlip(PrinterDevice* dev) { return WriteCommandBlock(dev, 'F'); }

// Panel code: ribbon 8 has its own; the others count up from the side's base.
BOOL PanelCode(const PrinterDevice* dev, int side, int panel, char* code) {
  const LONG ribbon = Priv(dev).DEVICE_Ribbon;
  // Ribbon 8 uses 5 for the first panel and 4 for any other; ribbons 0..7 add the panel index to
  // the side's base code.
  if (ribbon == 8) {
    *code = panel == 0 ? '5' : '4';
  } else if (ribbon >= 0 && ribbon <= 7) {
    *code = static_cast<char>(st::PanelCodeBase(Dm(dev), Priv(dev), side) + panel);
  } else {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  return TRUE;
}

BOOL WritePanel(PrinterDevice* dev, int side, int panel, ChunkedStream* stream) {
  const auto& p = Priv(dev);
  char code;
  if (!PanelCode(dev, side, panel, &code)) return FALSE;
  // Back-side panels read the back row of leading blanks; every other side reads the front row.
  const LONG leading = dev->line.leadingBlank[side == st::kSideBack ? kBack : kFront][panel];
  LONG half = 0;
  if (st::IsHalfLengthPanel(p, side, panel)) {
    // The dye of a half panel is 1.34 inch long.
    LONG t = Dm(dev).dmYResolution * 134 / 100 + leading + dev->printablePx.top - dev->printablePx.bottom;
    half = t < 0 ? 2 * t : 0;
  }
  return WritePanelBlock(dev, code, st::PanelHeat(Dm(dev), p, side, panel), (leading - p.CALIBRATE_Horizontal) * 2,
                         half, stream);
}

BOOL WritePrintPanels(PrinterDevice* dev, int side) {
  const auto& dm = Dm(dev);
  const auto& p = Priv(dev);
  const LONG count = st::PanelCount(dm, p, st::kKindPrint | st::kKindExtra, side, 0);
  // Back panels are numbered after every front panel, so the back side's first stream index equals
  // the front's panel count.
  const LONG first = side == st::kSideBack ? st::PanelCount(dm, p, st::kKindAll, st::kSideFront, 0) : 0;
  if (count < 0 || first < 0 || count > kMaxPanels) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  for (LONG i = 0; i < count; ++i) {
    // DisablePrint ends the side early but still counts as success.
    if (DisablePrint(dev)) break;
    ChunkedStream* stream = PanelStream(dev, first + i);
    if (!stream) return FALSE;
    if (ChunkedStreamLength(stream) == 0) continue;
    if (!WritePanel(dev, side, static_cast<int>(i), stream)) return FALSE;
  }
  return TRUE;
}

BOOL WriteCopy(PrinterDevice* dev, const RibbonCodes& codes) {
  const auto& p = Priv(dev);
  bool encodeOnly = false;
  if (!WriteDataCommand(dev) || !WriteCardStart(dev) || !WriteMagneticSequence(dev, &encodeOnly)) return FALSE;
  // An encode-only copy has no offsets, ribbon or panels.
  if (encodeOnly) return TRUE;
  if (!WriteOffsets(dev) || !WriteRibbon(dev, codes)) return FALSE;
  if (BacksideOnly(dev) && !WriteFlip(dev)) return FALSE;
  if (st::Get(p, st::INTERNAL_BackOnFrontAllowed) && st::Get(p, st::DEVICE_BackOnFront) && !WriteFlip(dev))
    return FALSE;
  const bool twoSided = IsTwoSidedJob(dev);
  if (!WritePrintPanels(dev, st::kSideFront) || !WriteOverlayStep(dev, 0) || !WriteLaminationOverlayStep(dev, 0))
    return FALSE;
  if (twoSided) {
    if (!WriteFlip(dev) || !WritePrintPanels(dev, st::kSideBack) || !WriteOverlayStep(dev, 1) ||
        !WriteLaminationOverlayStep(dev, 1))
      return FALSE;
  }
  // The last lamination step is 2 for one side and 3 after a back side.
  if (!WriteLaminationOverlayStep(dev, twoSided ? 3 : 2)) return FALSE;
  // The j command is sent only when capability bit 25 is clear.
  if (!Bit(p.DEVICE_CapabilityMask, 25) && !WriteCommandBlock(dev, 'j')) return FALSE;
  return TRUE;
}

}  // namespace

BOOL WritePanelBlock(PrinterDevice* dev, char code, LONG heat, LONG offset, LONG half, ChunkedStream* stream) {
  char header[64];
  int n = std::snprintf(header, sizeof header, "%c%c%cC%c,%ld,%ld,%ld;", ESC, NUL, STX, code, static_cast<long>(heat),
                        static_cast<long>(offset), static_cast<long>(half));
  const BYTE end[] = {ESC, NUL, STX, 'c'};
  // The announced length covers the header, the panel data and the four end bytes.
  const DWORD length = static_cast<DWORD>(n) + ChunkedStreamLength(stream) + sizeof end;
  return WriteBlockHeader(dev, length) && WriteRaw(dev, header, n) && WriteStream(dev, stream) &&
         WriteRaw(dev, end, sizeof end);
}

BOOL WriteCardIfComplete(PrinterDevice* dev) {
  // Page counters 0, 2 and 4 of a two-sided job are fronts and write nothing; the odd page after
  // each one writes the whole card.
  if (IsTwoSidedJob(dev) && !(dev->PageCounter & 1)) return TRUE;
  RibbonCodes codes;
  if (!RibbonCommandCodes(dev, &codes)) return FALSE;
  // Encoded before the first byte: a track that cannot be encoded writes no card.
  if (HasMagEncoder(dev) && !EncodeMagneticBlock(dev)) return FALSE;
  if (dev->PageCounter == 0) {
    const BYTE preamble[kPreambleSize] = {};
    if (!WriteBlock(dev, preamble, sizeof preamble)) return FALSE;
  }
  // Every copy repeats the full command sequence; a dmCopies of 0 or less writes none.
  for (int copy = 0; copy < Dm(dev).dmCopies; ++copy)
    if (!WriteCopy(dev, codes)) return FALSE;
  return TRUE;
}

}  // namespace t65::render
