#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "panel_png.h"
#include "tests/support/stream_builder.h"
#include "stream_decoder.h"

using namespace t65::test;

namespace {

using Rgb = std::array<int, 3>;

// CTest runs every case in a process of its own, side by side: each case
// writes its pictures under names of its own.
std::string OwnPrefix() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return std::string("t65emu-") + info->test_suite_name() + "-" + info->name() + "-";
}
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kTintedWhite{230, 242, 255};

struct Picture {
  png_uint_32 width = 0, height = 0;
  std::vector<png_byte> pixels;
  int channels = 3;
  Rgb At(int x, int y) const {
    const png_byte* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
    return {p[0], p[1], p[2]};
  }
  int Grey(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture ReadPng(const std::string& path, png_uint_32 format) {
  Picture pic;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str())) {
    image.format = format;
    pic.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pic.pixels.data(), 0, nullptr)) {
      pic.width = image.width;
      pic.height = image.height;
    } else {
      pic.pixels.clear();
    }
  }
  pic.channels = format == PNG_FORMAT_GRAY ? 1 : 3;
  std::filesystem::remove(path);
  return pic;
}

// Decodes one card (a ribbon 'J' and the given blocks) and reads back the
// picture of its front; fails when the stream does not decode or the count
// of pictures differs.
Picture Composite(const Bytes& blocks, bool smallCard = false, std::size_t pictures = 1) {
  const Bytes start = smallCard ? Block(Cmd("R") + Cmd("XZ")) : Block(Cmd("XZ"));
  const t65emu::DecodedStream d = t65emu::DecodeCardJobStream(start + Ribbon(7, 38) + blocks + Block(Cmd("j")));
  EXPECT_TRUE(d.ok()) << d.errors.at(0).message;
  std::string error;
  auto paths = t65emu::WriteCardPreviews(d, testing::TempDir(), OwnPrefix(), &error);
  EXPECT_EQ(paths.size(), pictures) << error;
  if (paths.empty()) return {};
  Picture front = ReadPng(paths[0], PNG_FORMAT_RGB);
  for (std::size_t i = 1; i < paths.size(); ++i) std::filesystem::remove(paths[i]);
  return front;
}

// Card line k of a panel with leading field 0 lies at x = 2 + k; head dot d at y = 750 - d.
int X(int line) { return 2 + line; }
int Y(int dot) { return 750 - dot; }

TEST(CardPreview, HasTheCardsOwnSizeHeldLandscape) {
  struct Case {
    bool small;
    png_uint_32 width, height;
  } cases[] = {{false, 1015, 638}, {true, 993, 618}};
  for (const Case& c : cases) {
    // Dots at the near and far edge of the card, and one either side off it.
    const int nearDot = 751 - static_cast<int>(c.height);
    Dots dots{};
    dots[nearDot - 1] = dots[nearDot] = dots[750] = dots[751] = 15;
    Picture pic = Composite(PanelBlock('3', "0,0,0", {LineRecord(dots)}), c.small);
    ASSERT_EQ(pic.width, c.width) << c.small;
    ASSERT_EQ(pic.height, c.height);
    EXPECT_EQ(pic.At(X(0), 0), kBlack) << "dot 750 is the card's top row";
    EXPECT_EQ(pic.At(X(0), c.height - 1), kBlack) << "the near edge is the bottom row";
    EXPECT_EQ(pic.At(X(0), 1), kWhite);
    EXPECT_EQ(pic.At(X(1), 0), kWhite);
    EXPECT_EQ(pic.At(0, 0), kWhite);
  }
}

TEST(CardPreview, ResinPreHeatLaysNothingAndPrintedResinIsBlack) {
  // Three lines of pre-heat across the whole head with one printed dot,
  // ten lines down the card (leading field 20 half lines).
  Dots line;
  line.fill(1);
  line[700] = 15;
  line[600] = 2;
  Picture pic = Composite(PanelBlock('3', "0,20,0", {LineRecord(line, 3)}));
  ASSERT_FALSE(pic.pixels.empty());
  for (int x = 0; x < static_cast<int>(pic.width); ++x)
    for (int y = 0; y < static_cast<int>(pic.height); ++y) {
      const bool dot = (y == Y(700) || y == Y(600)) && x >= X(10) && x < X(13);
      ASSERT_EQ(pic.At(x, y), dot ? kBlack : kWhite) << x << "," << y;
    }
}

