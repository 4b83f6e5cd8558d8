// UTF-8 <-> UTF-16 and the Windows upper-case folding.
#include "internal.h"
#include "t65/platform.h"

namespace t65::detail {

// The output never has more units than the input has bytes, because a four-byte sequence gives two
// units, so reserving the byte count avoids regrowth.
std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    char32_t cp;
    int extra;
    char32_t min;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // Lead bytes C0, C1 and F5 to FF fall to the else branch, and so does a stray continuation
    // byte; each becomes one U+FFFD.
    if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1F;
      extra = 1;
      min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F;
      extra = 2;
      min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07;
      extra = 3;
      min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    size_t j = i + 1;
    int k = 0;
    for (; k < extra && j < n; ++k, ++j) {
      unsigned char c = static_cast<unsigned char>(bytes[j]);
      if ((c & 0xC0) != 0x80) break;
      // E.g. E2 82 AC: cp starts at 2, becomes 0x82, then 0x20AC.
      cp = (cp << 6) | (c & 0x3F);
    }
    // Each of these gives one U+FFFD: a truncated sequence, an overlong form below min (such as E0
    // 80 80), a value past U+10FFFF or an encoded surrogate. When a continuation byte is missing,
    // j stops on it, so that byte is decoded afresh on the next turn.
    if (k < extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      i = (k == 0) ? i + 1 : j;  // skip the well-formed prefix as one error
      continue;
    }
    // Supplementary code points split into a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
    // giving D83D then DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return out;
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate joins only with a low surrogate right after it: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = U+1F600. Any unpaired surrogate is written as U+FFFD (EF BF BD).
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Folds one UTF-16 unit to its capital for ASCII, Latin-1, Latin Extended-A, basic Greek and
// Cyrillic, and leaves every other unit unchanged. The sharp s (0xDF) and the division sign (0xF7)
// stay as they are, while 0xFF moves to 0x178.
char16_t UpperUnit(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? c - 0x20 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs: upper even, lower odd, except the ranges that
    // are shifted by one.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? c - 1 : c;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  // Final sigma 0x3C2 is skipped; every other small letter from alpha to omega sits 0x20 above its
  // capital.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  // 0x450 to 0x45F map down to 0x400 to 0x40F.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// Both names are decoded and compared unit by unit, so the lengths must match first and no fold
// changes a length. For example, "Straße" and "STRASSE" differ.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  std::u16string x = DecodeUtf8(a), y = DecodeUtf8(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (UpperUnit(x[i]) != UpperUnit(y[i])) return false;
  return true;
}

}  // namespace t65::detail

namespace t65 {

// Public wrappers over the detail converters, with the same replacement of malformed input by
// U+FFFD.
std::string ToUtf8(std::u16string_view text) { return detail::EncodeUtf8(text); }

std::u16string FromUtf8(std::string_view text) { return detail::DecodeUtf8(text); }

}  // namespace t65
