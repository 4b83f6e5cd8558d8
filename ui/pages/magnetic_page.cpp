// The Magnetic Encoding page: encoding mode, coercivity, MLE and shift, and
// the format word of the track chosen with the Track radios, edited group by
// group.
#include "settings/fields.h"
#include "settings/schema.h"
#include "ui/core/localization.h"
#include "ui/pages/page_protocol.h"
#include "ui/pages/pages.h"
#include "ui/resources/ids.h"
#include "win/commctrl.h"

namespace t65::ui {

namespace {

using namespace t65::settings;

constexpr int kPage = IDD_MAGNETIC_ENCODING;

// The radio groups of a track word: the bits of the group, and the radio of
// each bit from the group's lowest one. Bit 3 of the density group (the
// track's custom density) has no radio.
struct RadioGroup {
  DWORD mask;
  int shift;
  int radios[3];
};
constexpr RadioGroup kGroups[] = {
    {0xFu, 0, {IDC_MAG_75BPI, IDC_MAG_128BPI, IDC_MAG_210BPI}},
    {0x7u << 8, 8, {IDC_MAG_NO_LRC, IDC_MAG_EVEN_LRC, IDC_MAG_ODD_LRC}},
    {0x7u << 16, 16, {IDC_MAG_5BITS, IDC_MAG_7BITS, IDC_MAG_8BITS}},
    {0x7u << 20, 20, {IDC_MAG_NO_PARITY, IDC_MAG_EVEN_PARITY, IDC_MAG_ODD_PARITY}},
    {0x7u << 24, 24, {IDC_MAG_OFFSET_NULL, IDC_MAG_OFFSET_SPACE, IDC_MAG_OFFSET_ZERO}},
};

// The controls that only ISO encoding uses.
constexpr int kIsoOnly[] = {
    IDC_MAG_TRACK1,      IDC_MAG_TRACK2,       IDC_MAG_TRACK3,      IDC_MAG_75BPI,       IDC_MAG_128BPI,
    IDC_MAG_210BPI,      IDC_MAG_NO_LRC,       IDC_MAG_EVEN_LRC,    IDC_MAG_ODD_LRC,     IDC_MAG_5BITS,
    IDC_MAG_7BITS,       IDC_MAG_8BITS,        IDC_MAG_NO_PARITY,   IDC_MAG_EVEN_PARITY, IDC_MAG_ODD_PARITY,
    IDC_MAG_OFFSET_NULL, IDC_MAG_OFFSET_SPACE, IDC_MAG_OFFSET_ZERO, IDC_MAG_SHIFT_LEFT,  IDC_PAGE_DEFAULT,
};

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

// The track chosen with the Track radios: 0..2, or -1 with none checked.
int SelectedTrack(HWND page) {
  if (Checked(page, IDC_MAG_TRACK1)) return 0;
  if (Checked(page, IDC_MAG_TRACK2)) return 1;
  if (Checked(page, IDC_MAG_TRACK3)) return 2;
  return -1;
}

DWORD& TrackWord(PrivateDevmode& p, int track) {
  DWORD* words[] = {&p.MAGENCODE_Track1, &p.MAGENCODE_Track2, &p.MAGENCODE_Track3};
  return *words[track];
}

// Each group's radio of its lowest set bit; none when only the custom
// density bit, or no bit, is set.
void ShowTrack(HWND page, SheetContext* c) {
  int track = SelectedTrack(page);
  if (track < 0) return;
  const DWORD word = TrackWord(c->record.priv, track);
  for (const RadioGroup& g : kGroups) {
    int lowest = -1;
    for (int i = 2; i >= 0; --i)
      if (word & (1u << (g.shift + i))) lowest = i;
    for (int i = 0; i < 3; ++i) Check(page, g.radios[i], i == lowest);
  }
}

void EnableByMode(HWND page, SheetContext* c) {
  const bool iso = c->record.priv.MAGENCODE_Mode == 0;
  for (int id : kIsoOnly) EnableWindow(GetDlgItem(page, id), iso);
}

void InitPage(HWND page, SheetContext* c) {
  const PrivateDevmode& p = c->record.priv;
  LocalizeDialog(page, kPage);
  Check(page, IDC_MAG_TRACK1, true);
  ShowTrack(page, c);
  CheckRadioButton(page, IDC_MAG_ISO, IDC_MAG_JIS, p.MAGENCODE_Mode == 1 ? IDC_MAG_JIS : IDC_MAG_ISO);
  EnableByMode(page, c);
  CheckRadioButton(page, IDC_MAG_HIGH_CO, IDC_MAG_LOW_CO,
                   Get(p, MAGENCODE_Coercivity) ? IDC_MAG_LOW_CO : IDC_MAG_HIGH_CO);
  Check(page, IDC_MAG_SHIFT_LEFT, Get(p, MAGENCODE_ShiftLeft));
  Check(page, IDC_MAG_MLE, Get(p, MAGENCODE_MLE));
}

BOOL CALLBACK EnableChild(HWND child, LPARAM) {
  EnableWindow(child, TRUE);
  return TRUE;
}

void Refresh(HWND page, SheetContext* c) {
  EnumChildWindows(page, EnableChild, 0);
  EnableByMode(page, c);
  ApplyReadOnlyRule(page, c);
}

// A radio of a track group: its bit alone in its group of the chosen track.
bool TrackRadio(HWND page, SheetContext* c, int id) {
  for (const RadioGroup& g : kGroups)
    for (int i = 0; i < 3; ++i) {
      if (g.radios[i] != id) continue;
      int track = SelectedTrack(page);
      if (track >= 0) {
        DWORD& word = TrackWord(c->record.priv, track);
        word = (word & ~g.mask) | (1u << (g.shift + i));
      }
      return true;
    }
  return false;
}

// The chosen track back to its ISO format and density; Shift Data Left off.
void Defaults(HWND page, SheetContext* c) {
  PrivateDevmode& p = c->record.priv;
  Check(page, IDC_MAG_SHIFT_LEFT, false);
  Set(p, MAGENCODE_ShiftLeft, false);
  int track = SelectedTrack(page);
  if (track >= 0) {
    static const char* const kWords[] = {"MAGENCODE.Track1", "MAGENCODE.Track2", "MAGENCODE.Track3"};
    TrackWord(p, track) = static_cast<DWORD>(FindField(kWords[track])->Default(0));
    p.MAGENCODE_TrackDensity[track] = static_cast<WORD>(FindField("MAGENCODE.TrackDensity")->Default(track));
  }
  ShowTrack(page, c);
  EnableByMode(page, c);
}

BOOL Command(HWND page, SheetContext* c, WPARAM wParam, LPARAM lParam) {
  PrivateDevmode& p = c->record.priv;
  const int id = LOWORD(wParam);
  switch (id) {
    case IDC_PAGE_REFRESH:
      Refresh(page, c);
      return TRUE;
    case IDC_PAGE_VALIDATE:
      *reinterpret_cast<int*>(lParam) = kPageValid;
      return TRUE;
    case IDC_MAG_ENABLE_BY_MODE:
      EnableByMode(page, c);
      return TRUE;
    case IDC_MAG_SHOW_TRACK:
      ShowTrack(page, c);
      return TRUE;
  }
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (id) {
    case IDC_MAG_ISO:
    case IDC_MAG_JIS:
      p.MAGENCODE_Mode = id == IDC_MAG_JIS ? 1 : 0;
      EnableByMode(page, c);
      return TRUE;
    case IDC_MAG_TRACK1:
    case IDC_MAG_TRACK2:
    case IDC_MAG_TRACK3:
      ShowTrack(page, c);
      return TRUE;
    case IDC_MAG_SHIFT_LEFT:
      Set(p, MAGENCODE_ShiftLeft, Checked(page, id));
      return TRUE;
    case IDC_MAG_MLE:
      Set(p, MAGENCODE_MLE, Checked(page, id));
      return TRUE;
    case IDC_MAG_HIGH_CO:
    case IDC_MAG_LOW_CO:
      Set(p, MAGENCODE_Coercivity, id == IDC_MAG_LOW_CO);
      Set(p, MAGENCODE_ThirdCoercivity, false);
      p.DEVICE_ExtFlags &= ~(1u << 17);  // a coercivity choice of other models, too
      return TRUE;
    case IDC_PAGE_DEFAULT:
      Defaults(page, c);
      return TRUE;
  }
  return TrackRadio(page, c, id);
}

INT_PTR Message(HWND page, SheetContext* c, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      InitPage(page, c);
      return TRUE;
    case WM_NOTIFY:
      // The page has no spinner: every change is refused.
      if (reinterpret_cast<const NMHDR*>(lParam)->code == UDN_DELTAPOS) return SpinnerGuard(page, false);
      return FALSE;
    case WM_COMMAND:
      return Command(page, c, wParam, lParam);
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK MagneticPageProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return PageProcedure(kPage, Message, page, msg, wParam, lParam);
}

}  // namespace t65::ui
