// The application framework of the companion programs: the application
// object, command-line parsing, the private profile, strings, windows and
// dialogs with message maps, and thin control wrappers. The framework
// library provides main(): link t65mfcmain into the program and define one
// global object of a class derived from CWinApp.
#pragma once
#include <map>
#include <string>

#include "win/kernel.h"
#include "win/user.h"
#include "win/wingdi.h"

#define afx_msg

class CWnd;
class CDialog;
class CWinApp;
class CCmdTarget;
class CDataExchange;
class CFont;
class CScrollBar;

// ---- Strings ------------------------------------------------------------------
class CStringA;

// UTF-16 text. 8-bit text converts through the ANSI code page.
class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(LPCWSTR text) : s_(text ? text : u"") {}
  CString(LPCWSTR text, int length) : s_(text, static_cast<size_t>(length > 0 ? length : 0)) {}
  CString(WCHAR ch, int repeat = 1) : s_(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}
  CString(LPCSTR ansi);
  CString(const CStringA& ansi);
  CString(std::u16string_view text) : s_(text) {}
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCWSTR text) {
    s_ = text ? text : u"";
    return *this;
  }
  CString& operator=(LPCSTR ansi) { return *this = CString(ansi); }

  operator LPCWSTR() const { return s_.c_str(); }
  LPCWSTR GetString() const { return s_.c_str(); }
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  WCHAR GetAt(int i) const { return s_.at(static_cast<size_t>(i)); }
  WCHAR operator[](int i) const { return GetAt(i); }
  void SetAt(int i, WCHAR ch) { s_.at(static_cast<size_t>(i)) = ch; }

  CString& operator+=(const CString& t) {
    s_ += t.s_;
    return *this;
  }
  CString& operator+=(LPCWSTR t) {
    if (t) s_ += t;
    return *this;
  }
  CString& operator+=(WCHAR ch) {
    s_ += ch;
    return *this;
  }
  friend CString operator+(const CString& a, const CString& b) {
    CString r(a);
    return r += b;
  }
  friend CString operator+(const CString& a, LPCWSTR b) {
    CString r(a);
    return r += b;
  }
  friend CString operator+(LPCWSTR a, const CString& b) {
    CString r(a);
    return r += b;
  }
  friend CString operator+(const CString& a, WCHAR b) {
    CString r(a);
    return r += b;
  }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, LPCWSTR b) { return a.s_ == (b ? b : u""); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

  int Compare(LPCWSTR t) const { return lstrcmpW(s_.c_str(), t ? t : u""); }
  int CompareNoCase(LPCWSTR t) const { return lstrcmpiW(s_.c_str(), t ? t : u""); }
  CString& MakeUpper() {
    if (!s_.empty()) CharUpperW(s_.data());
    return *this;
  }
  // Position of the first match at or after `start`, -1 when none.
  int Find(WCHAR ch, int start = 0) const;
  int Find(LPCWSTR sub, int start = 0) const;
  int ReverseFind(WCHAR ch) const;
  CString Mid(int first) const { return Mid(first, GetLength()); }
  CString Mid(int first, int count) const;
  CString Left(int count) const { return Mid(0, count); }
  CString Right(int count) const;

  // wsprintfW rules; at most 1023 units, as wsprintfW writes.
  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list args);
  // The string resource of the application's resource module.
  BOOL LoadString(UINT id);

  // A writable buffer of at least `minLength` units plus a terminator; the
  // length is settled by ReleaseBuffer (-1: up to the first NUL).
  LPWSTR GetBuffer(int minLength = 0);
  LPWSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  const std::u16string& str() const { return s_; }

 private:
  std::u16string s_;
};

// 8-bit ANSI text, for what is exchanged with the printer.
class CStringA {
 public:
  CStringA() = default;
  CStringA(LPCSTR text) : s_(text ? text : "") {}
  CStringA(LPCSTR text, int length) : s_(text, static_cast<size_t>(length > 0 ? length : 0)) {}
  CStringA(LPCWSTR wide);
  CStringA(const CString& wide) : CStringA(wide.GetString()) {}
  operator LPCSTR() const { return s_.c_str(); }
  LPCSTR GetString() const { return s_.c_str(); }
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  friend bool operator==(const CStringA& a, const CStringA& b) { return a.s_ == b.s_; }
  LPSTR GetBuffer(int minLength = 0);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string s_;
};
typedef CString CStringW;

