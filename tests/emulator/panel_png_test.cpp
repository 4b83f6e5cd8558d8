#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "panel_png.h"

namespace {

TEST(PanelPng, GreyLevelsAPersonCanSee) {
    t65emu::Panel panel;
    panel.lines.resize(3);
    panel.lines[1][5] = 15;
    panel.lines[2][767] = 1;
    const std::string path = testing::TempDir() + "t65emu-panel.png";
    ASSERT_TRUE(t65emu::WritePanelPng(panel, path));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    std::filesystem::remove(path);
    EXPECT_EQ(image.width, 768u);
    EXPECT_EQ(image.height, 3u);
    EXPECT_EQ(pixels[0], 255);            // no transfer is white
    EXPECT_EQ(pixels[768 + 5], 0);        // the strongest level is black
    EXPECT_EQ(pixels[2 * 768 + 767], 238);
}

TEST(PanelPng, PanelWithoutLinesHasNoPicture) {
    t65emu::Panel overlay;
    overlay.fullOverlay = true;
    EXPECT_FALSE(t65emu::WritePanelPng(overlay, testing::TempDir() + "t65emu-none.png"));
}

}  // namespace
