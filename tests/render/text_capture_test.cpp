// Text output: '~' escapes taken in, black text marked for the resin panel,
// and a card drawn by an application read back by the emulator's decoder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/textobj.h"
#include "render/callbacks.h"
#include "render/magnetic_track.h"
#include "render/text_capture.h"
#include "render/text_escapes.h"
#include "render/work_buffers.h"
#include "settings/fields.h"
#include "tests/support/jobcapture.h"
#include "tests/render/render_fixture.h"
#include "win/wingdi.h"

namespace t65::test {
namespace {

using namespace t65::render;

// A string as the engine hands it over, on a line given by its box.
struct TestString {
  TestString(std::u16string units, LONG top, bool glyphIndices = false) : text(std::move(units)) {
    so.cGlyphs = static_cast<ULONG>(text.size());
    // With SO_GLYPHINDEX_TEXTOUT the units are glyph indices rather than characters, and the
    // parser maps them back, as the "glyph indices" case shows.
    so.flAccel = glyphIndices ? SO_GLYPHINDEX_TEXTOUT : 0;
    // The box gives the string its line: strings with the same top count as one line, which the
    // "the same line continues" case relies on.
    so.rclBkGround = {0, top, 100, top + 20};
    so.pwszOrg = text.data();
  }
  // Copying is deleted because pwszOrg points into this object's own text buffer, and a copy would
  // still point at the original's.
  TestString(const TestString&) = delete;
  std::u16string text;
  STROBJ so{};
};

PrinterDevice* Device(const TestDevice& d) { return reinterpret_cast<PrinterDevice*>(d.pdev); }

DWORD PixelAt(const TestDevice& d, LONG x, LONG y) {
  // Reads the 32-bit pixel at column x of row y, stepping rows by lDelta in the same way as Fill.
  return reinterpret_cast<DWORD*>(static_cast<BYTE*>(d.so->pvScan0) + static_cast<LONG_PTR>(y) * d.so->lDelta)[x];
}

TEST_F(RenderTest, TextEscapes) {
  struct Line {
    std::u16string text;
    LONG top;
    bool glyphs = false;
  };
  struct Case {
    const char* what;
    std::vector<Line> strings;
    std::vector<LONG> consumed;
    std::string track1, track2;
    std::u16string command;
  } cases[] = {
      {"ten digits", {{u"~10123456789", 0}}, {12}, "0123456789", "", u""},
      {"the same line continues", {{u"~1ABC", 0}, {u"DEF", 0}}, {5, 3}, "ABCDEF", "", u""},
      {"unknown letter", {{u"~XHello", 0}}, {0}, "", "", u""},
      {"ordinary text", {{u"Hello", 0}}, {0}, "", "", u""},
      {"text before the '~'", {{u"AB~1C", 0}}, {0}, "", "", u""},
      // '~' is glyph 97: glyph indices sit 29 below the characters.
      {"glyph indices", {{u"\x61\x14\x17\x15", 0, true}}, {4}, "42", "", u""},
      {"another line ends it", {{u"~1AB", 0}, {u"Name", 50}}, {4, 0}, "AB", "", u""},
      {"another line opens a new one", {{u"~1AB", 0}, {u"~2CD", 50}}, {4, 4}, "AB", "CD", u""},
      {"a '~' after the end", {{u"~1AB", 0}, {u"X~1C", 50}}, {4, 3}, "ABC", "", u""},
      {"two commands in a string", {{u"~1AB~2CD", 0}}, {8}, "AB", "CD", u""},
      {"swallowed", {{u"~Ihidden", 0}, {u"~t", 50}}, {8, 2}, "", "", u""},
      {"data", {{u"~dHELLO", 0}}, {7}, "", "", u"\x647EHELLO"},
      {"data keep their '~'",
       {{u"~dA~B", 0}},
       {5},
       "",
       "",
       u"\x647E"
       u"A~B"},
      {"a new data command starts afresh",
       {{u"~dAB", 0}, {u"~dC", 50}},
       {4, 3},
       "",
       "",
       u"\x647E"
       u"C"},
      {"a full track drops the rest", {{u"~1" + std::u16string(300, u'x'), 0}}, {302}, std::string(202, 'x'), "", u""},
  };
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  PrinterDevice* dev = Device(d);
  for (const Case& c : cases) {
    // The escape state and the card texts are cleared before each case, so a track or command left
    // by one case does not carry into the next.
    dev->escape = {};
    ResetCardTextsForPage(dev);
    for (size_t i = 0; i < c.strings.size(); ++i) {
      TestString s(c.strings[i].text, c.strings[i].top, c.strings[i].glyphs);
      // Consumed starts at -1, a value no case expects, so the check shows whether
      // ParseTextEscapes wrote it at all.
      LONG consumed = -1;
      // Consumed is the number of units the parser takes out of the string, and 0 means the string
      // is ordinary text. For example, "~10123456789" gives 12, the whole string, while "AB~1C"
      // gives 0 because text comes before the '~'.
      ASSERT_TRUE(ParseTextEscapes(dev, &s.so, &consumed)) << c.what;
      EXPECT_EQ(consumed, c.consumed[i]) << c.what << ", string " << i;
    }
    // In the "a full track drops the rest" case, 300 'x' are given but track 1 keeps only 202,
    // while consumed still counts all 302 units.
    EXPECT_EQ(std::string(TrackText(dev, 0)), c.track1) << c.what;
    EXPECT_EQ(std::string(TrackText(dev, 1)), c.track2) << c.what;
    EXPECT_EQ(std::u16string(CommandTextOf(dev)), c.command) << c.what;
  }
  Close(d);
}

TEST_F(RenderTest, DataCommandFromTextEscape) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"card"), 1));
  ASSERT_TRUE(Page(d, [&] {
    // The TestString lives inside the lambda, so its STROBJ and text stay valid for the whole
    // DrvTextOut call.
    TestString s(u"~dHELLO", 0);
    EXPECT_TRUE(DrvTextOut(d.so, &s.so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  }));
  // '~' 'd', five letters as 16-bit units and the 16-bit terminator.
  const std::vector<BYTE> command = {0x1B, 0,   2, 'D', '0', '0', '1', '4', '~', 'd', 'H',
                                     0,    'E', 0, 'L', 0,   'L', 0,   'O', 0,   0,   0};
  std::vector<BYTE> bytes = Written();
  // The command is searched for anywhere in the captured stream, since other bytes of the job come
  // before and after it.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), command.begin(), command.end()), bytes.end());
  EXPECT_TRUE(HasCards(Decoded(), 1));
  Close(d);
}

TEST_F(RenderTest, DataPastTheCommandLimitFailTheText) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"card"), 1));
  ASSERT_TRUE(Page(d, [&] {
    // The 100 units after "~d" fit within the command.
    TestString fits(u"~d" + std::u16string(100, u'a'), 0);
    EXPECT_TRUE(DrvTextOut(d.so, &fits.so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    // 5000 more units pass the 9999 bytes a data command can carry.
    TestString more(std::u16string(5000, u'b'), 0);
    SetLastError(0);
    // The second string makes the call fail rather than being cut short, and the failure sets
    // ERROR_INSUFFICIENT_BUFFER.
    EXPECT_FALSE(DrvTextOut(d.so, &more.so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  }));
  auto s = Decoded();
  ASSERT_TRUE(HasCards(s, 1));
  // After the failure, no data command reaches the stream at all, not even the first 100 units
  // that fitted.
  EXPECT_FALSE(s.cards[0].dataCommand.has_value()) << "never sent cut";
  Close(d);
}

TEST_F(RenderTest, ResinCaptureNeedsAColourSide) {
  struct Case {
    const char* what;
    LONG ribbon;
    bool resinText;
    bool on;
  } cases[] = {
      {"YMCKO", 0, true, true},
      {"YMCKO without the option", 0, false, false},
      {"K only", 3, true, false},
      {"dye black", 8, true, false},
  };
  for (const Case& c : cases) {
    auto r = Settings();
    r.priv.DEVICE_Ribbon = c.ribbon;
    settings::Set(r.priv, settings::DEVICE_ResinText, c.resinText);
    TestDevice d = Open(r);
    ASSERT_NE(d.so, nullptr) << c.what;
    // Capture is on only for a colour ribbon with the option set, and only then does the device
    // hold a text mask. The K only and dye black ribbons stay off even with the option.
    EXPECT_EQ(ResinTextCaptureOn(Device(d)), c.on) << c.what;
    EXPECT_EQ(Device(d)->textMask != nullptr, c.on) << c.what;
    Close(d);
  }
}

// Opaque rectangles and bars of captured text, clipped; the string's box is
// empty so that no glyphs are drawn.
TEST_F(RenderTest, ResinCaptureFillsAndBarsAreClipped) {
  constexpr DWORD kPaper = 0x00FFFFFF;
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  TestString empty(u"x", 0);
  empty.so.rclBkGround = {};
  // The brush's solid colour is what the opaque rectangle is filled with, as the pixel checks
  // below show.
  BRUSHOBJ paper{0x00C0FFEE, nullptr, 0};

  // Two clip rectangles; the bar crosses both and the gap between them.
  gdi::ClipObj clip({{0, 0, 10, 40}, {20, 0, 30, 40}});
  Fill(d, 0, 0, 40, 40, kPaper);
  // The opaque rectangle starts outside the surface, so it is cut at 0,0. Its right and bottom
  // edges are exclusive, so it fills up to 3,3 and leaves 4,4 as paper.
  RECTL opaque{-5, -5, 4, 4};
  // The list of bars is closed by an empty rectangle.
  RECTL bars[] = {{5, 30, 25, 32}, {}};
  ASSERT_TRUE(CaptureResinText(Device(d), d.so, &empty.so, nullptr, clip.get(), bars, &opaque, &paper));
  EXPECT_EQ(PixelAt(d, 0, 0), 0x00C0FFEEu) << "raised to 0";
  EXPECT_EQ(PixelAt(d, 3, 3), 0x00C0FFEEu);
  EXPECT_EQ(PixelAt(d, 4, 4), kPaper);
  // A bar keeps the pixel's colour and sets its top byte, so 0x00FFFFFF becomes 0xFFFFFFFF. The
  // bar spans columns 5 to 24 on rows 30 and 31, but only the columns inside a clip rectangle are
  // marked: column 15 falls in the gap, and column 25 lies past the bar's right edge.
  EXPECT_EQ(PixelAt(d, 5, 30), kPaper | 0xFF000000) << "a bar is resin over the colour";
  EXPECT_EQ(PixelAt(d, 15, 31), kPaper) << "between the clip rectangles";
  EXPECT_EQ(PixelAt(d, 24, 31), kPaper | 0xFF000000);
  EXPECT_EQ(PixelAt(d, 25, 31), kPaper);

  // A DC_RECT clip uses only rclBounds, here the single pixel 2,2, so the opaque fill reaches that
  // pixel and no other.
  CLIPOBJ rect{};
  rect.iDComplexity = DC_RECT;
  rect.rclBounds = {2, 2, 3, 3};
  Fill(d, 0, 0, 40, 40, kPaper);
  ASSERT_TRUE(CaptureResinText(Device(d), d.so, &empty.so, nullptr, &rect, nullptr, &opaque, &paper));
  EXPECT_EQ(PixelAt(d, 2, 2), 0x00C0FFEEu);
  EXPECT_EQ(PixelAt(d, 1, 1), kPaper);

  rect.iDComplexity = 2;
  SetLastError(0);
  EXPECT_FALSE(CaptureResinText(Device(d), d.so, &empty.so, nullptr, &rect, nullptr, &opaque, &paper));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << "a clip of unknown complexity";
  // An iSolidColor of 0xFFFFFFFF is how the DDI marks a brush with no solid colour. Since no clip
  // is passed, the brush check alone fails the call.
  BRUSHOBJ pattern{0xFFFFFFFF, nullptr, 0};
  SetLastError(0);
  EXPECT_FALSE(CaptureResinText(Device(d), d.so, &empty.so, nullptr, nullptr, nullptr, &opaque, &pattern));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << "a brush that is not solid";
  Close(d);
}

// Cards drawn through a printer DC, as an application draws them.
class TextCard : public CapturingPrinterFixture {
 protected:
  // One card: `draw` on a white page, with a 40-pixel font selected.
  template <typename Draw>
  t65emu::DecodedStream Print(settings::SettingsRecord& r, Draw draw) {
    // The DC is created with the caller's settings record as its DEVMODE, so each test's changes
    // reach the driver.
    HDC hdc = CreateDCW(nullptr, PrinterName(), nullptr, &r.dm);
    EXPECT_NE(hdc, nullptr) << GetLastError();
    if (!hdc) return {};
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"text";
    EXPECT_GT(StartDocW(hdc, &doc), 0);
    EXPECT_GT(StartPage(hdc), 0);
    // The checks below allow 60 lines from each text's y coordinate for glyphs drawn in this
    // 40-pixel font.
    HFONT font = CreateFontW(40, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    HGDIOBJ old = SelectObject(hdc, font);
    // The transparent background mode keeps the text from filling its box with the background
    // colour, so only glyph pixels reach the panels.
    SetBkMode(hdc, TRANSPARENT);
    draw(hdc);
    // The old font is selected back before the new one is deleted, so the font is no longer in the
    // DC when DeleteObject runs.
    SelectObject(hdc, old);
    DeleteObject(font);
    EXPECT_GT(EndPage(hdc), 0);
    EXPECT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    // The capture is read only after EndDoc and DeleteDC, once the job is complete.
    std::vector<BYTE> bytes = jobcapture::Bytes();
    return t65emu::DecodeCardJobStream({bytes.data(), bytes.size()});
  }

  static void Text(HDC hdc, int x, int y, COLORREF colour, const std::u16string& text) {
    SetTextColor(hdc, colour);
    EXPECT_TRUE(TextOutW(hdc, x, y, text.data(), static_cast<int>(text.size())));
  }
};

// Lines of a panel that hold a dot of at least `level`.
std::vector<size_t> InkedLines(const t65emu::Panel* p, int level) {
  // If p is null, because the card has no such panel, the loop gives an empty list.
  std::vector<size_t> lines;
  for (size_t i = 0; p && i < p->lines.size(); ++i)
    for (int dot : p->lines[i])
      if (dot >= level) {
        lines.push_back(i);
        // Each line is listed once, at the first dot that reaches the level.
        break;
      }
  return lines;
}

// Checks that every line lies in the half-open range from first to end. An empty list passes, so
// callers also check that the list is not empty.
bool AllWithin(const std::vector<size_t>& lines, size_t first, size_t end) {
  for (size_t l : lines)
    if (l < first || l >= end) return false;
  return true;
}

TEST_F(TextCard, BlackTextOnResinGreyTextWithDye) {
  auto r = Defaults();
  auto s = Print(r, [](HDC hdc) {
    Text(hdc, 40, 100, RGB(0, 0, 0), u"RESIN");
    Text(hdc, 40, 300, RGB(96, 96, 96), u"DYE");
  });
  ASSERT_TRUE(HasCards(s, 1));
  const auto& card = s.cards[0];
  // Resin dots (level 2 and up; 1 is a pre-heat) only where the black text is.
  std::vector<size_t> resin = InkedLines(FindPanel(card, 0, '3'), 2);
  ASSERT_FALSE(resin.empty());
  EXPECT_TRUE(AllWithin(resin, 100, 160));
  for (char dye : {'0', '1', '2'}) {
    std::vector<size_t> lines = InkedLines(FindPanel(card, 0, dye), 1);
    ASSERT_FALSE(lines.empty()) << dye;
    EXPECT_TRUE(AllWithin(lines, 300, 360)) << "panel " << dye << ": the black text left the colour white";
  }
}

TEST_F(TextCard, BlackTextWithoutTheOptionIsDye) {
  auto r = Defaults();
  // Without the option, black text is printed in dye, so it shows on panel 0 within the text's
  // lines.
  settings::Set(r.priv, settings::DEVICE_ResinText, false);
  auto s = Print(r, [](HDC hdc) { Text(hdc, 40, 100, RGB(0, 0, 0), u"BLACK"); });
  ASSERT_TRUE(HasCards(s, 1));
  EXPECT_TRUE(AllWithin(InkedLines(FindPanel(s.cards[0], 0, '0'), 1), 100, 160));
  EXPECT_FALSE(InkedLines(FindPanel(s.cards[0], 0, '0'), 1).empty());
}

TEST_F(TextCard, TrackAndDataTextsReadBack) {
  auto r = Defaults();
  auto s = Print(r, [](HDC hdc) {
    Text(hdc, 10, 10, RGB(0, 0, 0), u"~1JANE DOE");
    Text(hdc, 10, 60, RGB(0, 0, 0), u"~20123456789");
    Text(hdc, 10, 110, RGB(0, 0, 0), u"~3555");
    Text(hdc, 10, 160, RGB(0, 0, 0), u"~dID 42");
    // An unknown letter after '~' is not an escape, so this string is printed as text, and it is
    // the only one that reaches the K panel.
    Text(hdc, 10, 400, RGB(0, 0, 0), u"~X not an escape");
  });
  ASSERT_TRUE(HasCards(s, 1));
  const auto& card = s.cards[0];
  ASSERT_EQ(card.tracks.size(), 3u);
  EXPECT_EQ(card.tracks[0].text, "JANE DOE");
  EXPECT_EQ(card.tracks[1].text, "0123456789");
  EXPECT_EQ(card.tracks[2].text, "555");
  EXPECT_EQ(card.tracks[0].data.size(), (62u + 9 * 7 + 7) / 8);
  EXPECT_EQ(card.tracks[1].data.size(), (22u + 11 * 5 + 7) / 8);
  ASSERT_TRUE(card.dataCommand.has_value());
  // The data command holds the text that followed "~d".
  EXPECT_NE(card.dataCommand->find("ID 42"), std::string::npos);
  // Only the text with an unknown letter was printed.
  EXPECT_TRUE(AllWithin(InkedLines(FindPanel(card, 0, '3'), 2), 400, 460));
  EXPECT_FALSE(InkedLines(FindPanel(card, 0, '3'), 2).empty());
}

}  // namespace
}  // namespace t65::test
