// The page table: every page of the driver's sheets in the order they are
// offered, with its template, dialog procedure, sheet kinds and help topic.
#pragma once
#include <span>

#include "win/user.h"

namespace t65::ui {

struct PageRow {
  int dialogTemplate;  // 0: the end row
  DLGPROC proc;        // null: the page is not built yet and no sheet takes it
  DWORD mask;          // kDocumentSheet | kAdvancedSheet | kDeviceSheet | kPageHasHelp
  int helpMapId;       // 0: no help topic
};

// Twelve rows, the last one empty.
std::span<const PageRow> PageTable();

// The help topic of a page or of a dialog of the pages; 0 when it has none.
int HelpMapId(int dialogTemplate);

}  // namespace t65::ui
