// Cards as the printer receives them: documents and pages through the
// callbacks, the written bytes read back by the emulator's strict decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/callbacks.h"
#include "render/surface.h"
#include "render/work_buffers.h"
#include "settings/fields.h"
#include "t65/platform.h"
#include "tests/support/jobcapture.h"
#include "tests/render/render_fixture.h"

namespace t65::test {
namespace {

using namespace t65::render;
using Commands = std::vector<std::string>;

constexpr DWORD kRed = 0x0000FF;    // R in byte 0: yellow and magenta dye
constexpr DWORD kBlack = 0x000000;  // every dye panel

LPWSTR Doc() { return const_cast<LPWSTR>(u"card"); }

int Level(const t65emu::Panel& p, size_t line, int dot) { return line < p.lines.size() ? p.lines[line][dot] : -1; }

// Dots set on a line of a panel, as (first, last); (-1, -1) when none.
std::pair<int, int> Span(const t65emu::Panel& p, size_t line) {
  int first = -1, last = -1;
  for (int x = 0; line < p.lines.size() && x < t65emu::kHeadDots; ++x)
    if (p.lines[line][x]) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// Bytes of LineRecords in a panel block, read from its frame.
size_t RecordBytes(const std::vector<BYTE>& bytes, const t65emu::Panel& p) {
  size_t at = p.streamOffset;
  size_t length = (size_t(bytes[at + 4]) << 24) | (bytes[at + 5] << 16) | (bytes[at + 6] << 8) | bytes[at + 7];
  size_t header = 0;
  while (bytes[at + 8 + header] != ';') ++header;
  return length - (header + 1) - 4;
}

TEST_F(RenderTest, OneSidedCard) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 10, 300, 20, 303, kRed); }));
  const size_t afterPage = Written().size();
  EXPECT_GT(afterPage, 0u);
  ASSERT_TRUE(DrvEndDoc(d.so, 0));
  EXPECT_EQ(Written().size(), afterPage) << "the end of the document adds nothing";

  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  EXPECT_TRUE(s.preamble);
  const auto& card = s.cards[0];
  EXPECT_EQ(card.commands, (Commands{"XZ", "W", "J", "C0", "C1", "C4", "j"}));
  EXPECT_EQ(card.ribbonCode, 7);
  EXPECT_EQ(card.resinCode, 38);
  EXPECT_FALSE(card.smallCard);
  const t65emu::Panel* yellow = FindPanel(card, 0, '0');
  ASSERT_NE(yellow, nullptr);
  // 300 white lines written as repeats, then the three red lines.
  ASSERT_EQ(yellow->lines.size(), 303u);
  EXPECT_EQ(Span(*yellow, 299), std::make_pair(-1, -1));
  for (size_t line : {300, 302})
    EXPECT_EQ(Span(*yellow, line), std::make_pair(kCr80HeadOffset + 10, kCr80HeadOffset + 19));
  EXPECT_EQ(Level(*yellow, 300, kCr80HeadOffset + 10), 15);
  EXPECT_EQ(yellow->offset, 0);
  EXPECT_EQ(yellow->halfPanel, 0);
  // Lines 0..255 and 256..299 as two records; the red lines differ by the
  // head's heat history, one record each.
  EXPECT_EQ(RecordBytes(Written(), *yellow), 5u * 476);
  Close(d);
}

TEST_F(RenderTest, TwoSidedCardIsWrittenAfterItsBack) {
  auto r = Settings();
  SetDuplex(r);
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  const LONG w = d.so->sizlBitmap.cx, h = d.so->sizlBitmap.cy;
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, 1, 1, kBlack); }));
  EXPECT_TRUE(Written().empty()) << "the front waits for its back";
  ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, 1, 1, kBlack); }));
  ASSERT_TRUE(DrvEndDoc(d.so, 0));

  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  const auto& card = s.cards[0];
  EXPECT_EQ(card.commands, (Commands{"XZ", "W", "J", "C0", "C1", "C2", "C4", "F", "C0", "C1", "C2", "C4", "j"}));
  const t65emu::Panel* front = FindPanel(card, 0, '2');
  const t65emu::Panel* back = FindPanel(card, 1, '2');
  ASSERT_NE(front, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(front->lines.size(), 1u);
  EXPECT_EQ(Span(*front, 0), std::make_pair(kCr80HeadOffset, kCr80HeadOffset));
  // The back is read turned half way round: its top-left pixel is the last
  // dot of the last line.
  ASSERT_EQ(back->lines.size(), static_cast<size_t>(h));
  EXPECT_EQ(Span(*back, h - 1), std::make_pair(kCr80HeadOffset + int(w) - 1, kCr80HeadOffset + int(w) - 1));
  Close(d);
}