// ---- Geometry -----------------------------------------------------------------
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x, int y) : POINT{x, y} {}
  explicit CPoint(LPARAM packed) : POINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}
};

// ---- Message maps -------------------------------------------------------------
// An entry matches a message (and for WM_COMMAND and WM_NOTIFY a code and a
// range of control ids); its thunk calls the member function with the
// message's arguments.
typedef BOOL (*AFX_PMSG_THUNK)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  AFX_PMSG_THUNK pfn;
};
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace t65::mfc {
CScrollBar* ScrollBarOf(LPARAM lParam);
CWnd* WndOf(WPARAM wParam);

template <class>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
  using type = C;
};
template <auto F>
using ClassOf = typename MemberOf<decltype(F)>::type;

template <auto F>
BOOL CommandThunk(CCmdTarget* t, WPARAM, LPARAM, LRESULT* r) {
  (static_cast<ClassOf<F>*>(t)->*F)();
  *r = 0;
  return TRUE;
}
template <auto F>
BOOL NotifyThunk(CCmdTarget* t, WPARAM, LPARAM l, LRESULT* r) {
  *r = 0;
  (static_cast<ClassOf<F>*>(t)->*F)(reinterpret_cast<NMHDR*>(l), r);
  return TRUE;
}
template <auto F>
BOOL TimerThunk(CCmdTarget* t, WPARAM w, LPARAM, LRESULT* r) {
  (static_cast<ClassOf<F>*>(t)->*F)(static_cast<UINT_PTR>(w));
  *r = 0;
  return TRUE;
}
template <auto F>
BOOL DrawItemThunk(CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) {
  (static_cast<ClassOf<F>*>(t)->*F)(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l));
  *r = TRUE;
  return TRUE;
}
template <auto F>
BOOL MeasureItemThunk(CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) {
  (static_cast<ClassOf<F>*>(t)->*F)(static_cast<int>(w), reinterpret_cast<LPMEASUREITEMSTRUCT>(l));
  *r = TRUE;
  return TRUE;
}
// WM_VSCROLL: the code, the position and the scroll bar control (null for
// a window's own bars).
template <auto F>
BOOL ScrollThunk(CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) {
  (static_cast<ClassOf<F>*>(t)->*F)(LOWORD(w), HIWORD(w), ScrollBarOf(l));
  *r = 0;
  return TRUE;
}
template <auto F>
BOOL MouseWheelThunk(CCmdTarget* t, WPARAM w, LPARAM l, LRESULT* r) {
  *r = (static_cast<ClassOf<F>*>(t)->*F)(LOWORD(w), static_cast<short>(HIWORD(w)), CPoint(l));
  return TRUE;
}
template <auto F>
BOOL FocusThunk(CCmdTarget* t, WPARAM w, LPARAM, LRESULT* r) {
  (static_cast<ClassOf<F>*>(t)->*F)(WndOf(w));
  *r = 0;
  return TRUE;
}
}  // namespace t65::mfc

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                    \
  { 0, 0, 0, 0, nullptr }                                                    \
  }                                                                          \
  ;                                                                          \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                               \
  }

#define ON_CONTROL(code, id, memberFxn) \
  {WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), &::t65::mfc::CommandThunk<&ThisClass::memberFxn>},
#define ON_COMMAND(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_NOTIFY(code, id, memberFxn) \
  {WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), &::t65::mfc::NotifyThunk<&ThisClass::memberFxn>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, &::t65::mfc::TimerThunk<&ThisClass::OnTimer>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, &::t65::mfc::CommandThunk<&ThisClass::OnPaint>},
#define ON_WM_DRAWITEM() {WM_DRAWITEM, 0, 0, 0, &::t65::mfc::DrawItemThunk<&ThisClass::OnDrawItem>},
#define ON_WM_MEASUREITEM() {WM_MEASUREITEM, 0, 0, 0, &::t65::mfc::MeasureItemThunk<&ThisClass::OnMeasureItem>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, &::t65::mfc::CommandThunk<&ThisClass::OnDestroy>},
#define ON_WM_VSCROLL() {WM_VSCROLL, 0, 0, 0, &::t65::mfc::ScrollThunk<&ThisClass::OnVScroll>},
#define ON_WM_MOUSEWHEEL() {WM_MOUSEWHEEL, 0, 0, 0, &::t65::mfc::MouseWheelThunk<&ThisClass::OnMouseWheel>},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, 0, &::t65::mfc::FocusThunk<&ThisClass::OnKillFocus>},
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)

