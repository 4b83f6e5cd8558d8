// CCmdTarget and CWnd: the objects attached to windows, temporary objects
// for the others, and dispatch through the message maps.
#include <memory>
#include <mutex>

#include "win/afxwin.h"

namespace {

// This lock guards both handle maps. FromHandlePermanent, FromHandle, Attach and Detach hold it
// only around map access, never across a message dispatch.
std::mutex g_lock;
// Windows attached to an object of the program.
std::map<HWND, CWnd*>& Permanent() {
  // The map is allocated once and never freed, so lookups made during static destruction still
  // find a live map.
  static auto* map = new std::map<HWND, CWnd*>;
  return *map;
}
// Objects made for windows nobody attached; kept while their window lives
// (window handles are never reused).
std::map<HWND, std::unique_ptr<CWnd>>& Temporary() {
  static auto* map = new std::map<HWND, std::unique_ptr<CWnd>>;
  return *map;
}

// The message whose handler runs on this thread, for Default().
struct Handling {
  CWnd* wnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool wantsDefault = false;  // a dialog's: the dialog procedure answers FALSE
  bool defaulted = false;     // a subclassed window's: its own procedure ran
};
// Points at the innermost Handling on this thread. OnWndMsg saves and restores it, so messages
// sent from inside a handler nest like a stack.
thread_local Handling* t_handling = nullptr;

// A WM_COMMAND entry needs the same notification code and a control ID within [nID, nLastID]; for
// example, an entry for IDs 100 to 105 with code 0 matches a click from ID 103. WM_NOTIFY takes
// the code and sender ID from the NMHDR. Any other message matches on its number alone.
bool Matches(const AFX_MSGMAP_ENTRY& e, UINT message, WPARAM wParam, LPARAM lParam) {
  if (e.nMessage != message) return false;
  if (message == WM_COMMAND) {
    UINT id = LOWORD(wParam);
    return e.nCode == HIWORD(wParam) && e.nID <= id && id <= e.nLastID;
  }
  if (message == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    return hdr && e.nCode == hdr->code && e.nID <= hdr->idFrom && hdr->idFrom <= e.nLastID;
  }
  return true;
}

}  // namespace

// ---- CCmdTarget -----------------------------------------------------------------
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // The single entry has a null handler, which ends OnWndMsg's scan, and the null base map ends
  // the chain.
  static const AFX_MSGMAP_ENTRY none[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, none};
  return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

void CCmdTarget::BeginWaitCursor() { m_hcurSaved = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }

// Without a saved cursor, this falls back to the standard arrow.
void CCmdTarget::EndWaitCursor() {
  ::SetCursor(m_hcurSaved ? m_hcurSaved : ::LoadCursorW(nullptr, IDC_ARROW));
  m_hcurSaved = nullptr;
}

namespace t65::mfc {
// Turns a scroll message's lParam into an object. A null lParam means the window's own scroll
// bars, and an attached CScrollBar is returned as itself.
CScrollBar* ScrollBarOf(LPARAM lParam) {
  HWND h = reinterpret_cast<HWND>(lParam);
  if (!h) return nullptr;
  if (auto* bar = dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(h))) return bar;
  // Any other control that scrolls (an up-down) is named by a stand-in
  // that holds its handle while the handler runs.
  thread_local CScrollBar standIn;
  // One object per thread is reused on every call, so a pointer from an earlier call now names the
  // latest handle.
  standIn.m_hWnd = h;
  return &standIn;
}
CWnd* WndOf(WPARAM wParam) { return CWnd::FromHandle(reinterpret_cast<HWND>(wParam)); }
}  // namespace t65::mfc

// ---- CWnd -------------------------------------------------------------------------
CWnd::~CWnd() {
  // A window that outlives its object keeps its own procedure.
  UnsubclassWindow();
  // UnsubclassWindow detaches only when it restored a procedure, so this also covers objects
  // attached without subclassing.
  Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  std::lock_guard guard(g_lock);
  auto it = Permanent().find(hWnd);
  return it == Permanent().end() ? nullptr : it->second;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* w = FromHandlePermanent(hWnd)) return w;
  std::lock_guard guard(g_lock);
  auto& temp = Temporary();
  // Each call first sweeps out objects whose windows are gone, so the map does not keep destroyed
  // windows. A pointer returned earlier is therefore valid only until a later call finds its
  // window destroyed.
  for (auto it = temp.begin(); it != temp.end();) {
    if (::IsWindow(it->first)) {
      ++it;
      continue;
    }
    it->second->m_hWnd = nullptr;  // never in the permanent map: nothing to detach
    it = temp.erase(it);
  }
  // operator[] inserts an empty slot the first time a handle is seen, which is then filled with a
  // new unattached CWnd.
  auto& slot = temp[hWnd];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = hWnd;
  }
  return slot.get();
}

