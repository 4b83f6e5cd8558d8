/*
 * Colour matching for packed pixels, where bytes 0, 1 and 2 hold the inverse of cyan, magenta and
 * yellow density and byte 3 holds the resin value. For algebraic mode, BuildSeparationTable
 * combines the ribbon's record and the tone curve from driver resources with the user's image
 * levels into per-channel lookup blocks, and AlgebraicPixel corrects each pixel from them. Monitor
 * mode uses fixed weights instead. MatchColours picks the mode on each call and otherwise falls
 * back to a plain copy.
 */
#include "render/colour_table.h"

#include <algorithm>
#include <cstring>

namespace t65::render {

namespace {

constexpr int kChannels = 4;  // Y, M, C, K
constexpr int kToneCurveBytes = 256 * 2;
constexpr LONG kAlgebraic = 1;
constexpr LONG kMonitor = 2;

// Little-endian signed 16-bit value.
SHORT ReadShort(const BYTE* p) { return static_cast<SHORT>(p[0] | (p[1] << 8)); }

// The user's image levels apply only within -50..50; 255 keeps the ribbon's.
bool InRange(SHORT v) { return v >= -50 && v <= 50; }

struct RibbonRecord {
  int gain[kChannels];
  int curve[kChannels];
  int balance[kChannels];
};

BOOL FindRibbonRecord(HANDLE module, LONG ribbon, RibbonRecord* record) {
  ULONG size = 0;
  const auto* bytes = static_cast<const BYTE*>(EngFindResource(module, kRibbonRecordsId, kDriverDataType, &size));
  // Records have a fixed size, and the first whose leading value equals the ribbon wins; a missing
  // resource or no match gives FALSE.
  for (ULONG at = 0; bytes && at + kRibbonRecordSize <= size; at += kRibbonRecordSize) {
    const BYTE* r = bytes + at;
    if (ReadShort(r) != ribbon) continue;
    for (int ch = 0; ch < kChannels; ++ch) {
      // After the ribbon value come four gains, four curve values and four balances, at bytes 2,
      // 10 and 18.
      record->gain[ch] = ReadShort(r + 2 + 2 * ch);
      record->curve[ch] = ReadShort(r + 10 + 2 * ch);
      record->balance[ch] = ReadShort(r + 18 + 2 * ch);
    }
    return TRUE;
  }
  return FALSE;
}

void ApplyImageLevels(const settings::PrivateDevmode& p, RibbonRecord& r) {
  if (InRange(p.IMAGE_Contrast))
    for (int ch = kSeparationY; ch <= kSeparationC; ++ch) r.gain[ch] = p.IMAGE_Contrast - r.curve[ch] + 128;
  if (InRange(p.IMAGE_Gamma))
    for (int ch = kSeparationY; ch <= kSeparationC; ++ch) {
      r.curve[ch] += p.IMAGE_Gamma;
      r.gain[ch] -= p.IMAGE_Gamma;
    }
  // Balance is stored as 50 minus the level, so a level of 0 gives 50.
  if (InRange(p.IMAGE_YellowBalance)) r.balance[kSeparationY] = 50 - p.IMAGE_YellowBalance;
  if (InRange(p.IMAGE_MagentaBalance)) r.balance[kSeparationM] = 50 - p.IMAGE_MagentaBalance;
  if (InRange(p.IMAGE_CyanBalance)) r.balance[kSeparationC] = 50 - p.IMAGE_CyanBalance;
}

// 0..255 from a correction sum kept at 7 fraction bits.
BYTE Density(LONG v) { return v < 0 ? 0 : v >= 32768 ? 255 : static_cast<BYTE>(v >> 7); }

BYTE Channel(DWORD pixel, int byte) { return static_cast<BYTE>(pixel >> (8 * byte)); }

DWORD Pack(BYTE resin, BYTE y, BYTE m, BYTE c) {
  return (static_cast<DWORD>(resin) << 24) | (static_cast<DWORD>(255 - y) << 16) | (static_cast<DWORD>(255 - m) << 8) |
         static_cast<DWORD>(255 - c);
}

// The test ignores byte 3, so a white pixel keeps its resin value.
bool IsWhite(DWORD pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

// Applies `correct` to every pixel, converting runs of equal pixels once.
template <typename Correct>
void CorrectRuns(const DWORD* in, DWORD* out, int count, Correct correct) {
  DWORD last = 0, result = 0;
  bool have = false;
  for (int j = 0; j < count; ++j) {
    const DWORD px = in[j];
    // Each input is read before its output is written, so in and out may be the same array.
    if (!have || px != last) {
      last = px;
      result = correct(px);
      have = true;
    }
    out[j] = result;
  }
}

}  // namespace

BOOL BuildSeparationTable(const PrinterDevice* dev, SeparationTableData* table) {
  RibbonRecord r;
  ULONG curveSize = 0;
  const auto* curve =
      static_cast<const BYTE*>(EngFindResource(dev->driverModule, kToneCurveId, kDriverDataType, &curveSize));
  if (!FindRibbonRecord(dev->driverModule, Priv(dev).DEVICE_Ribbon, &r) || !curve || curveSize < kToneCurveBytes) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  ApplyImageLevels(Priv(dev), r);
  // Entries wrap at 16 bits, as the table stores them.
  for (int ch = 0; ch < kChannels; ++ch) {
    SeparationBlock& block = table->channel[ch];
    for (int i = 0; i < 256; ++i) {
      // Each tone-curve entry is a little-endian 16-bit value.
      const int t = static_cast<WORD>(curve[2 * i] | (curve[2 * i + 1] << 8));
      block.a[i] = static_cast<WORD>(i * r.gain[ch]);
      block.d[i] = static_cast<SHORT>(r.balance[ch] * t);
      // K's curve term scales with t times t+1 over 256 instead of with t alone.
      block.b[i] = static_cast<SHORT>(ch == kSeparationK ? (r.curve[ch] * (t + 1) * t) >> 8 : r.curve[ch] * t);
    }
  }
  return TRUE;
}

DWORD AlgebraicPixel(const SeparationTableData& table, DWORD pixel) {
  if (IsWhite(pixel)) return pixel;
  const BYTE c = 255 - Channel(pixel, 0), m = 255 - Channel(pixel, 1), y = 255 - Channel(pixel, 2);
  // The balance lookup subtracts the shared part k, and k is the smallest of the three, so v - k
  // stays within 0..v.
  const BYTE k = std::min({c, m, y});
  auto correct = [&](int ch, BYTE v) {
    const SeparationBlock& b = table.channel[ch];
    return Density(static_cast<LONG>(b.a[v]) + b.b[v] - b.d[v - k]);
  };
  BYTE resin = Channel(pixel, 3);
  // A zero resin byte is filled from the K block at the shared density.
  if (!resin) {
    const SeparationBlock& b = table.channel[kSeparationK];
    resin = Density(static_cast<LONG>(b.a[k]) + b.b[k]);
  }
  return Pack(resin, correct(kSeparationY, y), correct(kSeparationM, m), correct(kSeparationC, c));
}

DWORD MonitorPixel(DWORD pixel) {
  if (IsWhite(pixel)) return pixel;
  const int c = 255 - Channel(pixel, 0), m = 255 - Channel(pixel, 1), y = 255 - Channel(pixel, 2);
  const int k = std::min({c, m, y}), mY = std::min(m, y), cY = std::min(c, y);
  const int y2 = (14 * y + 7 * c + mY - 6 * cY) / 16;
  const int m2 = (60 * m + 8 * k - 4 * mY) / 64;
  const int c2 = (44 * c + 20 * m + 24 * k - 20 * mY - 4 * cY) / 64;
  return Pack(Channel(pixel, 3), static_cast<BYTE>(y2), static_cast<BYTE>(m2), static_cast<BYTE>(c2));
}

void MatchColours(const PrinterDevice* dev, const DWORD* in, DWORD* out, int count) {
  const LONG mode = Priv(dev).DEVICE_ColorMatch;
  const WorkBuffer& wb = dev->buffers[SeparationTable];
  // Algebraic mode needs a large enough separation table; without one it falls through to the
  // copy, as unknown modes do.
  if (mode == kAlgebraic && wb.items && wb.itemSize >= sizeof(SeparationTableData)) {
    const auto& table = *reinterpret_cast<const SeparationTableData*>(wb.items);
    CorrectRuns(in, out, count, [&](DWORD px) { return AlgebraicPixel(table, px); });
  } else if (mode == kMonitor) {
    CorrectRuns(in, out, count, MonitorPixel);
  } else if (in != out) {
    std::memcpy(out, in, static_cast<SIZE_T>(count) * sizeof(DWORD));
  }
}

}  // namespace t65::render
