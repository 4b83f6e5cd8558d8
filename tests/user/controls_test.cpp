// The controls as window procedures: their messages and the notifications
// their parent gets.
#include <gtest/gtest.h>

#include "test_dialog.h"
#include "win/kernel.h"

namespace {

using test::Event;

// Each test gets a fresh modeless dialog with every control; the Recorder collects that dialog's
// messages as events.
class ControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The handler answers 18 for owner-drawn item heights. While refuseSpin is set, it refuses
    // up-down changes by putting TRUE in DWLP_MSGRESULT.
    rec.handler = [this](HWND h, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
      if (msg == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 18;
        return TRUE;
      }
      if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == UDN_DELTAPOS && refuseSpin) {
        SetWindowLongPtrW(h, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      (void)wParam;
      return FALSE;
    };
    // Set only around the creation call and cleared right after. The template temporary lasts
    // until that call returns.
    test::Creating() = &rec;
    dlg = CreateDialogIndirectParamW(nullptr, test::Template(test::EveryControl()).get(), nullptr, test::Recorder::Proc,
                                     reinterpret_cast<LPARAM>(&rec));
    test::Creating() = nullptr;
    ASSERT_NE(dlg, nullptr);
    // Messages from creation are dropped, so each test sees only what it caused.
    rec.events.clear();
  }
  void TearDown() override { DestroyWindow(dlg); }
  HWND Item(int id) { return GetDlgItem(dlg, id); }
  LRESULT Send(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageW(dlg, id, msg, wParam, lParam);
  }
  std::u16string Text(int id) {
    WCHAR buf[256];
    GetDlgItemTextW(dlg, id, buf, 256);
    return buf;
  }
  void Type(int id, std::u16string_view text) {
    // Sends one WM_CHAR per UTF-16 unit, without key-down or key-up messages.
    for (char16_t c : text) Send(id, WM_CHAR, c);
  }

  test::Recorder rec;
  bool refuseSpin = false;
  HWND dlg = nullptr;
};

TEST_F(ControlsTest, RadioGroupsAndCheckBoxes) {
  // kRadioOther sits in another group, so clicking A and then B leaves it checked.
  Send(test::kRadioOther, BM_CLICK);
  Send(test::kRadioA, BM_CLICK);
  Send(test::kRadioB, BM_CLICK);
  // Only the clicked button of its group stays checked; other groups keep theirs.
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kRadioA), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kRadioB), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kRadioOther), BST_CHECKED);
  // A click sent by message notifies exactly once, with BN_CLICKED.
  EXPECT_EQ(rec.CommandCodes(test::kRadioB), (std::vector<int>{BN_CLICKED}));

  // Checks C within A..C and clears the rest, so B loses its check.
  CheckRadioButton(dlg, test::kRadioA, test::kRadioC, test::kRadioC);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kRadioB), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kRadioC), BST_CHECKED);

  // Two clicks toggle the check box on and then off.
  Send(test::kCheck, BM_CLICK);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kCheck), BST_CHECKED);
  Send(test::kCheck, BM_CLICK);
  EXPECT_EQ(IsDlgButtonChecked(dlg, test::kCheck), BST_UNCHECKED);
  EXPECT_EQ(GetFocus(), Item(test::kCheck));  // a click takes the focus
  // Setting a check by code does not notify.
  rec.events.clear();
  CheckDlgButton(dlg, test::kCheck, BST_CHECKED);
  EXPECT_TRUE(rec.Of(WM_COMMAND).empty());
}

