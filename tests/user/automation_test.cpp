// A modal dialog with every control, driven from another thread as a user
// would, and message boxes answered by the automation.
#include "t65/automation.h"

#include <gtest/gtest.h>

#include <thread>

#include "test_dialog.h"

namespace {

namespace ui = t65::automation;

// What the dialog's OK button takes from the controls.
struct Choices {
  // Only the OK branch of CardOptions fills these fields, except the click and scroll fields,
  // which WM_NOTIFY and WM_HSCROLL update as the user acts.
  std::u16string name;
  std::u16string list;
  int spin = 0;
  int slider = 0;
  // Holds the control id of the checked radio button, not an index, so the test compares it with
  // test::kRadioB.
  int side = 0;
  bool laminate = false;
  // These stay at -1 until an NM_CLICK arrives; after ClickCell(dlg, kTable, 2, 1) the test
  // expects 2 and 1.
  int clickedRow = -1, clickedColumn = -1;
  // TB_ENDTRACK is left out of this count, so the two Slide calls in the first test are expected
  // to give exactly 2.
  int scrollCodes = 0;
};

// Runs on the runner thread. The Choices pointer arrives as the lParam of DialogBoxIndirectParamW
// and is kept in DWLP_USER for the later messages.
INT_PTR CALLBACK CardOptions(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // This is read before the switch, so it is not the Choices until WM_INITDIALOG stores lParam.
  // WM_MEASUREITEM, which comes before WM_INITDIALOG, does not touch it.
  auto* out = reinterpret_cast<Choices*>(GetWindowLongPtrW(h, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(h, DWLP_USER, lParam);
      for (const char16_t* s : {u"Standard", u"Custom 1", u"Custom 2"})
        SendDlgItemMessageW(h, test::kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessageW(h, test::kList, CB_SETCURSEL, 0, 0);
      // The spin starts at 3 in 0..99, so Spin(..., 2) in the test leads to 5, both in the buddy
      // and in Choices::spin.
      SendDlgItemMessageW(h, test::kSpin, UDM_SETRANGE32, 0, 99);
      SendDlgItemMessageW(h, test::kSpin, UDM_SETPOS32, 0, 3);
      // The slider stays at 0 in -50..50 with a page of 10. A page up (-10) and a line up (-1)
      // from there give the expected -11.
      SendDlgItemMessageW(h, test::kSlider, TBM_SETRANGEMIN, FALSE, -50);
      SendDlgItemMessageW(h, test::kSlider, TBM_SETRANGEMAX, FALSE, 50);
      SendDlgItemMessageW(h, test::kSlider, TBM_SETPAGESIZE, 0, 10);
      CheckRadioButton(h, test::kRadioA, test::kRadioC, test::kRadioA);
      // The password field starts disabled, so typing into it fails until the check box is
      // clicked.
      EnableWindow(GetDlgItem(h, test::kPassword), FALSE);
      for (int i = 0; i < 2; ++i) {
        // Two 60-wide columns and three empty rows give the table a cell at row 2, column 1 for
        // ClickCell.
        LVCOLUMNW col{LVCF_WIDTH, 0, 60, nullptr, 0, i, 0, 0};
        SendDlgItemMessageW(h, test::kTable, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
      }
      for (int i = 0; i < 3; ++i) {
        LVITEMW item{};
        item.iItem = i;
        SendDlgItemMessageW(h, test::kTable, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      }
      return TRUE;
    }
    case WM_MEASUREITEM:
      // Owner-drawn controls ask for their item height here, before WM_INITDIALOG, and each is
      // given 16.
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 16;
      return TRUE;
    case WM_HSCROLL:
      if (LOWORD(wParam) != TB_ENDTRACK) ++out->scrollCodes;
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->code == NM_CLICK) {
        auto* item = reinterpret_cast<NMITEMACTIVATE*>(lParam);
        // iSubItem carries the column, so the test can check both coordinates of the cell it
        // clicked.
        out->clickedRow = item->iItem;
        out->clickedColumn = item->iSubItem;
      }
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case test::kCheck:
          // Laminating unlocks the password field.
          EnableWindow(GetDlgItem(h, test::kPassword), IsDlgButtonChecked(h, test::kCheck) == BST_CHECKED);
          return TRUE;
        case IDOK: {
          WCHAR buf[64];
          GetDlgItemTextW(h, test::kName, buf, 64);
          // An empty name keeps the dialog open behind an information box with the dialog's own
          // caption, which the test looks for.
          if (!buf[0]) {
            MessageBoxW(h, u"Enter a name for the card.", u"Card options", MB_OK | MB_ICONINFORMATION);
            return TRUE;
          }
          out->name = buf;
          // A drop-down list's window text is its selected item, so this reads "Custom 1" after
          // Choose.
          GetDlgItemTextW(h, test::kList, buf, 64);
          out->list = buf;
          out->spin = static_cast<int>(SendDlgItemMessageW(h, test::kSpin, UDM_GETPOS32, 0, 0));
          out->slider = static_cast<int>(SendDlgItemMessageW(h, test::kSlider, TBM_GETPOS, 0, 0));
          // Of the three buttons, the last one found checked wins. CheckRadioButton and clicks
          // within the group keep only one checked.
          for (int id : {test::kRadioA, test::kRadioB, test::kRadioC})
            if (IsDlgButtonChecked(h, id) == BST_CHECKED) out->side = id;
          out->laminate = IsDlgButtonChecked(h, test::kCheck) == BST_CHECKED;
          EndDialog(h, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(h, IDCANCEL);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

class AutomationTest : public testing::Test {
 protected:
  // The log is global to the automation, so each test starts from an empty one and log[0] is its
  // own first window.
  void SetUp() override { ui::ClearLog(); }
  void TearDown() override {
    // A failed test leaves its dialog open: close what is on screen.
    for (int i = 0; i < 10 && runner.joinable(); ++i) {
      if (HWND h = ui::ActiveWindow()) {
        ui::Close(h);
        ui::WaitUntilGone(h, 5000);
      } else {
        break;
      }
    }
    // The join comes after closing, since a thread still inside DialogBoxIndirectParamW would keep
    // the join waiting.
    if (runner.joinable()) runner.join();
    // Restores default answering of message boxes, so a mode set by one test, such as
    // WaitForMessageBoxClicks or an answerer, does not carry into the next.
    ui::AnswerMessageBoxesWithDefault();
  }
  // Runs the dialog on a thread of its own, as the product would.
  void Start(const char16_t* caption) {
    // The template is held in a member because the dialog thread reads it after Start has
    // returned.
    tmpl = std::make_unique<test::Template>(test::EveryControl(caption));
    runner = std::thread([this] {
      // result and choices are written on this thread; the test reads them only after
      // TearDownRunner joins it.
      result = DialogBoxIndirectParamW(nullptr, tmpl->get(), nullptr, CardOptions, reinterpret_cast<LPARAM>(&choices));
    });
  }
  void TearDownRunner() {
    if (runner.joinable()) runner.join();
  }
  std::unique_ptr<test::Template> tmpl;
  std::thread runner;
  Choices choices;
  INT_PTR result = 0;
};

TEST_F(AutomationTest, UserFillsInTheDialogFromAnotherThread) {
  // Set before the dialog starts, so the box raised by OK waits for the test's click.
  ui::WaitForMessageBoxClicks();
  Start(u"Card options");
  HWND dlg = ui::WaitForWindow(u"Card options");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(ui::ActiveWindow(), dlg);

  // OK without a name: a message box asks for one.
  ASSERT_TRUE(ui::Click(dlg, IDOK));
  // The box shares the dialog's caption, so the dialog is excluded from the search to find the
  // box.
  HWND box = ui::WaitForWindow(u"Card options", 10000, {dlg});
  ASSERT_NE(box, nullptr);
  ui::WindowInfo info = ui::Inspect(box);
  EXPECT_TRUE(info.messageBox);
  EXPECT_TRUE(std::any_of(info.controls.begin(), info.controls.end(),
                          [](auto& c) { return c.text == u"Enter a name for the card."; }));
  EXPECT_EQ(ui::ActiveWindow(), box);
  ASSERT_TRUE(ui::Click(box, IDOK));
  ASSERT_TRUE(ui::WaitUntilGone(box));

  // The password field is still disabled and the read-only field refuses input, so both Type calls
  // report failure.
  EXPECT_FALSE(ui::Type(dlg, test::kPassword, u"secret"));  // disabled for now
  EXPECT_FALSE(ui::Type(dlg, test::kReadOnly, u"x"));
  ASSERT_TRUE(ui::Click(dlg, test::kCheck));
  EXPECT_TRUE(ui::Type(dlg, test::kPassword, u"secret"));
  ASSERT_TRUE(ui::Type(dlg, test::kName, u"Visitor"));
  ASSERT_TRUE(ui::Choose(dlg, test::kList, u"Custom 1"));
  // A failed choice leaves the selection as it was, which the Text check below confirms.
  EXPECT_FALSE(ui::Choose(dlg, test::kList, u"Nonexistent"));
  ASSERT_TRUE(ui::Spin(dlg, test::kSpin, 2));
  EXPECT_EQ(ui::Text(dlg, test::kNumber), u"5");
  ASSERT_TRUE(ui::Slide(dlg, test::kSlider, TB_PAGEUP));
  ASSERT_TRUE(ui::Slide(dlg, test::kSlider, TB_LINEUP));
  ASSERT_TRUE(ui::Click(dlg, test::kRadioB));
  ASSERT_TRUE(ui::ClickCell(dlg, test::kTable, 2, 1));
  EXPECT_EQ(ui::CheckState(dlg, test::kRadioA), BST_UNCHECKED);
  EXPECT_EQ(ui::Text(dlg, test::kList), u"Custom 1");

  // With a name filled in, OK ends the dialog and lets the runner thread return.
  ASSERT_TRUE(ui::Click(dlg, IDOK));
  TearDownRunner();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(choices.name, u"Visitor");
  EXPECT_EQ(choices.list, u"Custom 1");
  EXPECT_EQ(choices.spin, 5);
  EXPECT_EQ(choices.slider, -11);
  EXPECT_EQ(choices.scrollCodes, 2);
  EXPECT_EQ(choices.side, test::kRadioB);
  EXPECT_TRUE(choices.laminate);
  EXPECT_EQ(choices.clickedRow, 2);
  EXPECT_EQ(choices.clickedColumn, 1);

  // The log shows the dialog, the box and the answer; the password stays hidden.
  auto log = ui::Log();
  ASSERT_GE(log.size(), 3u);
  // Entries come in order: the dialog shown, then the box, then the answer the click gave it.
  EXPECT_EQ(log[0].window.caption, u"Card options");
  EXPECT_FALSE(log[0].window.messageBox);
  EXPECT_TRUE(log[1].window.messageBox);
  EXPECT_EQ(log[2].kind, ui::LogEntry::MessageBoxAnswered);
  EXPECT_EQ(log[2].answer, IDOK);
  EXPECT_EQ(log[2].flags, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  // The typed password must appear in the description of no entry.
  for (auto& e : log) EXPECT_EQ(ui::Describe(e).find("secret"), std::string::npos);
}

TEST_F(AutomationTest, CloseBoxCancelsTheDialog) {
  Start(u"Closing");
  HWND dlg = ui::WaitForWindow(u"Closing");
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(ui::Close(dlg));
  TearDownRunner();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(ui::Click(dlg, IDOK));  // gone
}

TEST_F(AutomationTest, MessageBoxesAnswerWithTheirDefaultOrTheAnswerer) {
  struct Case {
    UINT flags;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_OKCANCEL, IDOK},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_SYSTEMMODAL, IDIGNORE},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first is the default
  };
  // No answerer or click mode is set here, so each box returns its default button. MB_DEFBUTTON3
  // on a two-button box falls back to the first button.
  for (auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"Proceed?", u"Printer", c.flags), c.answer) << c.flags;

  UINT seenFlags = 0;
  std::u16string seenCaption;
  // The answerer receives the box and its flags, and its return value becomes the result of
  // MessageBoxW.
  ui::SetMessageBoxAnswerer([&](const ui::WindowInfo& box, UINT flags) {
    seenFlags = flags;
    seenCaption = box.caption;
    return IDCANCEL;
  });
  EXPECT_EQ(MessageBoxW(nullptr, u"Stop?", nullptr, MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
  EXPECT_EQ(seenFlags, static_cast<UINT>(MB_OKCANCEL | MB_ICONERROR));
  EXPECT_EQ(seenCaption, u"Error");  // no caption given
  auto log = ui::Log();
  ASSERT_FALSE(log.empty());
  // The flags print as 0x11, that is MB_OKCANCEL (0x1) with MB_ICONERROR (0x10), and IDCANCEL
  // prints as 2.
  EXPECT_EQ(ui::Describe(log.back()), "answered \"Error\" flags=0x11 answer=2");
}

}  // namespace