TEST_F(RenderTest, ThirdPageOfATwoSidedDocumentGetsABlankBack) {
  auto r = Settings();
  SetDuplex(r);
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  for (int page = 0; page < 3; ++page) ASSERT_TRUE(Page(d, [&] { Fill(d, 5, 5, 6, 6, kBlack); }));
  EXPECT_EQ(Decoded().cards.size(), 1u);
  ASSERT_TRUE(DrvEndDoc(d.so, 0));

  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 2));
  EXPECT_EQ(s.cards[1].commands, (Commands{"XZ", "W", "J", "C0", "C1", "C2", "C4", "F", "C4", "j"}));
  Close(d);
}

TEST_F(RenderTest, CopiesRepeatTheCardWithoutThePreamble) {
  auto r = Settings();
  r.dm.dmFields |= DM_COPIES;
  r.dm.dmCopies = 3;
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, 4, 4, kRed); }));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, 4, 4, kRed); }));
  ASSERT_TRUE(DrvEndDoc(d.so, 0));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 6));
  for (const auto& card : s.cards) {
    EXPECT_EQ(card.commands, s.cards[0].commands);
    EXPECT_EQ(card.sides[0].panels[0].lines, s.cards[0].sides[0].panels[0].lines);
  }
  // One pre-amble, at the start of the document: the second page's cards
  // follow the first page's as closely as those follow each other.
  EXPECT_TRUE(s.preamble);
  EXPECT_EQ(s.cards[0].streamOffset, 8u + 512u);
  EXPECT_EQ(s.cards[3].streamOffset - s.cards[2].streamOffset, s.cards[1].streamOffset - s.cards[0].streamOffset);
  Close(d);
}

TEST_F(RenderTest, ResetBetweenTheSidesCarriesTheCardOver) {
  auto r = Settings();
  SetDuplex(r);
  TestDevice first = Open(r);
  ASSERT_NE(first.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(first.so, Doc(), 1));
  const BYTE track[] = {11, 0, 0x1B, 0, 2, 'm', '1', 210, 4, 'F', 'R', 'O', 'N'};
  ASSERT_TRUE(Page(first, [&] {
    ASSERT_EQ(DrvEscape(first.so, PASSTHROUGH, sizeof track, const_cast<BYTE*>(track), 0, nullptr), 13u);
    Fill(first, 3, 0, 4, 1, kBlack);
  }));

  // The engine's order for ResetDC inside a document.
  auto r2 = Settings();
  SetDuplex(r2);
  TestDevice next;
  HSURF patterns[1] = {};
  next.pdev =
      DrvEnablePDEV(&r2.dm, nullptr, 1, patterns, sizeof next.gdi, reinterpret_cast<ULONG*>(&next.gdi),
                    sizeof next.devInfo, &next.devInfo, nullptr, const_cast<LPWSTR>(u"T65 Card Printer"), Printer());
  ASSERT_NE(next.pdev, nullptr);
  DrvCompletePDEV(next.pdev, nullptr);
  ASSERT_TRUE(DrvResetPDEV(first.pdev, next.pdev));
  EXPECT_TRUE(Written().empty());
  Close(first);
  next.surface = CreateDrawingSurface(reinterpret_cast<PrinterDevice*>(next.pdev));
  ASSERT_NE(next.surface, nullptr) << GetLastError();
  next.so = EngLockSurface(next.surface);
  next.so->dhpdev = next.pdev;
  ASSERT_TRUE(DrvStartDoc(next.so, Doc(), 1));
  ASSERT_TRUE(Page(next, [&] { Fill(next, 0, 0, 1, 1, kBlack); }));
  ASSERT_TRUE(DrvEndDoc(next.so, 0));

  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  const auto& card = s.cards[0];
  EXPECT_EQ(card.commands, (Commands{"XZ", "W", "m", "J", "C0", "C1", "C2", "C4", "F", "C0", "C1", "C2", "C4", "j"}));
  ASSERT_EQ(card.tracks.size(), 1u);
  EXPECT_EQ(card.tracks[0].data, (std::vector<BYTE>{'F', 'R', 'O', 'N'}));
  const t65emu::Panel* front = FindPanel(card, 0, '0');
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(Span(*front, 0), std::make_pair(kCr80HeadOffset + 3, kCr80HeadOffset + 3));
  Close(next);
}

