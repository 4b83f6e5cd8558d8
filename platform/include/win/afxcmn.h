// Thin wrappers of the common controls for framework programs.
#pragma once
#include "win/afxwin.h"
#include "win/commctrl.h"

class CSpinButtonCtrl : public CWnd {
 public:
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The up-down class with no window text; the using line after it keeps CWnd's Create overloads
    // callable, since this one would hide them.
    return CWnd::Create(UPDOWN_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  using CWnd::Create;
  // The lower bound travels in wParam and the upper in lParam, the reverse of how GetRange32 hands
  // its two addresses over.
  void SetRange32(int nLower, int nUpper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
  void GetRange32(int& nLower, int& nUpper) const {
    // The control writes both bounds through the two addresses.
    SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLower), reinterpret_cast<LPARAM>(&nUpper));
  }
  int SetPos32(int nPos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, nPos)); }
  int GetPos32(BOOL* pbError = nullptr) const {
    // A null pbError asks for no failure report; otherwise the control sets it nonzero when the
    // position cannot be read.
    return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(pbError)));
  }
  CWnd* SetBuddy(CWnd* pWndBuddy) {
    // A null buddy sends a null handle; the previous buddy's handle comes back wrapped by
    // FromHandle, possibly as a temporary object that lives only as long as that window.
    return FromHandle(reinterpret_cast<HWND>(
        SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr))));
  }
};

class CListCtrl : public CWnd {
 public:
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  int InsertColumn(int nCol, LPCWSTR heading, int nFormat = LVCFMT_LEFT, int nWidth = -1, int nSubItem = -1);
  BOOL DeleteColumn(int nCol) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(nCol))); }
  BOOL SetColumnWidth(int nCol, int cx) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(nCol), cx));
  }
  int InsertItem(int nItem, LPCWSTR text);
  int InsertItem(const LVITEMW* pItem) {
    // The caller's LVITEMW is sent as it is; the result is the new item's index, or -1 on failure.
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(pItem)));
  }
  BOOL SetItemText(int nItem, int nSubItem, LPCWSTR text);
  CString GetItemText(int nItem, int nSubItem) const;
  BOOL SetItemData(int nItem, DWORD_PTR data);
  DWORD_PTR GetItemData(int nItem) const;
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, RECT& ref) const;
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  int GetColumnWidth(int nCol) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol)));
  }
  BOOL EnsureVisible(int nItem, BOOL bPartialOK) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), bPartialOK));
  }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
  int SubItemHitTest(LPLVHITTESTINFO pInfo) const {
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(pInfo)));
  }
  DWORD SetExtendedStyle(DWORD dwNewStyle) {
    // A wParam mask of 0 means every extended style bit is replaced by dwNewStyle; the result is
    // the previous extended style.
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwNewStyle)));
  }
};