TEST_F(ControlsTest, EditReportsEveryChange) {
  SetWindowTextW(Item(test::kName), u"Card 1");
  SetDlgItemTextW(dlg, test::kName, u"Card 2");
  // Each setting of the text gives EN_UPDATE then EN_CHANGE, whether it goes through
  // SetWindowTextW or SetDlgItemTextW.
  EXPECT_EQ(rec.CommandCodes(test::kName), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));

  // Typing stops at the limit; text set by code is not cut.
  Send(test::kName, EM_LIMITTEXT, 8);
  Send(test::kName, EM_SETSEL, 6, 6);
  rec.events.clear();
  Type(test::kName, u"xyz");
  EXPECT_EQ(Text(test::kName), u"Card 2xy");
  auto codes = rec.CommandCodes(test::kName);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 2);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT), 1);
  SetDlgItemTextW(dlg, test::kName, u"a much longer text");
  EXPECT_EQ(Text(test::kName), u"a much longer text");

  // Selecting everything and then sending a backspace empties the field.
  Send(test::kName, EM_SETSEL, 0, -1);
  Type(test::kName, u"\b");
  EXPECT_EQ(Text(test::kName), u"");

  Type(test::kPassword, u"1234");
  EXPECT_EQ(Text(test::kPassword), u"1234");
  // The password edit keeps the typed text and reports '*' as its mask character.
  EXPECT_EQ(Send(test::kPassword, EM_GETPASSWORDCHAR), u'*');

  // The read-only edit keeps "fixed" despite the typed x.
  Type(test::kReadOnly, u"x");
  EXPECT_EQ(Text(test::kReadOnly), u"fixed");
  Send(test::kNumber, EM_SETSEL, 0, -1);
  // The number field drops the letter, leaving "42".
  Type(test::kNumber, u"4a2");
  EXPECT_EQ(Text(test::kNumber), u"42");
}

TEST_F(ControlsTest, EditReportsLosingTheFocus) {
  SetFocus(Item(test::kName));
  SetFocus(Item(test::kList));
  // Moving the focus to the list gives the edit EN_SETFOCUS and then EN_KILLFOCUS.
  EXPECT_EQ(rec.CommandCodes(test::kName), (std::vector<int>{EN_SETFOCUS, EN_KILLFOCUS}));
  rec.events.clear();
  SetFocus(Item(test::kName));
  DestroyWindow(Item(test::kName));  // the edit still reports as it goes
  EXPECT_EQ(rec.CommandCodes(test::kName), (std::vector<int>{EN_SETFOCUS, EN_KILLFOCUS}));
}

