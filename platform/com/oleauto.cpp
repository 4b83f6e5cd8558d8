// Automation strings (BSTR: length prefix, text, NUL) and variants.
#include <cstdlib>
#include <cstring>
#include <string>

#include "win/oleauto.h"

namespace {

// The block of a string: its byte length, then the text and a NUL.
BYTE* Block(BSTR text) { return reinterpret_cast<BYTE*>(text) - sizeof(DWORD); }

}  // namespace

// Returns nullptr when the block (length prefix, ui characters and the NUL) would pass 0x7FFFFFFF
// bytes. A null strIn gives ui zeroed characters. The pointer returned points just past the DWORD
// prefix.
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  if (ui > (0x7FFFFFFFu - sizeof(DWORD)) / sizeof(OLECHAR) - 1) return nullptr;
  auto* block = static_cast<BYTE*>(std::malloc(sizeof(DWORD) + (size_t{ui} + 1) * sizeof(OLECHAR)));
  if (!block) return nullptr;
  // The prefix holds bytes, not characters: with two-byte OLECHAR, ui 5 stores 10.
  DWORD bytes = static_cast<DWORD>(ui * sizeof(OLECHAR));
  std::memcpy(block, &bytes, sizeof bytes);
  auto* text = reinterpret_cast<OLECHAR*>(block + sizeof(DWORD));
  if (strIn)
    std::memcpy(text, strIn, size_t{ui} * sizeof(OLECHAR));
  else
    std::memset(text, 0, size_t{ui} * sizeof(OLECHAR));
  // The NUL after the text is not counted in the prefix.
  text[ui] = 0;
  return text;
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  // The length runs to the first NUL, so text with embedded NULs must go through
  // SysAllocStringLen.
  return SysAllocStringLen(psz, static_cast<UINT>(std::char_traits<char16_t>::length(psz)));
}

void SysFreeString(BSTR bstrString) {
  // Frees from the prefix back, so only strings made by SysAllocStringLen may be passed here.
  if (bstrString) std::free(Block(bstrString));
}

UINT SysStringByteLen(BSTR bstr) {
  if (!bstr) return 0;
  DWORD bytes;
  std::memcpy(&bytes, Block(bstr), sizeof bytes);
  return bytes;
}

UINT SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }

void VariantInit(VARIANTARG* pvarg) {
  if (pvarg) std::memset(pvarg, 0, sizeof *pvarg);
}

// Only the types listed are understood. Any other type returns DISP_E_BADVARTYPE and leaves the
// variant as it was.
HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  switch (pvarg->vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I4:
    case VT_BOOL:
      break;
    case VT_BSTR:
      SysFreeString(pvarg->bstrVal);
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  // Zeroing the variant also leaves vt as VT_EMPTY.
  VariantInit(pvarg);
  return S_OK;
}
