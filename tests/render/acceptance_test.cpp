// The example layouts printed with `t65 render` as a user prints them, the
// bytes read back through the emulator's decoder and compared with the
// artwork: colour on the dye panels, black text where it was drawn, white
// left empty, masked areas empty, the overlay over the card.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/common/picture.h"
#include "settings/fields.h"
#include "stream_decoder.h"
#include "tests/support/printer_fixture.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace t65::test {
namespace {

namespace fs = std::filesystem;

// A landscape CR-80 page at 300 dpi, as the application draws it.
constexpr int kPageWidth = 1011, kPageHeight = 634;
// Landscape pages are read column by column, from the left column and the
// bottom row: page (x, y) is printhead line x, dot 115 + 633 - y.
constexpr int kHeadOffset = 115;
int DotOfRow(int y) { return kHeadOffset + kPageHeight - 1 - y; }
// Head dot of card column x (the imageable area starts at column 2).
int DotOfColumn(int x) { return kHeadOffset + x - 2; }

struct Window {
  int x0, y0, x1, y1;  // page pixels, end exclusive
};

int LevelAt(const t65emu::Panel* p, int x, int y) {
  if (!p || x >= static_cast<int>(p->lines.size())) return 0;  // trailing lines are blank
  return p->lines[x][DotOfRow(y)];
}

// Mean dot level of a panel over a window of the page, as a dye density 0..255.
double MeanDensity(const t65emu::Panel* p, Window w) {
  double sum = 0;
  for (int x = w.x0; x < w.x1; ++x)
    for (int y = w.y0; y < w.y1; ++y) sum += LevelAt(p, x, y);
  return sum * 17 / ((w.x1 - w.x0) * (w.y1 - w.y0));
}

// Dots of a window above `floor` (1 for resin: level 1 only warms the head).
int DotsIn(const t65emu::Panel* p, Window w, int floor = 0) {
  int n = 0;
  for (int x = w.x0; x < w.x1; ++x)
    for (int y = w.y0; y < w.y1; ++y) n += LevelAt(p, x, y) > floor;
  return n;
}

const t65emu::Panel* PanelOf(const t65emu::Card& card, int side, char code) {
  for (const auto& p : card.sides[side].panels)
    if (p.code == code) return &p;
  return nullptr;
}

class AcceptanceTest : public PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    tool_ = BuildProgram("t65");
    ASSERT_FALSE(tool_.empty()) << "T65_BUILD_DIR is set by CTest";
    ASSERT_FALSE(work_.Path().empty());
    std::string error;
    ASSERT_TRUE(client::ReadPng((fs::path(T65_EXAMPLES_DIR) / "gradient.png").string(), gradient_, error)) << error;
  }
  // `t65 render LAYOUT -o FILE`, and what it wrote decoded.
  t65emu::DecodedStream Render(const fs::path& layout) {
    const fs::path out = fs::path(work_.Path()) / "card.bin";
    Result r = RunProgram(tool_, work_.Path(), "render '" + layout.string() + "' -o '" + out.string() + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(out, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    return t65emu::DecodeCardJobStream({reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()});
  }

  // The background's dye density of one channel (0 red, 1 green, 2 blue)
  // over a window, as StretchDIBits spreads the picture over the page.
  double ArtworkDensity(Window w, int channel) const {
    double sum = 0;
    for (int x = w.x0; x < w.x1; ++x)
      for (int y = w.y0; y < w.y1; ++y) {
        const int px = x * gradient_.width / kPageWidth, py = y * gradient_.height / kPageHeight;
        sum += 255 - gradient_.pixels[(size_t(py) * gradient_.width + px) * 4 + (2 - channel)];
      }
    return sum / ((w.x1 - w.x0) * (w.y1 - w.y0));
  }

  // Yellow, magenta and cyan of a window follow the picture's blue, green and red.
  void ExpectPicture(const t65emu::Card& card, Window w) const {
    const char* names[] = {"yellow", "magenta", "cyan"};
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(MeanDensity(PanelOf(card, 0, char('0' + i)), w), ArtworkDensity(w, 2 - i), 48) << names[i];
  }

  fs::path tool_;
  TempDir work_;
  client::Image gradient_;
  std::string bytes_;
};

const fs::path kExamples = T65_EXAMPLES_DIR;

TEST_F(AcceptanceTest, FrontBadge) {
  auto s = Render(kExamples / "card-front.json");
  ASSERT_TRUE(s.ok()) << s.errors[0].message;
  ASSERT_EQ(s.cards.size(), 1u);
  const t65emu::Card& card = s.cards[0];
  const t65emu::Panel *yellow = PanelOf(card, 0, '0'), *magenta = PanelOf(card, 0, '1'), *cyan = PanelOf(card, 0, '2');
  ASSERT_TRUE(yellow && magenta && cyan);
  const t65emu::Panel* black = PanelOf(card, 0, '3');

  ExpectPicture(card, {700, 300, 1000, 400});
  // The dark blue bar (#1F3A93) is mostly cyan and magenta.
  const Window bar{800, 10, 1000, 100};
  EXPECT_NEAR(MeanDensity(yellow, bar), 255 - 0x93, 48);
  EXPECT_NEAR(MeanDensity(magenta, bar), 255 - 0x3A, 48);
  EXPECT_NEAR(MeanDensity(cyan, bar), 255 - 0x1F, 48);
  // The near-white box takes almost no dye.
  const Window box{60, 180, 280, 460};
  for (const auto* p : {yellow, magenta, cyan}) EXPECT_LT(MeanDensity(p, box), 30);
  // The black name is printed in resin where it was drawn; white text and
  // the picture take none.
  EXPECT_GT(DotsIn(black, {340, 180, 700, 250}, 1), 1000);
  EXPECT_EQ(DotsIn(black, {700, 300, 1000, 400}, 1), 0) << "no resin in the picture";
  EXPECT_EQ(DotsIn(black, {40, 25, 600, 100}, 1), 0) << "no resin for white text";
  // A full overlay over the imageable area.
  const t65emu::Panel* overlay = PanelOf(card, 0, '4');
  ASSERT_NE(overlay, nullptr);
  ASSERT_EQ(overlay->lines.size(), size_t(kPageWidth));
  EXPECT_EQ(overlay->lines[500][DotOfRow(0)], 8);
  EXPECT_EQ(overlay->lines[500][DotOfRow(kPageHeight - 1)], 8);
}

TEST_F(AcceptanceTest, TwoSidedMemberCard) {
  auto s = Render(kExamples / "card-two-sided.json");
  ASSERT_TRUE(s.ok()) << s.errors[0].message;
  ASSERT_EQ(s.cards.size(), 2u) << "two copies";
  const t65emu::Card& card = s.cards[0];
  for (int side = 0; side < 2; ++side)
    for (size_t i = 0; i < card.sides[side].panels.size(); ++i)
      EXPECT_EQ(s.cards[1].sides[side].panels.at(i).lines, card.sides[side].panels[i].lines) << side << " " << i;

  ExpectPicture(card, {600, 200, 1000, 450});
  // Beside "MEMBER" the white label takes no dye; the red word is dye only,
  // the black line below it resin.
  for (char code : {'0', '1', '2'}) EXPECT_EQ(DotsIn(PanelOf(card, 0, code), {295, 35, 325, 85}), 0) << code;
  const t65emu::Panel* frontK = PanelOf(card, 0, '3');
  EXPECT_GT(DotsIn(PanelOf(card, 0, '1'), {45, 40, 280, 85}), 500);
  EXPECT_EQ(DotsIn(frontK, {45, 40, 280, 85}, 1), 0);
  EXPECT_GT(DotsIn(frontK, {45, 500, 500, 545}, 1), 500);
  // The back's tracks travel with the card.
  ASSERT_EQ(card.tracks.size(), 2u);
  EXPECT_EQ(card.tracks[0].text, "EXAMPLE^MEMBER");
  EXPECT_EQ(card.tracks[1].text, "1234567890");

  // Back: a black bar across the card, white elsewhere, and the overlay. A
  // drawn black rectangle is dye (only black text goes to resin by default).
  const Window bar{20, 70, 990, 150};
  const t65emu::Panel* backK = PanelOf(card, 1, '3');
  for (char code : {'0', '1', '2'}) {
    const t65emu::Panel* p = PanelOf(card, 1, code);
    EXPECT_GT(MeanDensity(p, bar), 200) << code;
    EXPECT_EQ(DotsIn(p, {0, 320, kPageWidth, 620}), 0) << code;
  }
  EXPECT_EQ(DotsIn(backK, bar, 1), 0) << "no resin in the bar";
  EXPECT_EQ(DotsIn(backK, {0, 320, kPageWidth, 620}, 1), 0);
  EXPECT_NE(PanelOf(card, 1, '4'), nullptr);
}

// The stripe omitted for print and overlay: nothing lands on it, the rest of
// the card is printed and overlaid.
TEST_F(AcceptanceTest, OmittedStripeStaysEmpty) {
  settings::SettingsRecord r = Defaults();
  r.priv.DEVICE_JobFlags =
      (r.priv.DEVICE_JobFlags & ~0x3FC000u) | settings::kOverlayOmitMagStripe | settings::kAreaForPrintAndOverlay;
  r.priv.OVERLAY_Front_Areas[0] = {412, 0, 607, 1100};
  const fs::path record = fs::path(work_.Path()) / "stripe.dm";
  std::ofstream(record, std::ios::binary).write(reinterpret_cast<const char*>(&r), sizeof r);
  const fs::path layout = fs::path(work_.Path()) / "stripe.json";
  std::ofstream(layout) << R"({"settings": {"record": ")" << record.string()
                        << R"(", "orientation": "landscape"}, "front": {"background": ")"
                        << (kExamples / "gradient.png").string() << R"("}})";
  auto s = Render(layout);
  ASSERT_TRUE(s.ok()) << s.errors[0].message;
  ASSERT_EQ(s.cards.size(), 1u);
  const t65emu::Card& card = s.cards[0];
  const t65emu::Panel* overlay = PanelOf(card, 0, '4');
  ASSERT_NE(overlay, nullptr);
  for (char code : {'0', '1', '2', '3'}) {
    const t65emu::Panel* p = PanelOf(card, 0, code);
    for (size_t line = 0; p && line < p->lines.size(); line += 97)
      for (int x = 412; x < 607; ++x)
        ASSERT_LE(p->lines[line][DotOfColumn(x)], code == '3' ? 1 : 0) << code << " " << line << " " << x;
  }
  ExpectPicture(card, {100, 300, 900, 400});  // page rows 29..223 lie on the stripe
  for (size_t line : {size_t{0}, size_t{500}, overlay->lines.size() - 1}) {
    EXPECT_EQ(overlay->lines[line][DotOfColumn(411)], 8);
    EXPECT_EQ(overlay->lines[line][DotOfColumn(412)], 0);
    EXPECT_EQ(overlay->lines[line][DotOfColumn(606)], 0);
    EXPECT_EQ(overlay->lines[line][DotOfColumn(607)], 8);
  }
}

