#include "render/tables.h"

namespace t65::render {

void BuildGreyTables(WORD* tables) {
  for (int i = 0; i < 256; ++i) {
    tables[i] = static_cast<WORD>(77 * i);
    tables[256 + i] = static_cast<WORD>(151 * i);
    tables[512 + i] = static_cast<WORD>(28 * i);
  }
}

}  // namespace t65::render
