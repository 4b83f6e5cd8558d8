// Dialogs drawn as pictures: every control kind paints itself readably, and
// owner-drawn controls hand their items to the parent with the right
// rectangle and state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "t65/automation.h"
#include "test_dialog.h"
#include "win/wingdi.h"

namespace {

using t65::automation::Picture;

// The colour the WM_DRAWITEM handler fills every owner-drawn item with; the tests look for it in a
// picture to see where the parent's drawing landed.
constexpr COLORREF kMarker = RGB(255, 0, 255);

// The picture's pixels inside a control's client rectangle.
struct Area {
  // Held by reference, so an Area must not outlive the Picture it was made from.
  const Picture& picture;
  RECT r;
  // GetClientRect gives the control's client area with its origin at 0,0. MapWindowPoints reads
  // the RECT as two POINTs and moves both corners into the dialog's client coordinates. The offset
  // then adds the picture's client origin, because the picture also holds the frame and caption.
  // Example: a 40x20 control at dialog client (10,20), with the picture's client at (3,26), gives
  // r = {13,46,53,66}.
  Area(const Picture& p, HWND dialog, HWND control) : picture(p) {
    GetClientRect(control, &r);
    MapWindowPoints(control, dialog, reinterpret_cast<POINT*>(&r), 2);
    OffsetRect(&r, p.client.x, p.client.y);
  }
  // Counts the pixels in the half-open area [left,right) x [top,bottom) for which pred holds; an
  // empty rectangle gives 0.
  int Count(const std::function<bool(COLORREF)>& pred) const {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) n += pred(picture.At(x, y)) ? 1 : 0;
    return n;
  }
  // A pixel is dark when all three channels are below 80, a sign of text or lines. RGB(0,0,0)
  // counts; RGB(90,0,0) does not.
  int Dark() const {
    return Count([](COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; });
  }
  // Compares pixel by pixel at the same picture coordinates and stops at the first difference, so
  // both pictures must share one layout and both must cover r.
  bool SameAs(const Picture& other) const {
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        if (picture.At(x, y) != other.At(x, y)) return false;
    return true;
  }
};

// Keeps a picture where a person can look at it when T65_PICTURES names a folder.
void Keep(const Picture& picture, const char* name) {
  // Without the variable nothing is written; the name is joined to the folder.
  if (const char* dir = std::getenv("T65_PICTURES"))
    t65::automation::SavePng(picture, (std::filesystem::path(dir) / name).string());
}

