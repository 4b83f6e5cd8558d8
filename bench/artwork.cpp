#include "bench/artwork.h"

#include <algorithm>
#include <cmath>

namespace t65::bench {

namespace {

// A small deterministic generator, so that every run sees the same card.
struct Random {
  std::uint32_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Smooth colour fields, soft detail and grain: what a photograph gives a
// halftoner, with no two neighbouring lines alike.
void Picture(std::vector<std::uint32_t>& pixels, int width, int height, Random& random) {
  const double phase = random.Below(1000) / 159.0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      const double face = std::exp(-((u - 0.3) * (u - 0.3) + (v - 0.45) * (v - 0.45)) * 18);
      const double detail = 20 * std::sin(x * 0.11 + phase) * std::cos(y * 0.07 - phase);
      const double grain = random.Below(25) - 12;
      const std::uint8_t r = Clamp(70 + 150 * u + 90 * face + detail + grain);
      const std::uint8_t g = Clamp(110 + 80 * v + 60 * face - detail + grain);
      const std::uint8_t b = Clamp(200 - 120 * u * v + 30 * face + grain);
      pixels[size_t(y) * width + x] = r | (g << 8) | (b << 16);
    }
}

// Lines of word-like black strokes in the right half, marked for resin as
// the driver marks black text.
void Text(std::vector<std::uint32_t>& pixels, int width, int height, Random& random) {
  constexpr int kGlyph = 14, kStroke = 3, kLineHeight = 40;
  constexpr std::uint32_t kResinBlack = 0x01000000;
  for (int top = height / 8; top + kLineHeight < height - height / 8; top += kLineHeight) {
    int x = width / 2;
    while (x + 6 * kGlyph < width - 10) {
      const int letters = 2 + random.Below(7);
      for (int i = 0; i < letters && x + kGlyph < width - 10; ++i, x += kGlyph) {
        const std::uint32_t shape = random.Next();
        for (int y = 0; y < kGlyph + 6; ++y)
          for (int dx = 0; dx < kGlyph - 3; ++dx) {
            const bool vertical = (dx < kStroke && (shape & 1)) || (dx >= kGlyph - 3 - kStroke && (shape & 2));
            const bool horizontal = (y < kStroke && (shape & 4)) || (std::abs(y - 9) < 2 && (shape & 8)) ||
                                    (y >= kGlyph + 6 - kStroke && (shape & 16));
            if (vertical || horizontal) pixels[size_t(top + y) * width + x + dx] = kResinBlack;
          }
      }
      x += kGlyph;  // space between words
    }
  }
}

}  // namespace

std::vector<std::uint32_t> MakeArtwork(int width, int height, unsigned seed) {
  std::vector<std::uint32_t> pixels(size_t(width) * height);
  Random random{0x9E3779B9u ^ (seed * 2654435761u)};
  Picture(pixels, width, height, random);
  Text(pixels, width, height, random);
  return pixels;
}

}  // namespace t65::bench
