// Drawing card layouts through a printer DC, page by page, as an application does.
#include "tools/t65/draw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "apps/common/driver_settings.h"
#include "settings/record.h"
#include "settings/schema.h"
#include "t65/platform.h"
#include "tools/t65/cli.h"
#include "tools/t65/track_text.h"
#include "win/kernel.h"
#include "win/wingdi.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

void FillRectangle(HDC hdc, const LayoutRect& r) {
  // Makes one solid brush per rectangle and deletes it after the fill; the RECT is built from
  // position and size, with right and bottom exclusive.
  HBRUSH brush = CreateSolidBrush(r.color);
  RECT rect{r.x, r.y, r.x + r.width, r.y + r.height};
  FillRect(hdc, &rect, brush);
  DeleteObject(brush);
}

// False with the last error set when the font has no glyph indices to give.
bool WriteText(HDC hdc, const LayoutText& t) {
  LOGFONTW lf{};
  // A negative height asks for that character height in device pixels: 12 points at 300 dpi is 12
  // * 300 / 72 = 50, so lfHeight is -50.
  lf.lfHeight = -static_cast<LONG>(std::lround(t.size * GetDeviceCaps(hdc, LOGPIXELSY) / 72.0));
  lf.lfWeight = t.bold ? FW_BOLD : FW_NORMAL;
  // The face name is cut short enough to leave room for a terminator, and lf was zeroed, so the
  // copy needs to add none.
  FromUtf8(t.font).substr(0, LF_FACESIZE - 1).copy(lf.lfFaceName, LF_FACESIZE - 1);
  // At the end SelectObject puts the old font back and returns the created one, which is then
  // deleted.
  HGDIOBJ old = SelectObject(hdc, CreateFontIndirectW(&lf));
  SetTextColor(hdc, t.color);
  std::u16string text = FromUtf8(t.text);
  UINT options = 0;
  bool ok = true;
  if (t.glyphs) {
    // As an application that shapes its own text hands the glyphs over.
    std::vector<WORD> indices(text.size());
    // Each UTF-16 unit is mapped to a glyph index, and the indices replace the text for
    // ETO_GLYPH_INDEX; if the lookup fails, nothing is drawn.
    ok = GetGlyphIndicesW(hdc, text.data(), static_cast<int>(text.size()), indices.data(), 0) != GDI_ERROR;
    text.assign(indices.begin(), indices.end());
    options = ETO_GLYPH_INDEX;
  }
  if (ok) ExtTextOutW(hdc, t.x, t.y, options, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  DeleteObject(SelectObject(hdc, old));
  return ok;
}

// The driver's answer to a PASSTHROUGH escape: a 16-bit count, then the bytes.
int PassThrough(HDC hdc, const LayoutPassThrough& escape) {
  // The count is little-endian: 3 bytes become 03 00 followed by the bytes, 5 in all.
  std::string input(2, '\0');
  input[0] = static_cast<char>(escape.bytes.size() & 0xFF);
  input[1] = static_cast<char>(escape.bytes.size() >> 8);
  input += escape.bytes;
  // No output buffer is passed, so the return value is the driver's whole answer; DrawSide treats
  // a negative value as failure.
  return ExtEscape(hdc, PASSTHROUGH, static_cast<int>(input.size()), input.data(), 0, nullptr);
}

// Draws a side; false with `call` naming the call that failed.
bool DrawSide(HDC hdc, const LayoutSide& side, std::string& call, const StepDone& done) {
  // The background is stretched over the whole printable area of the page.
  int width = GetDeviceCaps(hdc, HORZRES), height = GetDeviceCaps(hdc, VERTRES);
  if (side.background) {
    const Image& image = *side.background;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = image.width;
    bmi.bmiHeader.biHeight = -image.height;  // rows top-down
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    // The header's compression is left at zero, which is BI_RGB, so width * height uncompressed
    // 32-bit pixels are read.
    StretchDIBits(hdc, 0, 0, width, height, 0, 0, image.width, image.height, image.pixels.data(), &bmi, DIB_RGB_COLORS,
                  SRCCOPY);
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextAlign(hdc, TA_LEFT | TA_TOP);
  // Steps run in layout order, so later rectangles and text paint over earlier ones.
  for (const LayoutStep& step : side.steps) {
    if (const auto* rect = std::get_if<LayoutRect>(&step)) {
      FillRectangle(hdc, *rect);
    } else if (const auto* text = std::get_if<LayoutText>(&step)) {
      if (!WriteText(hdc, *text)) return call = "GetGlyphIndicesW", false;
    } else {
      const auto& escape = std::get<LayoutPassThrough>(step);
      int answer = PassThrough(hdc, escape);
      if (answer < 0) return call = "ExtEscape(PASSTHROUGH)", false;
      // The escape's answer goes to done with false, marking a note rather than a finished page.
      if (done)
        done({false, "PASSTHROUGH of " + std::to_string(escape.bytes.size()) + " bytes: the driver answered " +
                         std::to_string(answer)});
    }
  }
  // Track data goes to the driver as text that starts with '~' and the track number.
  SetTextColor(hdc, RGB(0, 0, 0));
  for (const auto& [track, data] : side.tracks) {
    // Track 2 with data 1234 becomes the text '~21234', drawn at the origin after every other step
    // of the side.
    std::u16string text = u"~" + std::u16string(1, static_cast<char16_t>(u'0' + track)) + FromUtf8(data);
    ExtTextOutW(hdc, 0, 0, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
  }
  return true;
}

bool TwoSided(const std::vector<BYTE>& record) {
  return reinterpret_cast<const DEVMODEW*>(record.data())->dmDuplex != DMDUP_SIMPLEX;
}

// The settings of a side over those of the document.
LayoutSettings Over(const LayoutSettings& document, const LayoutSettings& side) {
  // Side values that are unset (an empty recordFile or empty optionals) fall back to the
  // document's values.
  LayoutSettings s = document;
  if (!side.recordFile.empty()) s.recordFile = side.recordFile;
  if (side.ribbon) s.ribbon = side.ribbon;
  if (side.duplex) s.duplex = side.duplex;
  if (side.copies) s.copies = side.copies;
  if (side.landscape) s.landscape = side.landscape;
  return s;
}

}  // namespace

bool BuildDevmode(const std::u16string& printer, const LayoutSettings& layout, std::vector<BYTE>& record,
                  std::string& error) {
  error.clear();
  // The record comes either from a file, which must hold a full DEVMODEW and every byte its sizes
  // claim, or from the printer's stored default.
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
    // A failing OpenPrinterW returns with error empty and leaves the system's last error as the
    // explanation; PrintLayout checks for an empty error to decide whether to set
    // ERROR_INVALID_DATA.
    if (!OpenPrinterW(name.data(), &h, nullptr)) return false;
    DWORD needed = 0;
    // The first call only learns the size needed; a needed size of zero counts as failure.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    BOOL ok = needed && GetPrinterW(h, 2, info.data(), needed, &needed);
    ClosePrinter(h);
    const DEVMODEW* dm = ok ? reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode : nullptr;
    if (!dm) {
      error = "the printer has no default settings record";
      return false;
    }
    record.assign(reinterpret_cast<const BYTE*>(dm),
                  reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
  }
  auto* dm = reinterpret_cast<DEVMODEW*>(record.data());
  // Each requested setting sets its dmFields bit along with the value; duplex true means
  // DMDUP_VERTICAL.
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
    // The ribbon is asked of the driver as any caller's record asks it: the
    // record's ribbon row holds the wish, and the driver's own conversion
    // makes the record printed with.
    settings::PrivateDevmode* priv = settings::PrivateOf(dm);
    if (!priv) {
      error = "the settings record has no private part to set the ribbon in";
      return false;
    }
    settings::WriteElement(priv, *settings::FindField("DEVICE.Ribbon"), 0, *layout.ribbon);
    std::vector<BYTE> converted;
    std::string step;
    // The conversion runs after copies, duplex and orientation were written, so those pass through
    // it too; the converted record replaces the one built.
    if (!ConvertDevMode(printer, dm, CDM_CONVERT, converted, step)) {
      error = "the printer driver did not take the ribbon (" + step + ": " + ErrorText(GetLastError()) + ")";
      return false;
    }
    record = std::move(converted);
  }
  return true;
}

bool BuildDocumentDevmode(const std::u16string& printer, const Layout& layout, std::vector<BYTE>& record,
                          std::string& error) {
  if (!BuildDevmode(printer, static_cast<const LayoutSettings&>(layout), record, error)) return false;
  // current follows the settings in force as sides are walked in print order, so each side's track
  // texts are checked against the record it would print with; record stays the document's.
  std::vector<BYTE> current = record;
  for (size_t c = 0; c < layout.cards.size(); ++c) {
    // Only layouts with several cards name the card, as in 'card 2 back' versus plain 'back'.
    const std::string card = layout.cards.size() > 1 ? "card " + std::to_string(c + 1) + " " : "";
    for (const auto& [side, name] :
         {std::pair{&layout.cards[c].front, "front"}, std::pair{&layout.cards[c].back, "back"}}) {
      if (!*side) continue;
      // A reset is built from the document settings overlaid with the side's, not from the
      // previous side's.
      if ((*side)->reset && !BuildDevmode(printer, Over(layout, *(*side)->reset), current, error)) return false;
      if (!CheckTrackTexts(**side, card + name, current, error)) return false;
    }
  }
  return true;
}

size_t CardsPrinted(const Layout& layout, const std::vector<BYTE>& record) {
  size_t cards = 0;
  for (const LayoutCard& card : layout.cards)
    cards += TwoSided(record) ? 1 : size_t{card.front.has_value()} + card.back.has_value();
  const SHORT copies = reinterpret_cast<const DEVMODEW*>(record.data())->dmCopies;
  // A negative copy count counts as zero.
  return cards * static_cast<size_t>(std::max<SHORT>(copies, 0));
}

DWORD PrintLayout(const std::u16string& printer, const Layout& layout, const std::vector<BYTE>& record,
                  const char16_t* document, std::string& call, const StepDone& done) {
  // On any failure below, 0 is returned, call names the step, and the last error from that step is
  // kept.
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
    // The error is saved across DeleteDC so that the StartDocW error survives.
    DWORD error = GetLastError();
    DeleteDC(hdc);
    SetLastError(error);
    return 0;
  }
  auto fail = [&](const std::string& what) -> DWORD {
    call = what;
    DWORD error = GetLastError();
    // Once the document has started, a failure aborts it before the DC is deleted.
    AbortDoc(hdc);
    DeleteDC(hdc);
    SetLastError(error);
    return 0;
  };
  // twoSided is updated after each ResetDCW and decides how missing sides are handled.
  bool twoSided = TwoSided(record);
  int page = 0;
  const LayoutSide blank;
  for (size_t c = 0; c < layout.cards.size(); ++c) {
    const LayoutCard& card = layout.cards[c];
    const bool last = c + 1 == layout.cards.size();
    for (const auto& [side, name] : {std::pair{&card.front, "front"}, std::pair{&card.back, "back"}}) {
      // Two-sided, a missing side prints as a blank page so fronts and backs stay paired, except a
      // missing back on the last card; one-sided, missing sides are skipped. Duplex with two
      // front-only cards prints card 1 front, card 1 back (empty), card 2 front.
      if (!*side && (!twoSided || (side == &card.back && last))) continue;
      if (*side && (*side)->reset) {
        std::vector<BYTE> settings;
        std::string error;
        if (!BuildDevmode(printer, Over(layout, *(*side)->reset), settings, error)) {
          // An error text means the settings themselves were bad; without one, the last error left
          // by BuildDevmode's failed call stands.
          if (!error.empty()) SetLastError(ERROR_INVALID_DATA);
          return fail("reading the settings of card " + std::to_string(c + 1) + " " + name +
                      (error.empty() ? "" : " (" + error + ")"));
        }
        // ResetDCW is applied between pages, before StartPage, so the new settings take effect
        // from this side on.
        if (!ResetDCW(hdc, reinterpret_cast<const DEVMODEW*>(settings.data()))) return fail("ResetDCW");
        twoSided = TwoSided(settings);
        if (done) done({false, "ResetDCW before card " + std::to_string(c + 1) + " " + name});
      }
      if (StartPage(hdc) <= 0) return fail("StartPage");
      if (!DrawSide(hdc, *side ? **side : blank, call, done)) return fail(call);
      if (EndPage(hdc) <= 0) return fail("EndPage");
      // Pages are numbered across the whole document, and done gets true for each finished page.
      if (done)
        done({true, "page " + std::to_string(++page) + ": card " + std::to_string(c + 1) + " " + name +
                        (*side ? "" : " (empty)")});
    }
  }
  if (EndDoc(hdc) <= 0) return fail("EndDoc");
  DeleteDC(hdc);
  // On success the StartDocW job id is returned, which is always greater than 0.
  return static_cast<DWORD>(job);
}

}  // namespace t65::tool