// ---- Command targets and windows ----------------------------------------------
class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  void BeginWaitCursor();
  void EndWaitCursor();

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  friend class CWnd;

 private:
  HCURSOR m_hcurSaved = nullptr;
};

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object attached to a window, or a temporary one that lives as long
  // as the window.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd);
  // Attach maps the window to the object; subclassing also routes the
  // window's messages through the object's message map before the window's
  // own procedure.
  BOOL Attach(HWND hWnd);
  HWND Detach();
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // A child window made now and subclassed (the messages of its creation go
  // to its class's procedure alone).
  virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                      UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);

  CWnd* GetDlgItem(int nID) const;
  CWnd* GetParent() const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  int GetWindowText(LPWSTR text, int maxCount) const { return ::GetWindowTextW(m_hWnd, text, maxCount); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetDlgItemText(int nID, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, nID, text); }
  int GetDlgItemText(int nID, CString& text) const;
  void SetDlgItemInt(int nID, UINT value, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, value, bSigned); }
  UINT GetDlgItemInt(int nID, BOOL* translated = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nID, UINT check) { ::CheckDlgButton(m_hWnd, nID, check); }
  UINT IsDlgButtonChecked(int nID) const { return ::IsDlgButtonChecked(m_hWnd, nID); }
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  BOOL FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }
  static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
  static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
  BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  void MoveWindow(LPCRECT rect, BOOL bRepaint = TRUE) {
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, bRepaint);
  }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
  void ScreenToClient(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  BOOL DestroyWindow();

  // Moves data between the controls and the members (DoDataExchange).
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // Dispatches through the message maps; false when nothing handled it.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

 protected:
  virtual void DoDataExchange(CDataExchange*) {}
  // A subclassed window's messages: the message map, else DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's own procedure (before subclassing), or the system default.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window has gone (WM_NCDESTROY) and the object is detached; an
  // object that lives only as long as its window deletes itself here.
  virtual void PostNcDestroy() {}
  // Lets the message in hand go on to the default processing: at once for a
  // subclassed window, once the handler returns for a dialog.
  LRESULT Default();

  afx_msg void OnTimer(UINT_PTR) { Default(); }
  afx_msg void OnPaint() { Default(); }
  afx_msg void OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
  afx_msg void OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
  afx_msg void OnDestroy() { Default(); }
  afx_msg void OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
  afx_msg BOOL OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
  afx_msg void OnKillFocus(CWnd*) { Default(); }

  WNDPROC m_pfnSuper = nullptr;  // the procedure before subclassing
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};
// The procedure of subclassed windows.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CScrollBar : public CWnd {};

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

// ---- Dialogs --------------------------------------------------------------------
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
      : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}
  // Shows the dialog from the template of the application's resource module
  // and returns what EndDialog gave, or -1 when it could not be made.
  virtual INT_PTR DoModal();
  void EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

  virtual BOOL OnInitDialog();

 protected:
  virtual void OnOK();
  virtual void OnCancel();

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()
};
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Drawing ----------------------------------------------------------------------
// GDI objects own their handle and delete it with themselves. FromHandle
// gives an object that does not own the handle.
class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject() { DeleteObject(); }
  HGDIOBJ m_hObject = nullptr;
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectW(m_hObject, nCount, lpObject); }
};

class CFont : public CGdiObject {
 public:
  static CFont* FromHandle(HFONT hFont);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }
  BOOL CreateFontIndirect(const LOGFONTW* lpLogFont) { return Attach(::CreateFontIndirectW(lpLogFont)); }
  int GetLogFont(LOGFONTW* pLogFont) const { return GetObject(sizeof(LOGFONTW), pLogFont); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
  static CBrush* FromHandle(HBRUSH hBrush);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
  BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
};

class CBitmap : public CGdiObject {
 public:
  static CBitmap* FromHandle(HBITMAP hBitmap);
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
  // The bitmap resource of the application's resource module.
  BOOL LoadBitmap(UINT nIDResource);
  BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
};

