// What the two area pages share: Front and Back, the current area's width,
// height and position in inches or millimetres with their spinners, the
// Defined Area number, Delete, packing, the default square and the preview.
#pragma once
#include "settings/record.h"
#include "ui/core/sheet_context.h"
#include "ui/pages/area_editor.h"
#include "ui/pages/page_protocol.h"
#include "win/commctrl.h"
#include "win/user.h"

namespace t65::ui {

// The fill modes the preview shows for a side.
struct AreaModes {
  bool fullCard;
  bool definedAreas;
  bool undefinedAreas;
};

// What differs between the area pages.
struct AreaPage {
  int dialogTemplate;
  settings::AreaRect* (*areas)(settings::PrivateDevmode& p, bool back);
  AreaModes (*modes)(const settings::PrivateDevmode& p, bool back);
  // The K Panel Resin page stores the default square it shows for an empty
  // area; the Overlay / Print Area page leaves the area empty.
  bool keepsDefaultSquare;
  // Delete emptied the side's only area.
  void (*lastAreaDeleted)(HWND page, SheetContext* c, bool back);
  // Areas are also dragged with the mouse on the picture (K Panel Resin).
  bool dragsAreas;
};

// The side the page shows: the back only when Back exists and is checked
// while Front is not.
bool BackShown(HWND page);
// The Defined Area number 1..5 (anything else counts as 1).
int AreaNumber(HWND page);
settings::AreaRect* ShownAreas(const AreaPage& kind, HWND page, SheetContext* c);

// WM_INITDIALOG after localizing: Front, the area number spinner, the
// preview.
void InitAreaPage(const AreaPage& kind, HWND page, SheetContext* c);
// The page's area editor; null when the page works without preview.
AreaEditor* PageEditor(const AreaPage& kind, HWND page, SheetContext* c);
// The messages both pages answer alike: WM_DESTROY (the preview released),
// WM_PAINT (the preview shown), the spinners' UDN_DELTAPOS and WM_VSCROLL,
// and the mouse on a page that drags areas; true when `msg` was one of them,
// with the answer in `result`.
bool AreaPageMessage(const AreaPage& kind, HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam,
                     INT_PTR* result);
// An area page's dialog procedure: the page frame, the messages both area
// pages answer alike, then the page's handler.
INT_PTR AreaPageProcedure(const AreaPage& kind, PageHandler own, HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// Sends the page one of its commands.
inline void SendCommand(HWND page, int command, LPARAM lParam = 0) { SendMessageW(page, WM_COMMAND, command, lParam); }

// Enables or disables every child of the page.
void EnableChildren(HWND page, bool on);
// Front and Back as the job's sides allow.
void ShowSideRadios(HWND page, const SheetContext* c);

// The commands, field edits, unit radios, Delete and area spinner both pages
// share; false for anything else.
bool AreaPageCommand(const AreaPage& kind, HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam);

}  // namespace t65::ui