TEST_F(RenderTest, ResetOutsideACardEndsTheDocument) {
  auto r = Settings();
  SetDuplex(r);
  TestDevice first = Open(r);
  ASSERT_NE(first.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(first.so, Doc(), 1));
  ASSERT_TRUE(Page(first, [&] { Fill(first, 0, 0, 1, 1, kBlack); }));
  // The new settings print one side only: the old card is finished blank.
  auto single = Settings();
  TestDevice next = Open(single);
  ASSERT_NE(next.so, nullptr);
  ASSERT_TRUE(DrvResetPDEV(first.pdev, next.pdev));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  EXPECT_EQ(s.cards[0].commands, (Commands{"XZ", "W", "J", "C0", "C1", "C2", "C4", "F", "C4", "j"}));
  EXPECT_FALSE(DrvEndDoc(first.so, 0)) << "the old document is over";
  Close(first);
  Close(next);
}

// Where the surface's top-left pixel lands on the card, by orientation and
// rotate option.
TEST_F(RenderTest, OrientationAndRotation) {
  struct Case {
    bool landscape;
    bool rotateFront;
    bool lastLine;  // line 0 or the page's last line
    bool lastDot;   // first or last dot of that line
  } cases[] = {
      {false, false, false, false},
      {false, true, true, true},
      {true, false, false, true},  // a quarter turn: left column, bottom row first
      {true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "landscape " << c.landscape << " rotate " << c.rotateFront);
    jobcapture::Reset();
    DOC_INFO_1W doc{Doc(), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(Printer(), 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    auto r = Settings();
    if (c.landscape) SetLandscape(r);
    settings::Set(r.priv, settings::DEVICE_RotateFront, c.rotateFront);
    TestDevice d = Open(r);
    ASSERT_NE(d.so, nullptr);
    const LONG w = d.so->sizlBitmap.cx, h = d.so->sizlBitmap.cy;
    const LONG lines = c.landscape ? w : h, length = c.landscape ? h : w;
    ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
    ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, 1, 1, kBlack); }));
    ASSERT_TRUE(DrvEndDoc(d.so, 0));
    auto s = Decoded();
    ASSERT_TRUE(HasCards(s, 1));
    const t65emu::Panel* cyan = FindPanel(s.cards[0], 0, '2');
    ASSERT_NE(cyan, nullptr);
    const size_t line = c.lastLine ? lines - 1 : 0;
    const int dot = kCr80HeadOffset + (c.lastDot ? int(length) - 1 : 0);
    EXPECT_EQ(cyan->lines.size(), line + 1);
    EXPECT_EQ(Span(*cyan, line), std::make_pair(dot, dot));
    Close(d);
  }
}

TEST_F(RenderTest, SmallCardCarriesItsPrefix) {
  auto r = Settings();
  r.dm.dmFields = (r.dm.dmFields & ~DM_PAPERSIZE) | DM_FORMNAME;
  std::u16string form = u"CR-79";
  std::fill(std::begin(r.dm.dmFormName), std::end(r.dm.dmFormName), u'\0');
  std::copy(form.begin(), form.end(), r.dm.dmFormName);
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  auto standard = Settings();
  TestDevice big = Open(standard);
  EXPECT_LT(d.gdi.ulVertRes, big.gdi.ulVertRes);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, 1, 1, kBlack); }));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  EXPECT_TRUE(s.cards[0].smallCard);
  EXPECT_EQ(s.cards[0].commands.front(), "R");
  Close(d);
  Close(big);
}

// Micrometres become dots as 300 x v / 25400, truncated: CR-80 is 638 x 1015
// dots with its image from 2 to 636 across and 2 to 1013 along; CR-79 is
// 618 x 993 (618.9 and 993.9 cut) with its image from 2 to 615 across (52070
// um is exactly 615 dots) and 2 to 991 along. The head offset is imageable
// left - card width + 751.
TEST_F(RenderTest, EachFormConvertsMicrometresToDotsTruncating) {
  struct Case {
    const char16_t* form;
    ULONG width, length;  // printable dots
    LONG cardWidth, cardLength;
    int firstDot, lastDot;
  } cases[] = {
      {u"CR-80", 634, 1011, 638, 1015, kCr80HeadOffset, kCr80HeadOffset + 633},
      {u"CR-79", 613, 989, 618, 993, 135, 747},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(t65::ToUtf8(c.form));
    jobcapture::Reset();
    auto r = Settings();
    r.dm.dmFields = (r.dm.dmFields & ~DM_PAPERSIZE) | DM_FORMNAME;
    std::fill(std::begin(r.dm.dmFormName), std::end(r.dm.dmFormName), u'\0');
    std::u16string_view form(c.form);
    std::copy(form.begin(), form.end(), r.dm.dmFormName);
    TestDevice d = Open(r);
    ASSERT_NE(d.so, nullptr);
    EXPECT_EQ(d.gdi.ulHorzRes, c.width);
    EXPECT_EQ(d.gdi.ulVertRes, c.length);
    EXPECT_EQ(d.gdi.szlPhysSize.cx, c.cardWidth);
    EXPECT_EQ(d.gdi.szlPhysSize.cy, c.cardLength);
    EXPECT_EQ(d.gdi.ptlPhysOffset.x, 2);
    EXPECT_EQ(d.gdi.ptlPhysOffset.y, 2);
    ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
    ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, LONG(c.width), LONG(c.length), kBlack); }));
    auto s = Decoded();
    ASSERT_TRUE(HasCards(s, 1));
    // The image and the overlay cover the same dots on every line.
    for (char code : {'0', '4'}) {
      const t65emu::Panel* p = FindPanel(s.cards[0], 0, code);
      ASSERT_NE(p, nullptr) << code;
      EXPECT_EQ(p->lines.size(), c.length) << code;
      for (size_t line : {size_t{0}, size_t{c.length - 1}})
        EXPECT_EQ(Span(*p, line), std::make_pair(c.firstDot, c.lastDot)) << code << " line " << line;
    }
    Close(d);
  }
}

