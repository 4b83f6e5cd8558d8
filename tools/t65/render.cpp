// t65 render CARD.json -o FILE: prints a card layout through the graphics
// engine and the driver, as an application does, and keeps what the driver
// wrote for the printer.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "settings/record.h"
#include "t65/jobcapture.h"
#include "t65/platform.h"
#include "t65/spooler.h"
#include "tools/t65/cli.h"
#include "tools/t65/install.h"
#include "tools/t65/layout.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"
#include "win/wingdi.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

constexpr char kUsage[] =
    "usage: t65 render CARD.json -o FILE   print a card layout and write the printer's bytes to FILE\n"
    "\n"
    "The layout (JSON) has \"settings\" (\"record\": a settings record file, and/or \"ribbon\" 0-8,\n"
    "\"duplex\" true/false, \"copies\", \"orientation\" \"portrait\"/\"landscape\"), and \"front\" and/or\n"
    "\"back\", each with \"background\" (a PNG stretched over the page), \"rectangles\" ({x, y, width,\n"
    "height, colour \"#RRGGBB\"}), \"texts\" ({x, y, font, size in points, colour, bold, text}) and\n"
    "\"magnetic\" ({\"1\": track text, \"2\": ..., \"3\": ...}). Positions are device pixels of the\n"
    "printable area. The card is printed on a T65 printer of a spooler run in a temporary directory.\n";

constexpr char16_t kPrinter[] = u"T65";

