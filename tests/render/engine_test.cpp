// The driver library loaded by the graphics engine, printed to as an
// application prints: a printer DC, pages, a reset between the sides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stream_decoder.h"
#include "tests/support/jobcapture.h"
#include "tests/render/render_fixture.h"
#include "tests/support/printer_fixture.h"
#include "win/wingdi.h"

namespace t65::test {
namespace {

// Draws through the engine's public calls on a printer DC; the job's bytes are captured so they
// can be decoded afterwards.
class EngineTest : public CapturingPrinterFixture {
 protected:
  // Fills rc with a solid brush made for this one fill, then deletes the brush.
  static void Fill(HDC hdc, RECT rc, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    ASSERT_TRUE(FillRect(hdc, &rc, brush));
    DeleteObject(brush);
  }
};

TEST_F(EngineTest, TwoSidedCardWithAResetBetweenTheSides) {
  auto r = Defaults();
  r.dm.dmFields |= DM_DUPLEX;
  r.dm.dmDuplex = DMDUP_VERTICAL;
  HDC hdc = CreateDCW(nullptr, PrinterName(), nullptr, &r.dm);
  ASSERT_NE(hdc, nullptr) << GetLastError();
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"two sides";
  ASSERT_GT(StartDocW(hdc, &doc), 0) << GetLastError();

  ASSERT_GT(StartPage(hdc), 0);
  Fill(hdc, {10, 10, 20, 12}, RGB(255, 0, 0));
  ASSERT_GT(EndPage(hdc), 0);
  // ResetDCW between the pages, with the same duplex settings, must return the same DC so the
  // second page stays in the same document.
  ASSERT_EQ(ResetDCW(hdc, &r.dm), hdc) << GetLastError();

  ASSERT_GT(StartPage(hdc), 0);
  Fill(hdc, {0, 0, 1, 1}, RGB(0, 0, 0));
  const WORD query = PASSTHROUGH;
  EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), 0, nullptr), 1);
  // The first two bytes are the little-endian count (4) of the data bytes that follow; the escape
  // returns the count plus those two bytes, 6.
  const char hopper[] = {4, 0, 0x1B, 'U', '1', 'H'};
  EXPECT_EQ(ExtEscape(hdc, PASSTHROUGH, sizeof hopper, hopper, 0, nullptr), 6);
  // The count of 9 exceeds the single data byte supplied, so the escape returns a negative result.
  const char tooShort[] = {9, 0, 'a'};
  EXPECT_LT(ExtEscape(hdc, PASSTHROUGH, sizeof tooShort, tooShort, 0, nullptr), 0);
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(EndDoc(hdc), 0);
  DeleteDC(hdc);

  std::vector<BYTE> bytes = jobcapture::Bytes();
  auto s = t65emu::DecodeCardJobStream({bytes.data(), bytes.size()});
  ASSERT_TRUE(HasCards(s, 1));
  const auto& card = s.cards[0];
  // Both pages decode as a single card with this command sequence.
  EXPECT_EQ(card.commands,
            (std::vector<std::string>{"XZ", "W", "J", "C0", "C1", "C4", "F", "C0", "C1", "C2", "C4", "j"}));
  const t65emu::Panel* yellow = FindPanel(card, 0, '0');
  ASSERT_NE(yellow, nullptr);
  ASSERT_EQ(yellow->lines.size(), 12u);
  // The red fill covers rows 10 and 11 from column 10; shifted by the CR-80 head offset, column 10
  // holds level 15 and column 9, outside the fill, holds 0.
  EXPECT_EQ(yellow->lines[10][kCr80HeadOffset + 10], 15);
  EXPECT_EQ(yellow->lines[10][kCr80HeadOffset + 9], 0);
}

}  // namespace
}  // namespace t65::test
