// The keyboard in dialogs: what IsDialogMessageW does with the keys a person
// presses (Tab, the arrows, Enter, Escape, access keys), and the keys the
// controls take themselves (combo boxes, edits, buttons).
#include <gtest/gtest.h>

#include "test_dialog.h"

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    rec.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
      if (msg != WM_MEASUREITEM) return FALSE;
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 18;
      return TRUE;
    };
    test::Creating() = &rec;
    dlg = CreateDialogIndirectParamW(nullptr, test::Template(test::EveryControl()).get(), nullptr, test::Recorder::Proc,
                                     reinterpret_cast<LPARAM>(&rec));
    test::Creating() = nullptr;
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    for (const char16_t* ribbon : {u"YMCKO", u"KO", u"K Resin"}) {
      SendDlgItemMessageW(dlg, test::kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ribbon));
      SendDlgItemMessageW(dlg, test::kDrawnList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ribbon));
    }
    SendDlgItemMessageW(dlg, test::kList, CB_SETCURSEL, 0, 0);
    rec.events.clear();
  }
  void TearDown() override { DestroyWindow(dlg); }

  // A key as a message loop hands it over: to the dialog first, else to the focus.
  void Press(UINT msg, WPARAM key) {
    MSG m{GetFocus() ? GetFocus() : dlg, msg, key, 0, 0, {0, 0}};
    if (!IsDialogMessageW(dlg, &m)) DispatchMessageW(&m);
  }
  void Key(WPARAM vk) { Press(WM_KEYDOWN, vk); }
  void Focus(int id) { SetFocus(GetDlgItem(dlg, id)); }
  int FocusId() { return GetDlgCtrlID(GetFocus()); }
  std::vector<int> Commands() {
    std::vector<int> ids;
    for (const test::Event& e : rec.Of(WM_COMMAND))
      if (e.code == BN_CLICKED) ids.push_back(e.id);
    return ids;
  }

  test::Recorder rec;
  HWND dlg = nullptr;
};

TEST_F(Keyboard, TabVisitsTheTabStopsInOrderAndWraps) {
  Focus(IDOK);
  std::vector<int> visited;
  for (int i = 0; i < 11; ++i) {
    Key(VK_TAB);
    visited.push_back(FocusId());
  }
  // The read-only edit, the group box, the label and the spin button are no
  // tab stops; of a radio group only the checked (or first) button is.
  std::vector<int> want{IDCANCEL,    test::kCheck,     test::kRadioA, test::kName,   test::kPassword,
                        test::kList, test::kDrawnList, test::kNumber, test::kSlider, test::kTable,
                        IDOK};
  EXPECT_EQ(visited, want);
  // Reached by the keyboard, an edit has its text selected for replacing.
  SetDlgItemTextW(dlg, test::kName, u"old");
  Focus(test::kPassword);
  Focus(IDOK);
  for (int i = 0; i < 4; ++i) Key(VK_TAB);
  ASSERT_EQ(FocusId(), test::kName);
  Press(WM_CHAR, u'n');
  WCHAR text[16];
  GetDlgItemTextW(dlg, test::kName, text, 16);
  EXPECT_EQ(std::u16string(text), u"n");
}

TEST_F(Keyboard, ArrowsMoveWithinARadioGroupAndCheckWhereTheyLand) {
  Focus(test::kRadioA);
  Key(VK_DOWN);
  EXPECT_EQ(FocusId(), test::kRadioB);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kRadioB), BST_CHECKED);
  Key(VK_DOWN);
  Key(VK_DOWN);  // around the group's end, never into the next group
  EXPECT_EQ(FocusId(), test::kRadioA);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kRadioA), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kRadioB), BST_UNCHECKED);
  Key(VK_UP);
  EXPECT_EQ(FocusId(), test::kRadioC);
  // The checked button is now the group's tab stop.
  Focus(test::kCheck);
  Key(VK_TAB);
  EXPECT_EQ(FocusId(), test::kRadioC);
}

