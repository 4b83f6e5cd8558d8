#include "panel_png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace t65emu {

namespace {

// Writes rows of width kHeadDots, `channels` bytes a dot (1 grey, 3 RGB).
bool WritePng(const std::string& path, int channels, std::size_t height,
              const std::function<void(std::size_t, png_byte*)>& row) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) return false;
    // Everything with a destructor exists before setjmp, so an error jump skips none.
    std::vector<png_byte> bytes(static_cast<std::size_t>(kHeadDots) * channels);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, kHeadDots, static_cast<png_uint_32>(height), 8,
                 channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::size_t y = 0; y < height; ++y) {
        row(y, bytes.data());
        png_write_row(png, bytes.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fflush(f.get()) == 0;
}

}  // namespace

bool WritePanelPng(const Panel& panel, const std::string& path) {
    if (panel.lines.empty()) return false;
    return WritePng(path, 1, panel.lines.size(), [&](std::size_t y, png_byte* row) {
        for (int x = 0; x < kHeadDots; ++x) row[x] = static_cast<png_byte>(255 - panel.lines[y][x] * 17);
    });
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

std::vector<std::string> WriteCardPreviews(const DecodedStream& stream, const std::string& dir,
                                           const std::string& prefix, std::string* error) {
    // Share of white each panel's dots leave in red, green and blue.
    auto filters = [](char code) -> std::array<bool, 3> {
        switch (code) {
        case '0': return {false, false, true};   // yellow takes blue
        case '1': return {false, true, false};   // magenta takes green
        case '2': return {true, false, false};   // cyan takes red
        case '3':
        case '5': return {true, true, true};
        default: return {false, false, false};   // overlay
        }
    };
    std::vector<std::string> written;
    for (std::size_t c = 0; c < stream.cards.size(); ++c)
        for (int s = 0; s < 2; ++s) {
            std::vector<const Panel*> panels;
            for (const Panel& p : stream.cards[c].sides[s].panels)
                if (!p.lines.empty() && filters(p.code) != std::array<bool, 3>{}) panels.push_back(&p);
            if (panels.empty()) continue;
            int least = panels[0]->offset;
            for (const Panel* p : panels) least = std::min(least, p->offset);
            std::size_t height = 0;
            for (const Panel* p : panels) height = std::max(height, (p->offset - least) / 2 + p->lines.size());
            const std::string path = dir + "/" + prefix + "card" + std::to_string(c + 1) + "-side" +
                                     std::to_string(s + 1) + ".png";
            bool ok = WritePng(path, 3, height, [&](std::size_t y, png_byte* row) {
                std::vector<float> rgb(static_cast<std::size_t>(kHeadDots) * 3, 1.0f);
                for (const Panel* p : panels) {
                    const std::size_t shift = static_cast<std::size_t>(p->offset - least) / 2;
                    if (y < shift || y - shift >= p->lines.size()) continue;
                    const DotLine& line = p->lines[y - shift];
                    const auto f = filters(p->code);
                    for (int x = 0; x < kHeadDots; ++x)
                        for (int k = 0; k < 3; ++k)
                            if (f[k]) rgb[x * 3 + k] *= 1.0f - line[x] / 15.0f;
                }
                for (std::size_t i = 0; i < rgb.size(); ++i) row[i] = static_cast<png_byte>(rgb[i] * 255.0f + 0.5f);
            });
            if (!ok) {
                if (error) *error = "cannot write " + path;
                return written;
            }
            written.push_back(path);
        }
    return written;
}

}  // namespace t65emu