// Each test gets a fresh dialog from the EveryControl template, filled by Fill and shown, with the
// parent's owner-draw messages answered and recorded by the handler.
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCommonControls();
    // Each WM_DRAWITEM is copied into drawn before the marker is painted, so tests can check both
    // the structure's fields and where the paint went. WM_MEASUREITEM makes items 18 high. FALSE
    // leaves every other message to the default handling.
    recorder.handler = [this](HWND, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
      if (msg == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        drawn.push_back(*dis);
        FillColour(dis->hDC, dis->rcItem, kMarker);
        return TRUE;
      }
      if (msg == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 18;
        return TRUE;
      }
      return FALSE;
    };
    // Points at the recorder only for the duration of the create call, and is cleared straight
    // after.
    test::Creating() = &recorder;
    dialog = CreateDialogIndirectParamW(nullptr, tmpl.get(), nullptr, test::Recorder::Proc,
                                        reinterpret_cast<LPARAM>(&recorder));
    test::Creating() = nullptr;
    // A failed ASSERT here ends SetUp early; TearDown therefore checks dialog before destroying
    // it.
    ASSERT_NE(dialog, nullptr);
    // Filled before showing, so the controls hold their texts and states when first shown.
    Fill();
    ShowWindow(dialog, SW_SHOW);
  }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
  }

  // Makes a brush for each call and deletes it after FillRect, which does not keep the brush.
  static void FillColour(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }

  HWND Item(int id) const { return GetDlgItem(dialog, id); }

  // Gives every control visible content. The combo shows item 1. The owner-drawn combo selects
  // item 1, whose item data the owner-draw test checks. The slider runs from -50 to 50 with a tick
  // every 10 and sits at 25. Radio B is checked. The table has two 120-wide columns and two rows.
  void Fill() {
    SetDlgItemTextW(dialog, test::kName, u"Card One");
    SetDlgItemTextW(dialog, test::kPassword, u"secret");
    for (const char16_t* t : {u"YMCKO", u"KO", u"Monochrome"})
      SendDlgItemMessageW(dialog, test::kList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendDlgItemMessageW(dialog, test::kList, CB_SETCURSEL, 1, 0);
    for (const char16_t* t : {u"Black", u"Red"})
      SendDlgItemMessageW(dialog, test::kDrawnList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendDlgItemMessageW(dialog, test::kDrawnList, CB_SETITEMDATA, 1, 0x5150);
    SendDlgItemMessageW(dialog, test::kDrawnList, CB_SETCURSEL, 1, 0);
    // FALSE skips redrawing for the range and tick steps; only the final TBM_SETPOS passes TRUE.
    SendDlgItemMessageW(dialog, test::kSlider, TBM_SETRANGEMIN, FALSE, -50);
    SendDlgItemMessageW(dialog, test::kSlider, TBM_SETRANGEMAX, FALSE, 50);
    SendDlgItemMessageW(dialog, test::kSlider, TBM_SETTICFREQ, 10, 0);
    SendDlgItemMessageW(dialog, test::kSlider, TBM_SETPOS, TRUE, 25);
    // The progress bar's range is the default 0..100, so 60 fills 60 %, which the first test
    // checks.
    SendDlgItemMessageW(dialog, test::kProgress, PBM_SETPOS, 60, 0);
    CheckRadioButton(dialog, test::kRadioA, test::kRadioC, test::kRadioB);
    HWND table = Item(test::kTable);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 120;
    col.pszText = const_cast<LPWSTR>(u"Setting");
    SendMessageW(table, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    col.pszText = const_cast<LPWSTR>(u"Value");
    SendMessageW(table, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&col));
    for (int i = 0; i < 2; ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      // Rows carry 700 and 701, which come back as itemData in each row's WM_DRAWITEM.
      item.lParam = 700 + i;
      item.pszText = const_cast<LPWSTR>(i ? u"Contrast" : u"Intensity");
      SendMessageW(table, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW state{};
    // Both mask and state set to LVIS_SELECTED selects row 1 alone.
    state.stateMask = state.state = LVIS_SELECTED;
    SendMessageW(table, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  }

  // EXPECT rather than ASSERT: a failed draw is recorded and the test goes on with whatever p
  // holds.
  Picture Draw() {
    Picture p;
    EXPECT_TRUE(t65::automation::Draw(dialog, &p));
    return p;
  }

  test::Template tmpl{test::EveryControl(u"Every control")};
  test::Recorder recorder;
  std::vector<DRAWITEMSTRUCT> drawn;
  HWND dialog = nullptr;
};

TEST_F(PaintTest, EveryControlShowsItsTextsAndState) {
  Picture before = Draw();
  Keep(before, "every-control.png");
  ASSERT_GT(before.width, 0);
  // The frame and caption surround the client area.
  RECT client;
  GetClientRect(dialog, &client);
  // The picture is the client width plus one side inset on the left and one on the right. Example:
  // a 400-wide client with client.x 3 gives 406.
  EXPECT_EQ(before.width, client.right + 2 * before.client.x);
  // The caption makes the top inset larger than the side inset.
  EXPECT_GT(before.client.y, before.client.x);
  // A pixel in mid-caption must differ from one two rows into the client area.
  EXPECT_NE(before.At(before.width / 2, before.client.y / 2), before.At(before.width / 2, before.client.y + 2));

  // Texts show where labels, buttons and fields are; an empty stretch of the dialog stays plain.
  for (int id : {int(test::kLabel), IDOK, int(test::kCheck), int(test::kName), int(test::kPassword),
                 int(test::kReadOnly), int(test::kList), int(test::kGroup)})
    EXPECT_GT(Area(before, dialog, Item(id)).Dark(), 5) << "control " << id;
  // Built from the table only to have an Area; its rectangle is then replaced by a fixed stretch
  // of client coordinates, 340..440 by 125..200, where every pixel must be button face.
  Area plain(before, dialog, Item(test::kTable));
  plain.r = {before.client.x + 340, before.client.y + 125, before.client.x + 440, before.client.y + 200};
  EXPECT_EQ(plain.Count([](COLORREF c) { return c != GetSysColor(COLOR_BTNFACE); }), 0);
  // The group box, made after the radio buttons, leaves them visible.
  EXPECT_GT(Area(before, dialog, Item(test::kRadioB)).Dark(), 5);
  // The progress bar is filled to 60 %.
  Area bar(before, dialog, Item(test::kProgress));
  // y is the bar's middle row. With 60 % filled, the half-way point lies inside the fill and the
  // three-quarter point lies outside. Example: w = 200 checks left+100 (highlighted) and left+150
  // (not).
  LONG y = (bar.r.top + bar.r.bottom) / 2, w = bar.r.right - bar.r.left;
  EXPECT_EQ(before.At(bar.r.left + w / 2, y), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_NE(before.At(bar.r.left + w * 3 / 4, y), GetSysColor(COLOR_HIGHLIGHT));

  // A checked box differs from an unchecked one in its mark, nowhere else; a radio button too.
  CheckDlgButton(dialog, test::kCheck, BST_CHECKED);
  // Checking A unchecks B, so both radio buttons change.
  CheckRadioButton(dialog, test::kRadioA, test::kRadioC, test::kRadioA);
  Picture after = Draw();
  Keep(after, "every-control-checked.png");
  Area check(before, dialog, Item(test::kCheck));
  EXPECT_FALSE(check.SameAs(after));
  Area checkText = check;
  // Skipping the first 16 columns leaves out the box mark; the text part must be identical pixel
  // for pixel.
  checkText.r.left += 16;
  EXPECT_TRUE(checkText.SameAs(after));
  EXPECT_FALSE(Area(before, dialog, Item(test::kRadioA)).SameAs(after));
  EXPECT_FALSE(Area(before, dialog, Item(test::kRadioB)).SameAs(after));
  // The label is untouched by the checks, so its area must match exactly.
  EXPECT_TRUE(Area(before, dialog, Item(test::kLabel)).SameAs(after));
}

TEST_F(PaintTest, OwnerDrawnItemsGetTheirRectangleStateAndData) {
  Picture picture = Draw();
  const DRAWITEMSTRUCT* combo = nullptr;
  std::vector<DRAWITEMSTRUCT> rows;
  // The last draw of the owner-drawn combo wins; table rows are kept in the order they were drawn.
  for (const auto& d : drawn) {
    if (d.CtlID == test::kDrawnList) combo = &d;
    if (d.CtlID == test::kTable) rows.push_back(d);
  }
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->CtlType, UINT(ODT_COMBOBOX));
  // Item 1 and its item data come from Fill.
  EXPECT_EQ(combo->itemID, 1u);
  EXPECT_EQ(combo->itemData, 0x5150u);
  EXPECT_EQ(combo->itemAction, UINT(ODA_DRAWENTIRE));
  // ODS_COMBOBOXEDIT marks the item drawn in the selection field rather than in the dropped-down
  // list.
  EXPECT_TRUE(combo->itemState & ODS_COMBOBOXEDIT);
  EXPECT_FALSE(combo->itemState & ODS_DISABLED);
  EXPECT_EQ(combo->hwndItem, Item(test::kDrawnList));
  RECT client;
  GetClientRect(Item(test::kDrawnList), &client);
  EXPECT_GE(combo->rcItem.left, 0);
  EXPECT_LT(combo->rcItem.right, client.right - 10);  // the drop-down button stays the control's own
  EXPECT_GT(combo->rcItem.bottom, combo->rcItem.top);
  // What the parent drew landed in the control, at the item's rectangle.
  Area field(picture, dialog, Item(test::kDrawnList));
  // One pixel inside the item's top-left corner, moved by the field's picture origin, must be the
  // marker; near the right edge it must not be.
  EXPECT_EQ(picture.At(field.r.left + combo->rcItem.left + 1, field.r.top + combo->rcItem.top + 1), kMarker);
  EXPECT_NE(picture.At(field.r.right - 3, field.r.top + combo->rcItem.top + 1), kMarker);

  ASSERT_EQ(rows.size(), 2u);
  for (UINT i = 0; i < 2; ++i) {
    EXPECT_EQ(rows[i].CtlType, UINT(ODT_LISTVIEW));
    EXPECT_EQ(rows[i].itemID, i);
    EXPECT_EQ(rows[i].itemData, 700u + i);
    // LVM_GETITEMRECT reads left on input as the kind of rectangle wanted, so bounds starts with
    // LVIR_BOUNDS there.
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(Item(test::kTable), LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&bounds));
    EXPECT_TRUE(EqualRect(&rows[i].rcItem, &bounds)) << "row " << i;
    EXPECT_EQ((rows[i].itemState & ODS_SELECTED) != 0, i == 1) << "row " << i;
  }

  // A disabled box says so; an empty one draws item -1.
  drawn.clear();
  // UpdateWindow paints at once, so the new WM_DRAWITEM is in drawn before the search.
  EnableWindow(Item(test::kDrawnList), FALSE);
  SendDlgItemMessageW(dialog, test::kDrawnList, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  UpdateWindow(dialog);
  // Searches from the back for the newest draw of the owner-drawn combo.
  auto last = std::find_if(drawn.rbegin(), drawn.rend(), [](const auto& d) { return d.CtlID == test::kDrawnList; });
  ASSERT_NE(last, drawn.rend());
  EXPECT_EQ(last->itemID, static_cast<UINT>(-1));
  EXPECT_TRUE(last->itemState & ODS_DISABLED);
}

TEST_F(PaintTest, AChildWindowIsCutFromItsTopLevelPicture) {
  // The dialog drawn alone (a child window) is cut from its top-level picture.
  Picture whole = Draw();
  Picture part;
  // Drawn alone, the table's picture has exactly its client size and no frame offset.
  ASSERT_TRUE(t65::automation::Draw(Item(test::kTable), &part));
  RECT r;
  GetClientRect(Item(test::kTable), &r);
  EXPECT_EQ(part.width, r.right);
  EXPECT_EQ(part.height, r.bottom);
  Area table(whole, dialog, Item(test::kTable));
  // Pixel (5,5) of the part must equal the same spot in the whole picture.
  EXPECT_EQ(part.At(5, 5), whole.At(table.r.left + 5, table.r.top + 5));
}

}  // namespace
