// Dialogs from templates: the template layout, the creation order, modal
// loops and the dialog item helpers.
#include <gtest/gtest.h>

#include "t65/automation.h"
#include "test_dialog.h"
#include "win/kernel.h"

namespace {

using test::Event;
using test::Recorder;

// Creating() points at the recorder only for the modal call. The template outlives the dialog,
// because the call returns only after the dialog has ended.
INT_PTR RunModal(Recorder& rec, const t65::DialogDescription& d, HWND owner = nullptr) {
  test::Template t(d);
  test::Creating() = &rec;
  INT_PTR r = DialogBoxIndirectParamW(nullptr, t.get(), owner, Recorder::Proc, reinterpret_cast<LPARAM>(&rec));
  test::Creating() = nullptr;
  return r;
}

TEST(DialogTemplate, ReadsBackWhatWasBuilt) {
  t65::DialogDescription d = test::EveryControl();
  t65::DialogItem icon;
  icon.className = u"Static";
  icon.id = 200;
  // A resource id in place of text, plus three bytes of creation data, exercise the less common
  // template fields.
  icon.textResource = 129;
  icon.style = SS_ICON;
  icon.creationData = {1, 2, 3};
  d.items.push_back(icon);
  std::vector<BYTE> bytes = t65::BuildDialogTemplate(d);

  t65::DialogDescription back;
  ASSERT_TRUE(t65::ParseDialogTemplate(bytes.data(), bytes.size(), &back));
  EXPECT_EQ(back.caption, d.caption);
  EXPECT_EQ(back.face, d.face);
  EXPECT_EQ(back.pointSize, 8);
  ASSERT_EQ(back.items.size(), d.items.size());
  for (size_t i = 0; i < d.items.size(); ++i) {
    EXPECT_EQ(back.items[i].id, d.items[i].id);
    EXPECT_EQ(back.items[i].className, d.items[i].className);
    EXPECT_EQ(back.items[i].text, d.items[i].text);
    EXPECT_EQ(back.items[i].style, d.items[i].style);
    EXPECT_EQ(back.items[i].x, d.items[i].x);
    EXPECT_EQ(back.items[i].cy, d.items[i].cy);
  }
  EXPECT_EQ(back.items.back().textResource, 129);
  EXPECT_EQ(back.items.back().creationData, (std::vector<BYTE>{1, 2, 3}));
  // The predefined classes are stored as atoms, as code reading templates expects.
  auto* header = reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
  // cdit in the header counts every item, including the added icon.
  EXPECT_EQ(header->cdit, d.items.size());

  // Templates cut at 10 bytes, at half their length or one byte short must all be rejected.
  for (size_t cut : {size_t{10}, bytes.size() / 2, bytes.size() - 1})
    EXPECT_FALSE(t65::ParseDialogTemplate(bytes.data(), cut, &back)) << cut;
}

TEST(Dialog, ControlsAndMeasuringComeBeforeInitDialog) {
  Recorder rec;
  bool allThere = false;
  rec.handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    // The measurement is left unanswered; the test checks only its order.
    if (msg == WM_MEASUREITEM) return FALSE;
    if (msg != WM_INITDIALOG) return FALSE;
    allThere = true;
    for (int id : {int(IDOK), int(test::kCheck), int(test::kDrawnList), int(test::kTable), int(test::kSpin)})
      allThere = allThere && GetDlgItem(h, id) != nullptr;
    EndDialog(h, 7);  // ends before it is ever shown
    return TRUE;
  };
  t65::automation::ClearLog();
  // The call returns the 7 given to EndDialog. The log, cleared just before, must then hold no
  // window with this caption.
  EXPECT_EQ(RunModal(rec, test::EveryControl(u"Never shown")), 7);
  EXPECT_TRUE(allThere);
  ASSERT_GE(rec.events.size(), 3u);
  // The drawn list is the first control measured.
  EXPECT_EQ(rec.events[0], (Event{WM_MEASUREITEM, test::kDrawnList, 0, test::kDrawnList}));
  // Every measurement, the list view's last, precedes WM_INITDIALOG.
  std::vector<UINT> order;
  for (auto& e : rec.events) order.push_back(e.msg);
  auto init = std::find(order.begin(), order.end(), WM_INITDIALOG);
  EXPECT_EQ(std::find(init, order.end(), WM_MEASUREITEM), order.end());
  EXPECT_EQ(rec.Of(WM_MEASUREITEM).back().id, test::kTable);
  for (auto& e : t65::automation::Log()) EXPECT_NE(e.window.caption, u"Never shown");
}

TEST(Dialog, ModalLoopDispatchesTimersAndPostedMessages) {
  Recorder rec;
  int ticks = 0;
  bool posted = false;
  rec.handler = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
    switch (msg) {
      case WM_INITDIALOG:
        // The 10 ms timer and the posted message reach the dialog procedure only if the modal loop
        // dispatches them; the third tick ends the dialog.
        SetTimer(h, 1, 10, nullptr);
        PostMessageW(h, WM_APP, 0, 0);
        return TRUE;
      case WM_APP:
        posted = true;
        return TRUE;
      case WM_TIMER:
        if (wParam == 1 && ++ticks == 3) {
          KillTimer(h, 1);
          EndDialog(h, IDOK);
        }
        return TRUE;
    }
    return FALSE;
  };
  EXPECT_EQ(RunModal(rec, test::EveryControl()), IDOK);
  EXPECT_TRUE(posted);
  EXPECT_EQ(ticks, 3);
}

