#include "panel_png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace t65emu {

bool WritePanelPng(const Panel& panel, const std::string& path) {
    if (panel.lines.empty()) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, kHeadDots, static_cast<png_uint_32>(panel.lines.size()), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(kHeadDots);
    for (const DotLine& line : panel.lines) {
        for (int x = 0; x < kHeadDots; ++x) row[x] = static_cast<png_byte>(255 - line[x] * 17);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fflush(f.get()) == 0;
}

std::vector<std::string> WritePanelPngs(const DecodedStream& stream, const std::string& dir,
                                        const std::string& prefix, std::string* error) {
    std::vector<std::string> written;
    for (std::size_t c = 0; c < stream.cards.size(); ++c)
        for (int s = 0; s < 2; ++s) {
            const auto& panels = stream.cards[c].sides[s].panels;
            for (std::size_t i = 0; i < panels.size(); ++i) {
                if (panels[i].lines.empty()) continue;
                std::string path = dir + "/" + prefix + "card" + std::to_string(c + 1) + "-side" + std::to_string(s + 1) + "-panel" +
                                   std::to_string(i) + "-" + panels[i].code + ".png";
                if (!WritePanelPng(panels[i], path)) {
                    if (error) *error = "cannot write " + path;
                    return written;
                }
                written.push_back(path);
            }
        }
    return written;
}

}  // namespace t65emu
