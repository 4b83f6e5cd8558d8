/*
 * Drives the driver's callbacks in the engine's order against a printer opened by the spooler
 * fixture, then reads back what the driver wrote. SetUp starts job capture and opens a raw
 * document on the printer, and TearDown ends that document and stops capture. Open enables a
 * device, then builds and locks its drawing surface; Close undoes these steps in reverse. Between
 * pages, Fill writes pixels straight into the locked surface. Written returns the captured bytes,
 * and Decoded passes them through the emulator's card stream decoder, whose result HasCards and
 * FindPanel inspect.
 */
#include "tests/render/render_fixture.h"

#include "render/callbacks.h"
#include "render/surface.h"
#include "tests/support/jobcapture.h"
#include "win/winspool.h"

namespace t65::test {

using namespace t65::render;

void RenderTest::SetUp() {
  PrinterFixture::SetUp();
  // A fatal failure in the base set-up stops here, before capture starts or a document is opened
  // on the printer.
  if (HasFatalFailure()) return;
  ASSERT_TRUE(jobcapture::Start());
  // Reset follows Start so that each test begins with an empty capture and reads only the bytes
  // its own job writes.
  jobcapture::Reset();
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"card"), nullptr, const_cast<LPWSTR>(u"RAW")};
  ASSERT_NE(StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
}

void RenderTest::TearDown() {
  if (Printer()) EndDocPrinter(Printer());
  jobcapture::Stop();
  PrinterFixture::TearDown();
}

void RenderTest::SetDuplex(settings::SettingsRecord& r) {
  r.dm.dmFields |= DM_DUPLEX;
  r.dm.dmDuplex = DMDUP_VERTICAL;
}

void RenderTest::SetLandscape(settings::SettingsRecord& r) {
  r.dm.dmFields |= DM_ORIENTATION;
  r.dm.dmOrientation = DMORIENT_LANDSCAPE;
}

TestDevice RenderTest::Open(settings::SettingsRecord& r) {
  TestDevice d;
  HSURF patterns[4] = {};
  d.pdev = DrvEnablePDEV(&r.dm, nullptr, 4, patterns, sizeof d.gdi, reinterpret_cast<ULONG*>(&d.gdi), sizeof d.devInfo,
                         &d.devInfo, nullptr, const_cast<LPWSTR>(u"T65 Card Printer"), Printer());
  EXPECT_NE(d.pdev, nullptr) << GetLastError();
  if (!d.pdev) return d;
  DrvCompletePDEV(d.pdev, nullptr);
  // No engine device here: the surface is made as DrvEnableSurface makes it,
  // and joined to the device as the engine would join it.
  d.surface = CreateDrawingSurface(reinterpret_cast<PrinterDevice*>(d.pdev));
  EXPECT_NE(d.surface, nullptr) << GetLastError();
  if (!d.surface) return d;
  d.so = EngLockSurface(d.surface);
  d.so->dhpdev = d.pdev;
  return d;
}

void RenderTest::Close(TestDevice& d) {
  if (d.so) EngUnlockSurface(d.so);
  if (d.pdev) {
    DrvDisableSurface(d.pdev);
    DrvDisablePDEV(d.pdev);
  }
  // Every handle is reset to null, so a second Close finds nothing to unlock or disable and does
  // nothing.
  d = {};
}

void RenderTest::Fill(const TestDevice& d, LONG x0, LONG y0, LONG x1, LONG y1, DWORD pixel) {
  for (LONG y = y0; y < y1; ++y) {
    // Rows are lDelta bytes apart and each pixel is one 32-bit DWORD. The ranges are half-open, so
    // Fill(d, 10, 10, 60, 30, p) sets 50 columns by 20 rows.
    auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(d.so->pvScan0) + static_cast<LONG_PTR>(y) * d.so->lDelta);
    for (LONG x = x0; x < x1; ++x) row[x] = pixel;
  }
}

std::vector<BYTE> RenderTest::Written() const { return jobcapture::Bytes(); }

t65emu::DecodedStream RenderTest::Decoded() const {
  std::vector<BYTE> bytes = Written();
  return t65emu::DecodeCardJobStream({bytes.data(), bytes.size()});
}

::testing::AssertionResult HasCards(const t65emu::DecodedStream& s, size_t cards) {
  if (!s.ok())
    return ::testing::AssertionFailure() << "decoder: offset " << s.errors[0].offset << ": " << s.errors[0].message;
  if (s.cards.size() != cards) return ::testing::AssertionFailure() << s.cards.size() << " cards, not " << cards;
  return ::testing::AssertionSuccess();
}

const t65emu::Panel* FindPanel(const t65emu::Card& card, int side, char code) {
  for (const auto& p : card.sides[side].panels)
    if (p.code == code) return &p;
  return nullptr;
}

}  // namespace t65::test
