// Opening the driver's help at a topic.
#include "apps/common/help.h"

#include "win/shellapi.h"

void ShowHelp(HWND owner, CPrinter& printer, CLocalize& texts, LPCWSTR mapNumber) {
  std::u16string maker = texts.GetText(IDS_COMPANION_MAKER), file;
  if (!printer.FindHelpFile(maker.c_str(), file)) return;
  std::u16string arguments = u"-MapID " + std::u16string(mapNumber ? mapNumber : u"") + u" " + file;
  ShellExecuteW(owner, u"open", u"Hh.exe", arguments.c_str(), nullptr, SW_SHOWNORMAL);
}
