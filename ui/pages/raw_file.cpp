// The raw file sender: a file of the driver directory copied to the printer
// in small blocks, with the "Print Progress" window between blocks.
#include "ui/pages/raw_file.h"

#include <vector>

#include "ui/core/companions.h"
#include "ui/core/exports.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/winspool.h"

namespace t65::ui {

namespace {

// Size of CommandFilePath's name buffer: a passed name of 30 or more characters is refused, while
// a string resource is cut to 29 characters by LoadStringW.
constexpr int kFileNameChars = 30;  // with its terminator
// Each block is one WritePrinter call followed by one progress update; a 1050-byte file is sent as
// 11 blocks.
constexpr DWORD kBlockBytes = 100;

// The cancel flag's address comes in through CreateDialogParamW's lParam and is kept in DWLP_USER;
// Cancel sets that flag.
INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // Returning FALSE after SetFocus keeps the dialog manager from moving the focus away from
      // Cancel.
      SetFocus(GetDlgItem(dialog, IDCANCEL));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        // This writes the `cancel` local of SendFileRaw, which CopyBlocks reads through its
        // reference after the next PumpMessages.
        if (auto* cancel = reinterpret_cast<BOOL*>(GetWindowLongPtrW(dialog, DWLP_USER))) *cancel = TRUE;
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Lets the progress window take its input (Cancel) between two blocks.
void PumpMessages(HWND dialog) {
  MSG msg;
  // Drains every message waiting for the thread, not only those for the progress window, then
  // returns so the next block can be sent.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // WM_QUIT is posted again so the outer message loop still receives it; pumping stops here.
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the program's own loop
      return;
    }
    // Gives the modeless window its dialog keys, for example Esc, which becomes IDCANCEL.
    if (IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// "<driver directory>\<file>", or empty.
std::u16string CommandFilePath(HANDLE printer, LPCWSTR fileNameOrId) {
  WCHAR name[kFileNameChars];
  if (IS_INTRESOURCE(fileNameOrId)) {
    if (LoadStringW(UiModule(), LOWORD(reinterpret_cast<ULONG_PTR>(fileNameOrId)), name, kFileNameChars) <= 0)
      return {};
  } else {
    if (!fileNameOrId || lstrlenW(fileNameOrId) >= kFileNameChars) return {};
    lstrcpyW(name, fileNameOrId);
  }
  WCHAR dir[MAX_PATH + 1];
  // The directory comes from the printer handle; if it cannot be read, the path is empty and
  // SendFileRaw reports a path that cannot be found.
  if (!ReadDriverDirectory(printer, dir, MAX_PATH + 1)) return {};
  return std::u16string(dir) + u"\\" + name;
}

// Copies the file to the started job; the id of the error text, 0 when all
// of it was sent.
UINT CopyBlocks(HANDLE file, DWORD fileSize, HANDLE printer, HWND progress, const BOOL& cancel) {
  BYTE block[kBlockBytes];
  // The count is 64-bit so that `sent * 100` cannot overflow: with a 1050-byte file, 300 bytes
  // sent shows 28 percent.
  ULONGLONG sent = 0;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(file, block, kBlockBytes, &read, nullptr)) return IDS_RAW_READ_FAULT;
    // End of file ends the loop; an empty file returns here before the percentage is ever worked
    // out.
    if (read == 0) return 0;
    DWORD written = 0;
    // A short write counts as a failure, just like a failed call.
    if (!WritePrinter(printer, block, read, &written) || written != read) return IDS_RAW_WRITE_FAULT;
    sent += read;
    if (progress) {
      SendDlgItemMessageW(progress, IDC_PROGRESS_BAR, PBM_SETPOS, static_cast<WPARAM>(sent * 100 / fileSize), 0);
      PumpMessages(progress);
    }
    // A cancel takes effect only after the block in progress has been sent; SendFileRaw then
    // aborts the job.
    if (cancel) return IDS_RAW_CANCELLED;
  }
}

}  // namespace

BOOL SendFileRaw(HANDLE printer, LPCWSTR fileNameOrId, HWND owner, BOOL showProgress) {
  UINT error = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  bool jobStarted = false;
  HWND progress = nullptr;
  BOOL cancel = FALSE;

  std::u16string path = CommandFilePath(printer, fileNameOrId);
  DWORD fileSize = 0;
  // Each step runs only if all earlier steps succeeded, and the first failure decides which error
  // text is shown.
  if (path.empty()) {
    error = IDS_RAW_PATH_NOT_FOUND;
  } else if ((file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) == INVALID_HANDLE_VALUE) {
    error = IDS_RAW_FILE_NOT_FOUND;
  } else if ((fileSize = GetFileSize(file, nullptr)) == INVALID_FILE_SIZE) {
    error = IDS_RAW_READ_FAULT;
  } else {
    // The RAW datatype has the spooler pass the file's bytes to the printer unchanged; the second
    // field (no output file) is null.
    WCHAR document[] = u"Driver", datatype[] = u"RAW";
    DOC_INFO_1W doc{document, nullptr, datatype};
    jobStarted = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) != 0;
    if (!jobStarted) error = IDS_RAW_INVALID_COMMAND;
  }
  // The window is made only after the job has started, so failing to create it still goes through
  // AbortPrinter below.
  if (!error && showProgress) {
    InitCommonControls();
    progress = CreateDialogParamW(UiModule(), MAKEINTRESOURCEW(IDD_PRINT_PROGRESS), owner, ProgressProc,
                                  reinterpret_cast<LPARAM>(&cancel));
    if (!progress) {
      error = IDS_RAW_NO_RESOURCE;
    } else {
      SetDlgItemTextW(progress, IDC_PROGRESS_FILE, path.c_str());
      SendDlgItemMessageW(progress, IDC_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELONG(0, 100));
      SendDlgItemMessageW(progress, IDC_PROGRESS_BAR, PBM_SETPOS, 0, 0);
      ShowWindow(progress, SW_SHOW);
      // One pump lets the window paint before the first block is sent.
      PumpMessages(progress);
    }
  }
  if (!error) error = CopyBlocks(file, fileSize, printer, progress, cancel);

  // Cleanup runs whether or not there was an error: the file is closed, then the job is ended or
  // aborted, then the window is destroyed.
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  // A job that failed or was cancelled is taken back, not printed in part.
  if (jobStarted) {
    if (error)
      AbortPrinter(printer);
    else
      EndDocPrinter(printer);
  }
  if (progress) DestroyWindow(progress);
  if (!error) return TRUE;
  WCHAR text[256];
  // A missing error text leaves the box empty rather than failing.
  if (LoadStringW(UiModule(), error, text, 256) <= 0) text[0] = u'\0';
  MessageBoxW(owner, text, nullptr, MB_OK | MB_SYSTEMMODAL | MB_ICONERROR);
  return FALSE;
}

}  // namespace t65::ui
