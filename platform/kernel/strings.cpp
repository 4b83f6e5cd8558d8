// The wide string functions on UTF-16.
#include <cerrno>
#include <climits>

#include "internal.h"

using t65::detail::UpperUnit;

// A null string has length 0.
int lstrlenW(LPCWSTR lpString) {
  if (!lpString) return 0;
  int n = 0;
  while (lpString[n]) ++n;
  return n;
}

// Treats null as empty and compares UTF-16 code units one by one, after UpperUnit when case is
// ignored. Only -1, 0 or 1 is returned. For "ab" against "abc", the third step compares 0 with 'c'
// and returns -1.
static int Compare(LPCWSTR a, LPCWSTR b, bool ignoreCase) {
  if (!a) a = u"";
  if (!b) b = u"";
  for (;; ++a, ++b) {
    char16_t x = ignoreCase ? UpperUnit(*a) : *a;
    char16_t y = ignoreCase ? UpperUnit(*b) : *b;
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

int lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2) { return Compare(lpString1, lpString2, false); }

int lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2) { return Compare(lpString1, lpString2, true); }

LPWSTR lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  LPWSTR d = lpString1;
  while ((*d++ = *lpString2++)) {
  }
  return lpString1;
}

// Copies at most iMaxLength - 1 units and always writes a terminator. For example, "hello" with 3
// gives "he".
LPWSTR lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2) return nullptr;
  // With no room even for a terminator, the destination is left untouched.
  if (iMaxLength <= 0) return lpString1;
  int i = 0;
  for (; i < iMaxLength - 1 && lpString2[i]; ++i) lpString1[i] = lpString2[i];
  lpString1[i] = 0;
  return lpString1;
}

LPWSTR lstrcatW(LPWSTR lpString1, LPCWSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  lstrcpyW(lpString1 + lstrlenW(lpString1), lpString2);
  return lpString1;
}

LPWSTR CharUpperW(LPWSTR lpsz) {
  // A value below 0x10000 is one character passed by value, not a pointer.
  if (IS_INTRESOURCE(lpsz))
    return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(UpperUnit(static_cast<char16_t>(LOWORD(lpsz)))));
  // Upper-cases the string in place and returns the same pointer.
  for (LPWSTR p = lpsz; *p; ++p) *p = UpperUnit(*p);
  return lpsz;
}

// Space plus the control characters from tab to carriage return count as blanks.
static bool IsBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

static int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  // 99 is above any allowed base (at most 36), so the digit loop stops at any non-digit.
  return 99;
}

// C rules: leading blanks, sign, base prefix; overflow clamps and sets ERANGE.
// The result range is that of a Windows long (32 bits).
long wcstol(const WCHAR* str, WCHAR** endptr, int base) {
  const WCHAR* p = str;
  if (endptr) *endptr = const_cast<WCHAR*>(str);
  // On a bad argument, errno is set to EINVAL and endptr stays at str.
  if (!str || base < 0 || base == 1 || base > 36) {
    errno = EINVAL;
    return 0;
  }
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = (*p++ == u'-');
  // "0x" counts as a prefix only when a hex digit follows. With base 0, "0xg" falls to base 8,
  // parses "0" and leaves endptr at the 'x'.
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = (p[0] == u'0') ? 8 : 10;
  }
  // The limit for a negative number is 2147483648, so "-2147483648" fits without overflow.
  const long long limit = negative ? -static_cast<long long>(INT32_MIN) : INT32_MAX;
  long long value = 0;
  bool overflow = false, any = false;
  for (; DigitValue(*p) < base; ++p) {
    any = true;
    value = value * base + DigitValue(*p);
    // Clamping at each digit keeps value * base well inside long long, even for base 36.
    if (value > limit) {
      overflow = true;
      value = limit;
    }
  }
  // With no digits, the result is 0 and endptr stays at str, even when blanks or a sign were
  // skipped.
  if (!any) return 0;
  if (endptr) *endptr = const_cast<WCHAR*>(p);
  if (overflow) errno = ERANGE;
  // For example, "99999999999" clamps to 2147483647 and sets ERANGE.
  return static_cast<long>(negative ? -value : value);
}

// Always parses in base 10 and gives no way to see where parsing stopped.
int _wtoi(const WCHAR* str) { return static_cast<int>(wcstol(str, nullptr, 10)); }
