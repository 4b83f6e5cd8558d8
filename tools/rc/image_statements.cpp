// ICON and BITMAP statements: a picture file kept as it is, PNG or BMP.
#include <algorithm>
#include <filesystem>

#include "statements.h"

namespace rc {

namespace {

void ParsePicture(Parser& p, const Token& keyword, uint16_t type) {
  uint16_t id = p.ExpectId();
  Token name = p.Expect(Token::String, "picture file name (PNG or BMP)");
  std::vector<unsigned char> bytes = p.ReadFile(name);
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  bool png = bytes.size() >= sizeof kPng && std::equal(kPng, kPng + sizeof kPng, bytes.begin());
  bool bmp = bytes.size() >= 54 && bytes[0] == 'B' && bytes[1] == 'M';
  if (!png && !bmp) p.Fail(name, "'" + std::filesystem::path(name.str).string() + "' is neither a PNG nor a BMP file");
  p.Add(keyword, type, id, std::move(bytes));
}

}  // namespace

// ICON <id> "file": an icon for LoadIconW, drawn with its transparency.
void ParseIcon(Parser& p, const Token& keyword) { ParsePicture(p, keyword, kTypeGroupIcon); }

// BITMAP <id> "file": a bitmap for LoadBitmapW and LoadImageW.
void ParseBitmap(Parser& p, const Token& keyword) { ParsePicture(p, keyword, kTypeBitmap); }

}  // namespace rc
