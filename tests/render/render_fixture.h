// A spooler with a T65 printer, the driver's callbacks called in the engine's
// order, and what the driver wrote read back through the emulator's decoder.
#pragma once
#include <string>
#include <vector>

#include "render/callbacks.h"
#include "settings/record.h"
#include "stream_decoder.h"
#include "tests/support/printer_fixture.h"
#include "win/winddi.h"

namespace t65::test {

// One enabled device with its surface locked for drawing.
struct TestDevice {
  DHPDEV pdev = nullptr;
  HSURF surface = nullptr;
  SURFOBJ* so = nullptr;
  GDIINFO gdi{};
  DEVINFO devInfo{};
};

class RenderTest : public PrinterFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Defaults of the printer with a few common changes applied by the caller.
  settings::SettingsRecord Settings() { return Defaults(); }
  static void SetDuplex(settings::SettingsRecord& r);
  static void SetLandscape(settings::SettingsRecord& r);

  // DrvEnablePDEV, DrvCompletePDEV, DrvEnableSurface; the surface locked.
  TestDevice Open(settings::SettingsRecord& r);
  // Unlocks, DrvDisableSurface, DrvDisablePDEV.
  void Close(TestDevice& d);

  // Sets pixels of the surface (x, y from the top-left) to a 32-bit value.
  static void Fill(const TestDevice& d, LONG x0, LONG y0, LONG x1, LONG y1, DWORD pixel);

  // One page: DrvStartPage, the drawing, DrvSendPage.
  template <typename Draw>
  BOOL Page(const TestDevice& d, Draw draw) {
    if (!render::DrvStartPage(d.so)) return FALSE;
    draw();
    return render::DrvSendPage(d.so);
  }
  BOOL BlankPage(const TestDevice& d) {
    return Page(d, [] {});
  }

  std::vector<BYTE> Written() const;
  t65emu::DecodedStream Decoded() const;
};

// The stream decoded without an error and holds `cards` cards.
::testing::AssertionResult HasCards(const t65emu::DecodedStream& s, size_t cards);

// The dot level lines of the first panel with `code` on a side of a card.
const t65emu::Panel* FindPanel(const t65emu::Card& card, int side, char code);

// Where the head puts a CR-80 card's first image pixel: imageable left
// (2 px) - card width (638 px) + 751.
constexpr int kCr80HeadOffset = 115;

}  // namespace t65::test
