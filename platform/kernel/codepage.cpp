// MultiByteToWideChar and WideCharToMultiByte for the ANSI code page
// (Windows-1252) and UTF-8.
#include <cstring>
#include <string>

#include "internal.h"

namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes map to the C1
// control of the same value, as Windows maps them.
constexpr char16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The code page itself, the thread code page and 1252 all take the Windows-1252 path; both
// converters reject every other value except CP_UTF8.
bool IsAnsi(UINT codePage) { return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == 1252; }

// Copies a converted result out, following the size-probe conventions.
template <class Unit>
int Deliver(const std::basic_string<Unit>& result, Unit* out, int outSize) {
  // An output size of 0 is a probe: nothing is written, and the length the result needs is
  // returned. No terminator is added here, so the result ends in a NUL only when a caller's length
  // of -1 counted the input's own NUL.
  if (outSize == 0) return static_cast<int>(result.size());
  // A buffer that is too small gets nothing at all. For example, a 5-unit result with room for 4
  // returns 0 with ERROR_INSUFFICIENT_BUFFER.
  if (result.size() > static_cast<size_t>(outSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, result.data(), result.size() * sizeof(Unit));
  return static_cast<int>(result.size());
}

}  // namespace

namespace t65::detail {

// Only 0x80..0x9F need the table. Every other byte has the same value as its UTF-16 unit, so 0x41
// gives U+0041 and 0xE9 gives U+00E9.
char16_t Cp1252ToUnit(unsigned char byte) { return (byte >= 0x80 && byte < 0xA0) ? kHigh1252[byte - 0x80] : byte; }

bool UnitToCp1252(char16_t unit, unsigned char* byte) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
    *byte = static_cast<unsigned char>(unit);
    return true;
  }
  // Units outside the identity ranges are found by a linear search of the 32 entries. Because each
  // unassigned byte holds its own C1 value, U+0081 comes back as 0x81 and round-trips.
  for (int i = 0; i < 32; ++i) {
    if (kHigh1252[i] == unit) {
      *byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

}  // namespace t65::detail

int MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (cchWideChar > 0 && !lpWideCharStr) || (!IsAnsi(CodePage) && CodePage != CP_UTF8)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 means up to and including the terminating NUL.
  size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
  std::string_view in(lpMultiByteStr, length);
  std::u16string result;
  if (CodePage == CP_UTF8) {
    result = t65::detail::DecodeUtf8(in);
  } else {
    result.reserve(length);
    // Each byte gives exactly one unit, so the result is as long as the input: "ab" with -1 counts
    // 3 bytes and returns 3 units, the NUL included.
    for (char c : in) result.push_back(t65::detail::Cp1252ToUnit(static_cast<unsigned char>(c)));
  }
  return Deliver(result, lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  // UTF-8 output takes no default character; passing either default-character pointer together
  // with CP_UTF8 fails as an invalid parameter.
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (cbMultiByte > 0 && !lpMultiByteStr) || (!IsAnsi(CodePage) && CodePage != CP_UTF8) ||
      (CodePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = 0;
  if (cchWideChar == -1) {
    while (lpWideCharStr[length]) ++length;
    ++length;
  } else {
    length = static_cast<size_t>(cchWideChar);
  }
  std::u16string_view in(lpWideCharStr, length);
  std::string result;
  if (CodePage == CP_UTF8) {
    result = t65::detail::EncodeUtf8(in);
  } else {
    // A unit with no Windows-1252 byte becomes the caller's default character, or '?' when none is
    // given. The flag records whether that happened, and it is written only on this path.
    const char fallback = lpDefaultChar ? *lpDefaultChar : '?';
    bool usedDefault = false;
    result.reserve(length);
    for (char16_t u : in) {
      unsigned char b;
      if (t65::detail::UnitToCp1252(u, &b)) {
        result.push_back(static_cast<char>(b));
      } else {
        result.push_back(fallback);
        usedDefault = true;
      }
    }
    if (lpUsedDefaultChar) *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
  }
  return Deliver(result, lpMultiByteStr, cbMultiByte);
}
