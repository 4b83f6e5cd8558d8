// Dialog templates written in resource scripts: compiled by the build into
// this program's resources, read back and shown; bad scripts are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "t65/dlgtemplate.h"
#include "test_dialog.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "win/kernel.h"

namespace {

// The null module makes FindResourceW search this program itself, where the build placed dialog
// 100 from the compiled script. The locked bytes and their size go to ParseDialogTemplate, and the
// description it fills is checked field by field against that script.
TEST(ResourceDialog, TemplateIsReadableAndCanBeRestyled) {
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(100), RT_DIALOG);
  ASSERT_NE(res, nullptr);
  auto* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
  DWORD size = SizeofResource(nullptr, res);
  t65::DialogDescription d;
  ASSERT_TRUE(t65::ParseDialogTemplate(data, size, &d));
  EXPECT_EQ(d.caption, u"Ribbon");
  EXPECT_EQ(d.style & DS_SETFONT, static_cast<DWORD>(DS_SETFONT));  // implied by FONT
  ASSERT_EQ(d.items.size(), 5u);
  EXPECT_EQ(d.items[0].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP));
  EXPECT_EQ((std::vector<int>{d.items[0].x, d.items[0].y, d.items[0].cx, d.items[0].cy}),
            (std::vector<int>{140, 80, 50, 14}));
  EXPECT_EQ(d.items[2].textResource, 129);
  EXPECT_EQ(d.items[3].style & WS_VISIBLE, 0u);
  EXPECT_EQ(d.items[4].className, u"SysListView32");
  EXPECT_EQ(d.items[4].style & 0x4000, 0x4000u);

  // A copy with its style replaced makes a hidden plain pop-up.
  std::vector<DWORD> copy((size + 3) / 4);
  // The copy is held in DWORDs so that it starts DWORD-aligned, as a template must. (size + 3) / 4
  // rounds up: 101 bytes gives 26 DWORDs, which is room for all 101 bytes.
  std::memcpy(copy.data(), data, size);
  // The style is the template's first DWORD. Replacing it drops WS_VISIBLE and WS_CAPTION, giving
  // the hidden, captionless window checked below. DS_SETFONT is kept because the font fields
  // further on in the bytes are read only when it is set.
  copy[0] = WS_POPUP | DS_SETFONT;
  HWND h = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), nullptr,
                                      test::Recorder::Proc, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, 0);
  // units starts as item 0's rectangle in dialog units: at 140, 80, 50 wide and 14 high.
  // MapDialogRect turns it into pixels with this dialog's font, so its width must match the OK
  // control the dialog built.
  RECT units{140, 80, 190, 94}, ok;
  MapDialogRect(h, &units);
  GetWindowRect(GetDlgItem(h, IDOK), &ok);
  EXPECT_EQ(ok.right - ok.left, units.right - units.left);
  DestroyWindow(h);
}

TEST(ResourceDialog, ModalDialogByNumber) {
  test::Recorder rec;
  rec.handler = [](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) PostMessageW(h, WM_COMMAND, IDCANCEL, 0);
    // EndDialog's value is what DialogBoxParamW returns. IDCANCEL is 2, so 2 + 40 gives the 42
    // expected below.
    if (msg == WM_COMMAND) EndDialog(h, LOWORD(IDCANCEL) + 40);
    // Returning nonzero marks WM_INITDIALOG and WM_COMMAND as handled; every other message goes to
    // the default dialog handling.
    return msg == WM_INITDIALOG || msg == WM_COMMAND;
  };
  EXPECT_EQ(
      DialogBoxParamW(nullptr, MAKEINTRESOURCEW(100), nullptr, test::Recorder::Proc, reinterpret_cast<LPARAM>(&rec)),
      42);
  EXPECT_EQ(rec.CommandCodes(IDCANCEL).size(), 1u);
}

TEST(ResourceDialog, BadDialogStatementsNameTheLine) {
  struct Case {
    const char* script;
    const char* where;
    const char* message;
  } cases[] = {
      {"DIALOG 5 {\n  CAPTION \"x\"\n}\n", "bad.rc:1:", "dialog without SIZE"},
      {"DIALOG 5 {\n  SIZE 0 0 1 1\n  STYLE WS_POPUP | WS_BOGUS\n}\n", "bad.rc:3:", "unknown style 'WS_BOGUS'"},
      {"DIALOG 5 {\n  SIZE 0 0 1 1\n  CONTROL Button 1 2 0 0 0 0 0\n}\n", "bad.rc:3:", "expected the control text"},
      {"DIALOG 5 {\n  SIZE 0 0 1 1\n  CONTROL Button 1 \"a\" 0 0 0 0\n}\n", "bad.rc:3:", "expected height"},
      {"DIALOG 5 {\n  SIZE 0 0 1 1\n  MENU 3\n}\n", "bad.rc:3:", "unknown dialog setting 'MENU'"},
      {"DIALOG 5 {\n  SIZE 0 0 1 1\n", "bad.rc:", "missing '}'"},
      {"DIALOG 5 {\n  SIZE 0 0 1 1 CAPTION \"x\"\n}\n", "bad.rc:2:", "after statement"},
      {"ICON 1 \"bad.rc\"\n", "bad.rc:1:", "is neither a PNG nor a BMP file"},
      {"BITMAP 1 \"missing.bmp\"\n", "bad.rc:1:", "cannot read file"},
  };
  t65::test::TempDir temp;
  const std::string dir = temp.Path();
  for (const Case& c : cases) {
    // The temporary stream is flushed and closed at the end of this statement, so the script is
    // complete on disk before the compiler reads it.
    std::ofstream(dir + "/bad.rc") << c.script;
    // T65RC runs in the temporary directory with the script and an output path, each in single
    // quotes for the shell. Only its exit status and the text it printed are judged.
    t65::test::Result r = t65::test::RunProgram(T65RC, dir, "'" + dir + "/bad.rc' '" + dir + "/out.cpp'");
    const std::string output = r.err + r.out;
    EXPECT_NE(r.status, 0) << c.script;
    // For the unclosed brace the expected place is just the file name, with no line number.
    EXPECT_NE(output.find(c.where), std::string::npos) << c.script << "\n" << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.script << "\n" << output;
  }
}

}  // namespace
