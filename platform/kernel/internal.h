// Shared inside the kernel library only.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "win/kernel.h"

namespace t65::detail {

// Real time that corresponds to a span of platform milliseconds.
std::chrono::steady_clock::duration RealDuration(DWORD milliseconds);

// Upper case of one UTF-16 unit as Windows folds it (Latin-1, Latin
// Extended-A, Greek, Cyrillic).
char16_t UpperUnit(char16_t c);

// UTF-8 codec on code units; lone surrogates and ill-formed bytes give U+FFFD.
std::u16string DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u16string_view text);

// Windows-1252.
char16_t Cp1252ToUnit(unsigned char byte);
// Returns false when the unit has no byte in the code page.
bool UnitToCp1252(char16_t unit, unsigned char* byte);

// Case-insensitive (Windows folding) equality of two UTF-8 file names.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace t65::detail
