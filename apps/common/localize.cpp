// Localized texts of the companion programs.
#include "apps/common/localize.h"

#include "apps/common/localizer.h"
#include "win/kernel.h"

namespace {

// GetVersion sets its top bit only on platforms older than NT; there, dialogs keep their templates
// and texts come only from the program's own table.
bool OlderThanNt() { return (GetVersion() & 0x80000000) != 0; }

// With a buffer size of 0, LoadStringW stores a read-only pointer to the resource text in place,
// which is not zero-terminated, so the returned length bounds the copy. A missing string gives an
// empty result.
std::u16string StringOf(HMODULE module, UINT number) {
  const WCHAR* text = nullptr;
  int length = LoadStringW(module, number, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 && text ? std::u16string(text, static_cast<size_t>(length)) : std::u16string();
}

}  // namespace

// Each handle is released only if Initialize got it, so a CLocalize that was never initialised is
// destroyed without calls.
CLocalize::~CLocalize() {
  if (m_component) m_component->Release();
  if (m_resources) FreeLibrary(m_resources);
}

// A model "T65" loads "T65res.dll". A missing component still returns true, since the library
// alone is enough. The component is kept only when AttachProduct succeeds and reports nothing
// unavailable. A failed text allocation returns false although the library stays loaded.
bool CLocalize::Initialize(LPCWSTR model, LPCWSTR driverName, LPCWSTR maker) {
  std::u16string library = std::u16string(model ? model : u"") + u"res.dll";
  m_resources = LoadLibraryW(library.c_str());
  if (!m_resources) return false;
  void* object = nullptr;
  if (FAILED(CoCreateInstance(kLocalizerClass, nullptr, CLSCTX_ALL, kLocalizerInterface, &object)) || !object)
    return true;
  m_component = static_cast<ILocalizer*>(object);
  BSTR texts[] = {SysAllocString(model), SysAllocString(driverName), SysAllocString(maker)};
  bool allocated = texts[0] && texts[1] && texts[2];
  LONG unavailable = 0;
  HRESULT hr = allocated ? m_component->AttachProduct(texts[0], texts[1], texts[2], &unavailable) : E_OUTOFMEMORY;
  for (BSTR text : texts) SysFreeString(text);
  if (FAILED(hr) || unavailable) {
    m_component->Release();
    m_component = nullptr;
  }
  return allocated;
}

std::u16string CLocalize::LocalText(UINT number) {
  if (m_component) {
    BSTR text = nullptr;
    // Starting at 1 means a component that leaves the flag untouched counts as not having the
    // text.
    LONG unavailable = 1;
    // A failing component leaves the text to the resource library.
    if (SUCCEEDED(m_component->LookupText(static_cast<LONG>(number), &text, &unavailable)) && !unavailable && text) {
      std::u16string found(text, SysStringLen(text));
      SysFreeString(text);
      return found;
    }
    // Frees a text the component returned alongside a failure or an "unavailable" flag.
    SysFreeString(text);
  }
  return m_resources ? StringOf(m_resources, number) : std::u16string();
}

// Rows are walked from last to first, so when one control is listed twice the earlier row is
// applied last and its text stays. Dialog 0 rows are program strings and are never applied to a
// window.
bool CLocalize::LocalizeDialog(HWND dialog, UINT dialogNumber) {
  if (OlderThanNt()) return true;
  for (size_t i = m_count; i-- > 0;) {
    const LOCALIZE_ROW& row = m_rows[i];
    if (row.dialog != dialogNumber || dialogNumber == 0) continue;
    HWND target = row.control == kDialogTitle ? dialog : GetDlgItem(dialog, static_cast<int>(row.control));
    if (!target) continue;
    // A text neither the component nor the library has keeps the template's.
    std::u16string text = LocalText(row.string);
    if (!text.empty()) SetWindowTextW(target, text.c_str());
  }
  return true;
}

// Searching from the end makes the last matching dialog-0 row win. A program number with no row,
// or with an empty local text, falls back to the program's own table. The returned pointer is into
// m_text, which the next call overwrites.
LPCWSTR CLocalize::GetText(UINT number) {
  HMODULE program = AfxGetResourceHandle();
  if (OlderThanNt()) {
    m_text = StringOf(program, number);
    return m_text.c_str();
  }
  m_text.clear();
  for (size_t i = m_count; i-- > 0;) {
    if (m_rows[i].dialog == 0 && m_rows[i].control == number) {
      m_text = LocalText(m_rows[i].string);
      break;
    }
  }
  if (m_text.empty()) m_text = StringOf(program, number);
  return m_text.c_str();
}
