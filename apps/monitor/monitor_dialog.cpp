// Polling the queue and the printer's error; the error window, which closes
// by itself once the printer reports another state.
#include "apps/monitor/monitor_dialog.h"

#include "apps/common/help.h"
#include "apps/common/util_app.h"
#include "apps/monitor/password_dialog.h"
#include "apps/monitor/resource.h"

namespace {

// One timer rechecks the error while the error window is open.
constexpr UINT_PTR kRecheckTimer = 1;
constexpr UINT kRecheckMilliseconds = 2000;
constexpr LONG kTitleFontHeight = 20;
// At most ten reads one second apart wait for the printer to take the password. After it is taken,
// the wait is half a second.
constexpr int kPasswordReads = 10;
constexpr DWORD kPasswordReadMilliseconds = 1000;
constexpr DWORD kPasswordTakenMilliseconds = 500;

constexpr LPCWSTR kPrinterError = u"PrinterError";
constexpr LPCWSTR kDeviceError = u"DeviceError";
constexpr LPCWSTR kPassword = u"Password";

}  // namespace

BEGIN_MESSAGE_MAP(CVltoMonDlg, CDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_BN_CLICKED(IDC_ERROR_HELP, OnHelp)
END_MESSAGE_MAP()

CVltoMonDlg::CVltoMonDlg(CPrinter* pPrinter, CLocalize& texts, CWnd* pParent)
    : CDialog(IDD_MONITOR, pParent),
      m_hIcon(AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr),
      m_pPrinter(pPrinter),
      m_jobs(pPrinter->Name()),
      m_texts(texts) {}

// ShowError fills the four texts before DoModal, and the dialog's data exchange puts them into
// their controls.
void CVltoMonDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_ERROR_DESCRIPTION, m_strDescription);
  DDX_Text(pDX, IDC_ERROR_ACTION, m_strAction);
  DDX_Text(pDX, IDC_ERROR_TITLE, m_strTitle);
  DDX_Text(pDX, IDC_DEVICE_ERROR, m_strDeviceError);
}

// Yields an empty text when the value cannot be read, and returns whether it was read.
bool CVltoMonDlg::ReadPrinterText(LPCWSTR valueName, CString& text) {
  LPCSTR value = m_pPrinter->QueryPrinterText(valueName, FALSE, TRUE);
  text = value ? CString(value) : CString();
  return value != nullptr;
}

// Returns 0 once this machine has no job left on the printer, which ends the polling loop. The
// error is checked only while a job prints. A non-error text is remembered as shown, so the next
// error always differs from it and is shown. An error already shown (or cancelled) is not shown
// again until the text changes.
int CVltoMonDlg::PollOnce() {
  std::vector<DWORD> jobs;
  bool printing = false;
  m_jobs.ListOwnJobs(jobs, printing);
  if (jobs.empty()) return 0;
  if (printing) {
    CStatusString status;
    ReadPrinterText(kPrinterError, status.m_text);
    HandlePasswordRequest(status);
    if (!status.IsError())
      m_strShown = status.m_text;
    else if (status.m_text != m_strShown)
      ShowError(status);
  }
  return 1;
}

