#include "tools/t65/draw.h"

#include <cmath>

#include "settings/record.h"
#include "t65/platform.h"
#include "tools/t65/cli.h"
#include "tools/t65/track_text.h"
#include "win/kernel.h"
#include "win/wingdi.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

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

}  // namespace

bool BuildDevmode(const std::u16string& printer, const Layout& layout, std::vector<BYTE>& record, std::string& error) {
  error.clear();
  if (!layout.recordFile.empty()) {
    if (!ReadFileBytes(layout.recordFile, "settings record", kMaxRecordFile, record, error)) return false;
    const auto* dm = reinterpret_cast<const DEVMODEW*>(record.data());
    if (record.size() < sizeof(DEVMODEW) || size_t{dm->dmSize} + dm->dmDriverExtra > record.size()) {
      error = "settings record " + layout.recordFile + " is shorter than its dmSize + dmDriverExtra";
      return false;
    }
  } else {
    std::u16string name = printer;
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
  return CheckTrackTexts(layout, record, error);
}

DWORD PrintLayout(const std::u16string& printer, const Layout& layout, const std::vector<BYTE>& record,
                  const char16_t* document, std::string& call, const SideDrawn& drawn) {
  HDC hdc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
  if (!hdc) {
    call = "CreateDCW";
    return 0;
  }
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = document;
  int job = StartDocW(hdc, &doc);
  if (job <= 0) {
    call = "StartDocW";
    DWORD error = GetLastError();
    DeleteDC(hdc);
    SetLastError(error);
    return 0;
  }
  auto fail = [&](const char* what) -> DWORD {
    call = what;
    DWORD error = GetLastError();
    AbortDoc(hdc);
    DeleteDC(hdc);
    SetLastError(error);
    return 0;
  };
  for (const auto& [side, name] : {std::pair{&layout.front, "front"}, std::pair{&layout.back, "back"}}) {
    if (!*side) continue;
    if (StartPage(hdc) <= 0) return fail("StartPage");
    DrawSide(hdc, **side);
    if (EndPage(hdc) <= 0) return fail("EndPage");
    if (drawn) drawn(name);
  }
  if (EndDoc(hdc) <= 0) return fail("EndDoc");
  DeleteDC(hdc);
  return static_cast<DWORD>(job);
}

}  // namespace t65::tool
