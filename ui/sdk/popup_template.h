// Dialog templates of the driver's resources with their style replaced, for
// pages that run outside a property sheet.
#pragma once
#include <vector>

#include "win/user.h"

namespace t65::ui {

// The template `dialogTemplate` with the window style `style` (its font flag
// kept); empty when the resources have no such template. The bytes keep the
// 4-byte alignment a template needs.
std::vector<DWORD> PopupTemplate(int dialogTemplate, DWORD style);

inline LPCDLGTEMPLATEW TemplateBytes(const std::vector<DWORD>& bytes) {
  return reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
}

}  // namespace t65::ui
