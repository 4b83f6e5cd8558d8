// Dialog templates with their style replaced.
#include "ui/sdk/popup_template.h"

#include <cstring>

#include "ui/core/exports.h"
#include "win/kernel.h"

namespace t65::ui {

// The copy lives in a DWORD vector to keep 4-byte alignment; a 13-byte template fills 4 DWORDs,
// and the 3 padding bytes stay zero.
std::vector<DWORD> PopupTemplate(int dialogTemplate, DWORD style) {
  HMODULE module = UiModule();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(dialogTemplate), RT_DIALOG);
  if (!found) return {};
  const void* data = LockResource(LoadResource(module, found));
  const DWORD size = SizeofResource(module, found);
  if (!data || size < sizeof(DLGTEMPLATE)) return {};
  std::vector<DWORD> bytes((size + sizeof(DWORD) - 1) / sizeof(DWORD));
  std::memcpy(bytes.data(), data, size);
  DLGTEMPLATE head;
  std::memcpy(&head, bytes.data(), sizeof head);
  // DS_SETFONT is kept because it tells whether font fields follow the caption; dropping it would
  // change how the rest of the template is read.
  head.style = (head.style & DS_SETFONT) | style;
  std::memcpy(bytes.data(), &head, sizeof head);
  return bytes;
}

}  // namespace t65::ui
