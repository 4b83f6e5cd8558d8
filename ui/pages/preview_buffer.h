// The off-screen picture of a page's picture control: a bitmap of the
// control's size that the page draws into and copies onto the control in one
// piece, and the pictures (files of the driver directory or bitmaps of the
// driver) that pages put into it.
#pragma once
#include "win/types.h"
#include "win/user.h"
#include "win/wingdi.h"

namespace t65::ui {

struct AreaEditor;

struct PreviewBuffer {
  DWORD size;      // sizeof(PreviewBuffer), checked with the tag before every use
  char tag[4];     // "DGBO"
  HGLOBAL memory;  // the block holding this record
  HWND page;
  int controlId;
  HWND control;
  HDC dc;       // memory DC compatible with the control's DC
  RECT client;  // of the control when the buffer was made
  HBITMAP bitmap;
  HGDIOBJ previousBitmap;
  HBRUSH brush;  // button face
  HGDIOBJ previousBrush;
  AreaEditor* editor;  // area pages only; owned by the page
};

// Size and tag intact.
bool IsValidBuffer(const PreviewBuffer* buffer);

// A buffer of the control's client size, filled with the button face; null
// when the control or any GDI object is missing (nothing is left behind).
PreviewBuffer* CreatePreviewBuffer(HWND page, int controlId);
// Frees the buffer and its GDI objects (not its editor).
void ReleasePreviewBuffer(PreviewBuffer* buffer);
// Lets the control paint itself, then copies the whole bitmap onto it; for
// every WM_PAINT of the page.
void ShowPreviewBuffer(const PreviewBuffer* buffer);

// A picture of the driver: the file (or the file named by the string id,
// MAKEINTRESOURCEW) in the driver module's directory at its own size, else
// the bitmap resource `fallbackId`; null when neither loads. The caller
// deletes it.
HBITMAP LoadPicture(LPCWSTR fileNameOrId, int fallbackId);

// Stretches the source rectangle of `bitmap` onto the destination rectangle
// of the buffer, leaving the buffer unchanged where the picture has the
// transparent colour.
BOOL StretchTransparent(const PreviewBuffer* buffer, HBITMAP bitmap, COLORREF transparent, int x, int y, int width,
                        int height, int sourceX, int sourceY, int sourceWidth, int sourceHeight);

}  // namespace t65::ui