// When the password dialog is dismissed, the first own job is cancelled. The request is marked
// shown so that the same request is not asked again.
void CVltoMonDlg::HandlePasswordRequest(CStatusString& status) {
  if (!status.IsPasswordRequest()) return;
  CPasswordDlg ask(m_texts, m_pPrinter->Name());
  if (ask.DoModal() != IDOK) {
    m_jobs.CancelFirstOwnJob();
    m_strShown = status.m_text;
    return;
  }
  // The printer side takes the password's bytes as they are, without an end.
  BYTE bytes[kPasswordChars];
  // Each character's low byte is kept, and a longer password is cut to kPasswordChars characters.
  const int count = ask.m_strPassword.GetLength() < kPasswordChars ? ask.m_strPassword.GetLength() : kPasswordChars;
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<BYTE>(ask.m_strPassword[i] & 0xFF);
  m_pPrinter->SetPrinterBlob(kPassword, bytes, static_cast<DWORD>(count));
  SecureZeroMemory(bytes, sizeof bytes);
  WipeText(ask.m_strPassword);

  // The value goes once the printer has it; one it never took is removed,
  // so that the password does not stay behind.
  // Only who may write the password reads it back (the spooler refuses
  // everyone else), so it is looked for with the same access.
  bool taken = false;
  // The value counts as taken once it can no longer be read.
  for (int i = 0; i < kPasswordReads && !taken; ++i) {
    taken = m_pPrinter->QueryPrinterText(kPassword, TRUE, FALSE) == nullptr;
    Sleep(taken ? kPasswordTakenMilliseconds : kPasswordReadMilliseconds);
  }
  // An empty blob removes a password the printer never took.
  if (!taken) m_pPrinter->SetPrinterBlob(kPassword, nullptr, 0);
  // The printer's state after the password replaces the request. Clearing the shown text makes
  // PollOnce compare that state afresh.
  ReadPrinterText(kPrinterError, status.m_text);
  m_strShown.Empty();
}

INT_PTR CVltoMonDlg::ShowError(const CStatusString& status) {
  LONG code = 0;
  // Returns 2 without a window when the status has no texts. The shown text is set before DoModal
  // so that OnTimer can compare against it.
  if (!status.MessageTexts(m_texts, m_strTitle, m_strDescription, m_strAction, m_strHelpMap, code)) return 2;
  CString device;
  ReadPrinterText(kDeviceError, device);
  m_strDeviceError.Format(m_texts.GetText(IDS_DEVICE_ERROR), device.GetString());
  m_strShown = status.m_text;
  return DoModal();
}

BOOL CVltoMonDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_texts.LocalizeDialog(m_hWnd, IDD_MONITOR);
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  SetWindowText(m_pPrinter->Name());
  LOGFONTW font{};
  CWnd* title = GetDlgItem(IDC_ERROR_TITLE);
  if (title && GetFont() && GetFont()->GetLogFont(&font)) {
    font.lfHeight = kTitleFontHeight;
    font.lfWeight = FW_BOLD;
    // The font member outlives each DoModal, so the previous title font is deleted before a new
    // one is made.
    m_fontTitle.DeleteObject();
    if (m_fontTitle.CreateFontIndirect(&font)) title->SetFont(&m_fontTitle);
  }
  // OnTimer kills the timer first and sets it again, so only one recheck is pending at a time.
  SetTimer(kRecheckTimer, kRecheckMilliseconds);
  BringToForeground(m_hWnd);
  return TRUE;
}

// The window closes once the own jobs are gone or the error text has changed. Emptying the shown
// text lets PollOnce show the next error, even a repeat of this one.
void CVltoMonDlg::OnTimer(UINT_PTR) {
  KillTimer(kRecheckTimer);
  if (::GetActiveWindow() != m_hWnd) FlashWindow(TRUE);
  std::vector<DWORD> jobs;
  bool printing = false;
  m_jobs.ListOwnJobs(jobs, printing);
  CString now;
  if (!jobs.empty()) ReadPrinterText(kPrinterError, now);
  if (!jobs.empty() && now == m_strShown) {
    SetTimer(kRecheckTimer, kRecheckMilliseconds);
    return;
  }
  m_strShown.Empty();
  EndDialog(IDOK);
}

// Closing the error window by Cancel also cancels this machine's first job on the printer.
void CVltoMonDlg::OnCancel() {
  CDialog::OnCancel();
  m_jobs.CancelFirstOwnJob();
}

void CVltoMonDlg::OnHelp() { ShowHelp(m_hWnd, *m_pPrinter, m_texts, m_strHelpMap); }

// Only a minimized window draws its icon, centred; otherwise default painting applies.
void CVltoMonDlg::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}
