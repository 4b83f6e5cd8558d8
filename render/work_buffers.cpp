/*
 * Owns the per-device work buffers, one slot per WorkBufferId. For each slot, kKinds gives the
 * item size, the item count derived from the ribbon's panel counts, an optional per-item
 * initialiser and an optional release. CreateWorkBuffer allocates count times size bytes in one
 * block and runs the initialiser on every item; DestroyWorkBuffer releases each item and frees the
 * block. A size or count of -1, meaning a panel count could not be worked out, fails creation,
 * while 0 leaves the slot empty. The per-page reset functions clear streams, dither state, history
 * and card texts, and CommandText grows on demand up to the data command's limit.
 */
#include "render/work_buffers.h"

#include <algorithm>
#include <cstring>

#include "render/colour_table.h"
#include "render/job_output.h"
#include "render/line_record.h"
#include "render/memory.h"
#include "render/tables.h"
#include "settings/fields.h"
#include "settings/panels.h"

namespace t65::render {

namespace st = t65::settings;

namespace {

// Page 0 is passed, so these counts describe the layout of the ribbon rather than one page.
LONG Panels(const PrinterDevice* dev, DWORD kinds, int sides) {
  return st::PanelCount(Dm(dev), Priv(dev), kinds, sides, 0);
}
// -1 when either side's count is unknown.
LONG LargerOfSides(const PrinterDevice* dev, DWORD kinds) {
  LONG front = Panels(dev, kinds, st::kSideFront), back = Panels(dev, kinds, st::kSideBack);
  return front < 0 || back < 0 ? -1 : std::max(front, back);
}
// Keeps -1 for unknown: 4 panels give 8 records, and -1 gives -1.
LONG Times(LONG count, LONG factor) { return count < 0 ? -1 : count * factor; }

// Each panel stream item is made into an empty ChunkedStream in place inside the block; FreeStream
// is its matching release.
BOOL InitStream(PrinterDevice*, BYTE* item, DWORD size) { return ChunkedStreamCreate(item, size, u"", 0, nullptr); }
void FreeStream(BYTE* item) { ChunkedStreamFree(reinterpret_cast<ChunkedStream*>(item)); }

BOOL InitLineRecord(PrinterDevice*, BYTE* item, DWORD) {
  StartLineRecord(item);
  return TRUE;
}
BOOL InitGreyTables(PrinterDevice*, BYTE* item, DWORD) {
  BuildGreyTables(reinterpret_cast<WORD*>(item));
  return TRUE;
}
BOOL InitDitherTables(PrinterDevice* dev, BYTE* item, DWORD) {
  // A negative, unknown count counts as no panels of that kind, which decides the block layout in
  // BuildDitherTables.
  const LONG dye = Panels(dev, st::kKindDye, st::kSideBoth), resin = Panels(dev, st::kKindResin, st::kSideBoth);
  BuildDitherTables(item, dye > 0, resin > 0);
  return TRUE;
}
BOOL InitSeparationTable(PrinterDevice* dev, BYTE* item, DWORD) {
  return BuildSeparationTable(dev, reinterpret_cast<SeparationTableData*>(item));
}

// size and count may return -1 for unknown or 0 for none; init returning FALSE stops creation.
struct Kind {
  LONG (*size)(const PrinterDevice*);
  LONG (*count)(const PrinterDevice*);
  BOOL (*init)(PrinterDevice*, BYTE* item, DWORD size);  // null: stays zero
  void (*release)(BYTE* item);                           // null: nothing to free
};

constexpr LONG kStreamItem = sizeof(ChunkedStream);

// Indexed by WorkBufferId.
const Kind kKinds[kWorkBufferCount] = {
    // LineBuffer: allocated always, which every walk direction can use.
    {[](const PrinterDevice*) -> LONG { return kLineImageMax * 4; }, [](const PrinterDevice*) -> LONG { return 1; },
     nullptr, nullptr},
    // PanelLineSet: a current and a pending record for every panel.
    {[](const PrinterDevice*) -> LONG { return kLineRecordSize; },
     [](const PrinterDevice* d) { return Times(LargerOfSides(d, 193), 2); }, InitLineRecord, nullptr},
    // PanelStreams
    {[](const PrinterDevice*) { return kStreamItem; },
     [](const PrinterDevice* d) { return Panels(d, st::kKindAll, st::kSideBoth); }, InitStream, FreeStream},
    // DitherTables
    {[](const PrinterDevice*) -> LONG { return kDitherTablesSize; }, [](const PrinterDevice*) -> LONG { return 1; },
     InitDitherTables, nullptr},
    // PhotoDitherState
    {[](const PrinterDevice*) -> LONG { return 1352; },
     [](const PrinterDevice* d) -> LONG {
       // An unknown resin count fails creation rather than guessing.
       LONG resin = Panels(d, st::kKindResin, st::kSideBoth);
       if (resin < 0) return -1;
       return Priv(d).DEVICE_Dither == 1 && resin > 0 ? 2 : 0;
     },
     nullptr, nullptr},
    // SeparationTable
    {[](const PrinterDevice*) -> LONG { return sizeof(SeparationTableData); },
     [](const PrinterDevice*) -> LONG { return 1; }, InitSeparationTable, nullptr},
    // PanelHistory: one row per print panel, plus the smoothing scratch row
    // when the ribbon has dye panels.
    {[](const PrinterDevice*) -> LONG { return 686; },
     [](const PrinterDevice* d) -> LONG {
       // The extra row is present only when dye panels exist; an unknown count of either kind
       // yields -1.
       LONG rows = LargerOfSides(d, 65), dye = Panels(d, st::kKindDye, st::kSideBoth);
       if (rows < 0 || dye < 0) return -1;
       return rows + (dye > 0 ? 1 : 0);
     },
     nullptr, nullptr},
    // GreyTables: for sides printed with a single panel.
    {[](const PrinterDevice*) -> LONG { return kGreyTablesSize; },
     [](const PrinterDevice* d) -> LONG {
       LONG front = Panels(d, st::kKindPrint, st::kSideFront), back = Panels(d, st::kKindPrint, st::kSideBack);
       LONG extra = Panels(d, st::kKindExtra, st::kSideFront);
       if (front < 0 || back < 0 || extra < 0) return -1;
       // One table serves every single-panel case, so the count is never more than 1.
       return front == 1 || back == 1 || extra == 1 ? 1 : 0;
     },
     InitGreyTables, nullptr},
    // MagTrackText: three tracks and two scratch areas.
    {[](const PrinterDevice*) -> LONG { return kMagTrackBytes; },
     [](const PrinterDevice* d) -> LONG { return HasMagEncoder(d) ? kMagTracks : 0; }, nullptr, nullptr},
    // CommandText
    {[](const PrinterDevice*) -> LONG { return kCommandTextBytes; }, [](const PrinterDevice*) -> LONG { return 1; },
     nullptr, nullptr},
    // PassThroughStream
    {[](const PrinterDevice*) { return kStreamItem; },
     [](const PrinterDevice* d) -> LONG {
       const auto& p = Priv(d);
       // Made when pass-through is both supported and switched on, or when a magnetic encoder is
       // present.
       bool passThrough = st::Get(p, st::CAPABILITY_PassThrough) && st::Get(p, st::DEVICE_PassThrough);
       return passThrough || HasMagEncoder(d) ? 1 : 0;
     },
     InitStream, FreeStream},
};

void ZeroItems(WorkBuffer& wb) {
  // Clears only count * itemSize bytes and does nothing when no block is held.
  if (wb.items) std::memset(wb.items, 0, static_cast<SIZE_T>(wb.count) * wb.itemSize);
}

}  // namespace

BOOL CreateWorkBuffer(PrinterDevice* dev, WorkBufferId id) {
  const Kind& kind = kKinds[id];
  WorkBuffer& wb = dev->buffers[id];
  const LONG size = kind.size(dev), count = kind.count(dev);
  // A slot that is already filled is reused as it is when the item size matches and it holds at
  // least the items needed. Holding 8 records when 6 are needed passes; needing 10 destroys the
  // slot and fails.
  if (wb.items || wb.count) {
    // Only a card handed over by the previous device may already be here.
    if (!(dev->flags & CarriedOver)) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    if (size != static_cast<LONG>(wb.itemSize) || count > static_cast<LONG>(wb.count)) {
      DestroyWorkBuffer(dev, id);
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    return TRUE;
  }
  if (size == -1 || count == -1) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // A zero count or size leaves the slot empty and still succeeds; the accessors then see no
  // items.
  if (size <= 0 || count <= 0) return TRUE;
  // The product is taken as SIZE_T so a large count does not overflow LONG.
  auto* items = static_cast<BYTE*>(AllocZeroed(static_cast<SIZE_T>(size) * count));
  if (!items) {
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  // Recorded before the initialisers run, because Item addresses items through wb.
  wb = {static_cast<DWORD>(count), static_cast<DWORD>(size), items};
  if (kind.init)
    for (LONG i = 0; i < count; ++i)
      if (!kind.init(dev, Item<BYTE>(wb, i), wb.itemSize)) {
        // Only items 0..i-1 were initialised, so DestroyWorkBuffer releases just those.
        wb.count = static_cast<DWORD>(i);
        return FALSE;
      }
  return TRUE;
}

BOOL DestroyWorkBuffer(PrinterDevice* dev, WorkBufferId id) {
  const Kind& kind = kKinds[id];
  WorkBuffer& wb = dev->buffers[id];
  BOOL ok = TRUE;
  // Items without a block, or items smaller than the kind's size, skip the release step; the block
  // is still freed and the slot cleared.
  if (!wb.items && wb.count) {
    SetLastError(ERROR_INVALID_DATA);
    ok = FALSE;
  } else if (wb.items && wb.itemSize < static_cast<DWORD>(std::max<LONG>(kind.size(dev), 0))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    ok = FALSE;
  } else if (kind.release) {
    for (DWORD i = 0; i < wb.count; ++i) kind.release(Item<BYTE>(wb, i));
  }
  FreeBlock(wb.items);
  wb = {};
  return ok;
}

BOOL CreateWorkBuffers(PrinterDevice* dev) {
  for (int id = 0; id < kWorkBufferCount; ++id)
    if (!CreateWorkBuffer(dev, static_cast<WorkBufferId>(id))) return FALSE;
  return TRUE;
}

BOOL DestroyWorkBuffers(PrinterDevice* dev) {
  BOOL ok = TRUE;
  // Carries on past a failure so every slot is freed; the result reports whether any slot failed.
  for (int id = 0; id < kWorkBufferCount; ++id)
    if (!DestroyWorkBuffer(dev, static_cast<WorkBufferId>(id))) ok = FALSE;
  return ok;
}

ChunkedStream* PanelStream(PrinterDevice* dev, LONG index) {
  WorkBuffer& wb = dev->buffers[PanelStreams];
  // Rejects indexes outside the created items, including the case where no block exists.
  if (index < 0 || static_cast<DWORD>(index) >= wb.count || !wb.items) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return Item<ChunkedStream>(wb, index);
}

ChunkedStream* PassThrough(PrinterDevice* dev) {
  WorkBuffer& wb = dev->buffers[PassThroughStream];
  // Null when the device has no pass-through or encoder stream.
  return wb.count >= 1 && wb.items ? Item<ChunkedStream>(wb, 0) : nullptr;
}

BOOL ResetSideForPage(PrinterDevice* dev) {
  // This side's panel streams; the back's follow the front's.
  LONG front = Panels(dev, st::kKindAll, st::kSideFront), back = Panels(dev, st::kKindAll, st::kSideBack);
  if (front < 0 || back < 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // Front streams occupy indexes 0..front-1 and back streams follow them. With 5 front and 1 back
  // panel, a back page resets only index 5.
  LONG first = IsBackPage(dev) ? front : 0, count = IsBackPage(dev) ? back : front;
  for (LONG i = first; i < first + count; ++i) {
    ChunkedStream* s = PanelStream(dev, i);
    if (!s) return FALSE;
    ChunkedStreamReset(s);
  }
  // Halftone state and heat history start from zero on each page.
  ZeroItems(dev->buffers[PhotoDitherState]);
  ZeroItems(dev->buffers[PanelHistory]);
  // Deal the line records: a current and a pending one per panel.
  WorkBuffer& set = dev->buffers[PanelLineSet];
  LineState& line = dev->line;
  for (DWORD i = 0; i < kMaxPanels; ++i) {
    // Panel i takes items 2i and 2i+1, so 8 items serve panels 0..3. Panels with no complete pair
    // get null records.
    bool has = set.items && 2 * i + 1 < set.count;
    line.current[i] = has ? Item<BYTE>(set, 2 * i) : nullptr;
    line.pending[i] = has ? Item<BYTE>(set, 2 * i + 1) : nullptr;
    line.currentLength[i] = 0;
    line.pendingKind[i] = kPendingNone;
    line.blankRun[i] = 0;
  }
  return TRUE;
}

void ResetCardTextsForPage(PrinterDevice* dev) {
  // A back page adds to what its front collected.
  if (IsBackPage(dev)) return;
  ZeroItems(dev->buffers[MagTrackText]);
  ZeroItems(dev->buffers[CommandText]);
  if (ChunkedStream* s = PassThrough(dev)) ChunkedStreamReset(s);
}

void ResetCommandText(PrinterDevice* dev) { ZeroItems(dev->buffers[CommandText]); }

LPCWSTR CommandTextOf(PrinterDevice* dev) {
  WorkBuffer& wb = dev->buffers[CommandText];
  // Without a command buffer the caller still gets a terminated string to read.
  return wb.items && wb.count ? reinterpret_cast<LPCWSTR>(wb.items) : u"";
}

BOOL AppendCommandText(PrinterDevice* dev, LPCWSTR text, int count) {
  WorkBuffer& wb = dev->buffers[CommandText];
  if (!wb.items || !wb.count || count < 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  DWORD length = 0;
  const DWORD capacity = wb.itemSize / sizeof(WCHAR);
  auto* chars = reinterpret_cast<WCHAR*>(wb.items);
  while (length < capacity && chars[length]) ++length;
  const DWORD newLength = length + static_cast<DWORD>(count);
  // The text travels as UTF-16 with its terminator in a data command.
  if ((newLength + 1) * sizeof(WCHAR) > kDataCommandMax) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Example: with 10 characters present and count 1, newLength is 11 and 24 bytes are needed.
  DWORD needed = (newLength + 1) * sizeof(WCHAR);
  if (needed > wb.itemSize) {
    // Growth rounds up to a whole multiple of kCommandTextBytes, so small appends rarely
    // reallocate.
    DWORD grown = (needed + kCommandTextBytes - 1) / kCommandTextBytes * kCommandTextBytes;
    auto* items = static_cast<BYTE*>(AllocZeroed(grown));
    if (!items) {
      SetLastError(ERROR_OUTOFMEMORY);
      return FALSE;
    }
    // The whole old block is copied, existing text included, before it is freed; wb.count is left
    // as it was.
    std::memcpy(items, wb.items, wb.itemSize);
    FreeBlock(wb.items);
    wb.items = items;
    wb.itemSize = grown;
    chars = reinterpret_cast<WCHAR*>(items);
  }
  // The new units go straight after the existing text, and the terminator is rewritten after them.
  std::memcpy(chars + length, text, count * sizeof(WCHAR));
  chars[newLength] = 0;
  return TRUE;
}

}  // namespace t65::render
