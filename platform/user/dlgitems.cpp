// Dialog item helpers: controls found by id, their texts, numbers and checks.
#include <algorithm>
#include <string>

#include "internal.h"

using namespace t65::user;

// Searches only the direct children of hDlg and returns the first one whose id matches. It returns
// null at once when FindOrFail finds no window for hDlg, and sets ERROR_CONTROL_ID_NOT_FOUND only
// when the dialog exists but no child has the id.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  if (!FindOrFail(hDlg)) return nullptr;
  for (HWND c : Children(hDlg)) {
    auto w = Find(c);
    if (w && static_cast<int>(w->id) == nIDDlgItem) return c;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  auto w = FindOrFail(hWnd);
  // Only a window with a parent has a control id here, so a top-level window gives 0.
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
  // An unknown id returns 0, which a caller cannot tell apart from a control that answered 0.
  return ctl ? SendMessageW(ctl, Msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
  return ctl ? SetWindowTextW(ctl, lpString) : FALSE;
}

BOOL SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
  return ctl ? SetWindowTextA(ctl, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
  if (!ctl) {
    // Even when the control is missing, the caller's buffer is left holding an empty string, as
    // long as it has room for one unit.
    if (lpString && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(ctl, lpString, cchMax));
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  // When signed, the bits are read as INT, so 0xFFFFFFFF is written as "-1". The digits are ASCII,
  // so widening each char to char16_t gives the same text.
  std::string digits = bSigned ? std::to_string(static_cast<INT>(uValue)) : std::to_string(uValue);
  std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  if (lpTranslated) *lpTranslated = FALSE;
  HWND ctl = GetDlgItem(hDlg, nIDDlgItem);
  if (!ctl) return 0;
  // The control may keep its text elsewhere (a combo box): ask it.
  std::u16string text;
  int len = GetWindowTextLengthW(ctl);
  text.assign(static_cast<size_t>(len) + 1, 0);
  // The length only sizes the buffer; the string is then cut to the count that GetWindowTextW
  // actually copied.
  text.resize(static_cast<size_t>(GetWindowTextW(ctl, text.data(), len + 1)));
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  // A leading sign is accepted only when bSigned is set. A '+' is skipped, and a '-' sets
  // negative.
  if (i < text.size() && bSigned && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  size_t start = i;
  unsigned long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // The check runs after each digit, so "4294967296" stops at its last digit and returns 0 with
    // *lpTranslated still FALSE.
    if (value > 0xFFFFFFFFull) return 0;
  }
  size_t end = i;
  while (i < text.size() && text[i] == u' ') ++i;
  // At least one digit is needed, and only spaces may follow it. "12a", "-" and "" all fail.
  if (start == end || i != text.size()) return 0;
  // The signed range is asymmetric: "-2147483648" passes (0x80000000), but "2147483648" does not.
  if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  // Negation is done in unsigned arithmetic. For "-5" this gives 0xFFFFFFFB, which reads back as
  // -5 when cast to INT.
  return negative ? static_cast<UINT>(0u - static_cast<UINT>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND ctl = GetDlgItem(hDlg, nIDButton);
  if (!ctl) return FALSE;
  SendMessageW(ctl, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return static_cast<UINT>(SendDlgItemMessageW(hDlg, nIDButton, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!FindOrFail(hDlg)) return FALSE;
  for (HWND c : Children(hDlg)) {
    int id = GetDlgCtrlID(c);
    // Every child whose id is in the inclusive range is set. If nIDCheckButton is not among them,
    // the whole range ends up unchecked and TRUE is still returned.
    if (id >= nIDFirstButton && id <= nIDLastButton)
      SendMessageW(c, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> all = Children(hDlg);
  auto it = std::find(all.begin(), all.end(), hCtl);
  if (it == all.end()) return nullptr;
  // The group runs from the nearest WS_GROUP control at or before hCtl up
  // to the next WS_GROUP control.
  size_t pos = static_cast<size_t>(it - all.begin()), first = pos;
  while (first > 0 && !(GetWindowLongW(all[first], GWL_STYLE) & WS_GROUP)) --first;
  size_t last = pos;
  while (last + 1 < all.size() && !(GetWindowLongW(all[last + 1], GWL_STYLE) & WS_GROUP)) ++last;
  size_t n = last - first + 1;
  for (size_t step = 1; step < n; ++step) {
    // Steps around the group circularly from pos. For example, with first=2, last=5 (n=4) and
    // pos=3, step 1 gives k=4 going forward and k=2 going back.
    size_t k = bPrevious ? first + (pos - first + n - step) % n : first + (pos - first + step) % n;
    if (IsWindowVisible(all[k]) && IsWindowEnabled(all[k])) return all[k];
  }
  // When no other member of the group is both visible and enabled, the control itself is the
  // answer.
  return hCtl;
}

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  std::vector<HWND> all = Children(hDlg);
  if (all.empty()) return nullptr;
  auto it = std::find(all.begin(), all.end(), hCtl);
  // When hCtl is not a child, pos is placed so that the first step lands on index 0 going forward
  // (pos n-1) or on n-1 going back (pos 0).
  size_t pos = it == all.end() ? (bPrevious ? 0 : all.size() - 1) : static_cast<size_t>(it - all.begin());
  size_t n = all.size();
  // step runs up to n, so hCtl itself is tried last and can be returned when it is the only usable
  // tab stop.
  for (size_t step = 1; step <= n; ++step) {
    size_t k = bPrevious ? (pos + n - step) % n : (pos + step) % n;
    if ((GetWindowLongW(all[k], GWL_STYLE) & WS_TABSTOP) && IsWindowVisible(all[k]) && IsWindowEnabled(all[k]))
      return all[k];
  }
  return hCtl;
}
