#include "panel_png.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>

namespace t65emu {

namespace {

constexpr char kResinPanel = '3';
constexpr char kOverlayPanel = '4';

// Resin either transfers or not; level 1 warms the head without transfer.
constexpr int kFirstResinLevel = 2;

// The card under the head. Its far edge lies at dot 751, so a card W dots
// wide covers dots 751 - W .. 750 of every line; the rest of the head is off
// the card.
constexpr int kCardEdgeDot = 751;
// A panel whose leading field is 0 lays its first line 170 um (2 dots) past
// the card's leading edge, where the printable area of the cards begins. The
// field counts half lines.
constexpr int kFirstLine = 2;

constexpr int Dots(int micrometres) { return micrometres * 300 / 25400; }

struct CardSize {
  int across;  // dots along a printhead line
  int along;   // printhead lines
};
constexpr CardSize kCr80{Dots(54018), Dots(85937)};
constexpr CardSize kCr79{Dots(52400), Dots(84150)};
static_assert(kCr80.across == 638 && kCr80.along == 1015);
static_assert(kCr79.across == 618 && kCr79.along == 993);
static_assert(kCardEdgeDot - kCr80.across >= 0 && kCardEdgeDot <= kHeadDots);

// A light blue sheen: white shows it, black stays black.
constexpr std::array<float, 3> kOverlayTint{0.90f, 0.95f, 1.0f};

// Writes `height` rows of `width` dots, `channels` bytes a dot (1 grey, 3 RGB).
bool WritePng(const std::string& path, int width, std::size_t height, int channels,
              const std::function<void(std::size_t, png_byte*)>& row) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) return false;
  // Everything with a destructor exists before setjmp, so an error jump skips none.
  std::vector<png_byte> bytes(static_cast<std::size_t>(width) * channels);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               channels == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Pictures are written while the printer reports the card still in it:
  // quick compression keeps that short.
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (std::size_t y = 0; y < height; ++y) {
    row(y, bytes.data());
    png_write_row(png, bytes.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fflush(f.get()) == 0;
}

std::string SideName(const std::string& dir, const std::string& prefix, std::size_t card, int side) {
  return dir + "/" + prefix + "card" + std::to_string(card + 1) + "-side" + std::to_string(side + 1);
}

// Share of red, green and blue a dye panel takes away at level 15.
std::array<float, 3> DyeAbsorbs(char code) {
  switch (code) {
    case '0':
      return {0, 0, 1};  // yellow takes blue
    case '1':
      return {0, 1, 0};  // magenta takes green
    case '2':
      return {1, 0, 0};  // cyan takes red
    case '5':
      return {1, 1, 1};
    default:
      return {0, 0, 0};
  }
}

// The panels of one side in the order the card shows them: dyes, resin on
// top of them, the overlay over everything.
struct SideLayers {
  std::vector<const Panel*> dyes, resins, overlays;
  bool empty() const { return dyes.empty() && resins.empty() && overlays.empty(); }
};

SideLayers Layers(const Side& side) {
  SideLayers l;
  for (const Panel& p : side.panels) {
    if (p.code == kOverlayPanel) {
      if (p.fullOverlay || !p.lines.empty()) l.overlays.push_back(&p);
    } else if (p.lines.empty()) {
      continue;
    } else if (p.code == kResinPanel) {
      l.resins.push_back(&p);
    } else if (DyeAbsorbs(p.code) != std::array<float, 3>{}) {
      l.dyes.push_back(&p);
    }
  }
  return l;
}

// The level a panel lays at head dot `dot` on card line `line`; 0 off its lines.
int LevelAt(const Panel& p, int line, int dot) {
  const int i = line - kFirstLine - p.offset / 2;
  if (i < 0 || static_cast<std::size_t>(i) >= p.lines.size()) return 0;
  return p.lines[static_cast<std::size_t>(i)][static_cast<std::size_t>(dot)];
}

bool WriteCardPreview(const Card& card, const SideLayers& layers, const std::string& path) {
  const CardSize size = card.smallCard ? kCr79 : kCr80;
  // Held with the lines running left to right, the card's far edge is at the top.
  return WritePng(path, size.along, static_cast<std::size_t>(size.across), 3, [&](std::size_t y, png_byte* row) {
    const int dot = kCardEdgeDot - 1 - static_cast<int>(y);
    for (int x = 0; x < size.along; ++x) {
      std::array<float, 3> rgb{1, 1, 1};
      for (const Panel* p : layers.dyes) {
        const float level = static_cast<float>(LevelAt(*p, x, dot)) / 15.0f;
        const auto absorbs = DyeAbsorbs(p->code);
        for (int k = 0; k < 3; ++k) rgb[k] *= 1.0f - absorbs[k] * level;
      }
      for (const Panel* p : layers.resins)
        if (LevelAt(*p, x, dot) >= kFirstResinLevel) rgb = {0, 0, 0};
      for (const Panel* p : layers.overlays)
        if (p->fullOverlay || LevelAt(*p, x, dot) > 0)
          for (int k = 0; k < 3; ++k) rgb[k] *= kOverlayTint[k];
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = static_cast<png_byte>(rgb[k] * 255.0f + 0.5f);
    }
  });
}

}  // namespace

bool WritePanelPng(const Panel& panel, const std::string& path) {
  if (panel.lines.empty()) return false;
  const int lightest = panel.code == kResinPanel ? kFirstResinLevel : 1;
  return WritePng(path, kHeadDots, panel.lines.size(), 1, [&](std::size_t y, png_byte* row) {
    for (int x = 0; x < kHeadDots; ++x) {
      const int level = panel.lines[y][x];
      row[x] = static_cast<png_byte>(level < lightest ? 255 : 255 - level * 17);
    }
  });
}

std::vector<std::string> WritePanelPngs(const DecodedStream& stream, const std::string& dir, const std::string& prefix,
                                        std::string* error) {
  std::vector<std::string> written;
  for (std::size_t c = 0; c < stream.cards.size(); ++c)
    for (int s = 0; s < 2; ++s) {
      const auto& panels = stream.cards[c].sides[s].panels;
      for (std::size_t i = 0; i < panels.size(); ++i) {
        if (panels[i].lines.empty()) continue;
        std::string path = SideName(dir, prefix, c, s) + "-panel" + std::to_string(i) + "-" + panels[i].code + ".png";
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
  std::vector<std::string> written;
  for (std::size_t c = 0; c < stream.cards.size(); ++c)
    for (int s = 0; s < 2; ++s) {
      const SideLayers layers = Layers(stream.cards[c].sides[s]);
      if (layers.empty()) continue;
      const std::string path = SideName(dir, prefix, c, s) + ".png";
      if (!WriteCardPreview(stream.cards[c], layers, path)) {
        if (error) *error = "cannot write " + path;
        return written;
      }
      written.push_back(path);
    }
  return written;
}

}  // namespace t65emu