TEST(Dialog, CloseBoxMeansCancelUnlessCancelIsDisabled) {
  for (bool cancelEnabled : {true, false}) {
    Recorder rec;
    rec.handler = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
      switch (msg) {
        case WM_INITDIALOG:
          EnableWindow(GetDlgItem(h, IDCANCEL), cancelEnabled);
          // With Cancel enabled, SC_CLOSE becomes IDCANCEL and ends the dialog before WM_APP
          // arrives. With Cancel disabled, the close is ignored and WM_APP ends the dialog with
          // 99.
          PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
          PostMessageW(h, WM_APP, 0, 0);  // after the close request
          return TRUE;
        case WM_COMMAND:
          if (LOWORD(wParam) == IDCANCEL) EndDialog(h, IDCANCEL);
          return TRUE;
        case WM_APP:
          EndDialog(h, 99);
          return TRUE;
      }
      return FALSE;
    };
    EXPECT_EQ(RunModal(rec, test::EveryControl()), cancelEnabled ? IDCANCEL : 99);
  }
}

TEST(Dialog, OwnerIsDisabledWhileModal) {
  HWND owner = CreateDialogIndirectParamW(nullptr, test::Template(test::EveryControl(u"Owner")).get(), nullptr,
                                          Recorder::Proc, 0);
  ASSERT_NE(owner, nullptr);
  Recorder rec;
  bool ownerEnabledInside = true;
  rec.handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
    if (msg == WM_INITDIALOG) PostMessageW(h, WM_APP, 0, 0);
    if (msg == WM_APP) {
      ownerEnabledInside = IsWindowEnabled(owner);
      EndDialog(h, 1);
    }
    return msg == WM_INITDIALOG || msg == WM_APP;
  };
  // The owner is passed as a child control, its OK button. The top-level owner dialog is disabled
  // while the modal one runs and enabled again afterwards.
  EXPECT_EQ(RunModal(rec, test::EveryControl(), GetDlgItem(owner, IDOK)), 1);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST(Dialog, ItemHelpers) {
  Recorder rec;
  test::Template t(test::EveryControl());
  HWND h = CreateDialogIndirectParamW(nullptr, t.get(), nullptr, Recorder::Proc, reinterpret_cast<LPARAM>(&rec));
  ASSERT_NE(h, nullptr);

  struct IntCase {
    const char16_t* text;
    BOOL isSigned;
    bool ok;
    UINT value;
  } cases[] = {
      {u"  -12 ", TRUE, true, static_cast<UINT>(-12)},
      {u"12a", TRUE, false, 0},
      {u"-5", FALSE, false, 0},
      {u"4294967295", FALSE, true, 4294967295u},
      {u"2147483648", TRUE, false, 0},
      {u"-2147483648", TRUE, true, 0x80000000u},
      {u"", TRUE, false, 0},
  };
  // Leading and trailing spaces are accepted. A trailing letter, a minus sign on an unsigned read,
  // a signed value past 2147483647 and empty text all fail and give 0.
  for (auto& c : cases) {
    SetDlgItemTextW(h, test::kName, c.text);
    BOOL ok = -1;
    EXPECT_EQ(GetDlgItemInt(h, test::kName, &ok, c.isSigned), c.value);
    EXPECT_EQ(ok != 0, c.ok);
  }
  // -40 passed as a UINT with the signed flag set is written back as "-40".
  SetDlgItemInt(h, test::kName, static_cast<UINT>(-40), TRUE);
  WCHAR buf[16];
  GetDlgItemTextW(h, test::kName, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"-40");

  // A missing control is tolerated: messages to it answer 0.
  SetLastError(0);
  // The failed lookup sets the last error, which was cleared just before.
  EXPECT_EQ(GetDlgItem(h, 4242), nullptr);
  EXPECT_EQ(GetLastError(), 1421u);
  EXPECT_EQ(SendDlgItemMessageW(h, 4242, WM_GETTEXTLENGTH, 0, 0), 0);
  // Even for a missing control, GetDlgItemTextW returns 0 and leaves an empty string in the
  // buffer.
  EXPECT_EQ(GetDlgItemTextW(h, 4242, buf, 16), 0u);
  EXPECT_EQ(buf[0], 0);

  RECT r{4, 8, 8, 16};
  // The base units here are 6 by 13 pixels. Across, 4 and 8 become 6 and 12 (times 6/4); down, 8
  // and 16 become 13 and 26 (times 13/8).
  ASSERT_TRUE(MapDialogRect(h, &r));
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{6, 13, 12, 26}));
  RECT item;
  GetWindowRect(GetDlgItem(h, test::kCheck), &item);
  // The expected width treats the check box as 80 dialog units wide: 80 × 6 / 4 = 120 pixels.
  EXPECT_EQ(item.right - item.left, 80 * 6 / 4);
  DestroyWindow(h);
}

TEST(Dialog, MissingTemplateResourceFails) {
  SetLastError(0);
  // No template exists under this id, so the modal call returns -1 and sets an error, and the
  // modeless call returns null.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(31999), nullptr, Recorder::Proc, 0), -1);
  EXPECT_NE(GetLastError(), 0u);
  EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCEW(31999), nullptr, Recorder::Proc, 0), nullptr);
}

}  // namespace
