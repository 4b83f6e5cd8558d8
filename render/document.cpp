/*
 * Drives a device through the document and page sequence using the DocStarted and PageStarted
 * flags, and fails any step called out of order with ERROR_GEN_FAILURE. StartPage fills the
 * surface with white and resets the side's line state. SendPage resets that state again, walks the
 * page unless it is blank, flushes the line records, calls WriteCardIfComplete and advances
 * PageCounter. EndDocument sends a blank back when a two-sided job ends on a front. The Drv
 * callbacks only find the device behind the surface and run these steps inside Guarded.
 */
#include "render/document.h"

#include "render/callbacks.h"
#include "render/card_writer.h"
#include "render/line_bookkeeping.h"
#include "render/memory.h"
#include "render/page_walk.h"
#include "render/side_plan.h"
#include "render/work_buffers.h"

namespace t65::render {

namespace {

BOOL OutOfOrder() {
  SetLastError(ERROR_GEN_FAILURE);
  return FALSE;
}

BOOL StartDoc(PrinterDevice* dev, LPWSTR name) {
  if (dev->flags & DocStarted) return OutOfOrder();
  FreeBlock(dev->documentName);
  dev->documentName = nullptr;
  // A null name leaves documentName null; if the copy fails, StartDoc fails and the document stays
  // unstarted.
  if (name && !(dev->documentName = CopyWideString(name))) return FALSE;
  // CarriedOver keeps PageCounter, and with it the front/back parity, across the start of a
  // document; the flag is used up here.
  if (!(dev->flags & CarriedOver)) dev->PageCounter = 0;
  dev->flags = (dev->flags & ~CarriedOver) | DocStarted;
  return TRUE;
}

void FillWhite(SURFOBJ* pso) {
  auto* top = static_cast<BYTE*>(pso->pvScan0);
  for (LONG y = 0; y < pso->sizlBitmap.cy; ++y) {
    // lDelta is signed, so rows are addressed from pvScan0 with a pointer-sized offset that can
    // also step backwards.
    auto* row = reinterpret_cast<DWORD*>(top + static_cast<LONG_PTR>(y) * pso->lDelta);
    for (LONG x = 0; x < pso->sizlBitmap.cx; ++x) row[x] = 0xFFFFFF;
  }
}

// Empties what the walk of this side produces, so that a page whose sending
// failed is walked afresh when it is sent again.
BOOL RestartSide(PrinterDevice* dev) {
  if (!ResetSideForPage(dev)) return FALSE;
  PlanSide(dev);
  dev->line.lineCounter = 0;
  // Only the leading blank counts of the side being rendered are cleared; the other side keeps its
  // counts.
  for (LONG& n : dev->line.leadingBlank[IsBackPage(dev) ? kBack : kFront]) n = 0;
  return TRUE;
}

}  // namespace

BOOL StartPage(PrinterDevice* dev, SURFOBJ* pso) {
  if (dev->flags & PageStarted) return OutOfOrder();
  FillWhite(pso);
  if (!RestartSide(dev)) return FALSE;
  ResetCardTextsForPage(dev);
  dev->flags |= PageStarted;
  return TRUE;
}

BOOL SendPage(PrinterDevice* dev, SURFOBJ* pso) {
  if (!(dev->flags & PageStarted)) return OutOfOrder();
  // The reset is repeated at send time so that a SendPage retried after a failure walks the page
  // from scratch.
  if (!RestartSide(dev)) return FALSE;
  // BlankPage skips only the walk; the records are still flushed and the card is still written.
  if (!(dev->flags & BlankPage) && !WalkPage(dev, pso)) return FALSE;
  if (!FlushLineRecords(dev)) return FALSE;
  if (!WriteCardIfComplete(dev)) return FALSE;
  // The counter and the flag change only on success, so a failed send leaves the page open.
  dev->PageCounter += 1;
  dev->flags &= ~PageStarted;
  return TRUE;
}

BOOL EndDocument(PrinterDevice* dev, SURFOBJ* pso) {
  if (!(dev->flags & DocStarted)) return OutOfOrder();
  BOOL written = TRUE;
  if (IsTwoSidedJob(dev) && (dev->PageCounter & 1) && !(dev->flags & CarriedOver)) {
    // The front was sent but its back never came: print the card with a
    // blank back. A failed write is the caller's to know.
    written = StartPage(dev, pso);
    if (written) {
      dev->flags |= BlankPage;
      written = SendPage(dev, pso);
      dev->flags &= ~BlankPage;
    }
  }
  // The error from a failed page is saved and restored around the cleanup so that the caller still
  // sees it.
  DWORD error = GetLastError();
  FreeBlock(dev->documentName);
  dev->documentName = nullptr;
  dev->flags &= ~DocStarted;
  SetLastError(error);
  return written;
}

BOOL DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    PrinterDevice* dev = DeviceOfSurface(pso);
    return dev ? StartDoc(dev, pwszDocName) : FALSE;
  });
}

BOOL DrvStartPage(SURFOBJ* pso) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    PrinterDevice* dev = DeviceOfSurface(pso);
    return dev ? StartPage(dev, pso) : FALSE;
  });
}

BOOL DrvSendPage(SURFOBJ* pso) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    PrinterDevice* dev = DeviceOfSurface(pso);
    return dev ? SendPage(dev, pso) : FALSE;
  });
}

BOOL DrvEndDoc(SURFOBJ* pso, FLONG) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    PrinterDevice* dev = DeviceOfSurface(pso);
    return dev ? EndDocument(dev, pso) : FALSE;
  });
}

BOOL DrvStartBanding(SURFOBJ*, POINTL*) { return TRUE; }
BOOL DrvNextBand(SURFOBJ*, POINTL*) { return TRUE; }

}  // namespace t65::render