// The DEVMODE the card is printed with: the record file or the printer's
// default, with the layout's overrides.
bool BuildDevmode(const Layout& layout, std::vector<BYTE>& record, std::string& error) {
  if (!layout.recordFile.empty()) {
    if (!ReadFileBytes(layout.recordFile, record, error)) return false;
    const auto* dm = reinterpret_cast<const DEVMODEW*>(record.data());
    if (record.size() < sizeof(DEVMODEW) || size_t{dm->dmSize} + dm->dmDriverExtra > record.size()) {
      error = "settings record " + layout.recordFile + " is shorter than its dmSize + dmDriverExtra";
      return false;
    }
  } else {
    std::u16string name = kPrinter;
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    BOOL ok = needed && GetPrinterW(h, 2, info.data(), needed, &needed);
    ClosePrinter(h);
    const DEVMODEW* dm = ok ? reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode : nullptr;
    if (!dm) {
      error = "the printer has no default settings record";
      return false;
    }
    record.assign(reinterpret_cast<const BYTE*>(dm), reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
  }
  auto* dm = reinterpret_cast<DEVMODEW*>(record.data());
  if (layout.copies) {
    dm->dmFields |= DM_COPIES;
    dm->dmCopies = *layout.copies;
  }
  if (layout.duplex) {
    dm->dmFields |= DM_DUPLEX;
    dm->dmDuplex = *layout.duplex ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
  }
  if (layout.landscape) {
    dm->dmFields |= DM_ORIENTATION;
    dm->dmOrientation = *layout.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  }
  if (layout.ribbon) {
    settings::PrivateDevmode* priv = settings::PrivateOf(dm);
    if (!priv) {
      error = "the settings record has no private part to set the ribbon in";
      return false;
    }
    priv->DEVICE_Ribbon = *layout.ribbon;
  }
  return true;
}

void DrawSide(HDC hdc, const LayoutSide& side) {
  int width = GetDeviceCaps(hdc, HORZRES), height = GetDeviceCaps(hdc, VERTRES);
  if (side.background) {
    const Image& image = *side.background;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = image.width;
    bmi.bmiHeader.biHeight = -image.height;  // rows top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    StretchDIBits(hdc, 0, 0, width, height, 0, 0, image.width, image.height, image.pixels.data(), &bmi,
                  DIB_RGB_COLORS, SRCCOPY);
  }
  for (const LayoutRect& r : side.rectangles) {
    HBRUSH brush = CreateSolidBrush(r.color);
    RECT rect{r.x, r.y, r.x + r.width, r.y + r.height};
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  for (const LayoutText& t : side.texts) {
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::lround(t.size * GetDeviceCaps(hdc, LOGPIXELSY) / 72.0));
    lf.lfWeight = t.bold ? FW_BOLD : FW_NORMAL;
    FromUtf8(t.font).substr(0, LF_FACESIZE - 1).copy(lf.lfFaceName, LF_FACESIZE - 1);
    HGDIOBJ old = SelectObject(hdc, CreateFontIndirectW(&lf));
    SetTextColor(hdc, t.color);
    std::u16string text = FromUtf8(t.text);
    ExtTextOutW(hdc, t.x, t.y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    DeleteObject(SelectObject(hdc, old));
  }
  // Track data goes to the driver as text that starts with '~' and the track number.
  SetTextColor(hdc, RGB(0, 0, 0));
  for (const auto& [track, data] : side.tracks) {
    std::u16string text = u"~" + std::u16string(1, static_cast<char16_t>(u'0' + track)) + FromUtf8(data);
    ExtTextOutW(hdc, 0, 0, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  }
}

// Prints the layout; the printer must be installed.
int Print(const Layout& layout, const std::string& outPath) {
  std::vector<BYTE> record;
  std::string error;
  if (!BuildDevmode(layout, record, error)) {
    if (error.empty()) return Failure("reading the printer's settings");
    std::cerr << "t65: " << error << "\n";
    return kExitUsage;
  }
  // What the driver writes stays in this process instead of going to the spooler's queue.
  if (!jobcapture::Start()) return Failure("keeping the printer's bytes", ERROR_CALL_NOT_IMPLEMENTED);
  jobcapture::Reset();
  HDC hdc = CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<DEVMODEW*>(record.data()));
  if (!hdc) {
    jobcapture::Stop();
    return Failure("CreateDCW");
  }
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"t65 render";
  int status = kExitOk;
  if (StartDocW(hdc, &doc) <= 0) {
    status = Failure("StartDocW");
  } else {
    for (const auto* side : {&layout.front, &layout.back}) {
      if (!*side) continue;
      if (StartPage(hdc) <= 0) {
        status = Failure("StartPage");
        break;
      }
      DrawSide(hdc, **side);
      if (EndPage(hdc) <= 0) {
        status = Failure("EndPage");
        break;
      }
    }
    if (status == kExitOk && EndDoc(hdc) <= 0) status = Failure("EndDoc");
    if (status != kExitOk) AbortDoc(hdc);
  }
  DeleteDC(hdc);
  jobcapture::Stop();
  if (status != kExitOk) return status;
  std::vector<BYTE> bytes = jobcapture::Bytes();
  if (!WriteFileBytes(outPath, bytes.data(), bytes.size(), error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitFailed;
  }
  std::cout << "wrote " << outPath << " (" << bytes.size() << " bytes)\n";
  return kExitOk;
}

}  // namespace

int RenderVerb(int argc, char** argv) {
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, 2, {{"-o", true}, {"--help", false}}, args, error)) return UsageError(error, kUsage);
  if (args.Has("--help")) {
    std::cout << kUsage;
    return kExitOk;
  }
  if (args.positional.size() != 1 || !args.Has("-o")) return UsageError("a layout and -o FILE are needed", kUsage);
  Layout layout;
  if (!ReadLayout(args.positional[0], layout, error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitUsage;
  }
  std::string dir = (std::filesystem::temp_directory_path() / "t65-render-XXXXXX").string();
  if (!mkdtemp(dir.data())) return Failure("cannot create a temporary directory", ERROR_PATH_NOT_FOUND);
  int status;
  {
    spooler::EmbeddedService service(dir);
    std::string step;
    if (!service.Ok()) {
      std::cerr << "t65: cannot start the spooler: " << service.Error() << "\n";
      status = kExitFailed;
    } else if (!InstallPrinter(kPrinter, kDefaultPort, step)) {
      status = Failure(step);
    } else {
      status = Print(layout, args.Get("-o"));
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return status;
}

}  // namespace t65::tool