TEST_F(Keyboard, EnterPressesTheFocusedOrDefaultButtonAndEscapeCancels) {
  struct Case {
    int focus;
    WPARAM key;
    int pressed;
  } cases[] = {
      {test::kName, VK_RETURN, IDOK},   // the default button
      {IDCANCEL, VK_RETURN, IDCANCEL},  // the push button with the focus
      {test::kName, VK_ESCAPE, IDCANCEL},
  };
  for (const Case& c : cases) {
    rec.events.clear();
    Focus(c.focus);
    Key(c.key);
    EXPECT_EQ(Commands(), std::vector<int>{c.pressed}) << "focus " << c.focus << ", key " << c.key;
  }
  // Space presses the focused check box when it is let go.
  Focus(test::kCheck);
  Key(VK_SPACE);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kCheck), BST_UNCHECKED);
  Press(WM_KEYUP, VK_SPACE);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kCheck), BST_CHECKED);
}

TEST_F(Keyboard, AccessKeysGoToTheMarkedControl) {
  SetDlgItemTextW(dlg, test::kCheck, u"&Laminate");
  SetDlgItemTextW(dlg, test::kLabel, u"&Name:");
  SetDlgItemTextW(dlg, IDCANCEL, u"Can&cel");
  Focus(IDOK);
  // A label's key goes to the control after it.
  Press(WM_SYSCHAR, u'n');
  EXPECT_EQ(FocusId(), test::kName);
  // In an edit a letter is typed; with Alt it is an access key.
  Press(WM_CHAR, u'l');
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kCheck), BST_UNCHECKED);
  Press(WM_SYSCHAR, u'L');
  EXPECT_EQ(FocusId(), test::kCheck);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kCheck), BST_CHECKED);
  // Where the focus takes no characters the letter alone will do; a push
  // button is pressed.
  rec.events.clear();
  Press(WM_CHAR, u'c');
  EXPECT_EQ(Commands(), std::vector<int>{IDCANCEL});
}

TEST_F(Keyboard, ComboBoxChoosesWithArrowsLettersAndItsList) {
  Focus(test::kList);
  rec.events.clear();
  Key(VK_DOWN);
  EXPECT_EQ(SendDlgItemMessageW(dlg, test::kList, CB_GETCURSEL, 0, 0), 1);
  Press(WM_CHAR, u'k');  // the next item starting with K, around the end
  EXPECT_EQ(SendDlgItemMessageW(dlg, test::kList, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(rec.CommandCodes(test::kList), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));

  // Alt+Down opens the list; the arrows move in it, Enter chooses and closes.
  rec.events.clear();
  Press(WM_SYSKEYDOWN, VK_DOWN);
  ASSERT_TRUE(SendDlgItemMessageW(dlg, test::kList, CB_GETDROPPEDSTATE, 0, 0));
  Key(VK_UP);
  EXPECT_EQ(SendDlgItemMessageW(dlg, test::kList, CB_GETCURSEL, 0, 0), 2) << "the list only lights the item";
  Key(VK_RETURN);
  EXPECT_FALSE(SendDlgItemMessageW(dlg, test::kList, CB_GETDROPPEDSTATE, 0, 0));
  EXPECT_EQ(SendDlgItemMessageW(dlg, test::kList, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(rec.CommandCodes(test::kList), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_TRUE(Commands().empty()) << "Enter went to the list, not to the default button";

  // Escape in the open list closes it and leaves the dialog alone.
  rec.events.clear();
  Key(VK_F4);
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  EXPECT_EQ(SendDlgItemMessageW(dlg, test::kList, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(rec.CommandCodes(test::kList), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(Keyboard, EditTakesAnyUnicodeAndMovesItsCaret) {
  Focus(test::kName);
  // Typed as the desktop gives it: one WM_CHAR per UTF-16 unit.
  for (char16_t c : std::u16string(u"Zoë 😀 写")) Press(WM_CHAR, c);
  Key(VK_HOME);
  Key(VK_DELETE);
  Key(VK_END);
  Key(VK_LEFT);
  Press(WM_CHAR, u'!');
  WCHAR text[32];
  GetDlgItemTextW(dlg, test::kName, text, 32);
  EXPECT_EQ(std::u16string(text), u"oë 😀 !写");
}

}  // namespace
