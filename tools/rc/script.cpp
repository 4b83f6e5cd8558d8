/*
 * Turns resource script text into resources in two passes. The constructor tokenizes the whole
 * text up front, handling '#' lines and replacing defined names as it goes. Compile then walks the
 * token vector and dispatches each statement on its first word to a statement parser, which reads
 * tokens through Peek, Next and the Expect helpers and stores results through Add. A define must
 * come before the words that use it, because the replacement happens while tokenizing. Every error
 * is a ScriptError carrying a script line, so the first problem stops compilation.
 */
#include "script.h"

#include <fstream>
#include <sstream>

#include "statements.h"

namespace rc {

namespace {

bool IsWordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the base-16 value of a digit, or -1 for any other character; callers compare the result
// with their base, so 'a' is rejected in a decimal number because 10 >= 10.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends one code point (from UTF-8 source text or an escape) as UTF-16.
void AppendCodePoint(std::u16string& out, char32_t cp) {
  // Code points above the BMP become a surrogate pair: for U+1F600, 0x1F600 - 0x10000 = 0xF600,
  // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

}  // namespace

// dir_ is set before Tokenize runs because #include lines met while tokenizing are resolved
// against it.
Parser::Parser(std::string text, std::filesystem::path scriptPath) : dir_(scriptPath.parent_path()) { Tokenize(text); }

void Parser::Tokenize(const std::string& text) {
  // lineStart stays true until the first token of a line is made; statements use that flag to find
  // where they end.
  int line = 1;
  bool lineStart = true;
  size_t i = 0;
  const size_t n = text.size();
  auto fail = [&](const std::string& message) { throw ScriptError(line, message); };
  while (i < n) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      lineStart = true;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A '#' anywhere outside a string takes the rest of the line as a directive and makes no
    // token, so lineStart is left as it was.
    if (c == '#') {
      size_t start = i;
      while (i < n && text[i] != '\n') ++i;
      Directive(text.substr(start, i - start), line);
      continue;
    }
    Token t;
    t.line = line;
    t.startsLine = lineStart;
    lineStart = false;
    if (IsWordStart(c)) {
      size_t start = i;
      while (i < n && IsWordChar(text[i])) ++i;
      t.kind = Token::Word;
      t.text = text.substr(start, i - start);
      // A word naming an earlier #define becomes a Number token but keeps its name in text, so
      // range errors quote the name.
      if (auto d = defines_.find(t.text); d != defines_.end()) {
        t.kind = Token::Number;
        t.value = d->second;
      }
    } else if (IsDigit(c) || (c == '-' && i + 1 < n && IsDigit(text[i + 1]))) {
      size_t start = i;
      bool negative = c == '-';
      if (negative) ++i;
      int base = 10;
      // Only 0x or 0X switches to hex; a leading 0 stays decimal here, unlike in #define values.
      if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
      }
      unsigned long long value = 0;
      size_t digits = 0;
      // Digits are read across every word character, so trailing letters are caught as an error
      // rather than split off as a word: '12ab' fails on 'a'.
      for (; i < n && IsWordChar(text[i]); ++i, ++digits) {
        int d = HexValue(text[i]);
        if (d < 0 || d >= base) fail("malformed number '" + text.substr(start, i + 1 - start) + "'");
        value = value * base + d;
        // The magnitude is checked against 32 bits after each digit, so the accumulator cannot
        // overflow; '-0xFFFFFFFF' passes and 0x100000000 fails.
        if (value > 0xFFFFFFFFULL) fail("number out of range");
      }
      if (digits == 0) fail("malformed number");
      t.kind = Token::Number;
      t.text = text.substr(start, i - start);
      t.value = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
    } else if (c == '"') {
      ++i;
      t.kind = Token::String;
      for (;;) {
        // A string cannot span lines; a newline before the closing quote is an error.
        if (i >= n || text[i] == '\n') fail("unterminated string");
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '"') {
          ++i;
          break;
        }
        if (b == '\\') {
          if (i + 1 >= n) fail("unterminated string");
          char e = text[i + 1];
          i += 2;
          switch (e) {
            case 'n':
              t.str.push_back(u'\n');
              break;
            case 't':
              t.str.push_back(u'\t');
              break;
            case 'r':
              t.str.push_back(u'\r');
              break;
            case '0':
              t.str.push_back(u'\0');
              break;
            case '"':
              t.str.push_back(u'"');
              break;
            case '\\':
              t.str.push_back(u'\\');
              break;
            case 'x':
            case 'u': {
              int count = e == 'x' ? 2 : 4;
              char32_t v = 0;
              for (int k = 0; k < count; ++k, ++i) {
                int d = i < n ? HexValue(text[i]) : -1;
                if (d < 0) fail(std::string("\\") + e + " needs " + std::to_string(count) + " hex digits");
                v = v * 16 + d;
              }
              t.str.push_back(static_cast<char16_t>(v));
              break;
            }
            default:
              fail(std::string("unknown escape \\") + e);
          }
          continue;
        }
        // Plain UTF-8 text.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // extra is the number of continuation bytes the lead byte implies, -1 for a stray
        // continuation byte or a lead byte of 0xF8 or above; the bound also requires the last
        // continuation byte to lie inside the text.
        if (extra < 0 || i + extra >= n) fail("string is not valid UTF-8");
        // The lead byte keeps 6 - extra payload bits: for 'é' (C3 A9), 0xC3 & 0x1F = 3, then (3 <<
        // 6) | 0x29 = 0xE9.
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
          unsigned char cb = static_cast<unsigned char>(text[i + k]);
          if ((cb & 0xC0) != 0x80) fail("string is not valid UTF-8");
          cp = (cp << 6) | (cb & 0x3F);
        }
        i += extra + 1;
        AppendCodePoint(t.str, cp);
      }
    } else {
      t.kind = Token::Punct;
      t.text = std::string(1, c);
      ++i;
    }
    tokens_.push_back(std::move(t));
  }
  // The End token counts as starting a line, so a statement that runs to the end of the text
  // passes EndOfStatement, and Expect reports the last real line.
  Token end;
  end.kind = Token::End;
  end.line = line;
  end.startsLine = true;
  tokens_.push_back(end);
}

