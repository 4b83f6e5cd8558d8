// Property sheet pages: handles made from page records, and the page's
// dialog made when the sheet first shows it.
#include <algorithm>
#include <cstring>

#include "platform/user/internal.h"
#include "sheetpage.h"

namespace t65::user {
namespace {

// The page's template bytes and their size (unknown for in-memory ones).
const void* PageTemplate(HPROPSHEETPAGE page, size_t* size) {
  // Indirect pages point straight at their template in memory. Other pages look up a dialog
  // resource by id or by the stored name.
  PROPSHEETPAGEW* psp = page->psp();
  if (psp->dwFlags & PSP_DLGINDIRECT) {
    *size = SIZE_MAX / 2;  // an in-memory template carries no size
    return psp->pResource;
  }
  HRSRC res = FindResourceW(psp->hInstance, psp->pszTemplate, RT_DIALOG);
  // A missing resource or a failed load both give null, and ReadPage then fails.
  if (!res) return nullptr;
  HGLOBAL mem = LoadResource(psp->hInstance, res);
  *size = SizeofResource(psp->hInstance, res);
  return mem ? LockResource(mem) : nullptr;
}

// False when the template is absent or cannot be parsed. Callers then fall back to an empty title
// or the default size.
bool ReadPage(HPROPSHEETPAGE page, t65::DialogDescription* d) {
  size_t size = 0;
  const void* data = PageTemplate(page, &size);
  return data && t65::ParseDialogTemplate(data, size, d);
}

}  // namespace

std::vector<DWORD> AlignedTemplate(const t65::DialogDescription& d) {
  std::vector<BYTE> bytes = t65::BuildDialogTemplate(d);
  // Rounded up to whole DWORDs: 37 bytes become 10 DWORDs. The vector is zero-filled, so the
  // padding bytes are zero.
  std::vector<DWORD> aligned((bytes.size() + 3) / 4);
  std::memcpy(aligned.data(), bytes.data(), bytes.size());
  return aligned;
}

std::u16string PageTitle(HPROPSHEETPAGE page) {
  // A page with PSP_USETITLE uses its stored title. Otherwise the template caption is used, or
  // empty text when the template cannot be read.
  if (page->psp()->dwFlags & PSP_USETITLE) return page->title;
  t65::DialogDescription d;
  return ReadPage(page, &d) ? d.caption : std::u16string();
}

bool PageSize(HPROPSHEETPAGE page, SIZE* size) {
  t65::DialogDescription d;
  // On failure *size is untouched, so the caller's default stays.
  if (!ReadPage(page, &d)) return false;
  *size = SIZE{d.cx, d.cy};
  return true;
}

HWND CreatePageWindow(HPROPSHEETPAGE page, HWND sheet) {
  PROPSHEETPAGEW* psp = page->psp();
  // A callback that returns zero for PSPCB_CREATE vetoes the page, and no dialog is made.
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback && !psp->pfnCallback(nullptr, PSPCB_CREATE, psp))
    return nullptr;
  t65::DialogDescription d;
  if (!ReadPage(page, &d)) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // Whatever the template says, a page is a borderless child of the sheet.
  d.style = (d.style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | DS_MODALFRAME)) | WS_CHILD |
            DS_CONTROL;
  // The dialog is made from this DWORD-aligned rebuilt copy, not from the caller's template bytes.
  std::vector<DWORD> aligned = AlignedTemplate(d);
  // The page's WM_INITDIALOG gets the sheet's copy of its record.
  return CreateDialogIndirectParamW(psp->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), sheet,
                                    psp->pfnDlgProc, reinterpret_cast<LPARAM>(psp));
}

}  // namespace t65::user

HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW constPropSheetPagePointer) {
  const PROPSHEETPAGEW* in = constPropSheetPagePointer;
  // Records smaller than the first version's size are refused.
  if (!in || in->dwSize < PROPSHEETPAGEW_V1_SIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    auto page = std::make_unique<_PSP>();
    // Callers may append their own data to the record: keep all of it.
    size_t size = std::max<size_t>(in->dwSize, sizeof(PROPSHEETPAGEW));
    page->storage.reset(new std::max_align_t[(size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]());
    std::memcpy(page->storage.get(), in, in->dwSize);
    PROPSHEETPAGEW* psp = page->psp();
    // A template name string is copied, so the record no longer points into caller memory.
    if (!(psp->dwFlags & PSP_DLGINDIRECT) && psp->pszTemplate && !IS_INTRESOURCE(psp->pszTemplate)) {
      page->templateName = psp->pszTemplate;
      psp->pszTemplate = page->templateName.c_str();
    }
    if ((psp->dwFlags & PSP_USETITLE) && psp->pszTitle) {
      // A resource-id title is loaded once, now, into the page's title.
      if (IS_INTRESOURCE(psp->pszTitle)) {
        WCHAR text[256];
        int n = LoadStringW(psp->hInstance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(psp->pszTitle)), text, 256);
        page->title.assign(text, static_cast<size_t>(n > 0 ? n : 0));
      } else {
        page->title = psp->pszTitle;
        psp->pszTitle = page->title.c_str();
      }
    }
    // One PSPCB_ADDREF per handle, matched by the PSPCB_RELEASE in DestroyPropertySheetPage.
    if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) psp->pfnCallback(nullptr, PSPCB_ADDREF, psp);
    return page.release();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPage) {
  if (!hPage) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Takes ownership, so the page is freed when this returns, even after the callback runs.
  std::unique_ptr<_PSP> page(hPage);
  PROPSHEETPAGEW* psp = page->psp();
  if ((psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback) {
    try {
      // Exceptions thrown by the callback are swallowed, so the page is still freed and TRUE
      // returned.
      psp->pfnCallback(nullptr, PSPCB_RELEASE, psp);
    } catch (...) {
    }
  }
  return TRUE;
}
