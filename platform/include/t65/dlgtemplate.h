// Dialog templates as data: the binary layout that DialogBoxIndirectParamW
// reads (see win/user.h), built from a description and read back into one.
// The resource compiler builds resource templates with it; code that lays a
// dialog out again reads a template back.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "win/types.h"

namespace t65 {

struct DialogItem {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  WORD id = 0;
  std::u16string className;  // "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" or any class
  std::u16string text;
  WORD textResource = 0;  // when not 0: the text is this resource number (icons, bitmaps)
  std::vector<BYTE> creationData;
};

struct DialogDescription {
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::u16string className;            // empty: the standard dialog class
  std::u16string caption;
  WORD pointSize = 0;  // used when style has DS_SETFONT
  std::u16string face;
  std::vector<DialogItem> items;
};

// The template bytes; the buffer must be kept on a 4-byte boundary.
std::vector<BYTE> BuildDialogTemplate(const DialogDescription& dialog);

// Reads a template of at most `size` bytes; false when it is malformed or
// runs past the end.
bool ParseDialogTemplate(const void* data, size_t size, DialogDescription* out);

}  // namespace t65
