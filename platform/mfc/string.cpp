// CString and CStringA.
#include <algorithm>
#include <cstdarg>

#include "win/afxwin.h"

// MultiByteToWideChar first reports the length in UTF-16 units, including the terminator, using
// the ANSI code page. A result of 1 means the input was only the terminator, so the string stays
// empty.
CString::CString(LPCSTR ansi) {
  if (!ansi || !*ansi) return;
  int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
  if (n <= 1) return;
  // The buffer first takes the terminator that the conversion writes, then is cut by one so that
  // s_ holds only the text. For example, "ab" gives n = 3 and a length of 2.
  s_.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, ansi, -1, s_.data(), n);
  s_.resize(static_cast<size_t>(n - 1));
}

CString::CString(const CStringA& ansi) : CString(ansi.GetString()) {}

int CString::Find(WCHAR ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  auto pos = s_.find(ch, static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCWSTR sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  auto pos = s_.find(sub, static_cast<size_t>(start));
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(WCHAR ch) const {
  auto pos = s_.rfind(ch);
  return pos == std::u16string::npos ? -1 : static_cast<int>(pos);
}

CString CString::Mid(int first, int count) const {
  // Out-of-range arguments are clamped, never an error.
  first = std::clamp(first, 0, GetLength());
  // Example for a 5-unit string: Mid(3, 10) clamps count to 2 and returns the last two units, and
  // Mid(-1, 2) starts at 0.
  count = std::clamp(count, 0, GetLength() - first);
  return CString(std::u16string_view(s_).substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  // Right(10) on a 4-unit string clamps count to 4 and asks Mid for the whole string.
  return Mid(GetLength() - count, count);
}

void CString::Format(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(LPCWSTR format, va_list args) {
  WCHAR buffer[1024];
  int n = wvsprintfW(buffer, format, args);
  // A negative result from wvsprintfW leaves the string empty instead of giving assign a negative
  // length.
  s_.assign(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

BOOL CString::LoadString(UINT id) {
  const WCHAR* text = nullptr;
  // A zero-sized buffer asks for the resource's own text.
  int n = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (n <= 0 || !text) return FALSE;
  // n bounds the copy, because the text is read in place from the resource rather than from a
  // buffer of ours.
  s_.assign(text, static_cast<size_t>(n));
  return TRUE;
}

LPWSTR CString::GetBuffer(int minLength) {
  // This only grows the string: a minLength at or below the current length leaves the text as it
  // is. The caller writes through the returned pointer and then calls ReleaseBuffer.
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

LPWSTR CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(length > 0 ? length : 0));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means measure up to the first null the caller wrote. The min keeps
  // ReleaseBuffer from growing the string past what the buffer held.
  if (newLength < 0) newLength = static_cast<int>(std::char_traits<char16_t>::length(s_.c_str()));
  s_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

CStringA::CStringA(LPCWSTR wide) {
  if (!wide || !*wide) return;
  // This mirrors the CString constructor the other way, converting UTF-16 to the ANSI code page.
  int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return;
  s_.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_ACP, 0, wide, -1, s_.data(), n, nullptr, nullptr);
  s_.resize(static_cast<size_t>(n - 1));
}

LPSTR CStringA::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

void CStringA::ReleaseBuffer(int newLength) {
  if (newLength < 0) newLength = static_cast<int>(std::char_traits<char>::length(s_.c_str()));
  s_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}