class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC();
  HDC m_hDC = nullptr;
  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  static CDC* FromHandle(HDC hDC);
  BOOL Attach(HDC hDC);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL DeleteDC();

  CFont* SelectObject(CFont* pFont);
  CBrush* SelectObject(CBrush* pBrush);
  CBitmap* SelectObject(CBitmap* pBitmap);
  COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
  COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
  BOOL TextOut(int x, int y, LPCWSTR text, int nCount) { return ::TextOutW(m_hDC, x, y, text, nCount); }
  BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
  int DrawText(LPCWSTR text, int nCount, LPRECT lpRect, UINT nFormat) {
    return ::DrawTextW(m_hDC, text, nCount, lpRect, nFormat);
  }
  int DrawText(const CString& text, LPRECT lpRect, UINT nFormat) {
    return DrawText(text, text.GetLength(), lpRect, nFormat);
  }
  SIZE GetTextExtent(const CString& text) const;
  void FillRect(LPCRECT lpRect, CBrush* pBrush) { ::FillRect(m_hDC, lpRect, *pBrush); }
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush) { ::FrameRect(m_hDC, lpRect, *pBrush); }
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
  }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

 private:
  bool ownsDC_ = false;  // made by CreateCompatibleDC
};

// Painting of a window in its WM_PAINT handler: BeginPaint and EndPaint.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 protected:
  HWND m_hWnd;
};

// ---- Controls ---------------------------------------------------------------------
// Attach them with SubclassDlgItem, DDX_Control or Attach.
class CButton : public CWnd {
 public:
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
};

class CEdit : public CWnd {
 public:
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(WC_EDITW, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  using CWnd::Create;
  void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
  void SetLimitText(UINT nMax) { LimitText(static_cast<int>(nMax)); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
  void SetSel(int nStartChar, int nEndChar) { SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
};

class CComboBox : public CWnd {
 public:
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
  int AddString(LPCWSTR text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
  int InsertString(int nIndex, LPCWSTR text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text)));
  }
  int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int FindString(int nStartAfter, LPCWSTR text) const {
    return static_cast<int>(
        SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(text)));
  }
  int GetLBTextLen(int nIndex) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
  }
  void GetLBText(int nIndex, CString& text) const;
  DWORD_PTR GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
  }
  int SetItemData(int nIndex, DWORD_PTR data) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(data)));
  }
};

// ---- Command line and application ---------------------------------------------------
class CCommandLineInfo {
 public:
  virtual ~CCommandLineInfo() = default;
  // Called for every parameter: bFlag when it began with '-' or '/' (the
  // text then lacks that sign), bLast for the last one.
  virtual void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast);

  CString m_strFileName;
  CString m_strPrinterName;
};

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCWSTR lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance() { return TRUE; }
  // The exit code of the program.
  virtual int ExitInstance() { return m_nExitCode; }
  // The message loop, until WM_QUIT; then ExitInstance.
  virtual int Run();

  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  // Icons of the application's resource module, and the system's.
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCWSTR lpszIconName) const { return ::LoadIconW(nullptr, lpszIconName); }

  // The private profile <state directory>/<program>.ini, one section per
  // printer, shared safely by processes writing at the same time.
  UINT GetProfileIntW(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault);
  BOOL WriteProfileIntW(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue);
  CString GetProfileStringW(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszDefault = nullptr);
  // A null value removes the entry, a null entry the whole section.
  BOOL WriteProfileStringW(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue);

  HINSTANCE m_hInstance = nullptr;
  LPCWSTR m_pszAppName = nullptr;
  LPCWSTR m_pszExeName = nullptr;
  LPCWSTR m_pszProfileName = nullptr;  // the profile's file, as a Windows path
  LPWSTR m_lpCmdLine = nullptr;        // the command line after the program name
  int m_nCmdShow = SW_SHOWNORMAL;
  CWnd* m_pMainWnd = nullptr;

 protected:
  int m_nExitCode = 0;

 private:
  friend int AfxWinMain();
  std::u16string appName_, exeName_, profileName_, cmdLine_;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
CWnd* AfxGetMainWnd();
// What main() does: InitInstance, then Run unless it failed; the program's
// exit code.
int AfxWinMain();