TEST(CardPreview, DyesMixAndResinCoversThem) {
  // Yellow and cyan make green; magenta two lines further down stays
  // magenta; resin on one dot of the green is black.
  const Dots line = LineOf({15, 15}, 400);
  Picture pic = Composite(PanelBlock('0', "0,0,0", {LineRecord(line)}) + PanelBlock('1', "0,4,0", {LineRecord(line)}) +
                          PanelBlock('2', "0,0,0", {LineRecord(line)}) +
                          PanelBlock('3', "0,0,0", {LineRecord(LineOf({15}, 401))}));
  ASSERT_FALSE(pic.pixels.empty());
  EXPECT_EQ(pic.At(X(0), Y(400)), (Rgb{0, 255, 0}));
  EXPECT_EQ(pic.At(X(0), Y(401)), kBlack);
  EXPECT_EQ(pic.At(X(1), Y(400)), kWhite);
  EXPECT_EQ(pic.At(X(2), Y(400)), (Rgb{255, 0, 255}));
  EXPECT_EQ(pic.At(X(0), Y(402)), kWhite);
}

TEST(CardPreview, OverlayIsALightTintWhereItIsLaid) {
  const Bytes resin = PanelBlock('3', "0,0,0", {LineRecord(LineOf({15}, 500))});
  // The full overlay covers the whole card; black stays black under it.
  Picture full = Composite(resin + Block(Bytes{0x82}));
  ASSERT_FALSE(full.pixels.empty());
  EXPECT_EQ(full.At(0, 0), kTintedWhite);
  EXPECT_EQ(full.At(full.width - 1, full.height - 1), kTintedWhite);
  EXPECT_EQ(full.At(X(0), Y(500)), kBlack);

  // An overlay panel only where its dots are.
  Dots band{};
  std::fill(band.begin() + 300, band.begin() + 400, 10);
  Picture part = Composite(resin + PanelBlock('4', "0,0,0", {LineRecord(band, 5)}));
  ASSERT_FALSE(part.pixels.empty());
  EXPECT_EQ(part.At(X(0), Y(300)), kTintedWhite);
  EXPECT_EQ(part.At(X(4), Y(399)), kTintedWhite);
  EXPECT_EQ(part.At(X(5), Y(300)), kWhite);
  EXPECT_EQ(part.At(X(0), Y(400)), kWhite);

  // A side with nothing but the overlay is still a printed side.
  Picture only = Composite(Block(Bytes{0x82}));
  EXPECT_EQ(only.At(X(0), Y(500)), kTintedWhite);
}

TEST(CardPreview, NoPictureForASideWithoutPanels) { Composite(Bytes{}, false, 0); }

TEST(PanelPng, GreyLevelsInHeadOrientation) {
  struct Case {
    char code;
    std::uint8_t level;
    int grey;
  } cases[] = {
      {'0', 0, 255}, {'0', 1, 238}, {'0', 15, 0}, {'3', 1, 255},  // pre-heat transfers no resin
      {'3', 2, 221}, {'3', 15, 0},
  };
  for (const Case& c : cases) {
    t65emu::Panel panel;
    panel.code = c.code;
    panel.lines.resize(2);
    panel.lines[1][767] = c.level;
    const std::string path = testing::TempDir() + OwnPrefix() + "panel.png";
    ASSERT_TRUE(t65emu::WritePanelPng(panel, path));
    Picture pic = ReadPng(path, PNG_FORMAT_GRAY);
    ASSERT_EQ(pic.width, 768u);
    ASSERT_EQ(pic.height, 2u);
    EXPECT_EQ(pic.Grey(767, 1), c.grey) << c.code << " level " << int(c.level);
    EXPECT_EQ(pic.Grey(767, 0), 255);
  }
}

TEST(PanelPng, PanelWithoutLinesHasNoPicture) {
  t65emu::Panel overlay;
  overlay.fullOverlay = true;
  EXPECT_FALSE(t65emu::WritePanelPng(overlay, testing::TempDir() + OwnPrefix() + "none.png"));
}

}  // namespace
