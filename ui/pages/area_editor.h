// The card preview of the area pages: the card drawn at its physical
// proportions with its grid and up to five areas, the transforms between the
// card's printer dots and the picture, and the mouse dragging that moves and
// resizes the current area.
#pragma once
#include "settings/record.h"
#include "win/types.h"
#include "win/user.h"
#include "win/wingdi.h"

namespace t65::ui {

constexpr int kAreasPerSide = 5;

struct AreaEditor {
  DWORD size;      // sizeof(AreaEditor), checked with the tag before every use
  char tag[4];     // "DGRD"
  HGLOBAL memory;  // the block holding this record
  HDC dc;          // the memory DC of the page's PreviewBuffer
  // The picture control's client rectangle; after a drawing pass the page
  // moves it into the control's frame as seen from the page, so that
  // (left, top) added to a page position gives the position in the control.
  RECT rect;
  BOOL portrait;
  BOOL millimetres;  // grid of 5 mm, else of 0.2 inch
  BOOL fullCard;
  BOOL definedAreas;
  BOOL undefinedAreas;
  BOOL dragging;
  LONG xResolution;  // dots per inch across the card's short side
  LONG yResolution;
  LONG cardWidth;   // W: dots across the short side
  LONG cardLength;  // L: dots along the long side
  int areaCount;
  settings::AreaRect* areas;  // the side's areas in the settings record
  int current;                // 0..4
  int handle;                 // of the drag: 0 none, 1..10
  POINT last;                 // mouse position of the previous drag message
  RECT savedClip;             // cursor clipping before the drag
};

// Drag handles of an area, in hit-testing order.
enum AreaHandle {
  kHandleNone,
  kHandleTopLeft,
  kHandleTop,
  kHandleTopRight,
  kHandleRight,
  kHandleBottomRight,
  kHandleBottom,
  kHandleBottomLeft,
  kHandleLeft,
  kHandleMove,
  kHandleCentre,
};

// The card as the picture shows it: its rectangle in the control and the
// pixels per dot across and down the picture.
struct CardFit {
  RECT card;
  double sx;
  double sy;
};

// Size and tag intact.
bool IsValidEditor(const AreaEditor* editor);
// An editor with only its size and tag set; null without memory.
AreaEditor* CreateAreaEditor();
void ReleaseAreaEditor(AreaEditor* editor);

// Fits the card into the editor rectangle for the DC's pixels; false when the
// card rectangle is empty.
bool FitCard(const AreaEditor* editor, HDC dc, CardFit* fit);
// An area of the card frame as a rectangle of the picture, and back.
RECT AreaToPicture(const AreaEditor* editor, const CardFit& fit, const settings::AreaRect& area);
settings::AreaRect PictureToArea(const AreaEditor* editor, const CardFit& fit, const RECT& picture);
// The handle of an area's picture rectangle under a point; kHandleNone.
int HitTestArea(const RECT& area, POINT point);

// Draws card, grid, areas, the current area's focus and the labels; FALSE
// when the card is empty or a label font could not be made.
BOOL DrawAreaEditor(AreaEditor* editor);

// Mouse messages of the page (positions in the page's client area). A press
// on the current area starts a drag, a press on another area makes it the
// current one through the page's Defined Area controls; a move while
// dragging changes the area (TRUE) in the settings record.
void AreaMouseDown(HWND page, AreaEditor* editor, int x, int y);
BOOL AreaMouseMove(HWND page, AreaEditor* editor, int x, int y);
void AreaMouseUp(HWND page, AreaEditor* editor, int x, int y);

}  // namespace t65::ui