BOOL CWnd::Attach(HWND hWnd) {
  if (!hWnd) return FALSE;
  // Detaching first means an object moved to a new handle leaves no entry for its old one. Another
  // object attaching the same handle later replaces this one in the map.
  Detach();
  std::lock_guard guard(g_lock);
  Permanent()[hWnd] = this;
  m_hWnd = hWnd;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    std::lock_guard guard(g_lock);
    auto it = Permanent().find(h);
    // The entry is erased only while it still names this object, so detaching a stale object
    // cannot drop a newer owner of the handle.
    if (it != Permanent().end() && it->second == this) Permanent().erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!::IsWindow(hWnd)) return FALSE;
  UnsubclassWindow();
  if (!Attach(hWnd)) return FALSE;
  // The window's current procedure is saved for DefWindowProc and UnsubclassWindow to call, and
  // messages are then routed through AfxWndProc.
  auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
  if (old != AfxWndProc) {
    m_pfnSuper = old;
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND h = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_pfnSuper) return nullptr;
  // The old procedure is put back only while the window still exists; either way the object is
  // detached.
  if (::IsWindow(m_hWnd)) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID) {
  // WS_CHILD is always added, so Create makes only child windows.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  HWND h = ::CreateWindowExW(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), AfxGetInstanceHandle(), lpParam);
  if (!h) return FALSE;
  // A window that cannot be subclassed is destroyed, so no window is left without its object.
  if (SubclassWindow(h)) return TRUE;
  ::DestroyWindow(h);
  return FALSE;
}

CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

void CWnd::GetWindowText(CString& text) const {
  int n = ::GetWindowTextLengthW(m_hWnd);
  // The buffer has room for the terminator, and the count GetWindowTextW returns sets the final
  // length. For example, a 5-character title uses a 6-unit buffer and ends at length 5.
  n = ::GetWindowTextW(m_hWnd, text.GetBufferSetLength(n + 1), n + 1);
  text.ReleaseBuffer(n);
}

int CWnd::GetDlgItemText(int nID, CString& text) const {
  HWND item = ::GetDlgItem(m_hWnd, nID);
  if (!item) {
    text.Empty();
    return 0;
  }
  // FromHandle may create a temporary object for an item nobody attached.
  FromHandle(item)->GetWindowText(text);
  return text.GetLength();
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* translated, BOOL bSigned) const {
  return ::GetDlgItemInt(m_hWnd, nID, translated, bSigned);
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

void CWnd::ScreenToClient(LPRECT rect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

BOOL CWnd::DestroyWindow() {
  HWND h = m_hWnd;
  return h ? ::DestroyWindow(h) : FALSE;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return TRUE;
}

// Inside a handler, Default asks for the message's default treatment. For a subclassed window it
// calls the saved procedure at most once per message, and later calls return 0. Otherwise it marks
// the message so that OnWndMsg reports it unhandled and WindowProc calls DefWindowProc after the
// handler returns. Outside any handler it does nothing and returns 0.
LRESULT CWnd::Default() {
  Handling* h = t_handling;
  if (!h || h->defaulted) return 0;
  if (!h->wnd->m_pfnSuper) {
    h->wantsDefault = true;
    return 0;
  }
  h->defaulted = true;
  return h->wnd->DefWindowProc(h->message, h->wParam, h->lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_pfnSuper ? ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam)
                    : ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Walks this class's map, then each base map through pfnGetBaseMap. The first matching entry
  // wins, so derived entries override base ones.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (!Matches(*e, message, wParam, lParam)) continue;
      Handling handling{this, message, wParam, lParam};
      Handling* outer = t_handling;
      t_handling = &handling;
      LRESULT result = 0;
      try {
        e->pfn(this, wParam, lParam, &result);
      } catch (...) {
        t_handling = outer;
        // t_handling is restored before rethrowing, so an outer dispatch never sees this finished
        // message as current.
        throw;
      }
      t_handling = outer;
      // A handler that called Default on a window without a saved procedure leaves the message
      // unhandled, and its own result is dropped.
      if (handling.wantsDefault) return FALSE;
      *pResult = result;
      return TRUE;
    }
  }
  return FALSE;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
  // Handles that are unattached, or attached without a saved procedure, get only the system
  // default and never reach a message map.
  if (!wnd || !wnd->m_pfnSuper) return ::DefWindowProcW(hWnd, message, wParam, lParam);
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (...) {
    result = 0;  // no exception leaves a window procedure
  }
  // After WM_NCDESTROY the handle is gone, so the object drops its saved procedure and map entry
  // first, and nothing uses wnd after PostNcDestroy.
  if (message == WM_NCDESTROY) {
    wnd->m_pfnSuper = nullptr;
    wnd->Detach();
    wnd->PostNcDestroy();
  }
  return result;
}

// ---- Data exchange ---------------------------------------------------------------
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // A member control of a dialog shown again follows the new window.
  HWND item = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC);
  // A control already bound to this window is left alone, so repeated UpdateData calls do not
  // subclass it again.
  if (item && rControl.m_hWnd != item) rControl.SubclassWindow(item);
}

// Saving reads the control's text into value; loading writes value into the control.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bSaveAndValidate)
    pDX->m_pDlgWnd->GetDlgItemText(nIDC, value);
  else
    pDX->m_pDlgWnd->SetDlgItemText(nIDC, value);
}