void Parser::Directive(const std::string& line, int lineNo) {
  auto fail = [&](const std::string& message) { throw ScriptError(lineNo, message); };
  // rfind at position 0 tests for a prefix; #define lines go to Define, and any other directive
  // except #include is ignored.
  if (line.rfind("#define", 0) == 0) return Define(line, lineNo);
  if (line.rfind("#include", 0) != 0) return;
  size_t open = line.find('"');
  size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  if (close == std::string::npos) fail("#include needs a \"file\"");
  // The name between the first pair of quotes is resolved against the script's directory.
  std::filesystem::path path = dir_ / line.substr(open + 1, close - open - 1);
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read file '" + path.string() + "'");
  // A header shared with C++: only its #define lines matter here.
  std::string headerLine;
  // Every #define in the header is taken, even an indented one, and its errors are reported at the
  // script's #include line; nothing else in the header is read, #include lines included.
  while (std::getline(in, headerLine)) {
    size_t first = headerLine.find_first_not_of(" \t");
    if (first != std::string::npos && headerLine.compare(first, 7, "#define") == 0)
      Define(headerLine.substr(first), lineNo);
  }
}

// "#define NAME value": the value is a number, perhaps negative, hexadecimal
// or in parentheses, or a name defined before; a define without a number
// (an include guard, a macro) is not a resource id and is let be.
void Parser::Define(const std::string& line, int lineNo) {
  std::istringstream words(line.substr(7));
  std::string name, value;
  if (!(words >> name) || !IsWordStart(name[0])) throw ScriptError(lineNo, "#define needs a name");
  std::getline(words, value);
  // A trailing // comment is cut, then spaces, tabs, parentheses and carriage returns are dropped,
  // so '( 0x65 ) // dialog' becomes '0x65'.
  if (size_t c = value.find("//"); c != std::string::npos) value.erase(c);
  std::string v;
  for (char ch : value)
    if (ch != ' ' && ch != '\t' && ch != '(' && ch != ')' && ch != '\r') v += ch;
  // A value that is itself a defined name copies that name's current value.
  if (auto d = defines_.find(v); d != defines_.end()) {
    defines_[name] = d->second;
    return;
  }
  bool negative = !v.empty() && v[0] == '-';
  std::string digits = negative ? v.substr(1) : v;
  // Anything that does not begin with a digit after an optional '-' (empty, a macro body, a
  // string) is left undefined without error.
  if (digits.empty() || !IsDigit(digits[0])) return;
  size_t used = 0;
  long long number = 0;
  try {
    // Base 0 lets stoll read 0x hex and leading-zero octal, so '010' defines 8 here although the
    // tokenizer reads it as 10.
    number = std::stoll(digits, &used, 0);
  } catch (const std::exception&) {
    throw ScriptError(lineNo, "malformed number in #define " + name);
  }
  // Integer suffixes such as 'UL' are skipped; any other leftover text makes the define malformed.
  while (used < digits.size() &&
         (digits[used] == 'L' || digits[used] == 'U' || digits[used] == 'l' || digits[used] == 'u'))
    ++used;
  if (used != digits.size()) throw ScriptError(lineNo, "malformed number in #define " + name);
  // Defining a name again with the same value, as a header included twice does, is allowed; only a
  // different value is an error.
  auto [at, fresh] = defines_.try_emplace(name, negative ? -number : number);
  if (!fresh && at->second != (negative ? -number : number))
    throw ScriptError(lineNo, name + " defined twice with different values");
}

