// PNG through libpng; BMP read by hand (uncompressed 1, 4, 8, 24 and 32 bits).
#include "image_codec.h"

#include <png.h>

#include <cstring>

#include "win/wingdi.h"

namespace t65::user {
namespace {

// Largest width or height accepted from a PNG or a DIB; with 4 bytes per pixel a decoded picture
// then holds at most 2^30 bytes.
constexpr LONG kMaxSide = 16384;

// Little-endian reads, as BMP fields are stored; the top byte is widened first so shifting it by
// 24 never lands in the sign bit of int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Uses libpng's simplified API: the header read fixes the size, then finish_read converts the
// whole picture to 8-bit RGBA, rows top-down at their natural stride (row_stride 0).
bool DecodePng(const uint8_t* data, size_t size, Rgba* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  image.format = PNG_FORMAT_RGBA;
  // The sides are bounded from the header alone, before any pixel buffer is made.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return false;
  }
  out->width = static_cast<LONG>(image.width);
  out->height = static_cast<LONG>(image.height);
  // PNG_IMAGE_SIZE follows the RGBA format just set: width × height × 4 bytes, so 100 × 50 gives
  // 20000.
  out->pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

// A DIB: BITMAPINFOHEADER (or a larger header), colour table, pixels.
// `pixelsAt` is where the file header says the pixels start (0: right after
// the colour table).
bool DecodeDib(const uint8_t* data, size_t size, size_t pixelsAt, Rgba* out) {
  // 40 bytes is the smallest header, BITMAPINFOHEADER; its fields sit at fixed offsets: width 4,
  // height 8, planes 12, bit count 14, compression 16, colours used 32.
  if (size < 40) return false;
  uint32_t headerSize = U32(data);
  if (headerSize < 40 || headerSize > size) return false;
  auto width = static_cast<int32_t>(U32(data + 4));
  auto height = static_cast<int32_t>(U32(data + 8));
  uint16_t bits = U16(data + 14);
  uint32_t compression = U32(data + 16);
  uint32_t used = U32(data + 32);
  // A negative height is a top-down picture; the sides are bounded before
  // the height is made positive.
  bool topDown = height < 0;
  if (width <= 0 || height == 0 || width > kMaxSide || height > kMaxSide || height < -kMaxSide || U16(data + 12) != 1)
    return false;
  if (topDown) height = -height;
  if (compression != BI_RGB && !(compression == 3 && bits == 32)) return false;  // 3: bit fields, read as B, G, R, x
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // Paletted pictures take biClrUsed entries, or 2^bits when it is 0 (256 at 8 bits); deeper
  // pictures have no table.
  size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
  // With bit fields and a 40-byte header, three 4-byte masks sit between the header and any colour
  // table; the masks themselves are not read.
  size_t tableAt = headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
  if (colours > 256 || tableAt + colours * 4 > size) return false;
  const uint8_t* table = data + tableAt;
  size_t at = pixelsAt ? pixelsAt : tableAt + colours * 4;
  // Rows are padded to whole 32-bit words: 5 pixels at 4 bits need 20 bits, so (20 + 31) / 32 × 4
  // = 4 bytes; 3 pixels at 24 bits give 12.
  size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  // at is tested first so size - at cannot wrap; every row read below then lies inside the buffer.
  if (at > size || stride * static_cast<size_t>(height) > size - at) return false;
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width) * height * 4, 0);
  for (int32_t y = 0; y < height; ++y) {
    // Bottom-up files store the last row first, so output row 0 reads file row height - 1 unless
    // topDown.
    const uint8_t* row = data + at + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    uint8_t* q = out->pixels.data() + static_cast<size_t>(y) * width * 4;
    for (int32_t x = 0; x < width; ++x, q += 4) {
      const uint8_t* bgr;
      uint8_t alpha = 255;
      if (bits <= 8) {
        // Within a byte, 4-bit pixels take the high nibble first and 1-bit pixels the top bit
        // first: x = 3 at 1 bit reads bit 4 of byte 0.
        unsigned index = bits == 8   ? row[x]
                         : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                     : (row[x / 8] >> (7 - x % 8)) & 1;
        // A palette shorter than the bit depth allows rejects the whole picture on any index past
        // its end.
        if (index >= colours) return false;
        bgr = table + index * 4;
      } else {
        bgr = row + static_cast<size_t>(x) * (bits / 8);
      }
      // Files store B, G, R; the output swaps to R, G, B and every pixel is opaque.
      q[0] = bgr[2];
      q[1] = bgr[1];
      q[2] = bgr[0];
      q[3] = alpha;
    }
  }
  return true;
}

}  // namespace

bool DecodeImage(const uint8_t* data, size_t size, Rgba* out) {
  if (!data) return false;
  // Tried in order: PNG signature, BMP file header, then any other bytes as a bare DIB, which
  // DecodeDib checks itself.
  if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return DecodePng(data, size, out);
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    // bfOffBits counts from the file's start; minus the 14-byte file header it becomes an offset
    // into the DIB, so 14 gives 0, which DecodeDib reads as right after the colour table.
    uint32_t offset = U32(data + 10);
    if (offset < 14 || offset > size) return false;
    return DecodeDib(data + 14, size - 14, offset - 14, out);
  }
  return DecodeDib(data, size, 0, out);
}

// Two passes over libpng's memory writer: with a null buffer it only reports the size needed, the
// second call fills the buffer, and the last resize trims to what was written.
bool EncodePng(const Rgba& image, std::vector<uint8_t>* out) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) return false;
  out->resize(size);
  if (!png_image_write_to_memory(&png, out->data(), &size, 0, image.pixels.data(), 0, nullptr)) return false;
  out->resize(size);
  return true;
}

HBITMAP BitmapFromImage(const Rgba& image, int cx, int cy, bool keepAlpha) {
  // A cx or cy of 0 or less keeps that side of the picture.
  LONG w = cx > 0 ? cx : image.width, h = cy > 0 ? cy : image.height;
  std::vector<uint8_t> bits(static_cast<size_t>(w) * h * 4);
  for (LONG y = 0; y < h; ++y) {
    // Nearest-neighbour sampling: source row y × height / h, so 32 rows shrunk to 16 take rows 0,
    // 2, 4 and so on; the 64-bit product cannot overflow.
    LONG sy = static_cast<LONG>(static_cast<long long>(y) * image.height / h);
    for (LONG x = 0; x < w; ++x) {
      LONG sx = static_cast<LONG>(static_cast<long long>(x) * image.width / w);
      const uint8_t* p = image.pixels.data() + (static_cast<size_t>(sy) * image.width + sx) * 4;
      uint8_t* q = bits.data() + (static_cast<size_t>(y) * w + x) * 4;
      // Premultiplied for icons; a bitmap has no alpha, so see-through parts show white.
      unsigned a = p[3], white = keepAlpha ? 0 : 255 - a;
      // Each channel is premultiplied: red 200 at alpha 128 gives 100, plus 127 of white without
      // keepAlpha, 227; the sum stays within 255 since c × a / 255 ≤ a. Bytes go out as B, G, R,
      // A.
      q[0] = static_cast<uint8_t>(p[2] * a / 255 + white);
      q[1] = static_cast<uint8_t>(p[1] * a / 255 + white);
      q[2] = static_cast<uint8_t>(p[0] * a / 255 + white);
      // Without keepAlpha the alpha byte is 0.
      q[3] = keepAlpha ? p[3] : 0;
    }
  }
  return CreateBitmap(w, h, 1, 32, bits.data());
}

}  // namespace t65::user