// The bytes of a two-sided card of picture, black, white and colour on
// every ribbon stay what they were: a faster renderer must write exactly
// the same stream. Text is left out so that the font library's version
// cannot move a byte. When a change to the printed card is meant, the new
// digests are what `t65 render` of the same layout writes.
TEST_F(AcceptanceTest, CardBytesStayTheSameOnEveryRibbon) {
  constexpr std::uint64_t kDigests[] = {
      0x36c4ea5f5a6702e8, 0xdeaa5fe68d60e5c6, 0x1a1ec8393fa1e303, 0x41819f4d36f5a4d5, 0xe00cd959a53ebf3f,
      0x6a74ea81b1e773d8, 0xb930fce1693ffeb6, 0xc3fe8ccc31bb6844, 0x9d8f5fed8ea147ec,
  };
  for (int ribbon = 0; ribbon < static_cast<int>(std::size(kDigests)); ++ribbon) {
    const fs::path layout = fs::path(work_.Path()) / "bytes.json";
    std::ofstream(layout) << R"({"settings": {"ribbon": )" << ribbon
                          << R"(, "duplex": true, "orientation": "landscape"},
  "front": {"background": ")"
                          << (kExamples / "gradient.png").string() << R"(", "rectangles": [
    {"x": 40, "y": 40, "width": 300, "height": 200, "colour": "#000000"},
    {"x": 400, "y": 300, "width": 200, "height": 200, "colour": "#FFFFFF"}]},
  "back": {"rectangles": [
    {"x": 0, "y": 0, "width": 1012, "height": 300, "colour": "#C03020"},
    {"x": 100, "y": 400, "width": 500, "height": 100, "colour": "#000000"}]}})";
    ASSERT_TRUE(Render(layout).ok()) << ribbon;
    std::uint64_t digest = 0xcbf29ce484222325;  // FNV-1a
    for (char c : bytes_) digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3;
    EXPECT_EQ(digest, kDigests[ribbon]) << "ribbon " << ribbon;
  }
}

}  // namespace
}  // namespace t65::test