Token Parser::Next() {
  // pos_ never moves past End, so reading on at the end keeps returning End.
  Token t = tokens_[pos_];
  if (t.kind != Token::End) ++pos_;
  return t;
}

void Parser::Fail(const Token& at, const std::string& message) const { throw ScriptError(at.line, message); }

Token Parser::Expect(Token::Kind kind, const char* what) {
  const Token& t = Peek();
  // A wanted token that would start a new line means the statement ended early, so the error names
  // the previous token's line; at the first token there is no previous one.
  if (t.startsLine && pos_ > 0) {
    // The line ended early: report the line that is missing something.
    throw ScriptError(tokens_[pos_ - 1].line, std::string("expected ") + what + " before end of line");
  }
  if (t.kind != kind) Fail(t, std::string("expected ") + what);
  return Next();
}

void Parser::ExpectPunct(char c) {
  const Token& t = Peek();
  if (t.kind != Token::Punct || t.text[0] != c) Fail(t, std::string("expected '") + c + "'");
  Next();
}

long long Parser::ExpectNumber(long long min, long long max, const char* what) {
  Token t = Expect(Token::Number, what);
  // For a defined name the text is the name itself, so the message reads like 'resource id
  // IDD_MAIN out of range 0..65535'.
  if (t.value < min || t.value > max)
    Fail(t, std::string(what) + " " + t.text + " out of range " + std::to_string(min) + ".." + std::to_string(max));
  return t.value;
}

void Parser::EndOfStatement() {
  const Token& t = Peek();
  if (t.kind != Token::End && !t.startsLine) Fail(t, "unexpected '" + t.text + "' after statement");
}

std::vector<unsigned char> Parser::ReadFile(const Token& name) const {
  // The literal's UTF-16 value is the path, relative to the script's directory; the file is read
  // whole in binary mode.
  std::filesystem::path path = dir_ / std::filesystem::path(name.str);
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(name, "cannot read file '" + path.string() + "'");
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Parser::Add(const Token& at, uint16_t type, uint16_t id, std::vector<unsigned char> bytes) {
  // Scans every earlier resource in turn; a repeated (type, id) pair fails at the new statement
  // and names the line of the first.
  for (const Resource& r : resources_)
    if (r.type == type && r.id == id)
      Fail(at, "duplicate resource (type " + std::to_string(type) + ", id " + std::to_string(id) +
                   "), first declared at line " + std::to_string(r.line));
  resources_.push_back({type, id, std::move(bytes), at.line});
}

std::vector<Resource> Compile(const std::string& text, const std::filesystem::path& scriptPath) {
  Parser p(text, scriptPath);
  while (p.Peek().kind != Token::End) {
    Token keyword = p.Next();
    // The keyword must be a Word found in the statement table and must be the first token on its
    // line; Fail throws, so s is never null below.
    const Statement* s = keyword.kind == Token::Word ? FindStatement(keyword.text) : nullptr;
    if (!s || !keyword.startsLine) p.Fail(keyword, "unknown statement '" + keyword.text + "'");
    // The statement parser consumes its own tokens, then EndOfStatement rejects anything left on
    // the line.
    s->parse(p, keyword);
    p.EndOfStatement();
  }
  return p.Resources();
}

}  // namespace rc
