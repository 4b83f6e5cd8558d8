// What a printer-error code means and what the user does about it: the same
// titles, descriptions and actions the status monitor shows.
#include "apps/common/printers.h"

#include "t65/platform.h"
#include "win/kernel.h"

namespace t65::client {

namespace {

// String numbers of the printer-error texts: a title's description and
// action follow it at these distances.
constexpr UINT kDescription = 200;
constexpr UINT kAction = 400;
// The texts of a printer that reports no error.
constexpr UINT kNoErrorTitle = 1000;

// Printer-error code -> title number; codes not listed use title 0.
const int kTitleOfCode[][2] = {
    {10, 10},   {11, 11},   {20, 20},   {21, 21},   {22, 22},   {23, 23},   {24, 24},   {25, 25},   {26, 26},
    {6, 1},     {30, 30},   {31, 31},   {2, 0},     {40, 40},   {41, 41},   {42, 42},   {43, 43},   {44, 44},
    {45, 45},   {46, 46},   {47, 47},   {48, 48},   {49, 49},   {50, 50},   {51, 51},   {52, 52},   {60, 60},
    {61, 61},   {62, 62},   {70, 70},   {80, 80},   {90, 90},   {100, 100}, {4, 0},     {110, 110}, {111, 111},
    {112, 112}, {113, 113}, {114, 114}, {115, 115}, {116, 116}, {120, 120}, {121, 121}, {122, 122}, {117, 117},
    {118, 118}, {119, 119}, {135, 130}, {130, 131}, {131, 132}, {132, 133}, {133, 134}, {134, 135},
};

// The client library's own string table (an empty text when it has none).
std::string Text(UINT id) {
  static const HMODULE module = t65::ModuleFromAddress(reinterpret_cast<const void*>(&Text));
  const WCHAR* text = nullptr;
  int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? t65::ToUtf8(std::u16string_view(text, static_cast<size_t>(length))) : std::string();
}

PrinterErrorMeaning TextsOfTitle(UINT title) {
  return {Text(title), Text(title + kDescription), Text(title + kAction)};
}

}  // namespace

PrinterErrorMeaning MeaningOfPrinterError(long code) {
  if (code == 1) return TextsOfTitle(kNoErrorTitle);
  int title = 0;
  for (const auto& row : kTitleOfCode)
    if (row[0] == code) title = row[1];
  // Titles that only a resource library would name are shown as the general error.
  PrinterErrorMeaning meaning = TextsOfTitle(static_cast<UINT>(title));
  return meaning.title.empty() ? TextsOfTitle(0) : meaning;
}

}  // namespace t65::client
