// Settings records as XML documents and back, through the document pages
// built hidden and the controls the XML rows name.
#pragma once
#include "win/devmode.h"
#include "win/objbase.h"

namespace t65::ui {

// Import: applies the document `xml` to `record` (the printer's defaults and
// `record` merged first) and writes the whole result back into `record`.
// Export: the printer's defaults merged with `record` as a document, stored
// in `*xml` after the string it held is freed. False, with the caller's record
// and string as they were, when anything fails.
bool ImportRecordXml(LPCWSTR printerName, BSTR xml, DEVMODEW* record);
bool ExportRecordXml(LPCWSTR printerName, BSTR* xml, const DEVMODEW* record);

}  // namespace t65::ui
