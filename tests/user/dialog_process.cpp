// A program that shows the dialog with every control and prints what the
// user chose, for driving from another process.
#include <cstdio>
#include <string>

#include "t65/automation.h"
#include "t65/platform.h"
#include "test_dialog.h"

namespace {

INT_PTR CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    for (const char16_t* s : {u"Standard", u"Custom 1"})
      SendDlgItemMessageW(h, test::kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return TRUE;
  }
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    WCHAR name[64], list[64];
    GetDlgItemTextW(h, test::kName, name, 64);
    GetDlgItemTextW(h, test::kList, list, 64);
    std::printf("%s|%s|%u\n", t65::ToUtf8(name).c_str(), t65::ToUtf8(list).c_str(),
                IsDlgButtonChecked(h, test::kCheck));
    EndDialog(h, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// With "unattended" after the caption it serves no automation socket, so
// nobody can answer its dialog.
int main(int argc, char** argv) {
  bool unattended = argc > 2 && std::string(argv[2]) == "unattended";
  if (!unattended && !t65::automation::Listen()) return 100;
  std::u16string caption = t65::FromUtf8(argc > 1 ? argv[1] : "Remote card");
  test::Template t(test::EveryControl(caption));
  INT_PTR r = DialogBoxIndirectParamW(nullptr, t.get(), nullptr, Proc, 0);
  std::fflush(stdout);
  return static_cast<int>(r);
}
