// Sending a command file of the driver directory (a test print) to the
// printer as a raw job, with an optional progress window that can cancel it.
#pragma once
#include "win/types.h"

namespace t65::ui {

// `fileNameOrId` is a file name or a string id (MAKEINTRESOURCEW) naming the
// file. Every failure is shown once in an error box owned by `owner`, the
// job is aborted, and the result is FALSE.
BOOL SendFileRaw(HANDLE printer, LPCWSTR fileNameOrId, HWND owner, BOOL showProgress);

}  // namespace t65::ui