TEST_F(ControlsTest, ComboBoxFindsByPrefixAndKeepsItemData) {
  // The items go in at indexes 0 to 3; "custom 2" is in lower case to test case-insensitive
  // matching.
  for (const char16_t* s : {u"Standard", u"Custom 1", u"custom 2", u"Other"})
    Send(test::kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  struct Case {
    UINT msg;
    int start;
    const char16_t* text;
    LRESULT found;
  } cases[] = {
      {CB_FINDSTRING, -1, u"cus", 1},
      {CB_FINDSTRING, 1, u"CUS", 2},
      {CB_FINDSTRING, 2, u"cus", 1},
      {CB_FINDSTRING, -1, u"x", CB_ERR},
      {CB_FINDSTRING, -1, u"", 0},
      {CB_FINDSTRING, 3, u"", 0},
      {CB_FINDSTRINGEXACT, -1, u"CUSTOM 2", 2},
      {CB_FINDSTRINGEXACT, -1, u"Custom", CB_ERR},
  };
  // A start of -1 searches from the first item. Any other start searches after that index and
  // wraps, so "cus" from 2 finds 1, and the empty prefix matches item 0 even from 3. The exact
  // search ignores case but needs the whole text.
  for (auto& c : cases)
    EXPECT_EQ(Send(test::kList, c.msg, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(c.text)), c.found)
        << c.start;

  // Item data set on index 3 reads back. Index 4 is past the four items and gives CB_ERR.
  EXPECT_EQ(Send(test::kList, CB_SETITEMDATA, 3, 0xBEEF), CB_OKAY);
  EXPECT_EQ(Send(test::kList, CB_GETITEMDATA, 3), 0xBEEF);
  EXPECT_EQ(Send(test::kList, CB_GETITEMDATA, 4), CB_ERR);

  EXPECT_EQ(Send(test::kList, CB_SETCURSEL, 1), 1);
  EXPECT_EQ(Text(test::kList), u"Custom 1");  // a drop-down list shows its selection
  // An out-of-range index returns CB_ERR and clears the selection, which also empties the shown
  // text.
  EXPECT_EQ(Send(test::kList, CB_SETCURSEL, 9), CB_ERR);
  EXPECT_EQ(Send(test::kList, CB_GETCURSEL), CB_ERR);
  EXPECT_EQ(Text(test::kList), u"");
  EXPECT_TRUE(rec.CommandCodes(test::kList).empty());  // selection by code is silent

  // The drawn list's item height comes from the handler's answer of 18 to WM_MEASUREITEM.
  EXPECT_EQ(Send(test::kDrawnList, CB_GETITEMHEIGHT, 0), 18);
  Send(test::kDrawnList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"YMCKO"));
  WCHAR buf[16];
  // CB_GETLBTEXT returns the length, 5, which does not count the terminator.
  EXPECT_EQ(Send(test::kDrawnList, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 5);
  EXPECT_EQ(std::u16string(buf), u"YMCKO");
}

TEST_F(ControlsTest, UpDownRunsBackwardsOnReversedRangesAndCanBeRefused) {
  HWND spin = Item(test::kSpin);
  EXPECT_EQ(reinterpret_cast<HWND>(Send(test::kSpin, UDM_GETBUDDY)), Item(test::kNumber));
  // The low end is 10 and the high end is -10, so the up arrow moves the position toward -10.
  Send(test::kSpin, UDM_SETRANGE32, 10, static_cast<LPARAM>(-10));
  Send(test::kSpin, UDM_SETPOS32, 0, 0);
  rec.events.clear();

  // A press at (2, 1) falls in the upper half; from 0 in the reversed range it gives -1.
  SendMessageW(spin, WM_LBUTTONDOWN, 0, MAKELONG(2, 1));  // upper half: the up arrow
  EXPECT_EQ(Text(test::kNumber), u"-1");
  EXPECT_EQ(Send(test::kSpin, UDM_GETPOS32), -1);
  auto notes = rec.Of(WM_NOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, static_cast<int>(UDN_DELTAPOS));
  auto scrolls = rec.Of(WM_VSCROLL);
  ASSERT_FALSE(scrolls.empty());
  EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_THUMBPOSITION);
  // The position travels in the high word, so it is read back as a signed short to keep the -1.
  EXPECT_EQ(static_cast<SHORT>(HIWORD(scrolls[0].wParam)), -1);
  EXPECT_FALSE(rec.CommandCodes(test::kNumber).empty());  // the buddy's EN_CHANGE

  // The handler now refuses the change, so the text stays -1 and no WM_VSCROLL follows.
  refuseSpin = true;
  rec.events.clear();
  SendMessageW(spin, WM_LBUTTONDOWN, 0, MAKELONG(2, 1));
  EXPECT_EQ(Text(test::kNumber), u"-1");
  EXPECT_TRUE(rec.Of(WM_VSCROLL).empty());
  refuseSpin = false;

  // The position follows the buddy's text, and is clamped to the range.
  SetDlgItemTextW(dlg, test::kNumber, u"5");
  BOOL error = TRUE;
  EXPECT_EQ(Send(test::kSpin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 5);
  EXPECT_FALSE(error);
  SetDlgItemTextW(dlg, test::kNumber, u"abc");
  Send(test::kSpin, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error));
  EXPECT_TRUE(error);
  // 100 is clamped to the larger end of the 10..-10 range, which is 10.
  Send(test::kSpin, UDM_SETPOS32, 0, 100);
  EXPECT_EQ(Text(test::kNumber), u"10");
  Send(test::kSpin, UDM_SETRANGE32, 0, 5000);
  Send(test::kSpin, UDM_SETPOS32, 0, 1500);
  // A four-digit position is shown with a thousands separator.
  EXPECT_EQ(Text(test::kNumber), u"1,500");
}

