// The off-screen picture of a page's picture control and the pictures pages
// draw into it.
#include "ui/pages/preview_buffer.h"

#include <cstring>
#include <string>

#include "ui/core/exports.h"
#include "win/kernel.h"

namespace t65::ui {

namespace {

// Copied into each buffer when it is made and compared by IsValidBuffer; Unmake zeroes it along
// with the rest of the record.
constexpr char kTag[4] = {'D', 'G', 'B', 'O'};

// Undoes whatever CreatePreviewBuffer made so far.
void Unmake(PreviewBuffer* b) {
  // The original bitmap and brush go back into the DC before DeleteDC, so the buffer's own brush
  // and bitmap are no longer selected into any DC when they are deleted below.
  if (b->dc) {
    if (b->previousBrush) SelectObject(b->dc, b->previousBrush);
    if (b->previousBitmap) SelectObject(b->dc, b->previousBitmap);
    DeleteDC(b->dc);
  }
  if (b->brush) DeleteObject(b->brush);
  if (b->bitmap) DeleteObject(b->bitmap);
  // The record lives inside this block, so its handle is saved before the record is cleared, and
  // the block is unlocked and freed last; `b` must not be used after this function.
  HGLOBAL memory = b->memory;
  std::memset(b, 0, sizeof *b);  // a stale pointer fails the check
  GlobalUnlock(memory);
  GlobalFree(memory);
}

// "<directory of the driver module>\<name>"; empty when the module has no
// path.
std::u16string DriverFile(LPCWSTR name) {
  WCHAR module[MAX_PATH + 1];
  // The call returns the full buffer size (MAX_PATH + 1) when the path is cut short, so any count
  // above MAX_PATH means a truncated path and gives an empty result.
  DWORD n = GetModuleFileNameW(UiModule(), module, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return {};
  std::u16string path(module, n);
  size_t slash = path.rfind(u'\\');
  path.erase(slash == std::u16string::npos ? 0 : slash + 1);
  if (path.empty() || path.back() != u'\\') path += u'\\';
  return path + name;
}

}  // namespace

bool IsValidBuffer(const PreviewBuffer* buffer) {
  // A null pointer, a wrong size or a wrong tag all give false; each public call here checks this
  // before touching the record.
  return buffer && buffer->size == sizeof(PreviewBuffer) && std::memcmp(buffer->tag, kTag, sizeof kTag) == 0;
}

PreviewBuffer* CreatePreviewBuffer(HWND page, int controlId) {
  HWND control = GetDlgItem(page, controlId);
  if (!control) return nullptr;
  // GHND gives zeroed memory, so every handle starts null and `editor` stays null; Unmake relies
  // on this to skip whatever was not made yet.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(PreviewBuffer));
  if (!memory) return nullptr;
  auto* b = static_cast<PreviewBuffer*>(GlobalLock(memory));
  if (!b) {
    GlobalFree(memory);
    return nullptr;
  }
  // Size, tag and memory are filled before any GDI object is made, so Unmake can undo a failure at
  // any later step.
  b->size = sizeof(PreviewBuffer);
  std::memcpy(b->tag, kTag, sizeof kTag);
  b->memory = memory;
  b->page = page;
  b->controlId = controlId;
  b->control = control;
  // The bitmap keeps the client size of this moment; for a client of {0,0,120,80} it is 120 by 80
  // pixels.
  GetClientRect(control, &b->client);
  // The control's DC is needed only to make a compatible DC and bitmap, and is released at once.
  HDC screen = GetDC(control);
  if (screen) {
    b->dc = CreateCompatibleDC(screen);
    b->bitmap = CreateCompatibleBitmap(screen, b->client.right - b->client.left, b->client.bottom - b->client.top);
    ReleaseDC(control, screen);
  }
  b->brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // This also covers a failed GetDC, which leaves both the DC and the bitmap null.
  if (!b->dc || !b->bitmap || !b->brush) {
    Unmake(b);
    return nullptr;
  }
  // The objects that were selected before are kept so that Unmake can put them back.
  b->previousBitmap = SelectObject(b->dc, b->bitmap);
  b->previousBrush = SelectObject(b->dc, b->brush);
  if (!b->previousBitmap || !b->previousBrush) {
    Unmake(b);
    return nullptr;
  }
  // PATCOPY paints the whole bitmap with the selected brush, so the buffer starts in the button
  // face colour.
  PatBlt(b->dc, 0, 0, b->client.right - b->client.left, b->client.bottom - b->client.top, PATCOPY);
  return b;
}

void ReleasePreviewBuffer(PreviewBuffer* buffer) {
  if (IsValidBuffer(buffer)) Unmake(buffer);
}

void ShowPreviewBuffer(const PreviewBuffer* buffer) {
  if (!IsValidBuffer(buffer)) return;
  // Invalidating with erase and then calling UpdateWindow makes the control paint itself now, so
  // the copy below lands on top of that paint rather than under it.
  InvalidateRect(buffer->control, nullptr, TRUE);
  UpdateWindow(buffer->control);
  HDC dc = GetDC(buffer->control);
  if (!dc) return;
  BitBlt(dc, 0, 0, buffer->client.right - buffer->client.left, buffer->client.bottom - buffer->client.top, buffer->dc,
         0, 0, SRCCOPY);
  ReleaseDC(buffer->control, dc);
}

HBITMAP LoadPicture(LPCWSTR fileNameOrId, int fallbackId) {
  WCHAR name[MAX_PATH + 1] = {};
  if (IS_INTRESOURCE(fileNameOrId)) {
    // If the string cannot be loaded, the name stays empty and only the fallback resource is
    // tried.
    if (LoadStringW(UiModule(), LOWORD(reinterpret_cast<ULONG_PTR>(fileNameOrId)), name, MAX_PATH + 1) <= 0)
      name[0] = 0;
  } else if (fileNameOrId && lstrlenW(fileNameOrId) <= MAX_PATH) {
    // Names longer than MAX_PATH are never copied, so such names also go straight to the fallback.
    lstrcpyW(name, fileNameOrId);
  }
  if (name[0]) {
    std::u16string path = DriverFile(name);
    // With LR_LOADFROMFILE and sizes of 0, the file loads at its own size; if it fails to load,
    // the fallback is used.
    if (!path.empty()) {
      if (auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)))
        return bitmap;
    }
  }
  // This may also return null; the caller owns and deletes whatever bitmap comes back.
  return static_cast<HBITMAP>(
      LoadImageW(UiModule(), MAKEINTRESOURCEW(fallbackId), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

BOOL StretchTransparent(const PreviewBuffer* buffer, HBITMAP bitmap, COLORREF transparent, int x, int y, int width,
                        int height, int sourceX, int sourceY, int sourceWidth, int sourceHeight) {
  if (!IsValidBuffer(buffer) || !bitmap) return FALSE;
  // A temporary DC compatible with the buffer's DC holds `bitmap` as the source of the transparent
  // copy.
  HDC source = CreateCompatibleDC(buffer->dc);
  if (!source) return FALSE;
  HGDIOBJ previous = SelectObject(source, bitmap);
  // If selecting the bitmap fails, nothing is drawn and the result is FALSE.
  BOOL ok = previous && TransparentBlt(buffer->dc, x, y, width, height, source, sourceX, sourceY, sourceWidth,
                                       sourceHeight, transparent);
  // The bitmap is unselected before the DC is deleted, because the caller still owns it and
  // deletes it later.
  if (previous) SelectObject(source, previous);
  DeleteDC(source);
  return ok;
}

}  // namespace t65::ui
