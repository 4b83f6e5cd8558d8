// What a printer-error code means and what the user does about it: the same
// titles, descriptions and actions the status monitor shows.
#include "apps/common/printers.h"
#include "apps/common/printer_messages.h"

#include "t65/platform.h"
#include "win/kernel.h"

namespace t65::client {

namespace {

// The texts of a printer that reports no error.
constexpr UINT kNoErrorTitle = 1000;

// The client library's own string table (an empty text when it has none).
std::string Text(UINT id) {
  static const HMODULE module = t65::ModuleFromAddress(reinterpret_cast<const void*>(&Text));
  const WCHAR* text = nullptr;
  int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? t65::ToUtf8(std::u16string_view(text, static_cast<size_t>(length))) : std::string();
}

PrinterErrorMeaning TextsOfTitle(UINT title) {
  return {Text(title), Text(title + kMessageDescription), Text(title + kMessageAction)};
}

}  // namespace

PrinterErrorMeaning MeaningOfPrinterError(long code) {
  if (code == 1) return TextsOfTitle(kNoErrorTitle);
  // Titles that only a resource library would name are shown as the general error.
  PrinterErrorMeaning meaning = TextsOfTitle(FindPrinterMessage(static_cast<LONG>(code)).title);
  return meaning.title.empty() ? TextsOfTitle(0) : meaning;
}

}  // namespace t65::client
