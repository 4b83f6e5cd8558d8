// CDialog: modal dialogs from the application's templates, dispatched
// through the message maps.
#include "win/afxwin.h"
#include "win/commctrl.h"

namespace {

// The dialog whose window is being made on this thread: its first message
// (creation comes before WM_INITDIALOG) attaches it.
thread_local CDialog* t_pending = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd && t_pending) {
      wnd = t_pending;
      t_pending = nullptr;
      wnd->Attach(hWnd);
    }
    if (!wnd) return FALSE;
    if (message == WM_INITDIALOG) return static_cast<CDialog*>(wnd)->OnInitDialog();
    LRESULT result = 0;
    BOOL handled = wnd->OnWndMsg(message, wParam, lParam, &result);
    if (message == WM_NCDESTROY) wnd->Detach();
    if (!handled) return FALSE;
    ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

INT_PTR CDialog::DoModal() {
  ::InitCommonControls();  // a template may name the common controls
  HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  CDialog* outer = t_pending;
  t_pending = this;
  INT_PTR r = ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), parent, AfxDlgProc,
                                reinterpret_cast<LPARAM>(this));
  t_pending = outer;
  Detach();
  return r;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