TEST_F(ControlsTest, TrackbarTakesNegativeRangesAndReportsScrollCodes) {
  Send(test::kSlider, TBM_SETRANGEMIN, FALSE, -50);
  Send(test::kSlider, TBM_SETRANGEMAX, FALSE, 50);
  Send(test::kSlider, TBM_SETPAGESIZE, 0, 10);
  // -60 is clamped to the minimum, -50.
  Send(test::kSlider, TBM_SETPOS, TRUE, -60);
  EXPECT_EQ(Send(test::kSlider, TBM_GETPOS), -50);
  Send(test::kSlider, TBM_SETPOS, TRUE, 0);
  EXPECT_TRUE(rec.Of(WM_HSCROLL).empty());  // positions set by code are silent
}

TEST_F(ControlsTest, ProgressBarClampsAndWraps) {
  // PBM_SETRANGE returns the old range, 0 to 100, packed the same way as its argument.
  EXPECT_EQ(Send(test::kProgress, PBM_SETRANGE, 0, MAKELONG(0, 50)), MAKELONG(0, 100));
  // PBM_SETPOS returns the old position, 0, and 70 is clamped to the new maximum of 50.
  EXPECT_EQ(Send(test::kProgress, PBM_SETPOS, 70), 0);
  EXPECT_EQ(Send(test::kProgress, PBM_GETPOS), 50);
  Send(test::kProgress, PBM_SETPOS, 45);
  // With the step of 10, 45 steps to 55, which is past 50, and wraps to 5.
  Send(test::kProgress, PBM_STEPIT);
  EXPECT_EQ(Send(test::kProgress, PBM_GETPOS), 5);
}

