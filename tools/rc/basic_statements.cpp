// STRING and DATA statements.
#include <cstdint>
#include <cstring>

#include "statements.h"

namespace rc {

namespace {

// One DATA element type: its width in bytes and the range a value must lie in.
struct Element {
  const char* name;
  int bytes;
  long long min, max;
};

constexpr Element kElements[] = {
    {"u8", 1, 0, 0xFF},          {"i8", 1, INT8_MIN, INT8_MAX},
    {"u16", 2, 0, 0xFFFF},       {"i16", 2, INT16_MIN, INT16_MAX},
    {"u32", 4, 0, 0xFFFFFFFFLL}, {"i32", 4, INT32_MIN, INT32_MAX},
};

// RCDATA counts as the type only on the same line as DATA; otherwise a number in 1..0xFFFF is
// required, so type 0 is rejected.
uint16_t ParseType(Parser& p) {
  const Token& t = p.Peek();
  if (t.kind == Token::Word && t.text == "RCDATA" && !t.startsLine) {
    p.Next();
    return kTypeRcData;
  }
  return static_cast<uint16_t>(p.ExpectNumber(1, 0xFFFF, "resource type (RCDATA or a number)"));
}

}  // namespace

// STRING <id> "text": UTF-16 text of a string table entry.
void ParseString(Parser& p, const Token& keyword) {
  uint16_t id = p.ExpectId();
  Token text = p.Expect(Token::String, "string text");
  std::vector<unsigned char> bytes;
  // Each UTF-16 unit is written low byte first, e.g. u'A' (0x41) gives 41 00; no terminator is
  // added.
  for (char16_t u : text.str) {
    bytes.push_back(static_cast<unsigned char>(u & 0xFF));
    bytes.push_back(static_cast<unsigned char>(u >> 8));
  }
  p.Add(keyword, kTypeString, id, std::move(bytes));
}

// DATA <id> <type> <elem> { values }  or  DATA <id> <type> FILE "path".
void ParseData(Parser& p, const Token& keyword) {
  uint16_t id = p.ExpectId();
  uint16_t type = ParseType(p);
  Token form = p.Expect(Token::Word, "element type (u8 i8 u16 i16 u32 i32) or FILE");
  if (form.text == "FILE") {
    Token name = p.Expect(Token::String, "file name");
    p.Add(keyword, type, id, p.ReadFile(name));
    return;
  }
  const Element* elem = nullptr;
  for (const Element& e : kElements)
    if (form.text == e.name) elem = &e;
  if (!elem) p.Fail(form, "unknown element type '" + form.text + "'");
  p.ExpectPunct('{');
  std::vector<unsigned char> bytes;
  for (;;) {
    const Token& t = p.Peek();
    if (t.kind == Token::Punct && t.text == "}") break;
    // Commas are optional separators and may repeat.
    if (t.kind == Token::Punct && t.text == ",") {
      p.Next();
      continue;
    }
    if (t.kind != Token::Number) p.Fail(t, t.kind == Token::End ? "missing '}'" : "expected a number or '}'");
    Token v = p.Next();
    if (v.value < elem->min || v.value > elem->max) p.Fail(v, "value " + v.text + " does not fit " + elem->name);
    // Negative values keep their two's-complement bytes, written low byte first: i16 -2 is 0xFFFE
    // and gives FE FF.
    auto u = static_cast<uint64_t>(v.value);
    for (int k = 0; k < elem->bytes; ++k) bytes.push_back(static_cast<unsigned char>(u >> (8 * k)));
  }
  // Consumes the closing '}'.
  p.Next();
  p.Add(keyword, type, id, std::move(bytes));
}

}  // namespace rc
