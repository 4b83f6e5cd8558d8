// Property sheet pages: the page record a caller describes, kept as a copy
// for as long as the page handle lives.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "t65/dlgtemplate.h"
#include "win/prsht.h"

struct _PSP {
  std::unique_ptr<std::max_align_t[]> storage;  // the caller's record, all dwSize bytes
  std::u16string title;
  std::u16string templateName;
  PROPSHEETPAGEW* psp() { return reinterpret_cast<PROPSHEETPAGEW*>(storage.get()); }
};

namespace t65::user {

// The tab text: the page's own title, or its template's caption.
std::u16string PageTitle(HPROPSHEETPAGE page);
// Size of the page's template in dialog units; false when it cannot be read.
bool PageSize(HPROPSHEETPAGE page, SIZE* size);
// Template bytes on the 4-byte boundary dialogs are made from.
std::vector<DWORD> AlignedTemplate(const t65::DialogDescription& d);
// Makes the page's dialog, hidden, as a child of the sheet; nullptr when the
// page's callback refuses or the template cannot be used.
HWND CreatePageWindow(HPROPSHEETPAGE page, HWND sheet);

}  // namespace t65::user
