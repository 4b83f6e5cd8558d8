// t65 properties [--printer P] [--settings FILE] [--advanced] [--device]
// [--draw DIR]: the printer driver's property sheets, opened as an
// application opens them.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "apps/common/printers.h"
#include "settings/settings.h"
#include "t65/automation.h"
#include "t65/platform.h"
#include "tools/t65/cli.h"
#include "tools/t65/verbs.h"
#include "win/commctrl.h"
#include "win/kernel.h"
#include "win/prsht.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

constexpr char kUsage[] =
    "usage: t65 properties [--printer P] [--settings FILE] [--advanced] [--device] [--draw DIR]\n"
    "  The printer's printing preferences (its document sheet on its stored default record); OK stores\n"
    "  the result as the printer's default.\n"
    "  --settings FILE  edit the settings record in FILE instead, as an application edits its own\n"
    "  --advanced       the advanced document sheet\n"
    "  --device         the printer's properties (the device sheet)\n"
    "  --draw DIR       write a PNG of the sheet with each page in front to DIR, then Cancel\n"
    "Without a desktop the sheet waits headless for t65win to drive it.\n";

// DrawSheet looks for the sheet for up to 30 s, asking every 250 ms.
constexpr DWORD kSheetWaitMs = 30000;
constexpr DWORD kSheetPollMs = 250;

