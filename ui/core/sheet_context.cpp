// Sheet contexts: made on a private heap that takes everything the sheet
// allocates, and destroyed with it.
#include "ui/core/sheet_context.h"

#include <cstring>
#include <vector>

#include "win/kernel.h"
#include "win/winddiui.h"
#include "win/winspool.h"

namespace t65::ui {

namespace {

// Initial size of the private heap; a maximum of 0 lets it grow.
constexpr SIZE_T kInitialHeap = 8192;

// The driver's help file (DRIVER_INFO_3.pHelpFile), copied onto the heap.
WCHAR* ReadHelpFile(SheetContext* c) {
  DWORD needed = 0;
  // The sizing call must fail with ERROR_INSUFFICIENT_BUFFER; otherwise the driver info cannot be
  // read and the help file stays null.
  if (GetPrinterDriverW(c->printer, nullptr, 3, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return nullptr;
  std::vector<BYTE> info(needed);
  if (!GetPrinterDriverW(c->printer, nullptr, 3, info.data(), needed, &needed)) return nullptr;
  LPCWSTR help = reinterpret_cast<const DRIVER_INFO_3W*>(info.data())->pHelpFile;
  if (!help) return nullptr;
  size_t n = std::char_traits<char16_t>::length(help) + 1;
  auto* copy = static_cast<WCHAR*>(ContextAlloc(c, n * sizeof(WCHAR)));
  if (copy) std::memcpy(copy, help, n * sizeof(WCHAR));
  return copy;
}

}  // namespace

void* ContextAlloc(SheetContext* context, SIZE_T bytes) { return HeapAlloc(context->heap, HEAP_ZERO_MEMORY, bytes); }

SheetContext* CreateSheetContext(HANDLE printer, LPCWSTR deviceName, const DEVMODEW* input) {
  HANDLE heap = HeapCreate(0, kInitialHeap, 0);
  if (!heap) return nullptr;
  auto* c = static_cast<SheetContext*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(SheetContext)));
  if (!c) {
    HeapDestroy(heap);
    return nullptr;
  }
  // Both self references make IsValidContext accept the context; everything else starts zeroed.
  c->self = c;
  c->selfEnd = c;
  c->heap = heap;
  c->printer = printer;
  // Points into the record, so it names whatever device DocumentPropertiesCore writes there.
  c->deviceName = c->record.dm.dmDeviceName;
  c->helpFile = ReadHelpFile(c);
  // DM_COPY alone yields the printer's defaults; with an input record, DM_MODIFY merges it in.
  DWORD mode = input ? DM_COPY | DM_MODIFY : DM_COPY;
  if (DocumentPropertiesCore(nullptr, printer, deviceName, &c->record.dm, input, mode) != 1) {
    DWORD error = GetLastError();
    // The context and the help copy go with the heap; the error is kept for the caller.
    HeapDestroy(heap);
    SetLastError(error);
    return nullptr;
  }
  return c;
}

void DestroySheetContext(SheetContext* context) {
  if (!IsValidContext(context)) return;
  // The heap handle is read first because the context itself lives in that heap.
  HANDLE heap = context->heap;
  context->self = context->selfEnd = nullptr;
  HeapDestroy(heap);
}

}  // namespace t65::ui
