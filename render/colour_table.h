// Colour matching of printhead lines: the separation table built from the
// driver's ribbon records and tone curve with the user's image adjustments,
// and the two corrections that turn drawn colours into ribbon densities.
#pragma once
#include "render/device.h"

namespace t65::render {

// Type and names of the driver's own data resources.
constexpr int kDriverDataType = 257;
constexpr int kRibbonRecordsId = 600;
constexpr int kToneCurveId = 700;

constexpr int kRibbonRecordSize = 26;  // 13 signed 16-bit values

// Four channel blocks (Y, M, C, K), each A (unsigned), B and D (signed) of
// 256 entries.
constexpr int kSeparationY = 0;
constexpr int kSeparationM = 1;
constexpr int kSeparationC = 2;
constexpr int kSeparationK = 3;
struct SeparationBlock {
  WORD a[256];
  SHORT b[256];
  SHORT d[256];
};
struct SeparationTableData {
  SeparationBlock channel[4];
};
static_assert(sizeof(SeparationTableData) == 6144);

// FALSE with ERROR_INVALID_DATA when a resource is missing or no record
// names the device's ribbon.
BOOL BuildSeparationTable(const PrinterDevice* dev, SeparationTableData* table);

// Pixels of the line corrected into `out` (which may be `in`) by the
// device's colour matching; without one they are copied unchanged.
void MatchColours(const PrinterDevice* dev, const DWORD* in, DWORD* out, int count);

// The two corrections of one pixel; white is never altered.
DWORD AlgebraicPixel(const SeparationTableData& table, DWORD pixel);
DWORD MonitorPixel(DWORD pixel);

}  // namespace t65::render