// The file name of a page's picture: its title in lower case, blanks as '-'.
std::string PictureName(const std::u16string& title) {
  // Runs of other characters, non-ASCII ones included, collapse to one '-' and none leads or
  // trails: u"Paper/Quality" gives "paper-quality.png", and a title with no letters or digits
  // gives "page.png".
  std::string name;
  for (char16_t ch : title) {
    if (ch < 128 && std::isalnum(static_cast<unsigned char>(ch)))
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    else if (!name.empty() && name.back() != '-')
      name += '-';
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return (name.empty() ? "page" : name) + ".png";
}

// Draws the sheet with each page in front, then cancels it; runs beside the
// sheet's modal loop.
void DrawSheet(const std::string& dir, const std::atomic<bool>* sheetEnded, std::vector<std::string>* written,
               std::string* error) {
  // Until the sheet shows, or its call has returned without one.
  HWND sheet = nullptr;
  // Stops early once RunSheet has returned, as after a sheet that failed to open, so the thread
  // does not wait the full 30 s for nothing.
  for (DWORD waited = 0; !sheet && !*sheetEnded && waited < kSheetWaitMs; waited += kSheetPollMs)
    sheet = t65::automation::WaitForWindow(u"", kSheetPollMs);
  if (!sheet) {
    *error = "no property sheet appeared";
    return;
  }
  HWND tabs = GetDlgItem(sheet, IDC_PS_TABCONTROL);
  int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  // Pages are walked by tab index, and the first failure stops the walk with error set.
  for (int i = 0; i < count && error->empty(); ++i) {
    int current = -1;
    t65::automation::CurrentPage(sheet, &current);
    if (current != i && !t65::automation::ChoosePage(sheet, i)) {
      *error = "page " + std::to_string(i) + " cannot be shown";
      break;
    }
    // The tab's title names the picture; the 128-character buffer cuts longer titles.
    WCHAR title[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title;
    item.cchTextMax = 128;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    t65::automation::Picture picture;
    std::string path = (std::filesystem::path(dir) / PictureName(title)).string();
    if (!t65::automation::Draw(sheet, &picture) || !t65::automation::SavePng(picture, path, error)) {
      if (error->empty()) *error = "cannot draw the sheet";
      break;
    }
    written->push_back(path);
  }
  // Cancel ends the modal loop, so RunSheet returns and the main thread can join this one; it is
  // clicked after a failed page too.
  t65::automation::Click(sheet, IDCANCEL);
}

// The sheet the options ask for: 1 OK, 0 cancelled, -1 failed.
int RunSheet(const Args& args, OpenedPrinter& printer, std::vector<BYTE>& in, std::vector<BYTE>& out) {
  if (args.Has("--device")) {
    // FALSE for Cancel as for a sheet that could not be shown: the last
    // error tells them apart.
    SetLastError(ERROR_SUCCESS);
    if (PrinterPropertiesW(nullptr, printer.get())) return 1;
    return GetLastError() == ERROR_SUCCESS ? 0 : -1;
  }
  // fMode 0 only asks for the size of the full record, which sizes out.
  LONG size = DocumentPropertiesW(nullptr, printer.get(), printer.name(), nullptr, nullptr, 0);
  if (size <= 0) return -1;
  out.assign(static_cast<size_t>(size), 0);
  auto* input = in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(in.data());
  auto* output = reinterpret_cast<PDEVMODEW>(out.data());
  // The advanced sheet's return value is passed through unchanged.
  if (args.Has("--advanced")) return AdvancedDocumentPropertiesW(nullptr, printer.get(), printer.name(), output, input);
  // DM_MODIFY merges the input record only when there is one.
  LONG shown = DocumentPropertiesW(nullptr, printer.get(), printer.name(), output, input,
                                   DM_PROMPT | DM_COPY | (input ? DM_MODIFY : 0));
  // A shown sheet gives 1 for OK; any other non-negative answer, such as Cancel, becomes 0.
  return shown < 0 ? -1 : shown == 1 ? 1 : 0;
}

}  // namespace

int PropertiesVerb(int argc, char** argv) {
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, 2,
                 {{"--printer", true},
                  {"--settings", true},
                  {"--advanced", false},
                  {"--device", false},
                  {"--draw", true},
                  {"--help", false}},
                 args, error))
    return UsageError(error, kUsage);
  if (args.Has("--help")) return Help(kUsage);
  if (!args.positional.empty()) return UsageError("properties takes no arguments", kUsage);
  // The device sheet edits no settings record, so it cannot take one in or be combined with the
  // advanced document sheet.
  if (args.Has("--device") && (args.Has("--advanced") || args.Has("--settings")))
    return UsageError("--device shows the printer's properties, not a settings record", kUsage);
  PrinterEntry entry;
  if (!ChoosePrinter(args.Get("--printer"), entry, error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitFailed;
  }
  OpenedPrinter printer(entry.name);
  if (!printer) return Failure("OpenPrinterW " + ToUtf8(entry.name));
  std::vector<BYTE> in;
  const std::string settingsFile = args.Get("--settings");
  // Input is the file's record, up to kMaxRecordFile bytes, otherwise the printer's stored default
  // for a document sheet; the device sheet takes none.
  if (!settingsFile.empty()) {
    if (!ReadFileBytes(settingsFile, "settings record", kMaxRecordFile, in, error)) return UsageError(error, kUsage);
  } else if (!args.Has("--device")) {
    in = StoredDefault(printer.get());
  }

  const std::string drawDir = args.Get("--draw");
  std::vector<std::string> pictures;
  std::string drawError;
  std::thread drawer;
  std::atomic<bool> sheetEnded{false};
  // The drawing thread must start before RunSheet, which blocks in the sheet's modal loop until
  // the sheet closes.
  if (!drawDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(drawDir, ec);
    drawer = std::thread(DrawSheet, drawDir, &sheetEnded, &pictures, &drawError);
  } else if (t65::automation::Listen()) {
    std::cerr << "t65: the sheet is open in process " << GetCurrentProcessId() << "; t65win drives it\n";
  }
  std::vector<BYTE> out;
  int shown = RunSheet(args, printer, in, out);
  // Saved at once, before joining and printing can change the last error.
  DWORD sheetError = GetLastError();
  // Set before the join so DrawSheet stops waiting when no sheet ever showed.
  sheetEnded = true;
  if (drawer.joinable()) drawer.join();
  // Pictures already written are listed even when the sheet or the drawing failed afterwards.
  for (const std::string& path : pictures) std::cout << "drew " << path << "\n";
  if (shown < 0) return Failure("the property sheet", sheetError);
  if (!drawError.empty()) {
    std::cerr << "t65: " << drawError << "\n";
    return kExitFailed;
  }
  if (shown == 0) {
    std::cout << "cancelled\n";
    return kExitOk;
  }
  if (args.Has("--device")) {
    std::cout << "applied\n";
    return kExitOk;
  }
  // With --settings the edited record goes back into the same file, leaving the printer's default
  // untouched.
  if (!settingsFile.empty()) {
    if (!WriteFileBytes(settingsFile, out.data(), out.size(), error)) return Failure(error, ERROR_WRITE_FAULT);
    std::cout << "wrote " << settingsFile << "\n";
    return kExitOk;
  }
  // The default is stored through a second handle opened with PRINTER_ALL_ACCESS, only after OK on
  // a document sheet without --settings.
  OpenedPrinter admin(entry.name, PRINTER_ALL_ACCESS);
  if (!admin) return Failure("OpenPrinterW " + ToUtf8(entry.name) + " to administer it");
  if (!t65::settings::StorePrinterDefault(admin.get(), reinterpret_cast<const DEVMODEW*>(out.data())))
    return Failure("storing the printer's default record");
  std::cout << "stored as the default of " << ToUtf8(entry.name) << "\n";
  return kExitOk;
}

}  // namespace t65::tool
