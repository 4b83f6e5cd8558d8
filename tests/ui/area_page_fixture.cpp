/*
 * Implements the area-page fixture's helpers. Card columns and rows convert to printhead dots.
 * OpenOn opens the document sheet on a record and finds the page holding a chosen control. Other
 * helpers read a control's state or text, find the card in the page's drawn picture, and accept
 * the sheet. A record can also be printed with `t65 render` and its output decoded. OpenOn must
 * run first, since every page helper works on the page_ it sets.
 */
#include "tests/ui/area_page_fixture.h"

#include <fstream>

#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "ui/resources/ids.h"

namespace t65::test {

namespace {
constexpr int kHeadOffset = 115;  // dot of the CR-80 card's first imageable column
constexpr int kImageable = 2;     // pixels from the card's left and top edges
}  // namespace

// HeadDot and CardColumn undo each other: column 0 maps to dot 115 + 0 - 2 = 113, and dot 113 maps
// back to column 0.
int HeadDot(int x) { return kHeadOffset + x - kImageable; }
int CardColumn(int dot) { return dot - kHeadOffset + kImageable; }
int CardRow(size_t line) { return static_cast<int>(line) + kImageable; }

void AreaPageFixture::OpenOn(int pageControl, const settings::SettingsRecord& r) {
  const auto* bytes = reinterpret_cast<const BYTE*>(&r);
  sheet_ = OpenDocumentSheet(DM_COPY | DM_MODIFY, std::vector<BYTE>(bytes, bytes + sizeof r));
  ASSERT_NE(sheet_, nullptr);
  // Tries pages 0 to 11 in turn, stopping at the first page that holds the control or at the first
  // index ShowPage returns null for.
  for (int i = 0; i < 12 && !page_; ++i) {
    HWND page = ShowPage(sheet_, i);
    if (!page) break;
    if (GetDlgItem(page, pageControl)) page_ = page;
  }
  ASSERT_NE(page_, nullptr) << "no page with control " << pageControl;
}

bool AreaPageFixture::Enabled(int id) {
  for (const automation::ControlInfo& c : automation::Inspect(page_).controls)
    if (c.id == id) return c.enabled;
  ADD_FAILURE() << "no control " << id;
  return false;
}

std::u16string AreaPageFixture::Text(int id) { return automation::Text(page_, id); }

RECT AreaPageFixture::CardOnPage() {
  RECT picture;
  GetWindowRect(GetDlgItem(page_, IDC_AREA_PICTURE), &picture);
  MapWindowPoints(nullptr, page_, reinterpret_cast<POINT*>(&picture), 2);
  automation::Picture shown;
  EXPECT_TRUE(automation::Draw(page_, &shown));
  // The card is white inside its one-pixel outline.
  RECT white{picture.right, picture.bottom, picture.left, picture.top};
  // Also bounded by the captured image's size, so picture pixels outside it are skipped.
  for (LONG y = picture.top; y < picture.bottom && y < shown.height; ++y)
    for (LONG x = picture.left; x < picture.right && x < shown.width; ++x)
      if (shown.At(x, y) == RGB(255, 255, 255)) {
        white.left = std::min(white.left, x);
        white.top = std::min(white.top, y);
        white.right = std::max(white.right, x + 1);
        white.bottom = std::max(white.bottom, y + 1);
      }
  EXPECT_LT(white.left, white.right) << "no card in the picture";
  // One pixel added on each side takes in the outline.
  return RECT{white.left - 1, white.top - 1, white.right + 1, white.bottom + 1};
}

const settings::SettingsRecord& AreaPageFixture::Accept() {
  EXPECT_TRUE(automation::Click(sheet_, IDOK));
  EXPECT_EQ(SheetResult(), IDOK);
  return Output();
}

t65emu::DecodedStream AreaPageFixture::PrintBlackFront(const settings::SettingsRecord& r) {
  const std::string record = dir_.Path() + "/card.devmode", layout = dir_.Path() + "/card.json",
                    out = dir_.Path() + "/card.prn";
  std::ofstream(record, std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);
  // The black rectangle is sized to cover the whole front.
  std::ofstream(layout) << R"({"settings": {"record": ")" << record
                        << R"("}, "front": {"rectangles": [{"x": 0, "y": 0, "width": 2000, "height": 2000,)"
                        << R"( "colour": "#000000"}]}})";
  const std::filesystem::path tool = BuildProgram("t65");
  EXPECT_FALSE(tool.empty()) << "T65_BUILD_DIR is set by CTest";
  // The paths are single-quoted so they stay single arguments on the command line.
  Result result = RunProgram(tool, dir_.Path(), "render '" + layout + "' -o '" + out + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string bytes = Slurp(out);
  t65emu::DecodedStream s =
      t65emu::DecodeCardJobStream(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.cards.size(), 1u);
  return s;
}

}  // namespace t65::test
