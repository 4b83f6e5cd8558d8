/*
 * Splits one printhead line into panel line records following the side plan's method. It checks
 * the plan, the panel count and the line length, starts every panel's record, and finds the
 * history and dither buffers. Colour and dye-only lines are colour-matched into the line buffer.
 * Colour lines then get resin-black extraction and the plan's colour halftone. Dye-black and resin
 * lines use the grey tables. Every failed check sets ERROR_INVALID_DATA.
 */
#include "render/separate.h"

#include "render/colour_table.h"
#include "render/halftone.h"
#include "render/line_record.h"
#include "render/resin_extract.h"
#include "render/resin_halftone.h"
#include "render/tables.h"
#include "render/work_buffers.h"

namespace t65::render {

namespace {

constexpr int kKPanel = 3;

using Method = SeparationMethod;

// Colour needs 4 panels, DyeOnly 3, and any other method 1.
LONG PanelsNeeded(Method method) {
  switch (method) {
    case Method::Colour:
      return 4;
    case Method::DyeOnly:
      return 3;
    default:
      return 1;
  }
}

bool HasDye(Method method) { return method != Method::Resin; }

template <typename T>
T* Items(PrinterDevice* dev, WorkBufferId id, DWORD minCount, DWORD minSize) {
  WorkBuffer& wb = Buffer(dev, id);
  // A missing or undersized buffer yields null, which callers treat as invalid data.
  return wb.items && wb.count >= minCount && wb.itemSize >= minSize ? reinterpret_cast<T*>(wb.items) : nullptr;
}

BOOL Invalid() {
  SetLastError(ERROR_INVALID_DATA);
  return FALSE;
}

}  // namespace

BOOL SeparateLine(PrinterDevice* dev, const DWORD* pixels, int count, int headOffset, LONG line) {
  const SidePlan& plan = dev->plan;
  const LONG panels = plan.panels;
  const Method method = plan.method;
  if (!plan.printable) {
    // The K length is zeroed before failing on a side that is not printable.
    dev->line.currentLength[kKPanel] = 0;
    return Invalid();
  }
  if (panels < PanelsNeeded(method) || panels > kMaxPanels || count <= 0 || count > kLineImageMax) return Invalid();
  LineState& state = dev->line;
  for (LONG i = 0; i < panels; ++i) {
    if (!state.current[i]) return Invalid();
    StartLineRecord(state.current[i]);
    state.currentLength[i] = kLineRecordSize;
  }

  // History rows: one per panel, the smoothing row last.
  WorkBuffer& history = Buffer(dev, PanelHistory);
  // One history row per panel, plus a smoothing row for dye methods: Colour needs 5 rows, Resin 1.
  const DWORD rows = static_cast<DWORD>(PanelsNeeded(method)) + (HasDye(method) ? 1 : 0);
  if (!Items<BYTE>(dev, PanelHistory, rows, kHistoryRowSize)) return Invalid();
  HalftoneLine ht{pixels,
                  count,
                  headOffset,
                  line,
                  state.current,
                  history.items,
                  HasDye(method) ? Item<BYTE>(history, history.count - 1) : nullptr};
  const BYTE* dither = Items<BYTE>(dev, DitherTables, 1, kDitherTablesSize);
  // Grey tables are needed only by the dye-black and resin paths, so their absence is checked
  // there.
  const WORD* grey = Items<WORD>(dev, GreyTables, 1, kGreyTablesSize);
  if (!dither) return Invalid();

  const auto& p = Priv(dev);
  if (method == Method::Colour || method == Method::DyeOnly) {
    // Colours are matched in a copy: the surface keeps what was drawn.
    DWORD* work = Items<DWORD>(dev, LineBuffer, 1, kLineImageMax * sizeof(DWORD));
    if (!work) return Invalid();
    MatchColours(dev, pixels, work, count);
    ht.pixels = work;
    if (method == Method::DyeOnly) {
      DyeOnlyHalftone(ht, dither);
      return TRUE;
    }
    ExtractAllBlack(dev, work, count, line);
    // A K line without resin carries no pre-heat: a K panel that prints
    // nothing stays blank and is not sent.
    if (!plan.colourHalftone(ht, dither)) StartLineRecord(state.current[kKPanel]);
    return TRUE;
  }
  if (!grey) return Invalid();
  if (method == Method::DyeBlack) {
    DyeBlackHalftone(ht, dither, grey);
    return TRUE;
  }
  ResinChoice choice;
  // A DEVICE_Dither value of 1 selects error diffusion.
  const bool photos = p.DEVICE_Dither == 1;
  SHORT* photoRows = photos ? Items<SHORT>(dev, PhotoDitherState, 2, kPhotoRowSize) : nullptr;
  if (!ChooseResinHalftone(p.DEVICE_Ribbon, photos, &choice) || (photos && !photoRows)) return Invalid();
  // With a dye ribbon the threshold matrix follows the multilevel tables in the dither buffer.
  const BYTE* threshold = plan.dyeRibbon ? dither + kMultilevelSize : dither;
  // The resin side of a colour ribbon follows the same rule as its K panel.
  if (!ResinHalftone(ht, choice, threshold, grey, photoRows) && plan.colourRibbon) StartLineRecord(state.current[0]);
  return TRUE;
}

}  // namespace t65::render
