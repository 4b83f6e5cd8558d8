// Controls of a dialog put back where its template places them.
#include "ui/pages/template_layout.h"

#include <cstring>
#include <vector>

#include "ui/core/exports.h"
#include "win/kernel.h"

namespace t65::ui {

namespace {

// The template's controls, each at the place the template gives it.
struct TemplateItem {
  WORD id;
  RECT box;  // dialog units
};

// Skips a text or an ordinal (0xFFFF and a number) of a template.
const WORD* SkipTextOrOrdinal(const WORD* p, const WORD* end) {
  // Past the end, the walk stays at `end` so that later checks stop it.
  if (p >= end) return end;
  // An ordinal is the 0xFFFF marker followed by the number, two WORDs in all.
  if (*p == 0xFFFF) return p + 2;
  while (p < end && *p) ++p;
  // A text is zero-terminated UTF-16; the result points just past the terminator.
  return p + 1;
}

std::vector<TemplateItem> ReadTemplate(int dialogTemplate) {
  std::vector<TemplateItem> items;
  HMODULE module = UiModule();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(dialogTemplate), RT_DIALOG);
  if (!found) return items;
  // The template is read in place in the module's resources, not copied.
  const auto* base = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  const DWORD size = SizeofResource(module, found);
  if (!base || size < sizeof(DLGTEMPLATE)) return items;
  const BYTE* end = base + size;
  DLGTEMPLATE head;
  // Copying the header avoids reading it through a pointer that may not be aligned.
  std::memcpy(&head, base, sizeof head);
  const WORD* p = reinterpret_cast<const WORD*>(base + sizeof head);
  const WORD* wend = reinterpret_cast<const WORD*>(end);
  p = SkipTextOrOrdinal(p, wend);  // menu
  p = SkipTextOrOrdinal(p, wend);  // class
  p = SkipTextOrOrdinal(p, wend);  // caption
  // With DS_SETFONT, a point size WORD and a face name follow the caption; `p + 1` steps over the
  // point size.
  if (head.style & DS_SETFONT) p = SkipTextOrOrdinal(p + 1, wend);
  for (WORD i = 0; i < head.cdit; ++i) {
    const BYTE* at = reinterpret_cast<const BYTE*>(p);
    // Each item starts on a DWORD boundary counted from the template start; an offset of 37 is
    // rounded up to 40.
    at = base + ((at - base + 3) & ~size_t{3});
    if (at + sizeof(DLGITEMTEMPLATE) > end) break;
    DLGITEMTEMPLATE item;
    std::memcpy(&item, at, sizeof item);
    // x, y, cx and cy become edges: x 10, y 20, cx 50, cy 14 give {10, 20, 60, 34}.
    items.push_back({item.id, {item.x, item.y, item.x + item.cx, item.y + item.cy}});
    p = reinterpret_cast<const WORD*>(at + sizeof item);
    p = SkipTextOrOrdinal(p, wend);  // class
    p = SkipTextOrOrdinal(p, wend);  // text
    if (p >= wend) break;
    // The WORD at `p` is the byte count of the creation data; the walk moves past the count and
    // those bytes, and the next item is then realigned above.
    p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p + 1) + *p);  // creation data
  }
  return items;
}

// Carries the page and the template items through EnumChildWindows' LPARAM.
struct LayoutWalk {
  HWND page;
  const std::vector<TemplateItem>* items;
};

BOOL CALLBACK PlaceChild(HWND child, LPARAM lParam) {
  const auto* walk = reinterpret_cast<const LayoutWalk*>(lParam);
  // EnumChildWindows also visits grandchildren; only the page's direct children are moved or
  // hidden.
  if (GetParent(child) != walk->page) return TRUE;
  const int id = GetDlgCtrlID(child);
  for (const TemplateItem& item : *walk->items) {
    if (item.id != id) continue;
    RECT r = item.box;
    // Converts dialog units to pixels using the page's own font.
    MapDialogRect(walk->page, &r);
    MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ShowWindow(child, SW_SHOW);
    return TRUE;
  }
  // A child that the template does not list is hidden.
  ShowWindow(child, SW_HIDE);
  return TRUE;
}

}  // namespace

void RestoreTemplateLayout(HWND dialog, int dialogTemplate) {
  // The template is read again on each call; a missing resource gives no items, so every child is
  // hidden.
  const std::vector<TemplateItem> items = ReadTemplate(dialogTemplate);
  LayoutWalk walk{dialog, &items};
  EnumChildWindows(dialog, PlaceChild, reinterpret_cast<LPARAM>(&walk));
}

}  // namespace t65::ui