TEST_F(ControlsTest, ListViewCellsRectanglesAndHits) {
  // The columns span 0..50, 50..130 and 130..190.
  int widths[] = {50, 80, 60};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW col{LVCF_WIDTH | LVCF_TEXT, 0, widths[i], const_cast<LPWSTR>(u"col"), 0, i, 0, 0};
    Send(test::kTable, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
  }
  for (int row = 0; row < 3; ++row) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(u"name");
    item.lParam = row * 10;
    EXPECT_EQ(Send(test::kTable, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), row);
    // The same item with iSubItem 2 puts "value" in the third column of each row.
    item.iSubItem = 2;
    item.pszText = const_cast<LPWSTR>(u"value");
    Send(test::kTable, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
  WCHAR buf[8];
  LVITEMW get{};
  get.iSubItem = 2;
  get.pszText = buf;
  get.cchTextMax = 8;
  // Reading column 2 of row 1 returns the length of "value", 5.
  EXPECT_EQ(Send(test::kTable, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&get)), 5);

  // Rows are as high as the parent measured (18) below the header.
  RECT r{LVIR_LABEL, 2, 0, 0};
  // LVM_GETSUBITEMRECT takes the subitem in top and the part wanted in left. The label of column 2
  // spans 130..190.
  ASSERT_TRUE(Send(test::kTable, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ((std::vector<LONG>{r.left, r.right, r.bottom - r.top}), (std::vector<LONG>{130, 190, 18}));
  int rowTop = r.top;
  // LVIR_BOUNDS on subitem 0 gives the whole row, 0..190, at the same top.
  r = RECT{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(Send(test::kTable, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ((std::vector<LONG>{r.left, r.right, r.top}), (std::vector<LONG>{0, 190, rowTop}));
  r = RECT{LVIR_BOUNDS, 0, 0, 0};
  // Row 3 does not exist, so the call fails.
  EXPECT_FALSE(Send(test::kTable, LVM_GETSUBITEMRECT, 3, reinterpret_cast<LPARAM>(&r)));

  struct Hit {
    POINT pt;
    int item, sub;
  } hits[] = {{{60, rowTop + 2}, 1, 1}, {{10, rowTop - 5}, 0, 0}, {{195, rowTop}, -1, 0}, {{10, 5}, -1, 0}};
  // (60, top+2) lies in column 1 of row 1. Five pixels above row 1 falls in row 0, which is 18
  // high. x 195 is past the last column, which ends at 190, and y 5 lies above the rows.
  for (auto& h : hits) {
    LVHITTESTINFO info{};
    info.pt = h.pt;
    EXPECT_EQ(Send(test::kTable, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)), h.item) << h.pt.x;
    if (h.item >= 0) {
      EXPECT_EQ(info.iSubItem, h.sub);
    }
  }

  // A press in row 1 selects that row and sends NM_CLICK as the last notification.
  SendMessageW(Item(test::kTable), WM_LBUTTONDOWN, 0, MAKELONG(60, rowTop + 2));
  EXPECT_EQ(Send(test::kTable, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  auto notes = rec.Of(WM_NOTIFY);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().code, static_cast<int>(NM_CLICK));
}

TEST_F(ControlsTest, ListViewScrollsByWholeRows) {
  LVCOLUMNW col{LVCF_WIDTH, 0, 100, nullptr, 0, 0, 0, 0};
  Send(test::kTable, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
  // Ten rows exceed one page, as the asserts below check, so the list has room to scroll.
  const int rows = 10;
  for (int row = 0; row < rows; ++row) {
    LVITEMW item{};
    item.iItem = row;
    Send(test::kTable, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  const int page = static_cast<int>(Send(test::kTable, LVM_GETCOUNTPERPAGE));
  ASSERT_GT(page, 0);
  ASSERT_LT(page, rows);
  // The first row's top before any scrolling is the place every later step is measured against.
  RECT first{LVIR_BOUNDS, 0, 0, 0};
  Send(test::kTable, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  auto top = [&] { return static_cast<int>(Send(test::kTable, LVM_GETTOPINDEX)); };
  auto hit = [&] {
    LVHITTESTINFO info{};
    info.pt = POINT{5, first.top + 2};
    return static_cast<int>(Send(test::kTable, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  };

  struct Step {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    int top;
  } steps[] = {
      {WM_VSCROLL, SB_LINEDOWN, 0, 1},
      {WM_VSCROLL, SB_LINEUP, 0, 0},
      {WM_VSCROLL, SB_LINEUP, 0, 0},  // stays at the first row
      {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0, 3},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0, 0},
      {WM_VSCROLL, SB_BOTTOM, 0, rows - page},  // the last row at the bottom
      {WM_VSCROLL, SB_PAGEDOWN, 0, rows - page},
      {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 2), 0, 2},
      {LVM_ENSUREVISIBLE, 0, FALSE, 0},
      {LVM_ENSUREVISIBLE, rows - 1, FALSE, rows - page},
  };
  // One wheel notch down scrolls 3 rows. SB_BOTTOM, and a page down once at the bottom, both leave
  // top at rows - page. SB_THUMBPOSITION jumps to row 2. LVM_ENSUREVISIBLE scrolls up to bring row
  // 0 to the top and down to bring the last row to the bottom.
  for (const Step& st : steps) {
    Send(test::kTable, st.msg, st.wParam, st.lParam);
    EXPECT_EQ(top(), st.top) << st.msg << " " << st.wParam;
    // The row under the first place is the top row, and rows move with it.
    EXPECT_EQ(hit(), st.top);
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    Send(test::kTable, LVM_GETITEMRECT, static_cast<WPARAM>(st.top), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, first.top);
  }
  Send(test::kTable, LVM_DELETEALLITEMS);
  // With no rows left, the top index returns to 0.
  EXPECT_EQ(top(), 0);
}

}  // namespace
