#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "panel_png.h"

namespace {

std::vector<png_byte> ReadPng(const std::string& path, png_uint_32 format, png_image& image) {
    image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<png_byte> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = format;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    std::filesystem::remove(path);
    return pixels;
}

TEST(PanelPng, GreyLevelsAPersonCanSee) {
    t65emu::Panel panel;
    panel.lines.resize(3);
    panel.lines[1][5] = 15;
    panel.lines[2][767] = 1;
    const std::string path = testing::TempDir() + "t65emu-panel.png";
    ASSERT_TRUE(t65emu::WritePanelPng(panel, path));

    png_image image;
    std::vector<png_byte> pixels = ReadPng(path, PNG_FORMAT_GRAY, image);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(image.width, 768u);
    EXPECT_EQ(image.height, 3u);
    EXPECT_EQ(pixels[0], 255);            // no transfer is white
    EXPECT_EQ(pixels[768 + 5], 0);        // the strongest level is black
    EXPECT_EQ(pixels[2 * 768 + 767], 238);
}

TEST(PanelPng, CardPreviewLaysPanelsOverWhite) {
    auto panel = [](char code, int offset, std::size_t lines, int dot) {
        t65emu::Panel p;
        p.code = code;
        p.offset = offset;
        p.lines.resize(lines);
        for (auto& l : p.lines) l[dot] = 15;
        return p;
    };
    t65emu::DecodedStream d;
    d.cards.resize(1);
    // Yellow and cyan on dot 0 make green; magenta starts two lines lower
    // (its leading field is 4 above the others); the overlay adds nothing.
    d.cards[0].sides[0].panels = {panel('0', -6, 3, 0), panel('1', -2, 3, 1), panel('2', -6, 3, 0),
                                  panel('4', -12, 9, 2)};
    std::string error;
    auto paths = t65emu::WriteCardPreviews(d, testing::TempDir(), "t65emu-", &error);
    ASSERT_EQ(paths.size(), 1u) << error;
    png_image image;
    std::vector<png_byte> rgb = ReadPng(paths[0], PNG_FORMAT_RGB, image);
    ASSERT_FALSE(rgb.empty());
    EXPECT_EQ(image.height, 5u);
    auto px = [&](int y, int x) {
        const png_byte* p = &rgb[(y * 768 + x) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(px(0, 0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(px(1, 1), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(px(2, 1), (std::array<int, 3>{255, 0, 255}));
    EXPECT_EQ(px(4, 1), (std::array<int, 3>{255, 0, 255}));
    EXPECT_EQ(px(0, 2), (std::array<int, 3>{255, 255, 255}));
}

TEST(PanelPng, PanelWithoutLinesHasNoPicture) {
    t65emu::Panel overlay;
    overlay.fullOverlay = true;
    EXPECT_FALSE(t65emu::WritePanelPng(overlay, testing::TempDir() + "t65emu-none.png"));
}

}  // namespace