TEST_F(RenderTest, DisabledPrintingStillSendsTheCardCommands) {
  auto r = Settings();
  settings::Set(r.priv, settings::DEVICE_DisablePrint, true);
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 0, 100, 100, kBlack); }));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  // This model encodes only, and ends the card after the magnetic commands.
  EXPECT_EQ(s.cards[0].commands, (Commands{"XZ", "W", "ie"}));
  Close(d);
}

TEST_F(RenderTest, ResinOnlyRibbon) {
  auto r = Settings();
  r.priv.DEVICE_Ribbon = 3;  // K only
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(Page(d, [&] { Fill(d, 0, 40, 8, 42, kBlack); }));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  EXPECT_EQ(s.cards[0].ribbonCode, 1);
  EXPECT_EQ(s.cards[0].resinCode, 127);
  const t65emu::Panel* k = FindPanel(s.cards[0], 0, '3');
  ASSERT_NE(k, nullptr);
  // The 40 blank lines above the text are skipped by the header's offset.
  EXPECT_EQ(k->offset, 80);
  // The text's two lines, then those whose pre-heat still changes while
  // the head cools; white dots carry pre-heat (1) only.
  ASSERT_GE(k->lines.size(), 2u);
  for (int x = 0; x < 8; ++x) EXPECT_GE(Level(*k, 1, kCr80HeadOffset + x), 8) << x;
  EXPECT_LE(Level(*k, 1, kCr80HeadOffset + 8), 1);
  Close(d);
}

TEST_F(RenderTest, FailedWriteKeepsThePageForARetry) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(DrvStartPage(d.so));
  Fill(d, 10, 10, 20, 12, kRed);
  jobcapture::FailWrites(ERROR_BROKEN_PIPE);
  SetLastError(0);
  EXPECT_FALSE(DrvSendPage(d.so));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  jobcapture::FailWrites(0);
  // The retry sends the page once, not on top of the failed attempt.
  ASSERT_TRUE(DrvSendPage(d.so));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  EXPECT_TRUE(s.preamble);
  const t65emu::Panel* yellow = FindPanel(s.cards[0], 0, '0');
  ASSERT_NE(yellow, nullptr);
  EXPECT_EQ(yellow->lines.size(), 12u);
  Close(d);
}

TEST_F(RenderTest, FailedWriteOfTheBlankBackFailsTheEndOfTheDocument) {
  auto r = Settings();
  SetDuplex(r);
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(BlankPage(d));
  jobcapture::FailWrites(ERROR_BROKEN_PIPE);
  SetLastError(0);
  EXPECT_FALSE(DrvEndDoc(d.so, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  jobcapture::FailWrites(0);
  // The document is over all the same.
  EXPECT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  Close(d);
}

TEST_F(RenderTest, CommandTextTravelsInADataCommandUpToItsLimit) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  auto* dev = reinterpret_cast<PrinterDevice*>(d.pdev);
  ASSERT_TRUE(DrvStartDoc(d.so, Doc(), 1));
  ASSERT_TRUE(DrvStartPage(d.so));
  // 4998 units and the terminator fill 9998 bytes; one more passes 9999.
  std::u16string text(4990, u'a');
  ASSERT_TRUE(AppendCommandText(dev, text.data(), int(text.size())));
  ASSERT_TRUE(AppendCommandText(dev, u"~dABCDE", 7));
  ASSERT_TRUE(AppendCommandText(dev, u"z", 1));
  SetLastError(0);
  EXPECT_FALSE(AppendCommandText(dev, u"y", 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  Fill(d, 0, 0, 1, 1, kBlack);
  ASSERT_TRUE(DrvSendPage(d.so));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  ASSERT_TRUE(s.cards[0].dataCommand.has_value());
  EXPECT_EQ(*s.cards[0].dataCommand, std::string(4990, 'a') + "~dABCDEz");
  Close(d);
}

}  // namespace
}  // namespace t65::test
