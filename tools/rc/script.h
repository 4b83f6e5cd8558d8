// Resource scripts: tokens, the parser that statement kinds read from, and
// the compiled resources.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

struct Resource {
  uint16_t type;
  uint16_t id;
  std::vector<unsigned char> bytes;
  int line;  // where it was declared, for duplicate reports
};

struct Token {
  enum Kind { Word, Number, String, Punct, End } kind = End;
  std::string text;     // word, punctuation, or the source of a number
  std::u16string str;   // a string literal's UTF-16 value
  long long value = 0;  // a number's value
  int line = 0;
  bool startsLine = false;  // first token of its line
};

// A script error; the message is reported as "file:line: error: message".
struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
  int line;
};

class Parser {
 public:
  Parser(std::string text, std::filesystem::path scriptPath);

  const Token& Peek() const { return tokens_[pos_]; }
  Token Next();
  // The next token, which must be of the given kind; `what` names it in errors.
  Token Expect(Token::Kind kind, const char* what);
  void ExpectPunct(char c);
  // A number in [min, max].
  long long ExpectNumber(long long min, long long max, const char* what);
  uint16_t ExpectId() { return static_cast<uint16_t>(ExpectNumber(0, 0xFFFF, "resource id")); }
  // The statement must end here: the next token starts a new line.
  void EndOfStatement();
  [[noreturn]] void Fail(const Token& at, const std::string& message) const;

  // Bytes of a file named relative to the script.
  std::vector<unsigned char> ReadFile(const Token& name) const;

  void Add(const Token& at, uint16_t type, uint16_t id, std::vector<unsigned char> bytes);
  const std::vector<Resource>& Resources() const { return resources_; }

 private:
  void Tokenize(const std::string& text);
  // A '#' line: "#include" takes in a header's defines, "#define" makes one;
  // any other is a comment.
  void Directive(const std::string& line, int lineNo);
  void Define(const std::string& line, int lineNo);
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  std::filesystem::path dir_;
  std::vector<Resource> resources_;
  std::map<std::string, long long> defines_;  // names that stand for numbers
};

// Parses a whole script: each statement is dispatched on its first word.
std::vector<Resource> Compile(const std::string& text, const std::filesystem::path& scriptPath);

// Writes the C++ source that holds and registers the resources.
std::string Emit(const std::vector<Resource>& resources);

}  // namespace rc
