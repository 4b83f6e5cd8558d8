// The control wrappers that do more than send one message.
#include "win/afxcmn.h"

void CComboBox::GetLBText(int nIndex, CString& text) const {
  // A negative length, the combo box's error value, yields an empty string.
  int n = GetLBTextLen(nIndex);
  if (n < 0) {
    text.Empty();
    return;
  }
  // The buffer gets one extra unit for the terminator. The message returns the copied length, and
  // a negative result is stored as empty.
  n = static_cast<int>(
      SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text.GetBufferSetLength(n + 1))));
  text.ReleaseBuffer(n < 0 ? 0 : n);
}

int CListCtrl::InsertColumn(int nCol, LPCWSTR heading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.fmt = nFormat;
  c.pszText = const_cast<LPWSTR>(heading);
  // Width and subitem are sent only when non-negative, so -1 leaves them to the control.
  if (nWidth >= 0) {
    c.mask |= LVCF_WIDTH;
    c.cx = nWidth;
  }
  if (nSubItem >= 0) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = nSubItem;
  }
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&c)));
}

int CListCtrl::InsertItem(int nItem, LPCWSTR text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = nItem;
  item.pszText = const_cast<LPWSTR>(text);
  // Forwards to the LVITEMW overload with only the row and text set.
  return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCWSTR text) {
  LVITEMW item{};
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPWSTR>(text);
  // LVM_SETITEMTEXTW reads only iSubItem and pszText, so no mask is set.
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Grows the buffer until the text fits.
  CString text;
  // A result of size - 1 may mean the text was cut, so the buffer doubles. A 300-unit text gets
  // 255 at size 256, then 300 at 512, which is returned; a text of exactly 255 units also takes a
  // second round.
  for (int size = 256;; size *= 2) {
    LVITEMW item{};
    item.iSubItem = nSubItem;
    item.cchTextMax = size;
    item.pszText = text.GetBufferSetLength(size);
    int n =
        static_cast<int>(SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    if (n < size - 1) {
      text.ReleaseBuffer(n < 0 ? 0 : n);
      return text;
    }
  }
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR data) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  item.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = nItem;
  // A failed message gives 0, the same as stored data of 0.
  return SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, RECT& ref) const {
  // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: the subitem in top and the area
  // code in left.
  ref.top = iSubItem;
  ref.left = nArea;
  return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iItem), reinterpret_cast<LPARAM>(&ref)));
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  if (!lpRect) return FALSE;
  // LVM_GETITEMRECT reads the area code from left of the same rectangle it fills.
  lpRect->left = static_cast<LONG>(nCode);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(lpRect)));
}
