// wsprintfW: the C formatting rules on UTF-16, at most 1024 units with the
// terminating NUL, as on Windows.
#include <cstdarg>
#include <cstring>
#include <string>

#include "internal.h"

namespace {

// The limit includes the terminating NUL, so at most 1023 units of text reach the buffer.
constexpr size_t kMaxUnits = 1024;

// Precision stays -1 when no '.' was given, which lets EmitInteger and the string cases tell an
// absent precision from an explicit 0.
struct Conversion {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
  enum { Default, Short, Long, Wide64 } size = Default;
};

void Pad(std::u16string& out, size_t count, char16_t c) { out.append(count, c); }

void EmitField(std::u16string& out, const Conversion& s, std::u16string_view prefix, std::u16string_view body,
               bool numeric) {
  // For numbers, zero padding goes between the sign or 0x and the digits, and it is dropped when a
  // precision is given. For %c and %s, the zero flag still pads with '0' before the text. For
  // example, "%08d" with -42 gives "-0000042".
  size_t len = prefix.size() + body.size();
  size_t pad = s.width > 0 && static_cast<size_t>(s.width) > len ? s.width - len : 0;
  // '-' wins over '0': a left-justified field always pads with spaces after the text.
  if (s.left) {
    out.append(prefix);
    out.append(body);
    Pad(out, pad, u' ');
  } else if (s.zero && numeric && s.precision < 0) {
    out.append(prefix);
    Pad(out, pad, u'0');
    out.append(body);
  } else if (s.zero && !numeric) {
    Pad(out, pad, u'0');
    out.append(body);
  } else {
    Pad(out, pad, u' ');
    out.append(prefix);
    out.append(body);
  }
}

void EmitInteger(std::u16string& out, const Conversion& s, char conv, unsigned long long magnitude, bool negative) {
  const char* digits = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  unsigned base = (conv == 'x' || conv == 'X') ? 16 : 10;
  std::u16string body;
  // Digits are produced least significant first and inserted at the front; a magnitude of 0 yields
  // no digits in this loop.
  for (unsigned long long v = magnitude; v; v /= base)
    body.insert(body.begin(), static_cast<char16_t>(digits[v % base]));
  // Precision is the minimum digit count; precision 0 prints nothing for 0.
  size_t minDigits = s.precision < 0 ? 1 : static_cast<size_t>(s.precision);
  // For example, "%.3d" with 7 pads the body to "007"; without a precision, 0 still gets its one
  // digit here.
  if (body.size() < minDigits) body.insert(0, minDigits - body.size(), u'0');
  std::u16string prefix;
  if (negative)
    prefix = u"-";
  else if (conv == 'd' || conv == 'i') {
    // '+' and ' ' only affect %d and %i; %u and %x never get a sign.
    if (s.plus)
      prefix = u"+";
    else if (s.space)
      prefix = u" ";
  }
  // "%#x" with 255 gives "0xff", but 0 gets no prefix.
  if (s.alt && base == 16 && magnitude != 0) prefix += conv == 'X' ? u"0X" : u"0x";
  EmitField(out, s, prefix, body, true);
}

}  // namespace

int wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args) {
  if (!buffer || !format) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  std::u16string out;
  // The format stops being read once 1024 units are out. The last field may overshoot that, and
  // the resize after the loop trims it.
  for (const WCHAR* f = format; *f && out.size() < kMaxUnits; ++f) {
    if (*f != u'%') {
      out.push_back(*f);
      continue;
    }
    ++f;
    if (*f == u'%') {
      out.push_back(u'%');
      continue;
    }
    Conversion s;
    for (;; ++f) {
      if (*f == u'-')
        s.left = true;
      else if (*f == u'+')
        s.plus = true;
      else if (*f == u' ')
        s.space = true;
      else if (*f == u'0')
        s.zero = true;
      else if (*f == u'#')
        s.alt = true;
      else
        break;
    }
    // Width and precision come only from digits. A '*' ends the flags, consumes no argument and is
    // printed as a literal by the default case.
    for (; *f >= u'0' && *f <= u'9'; ++f) s.width = s.width * 10 + (*f - u'0');
    if (*f == u'.') {
      s.precision = 0;
      for (++f; *f >= u'0' && *f <= u'9'; ++f) s.precision = s.precision * 10 + (*f - u'0');
    }
    if (*f == u'h') {
      s.size = Conversion::Short;
      ++f;
    } else if (*f == u'l') {
      s.size = Conversion::Long;
      ++f;
    } else if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') {
      s.size = Conversion::Wide64;
      f += 3;
    }
    switch (*f) {
      case u'd':
      case u'i': {
        long long v = s.size == Conversion::Wide64 ? va_arg(args, long long) : va_arg(args, int);
        // %hd keeps only the low 16 bits as a signed value, so 70000 prints 4464.
        if (s.size == Conversion::Short) v = static_cast<short>(v);
        // Negating in unsigned arithmetic keeps the most negative 64-bit value from overflowing.
        unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        EmitInteger(out, s, 'd', mag, v < 0);
        break;
      }
      case u'u':
      case u'x':
      case u'X': {
        unsigned long long v = s.size == Conversion::Wide64 ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
        if (s.size == Conversion::Short) v = static_cast<unsigned short>(v);
        EmitInteger(out, s, static_cast<char>(*f), v, false);
        break;
      }
      case u'c':
      case u'C': {
        int v = va_arg(args, int);
        // %C and %hc take the argument's low byte as Windows-1252; %c takes it as a UTF-16 unit.
        char16_t c = (*f == u'C' || s.size == Conversion::Short)
                         ? t65::detail::Cp1252ToUnit(static_cast<unsigned char>(v))
                         : static_cast<char16_t>(v);
        EmitField(out, s, u"", std::u16string_view(&c, 1), false);
        break;
      }
      case u's':
      case u'S': {
        // %s and %ls are UTF-16; %S and %hs are 8-bit ANSI text.
        bool narrow = (*f == u'S' && s.size != Conversion::Long) || s.size == Conversion::Short;
        std::u16string text;
        if (narrow) {
          const char* p = va_arg(args, const char*);
          // A null pointer prints "(null)", which is still cut by the precision.
          if (!p) p = "(null)";
          size_t n = std::strlen(p);
          // Precision caps the length in characters, so "%.2hs" of "abc" gives "ab".
          if (s.precision >= 0 && n > static_cast<size_t>(s.precision)) n = s.precision;
          for (size_t i = 0; i < n; ++i) text.push_back(t65::detail::Cp1252ToUnit(static_cast<unsigned char>(p[i])));
        } else {
          const char16_t* p = va_arg(args, const char16_t*);
          if (!p) p = u"(null)";
          size_t n = 0;
          while (p[n] && (s.precision < 0 || n < static_cast<size_t>(s.precision))) ++n;
          text.assign(p, n);
        }
        EmitField(out, s, u"", text, false);
        break;
      }
      case 0:  // format ends inside a conversion
        // Stepping back lets the loop's ++f land on the NUL again, so the outer loop ends instead
        // of reading past the format.
        --f;
        break;
      default:
        // Unknown conversion: the character itself, as Windows prints it.
        out.push_back(*f);
        break;
    }
  }
  // The text is trimmed to 1023 units so the NUL fits, and the returned count excludes that NUL.
  if (out.size() > kMaxUnits - 1) out.resize(kMaxUnits - 1);
  std::memcpy(buffer, out.data(), out.size() * sizeof(WCHAR));
  buffer[out.size()] = 0;
  return static_cast<int>(out.size());
}

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfW(buffer, format, args);
  va_end(args);
  return n;
}
