// The cleaning prompt and the cleaning routine, with their card-count marks
// in the printer's profile section.
#include "apps/toolbox/cleaning.h"

#include <cstdlib>

#include "apps/common/util_app.h"
#include "apps/toolbox/resource.h"
#include "apps/toolbox/toolbox.h"
#include "win/kernel.h"

namespace {

constexpr LPCWSTR kCleanCount = u"CleanCount";
constexpr LPCWSTR kRemindCount = u"RemindCount";
constexpr LPCWSTR kCleanRemind = u"CleanRemind";
constexpr LPCWSTR kNoMark = u"0";
constexpr DWORD kDefaultInterval = 1000;
// Compared unsigned: a choice without a step never reminds.
constexpr DWORD kNeverDue = 0xFFFFFFFF;

// The interval comes from the program's string table, and a missing string gives 1000. A text that
// is not a number gives 0, which makes the cleaning condition true for any count.
DWORD CleaningInterval() {
  CString text;
  if (!text.LoadString(IDS_CLEAN_INTERVAL)) return kDefaultInterval;
  return static_cast<DWORD>(_wtoi(text));
}

// Each step is one below its named count: kRemindIn10 is due once 9 cards have passed the remind
// mark. kRemindNow gives 0, which is always due. kRemindNever and unknown values give kNeverDue.
DWORD ReminderStep(int choice) {
  switch (choice) {
    case kRemindIn10:
      return 9;
    case kRemindIn50:
      return 49;
    case kRemindIn100:
      return 99;
    case kRemindNow:
      return 0;
    default:
      return kNeverDue;
  }
}

CString Format(LPCWSTR format, LPCWSTR a) {
  CString text;
  text.Format(format, a);
  return text;
}

}  // namespace

DWORD CardsSinceMark(CToolboxPrinter& printer, LPCWSTR markValue) {
  // A counter that cannot be read answers 0, so no prompt becomes due from it.
  LPCSTR counter = printer.QueryPrinterText(u"CardCount", FALSE, TRUE);
  if (!counter) return 0;
  CString counterText(counter);
  CString mark = printer.GetProfileText(markValue, kNoMark);
  // A mark of "0" is replaced by the current counter, and counting starts from 0. With a counter
  // of 1500 and a mark of "1200", the result is 300.
  if (mark == kNoMark) {
    printer.WriteProfileText(markValue, counterText);
    return 0;
  }
  // The difference is taken as an absolute value, so a counter of 1100 against a mark of 1200 also
  // gives 100 instead of wrapping to a huge unsigned number.
  return static_cast<DWORD>(std::labs(static_cast<long>(_wtoi(counterText)) - _wtoi(mark)));
}

bool CleanPromptDue(CToolboxPrinter& printer) {
  // The reminder mark is read only when the cleaning interval has been reached, so a "0" remind
  // mark is set to the counter only at that point.
  return CardsSinceMark(printer, kCleanCount) >= CleaningInterval() &&
         CardsSinceMark(printer, kRemindCount) >= ReminderStep(printer.GetProfileInt(kCleanRemind, kRemindNow));
}

INT_PTR RunCleanPrompt(CToolboxPrinter& printer, CLocalize& texts) {
  if (!CleanPromptDue(printer)) return 0;
  CCleanPromptDlg prompt(printer, texts);
  return prompt.DoModal();
}

INT_PTR RunCleaning(CToolboxPrinter& printer, CLocalize& texts) {
  CCleanDlg cleaning(printer, texts);
  return cleaning.DoModal();
}

BEGIN_MESSAGE_MAP(CCleanPromptDlg, CDialog)
ON_BN_CLICKED(IDC_CLEAN_NOW, OnCleanNow)
ON_BN_CLICKED(IDC_REMIND_ME, OnRemindMe)
END_MESSAGE_MAP()

CCleanPromptDlg::CCleanPromptDlg(CToolboxPrinter& printer, CLocalize& texts, CWnd* parent)
    : CDialog(IDD_CLEAN_PROMPT, parent), m_printer(printer), m_texts(texts) {}

void CCleanPromptDlg::DoDataExchange(CDataExchange* pDX) { DDX_Control(pDX, IDC_REMIND_CHOICE, m_choices); }

BOOL CCleanPromptDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_texts.LocalizeDialog(m_hWnd, IDD_CLEAN_PROMPT);
  SetWindowText(m_printer.Name());
  const UINT texts[] = {IDS_REMIND_NEVER, IDS_REMIND_10, IDS_REMIND_50, IDS_REMIND_100};
  // Each item's data holds its CleanReminder value, kRemindNever (0) through kRemindIn100 (3), and
  // the same value indexes the texts array.
  for (int data = kRemindNever; data <= kRemindIn100; ++data)
    m_choices.SetItemData(m_choices.AddString(m_texts.GetText(texts[data])), static_cast<DWORD_PTR>(data));
  const int remind = m_printer.GetProfileInt(kCleanRemind, kRemindNow);
  // A stored kRemindNow checks "clean now" and preselects the 10-card reminder in the disabled
  // list. Any other stored value checks "remind me" and selects the item carrying that value.
  const bool cleanNow = remind == kRemindNow;
  CheckRadioButton(m_hWnd, IDC_CLEAN_NOW, IDC_REMIND_ME, cleanNow ? IDC_CLEAN_NOW : IDC_REMIND_ME);
  for (int i = 0; i < m_choices.GetCount(); ++i)
    if (static_cast<int>(m_choices.GetItemData(i)) == (cleanNow ? kRemindIn10 : remind)) m_choices.SetCurSel(i);
  m_choices.EnableWindow(!cleanNow);
  BringToForeground(m_hWnd);
  return TRUE;
}

void CCleanPromptDlg::OnCleanNow() { m_choices.EnableWindow(FALSE); }

void CCleanPromptDlg::OnRemindMe() { m_choices.EnableWindow(TRUE); }

void CCleanPromptDlg::OnOK() {
  const int selected = m_choices.GetCurSel();
  // If nothing is selected, the choice falls back to kRemindNever.
  int choice = selected >= 0 ? static_cast<int>(m_choices.GetItemData(selected)) : kRemindNever;
  INT_PTR result = IDOK;
  if (IsDlgButtonChecked(IDC_CLEAN_NOW) == BST_CHECKED) {
    // The routine moves the cleaning mark only once the printer has its
    // clean command: a cleaning that did not happen keeps the reminder.
    if (RunCleaning(m_printer, m_texts) == kPrinterUnreachable) result = kPrinterUnreachable;
    // After the cleaning routine is run, whether or not the command was sent, the reminder goes
    // back to kRemindNow.
    choice = kRemindNow;
  }
  // The remind mark is set back to "0", so the next check takes the card counter at that moment as
  // its starting point.
  m_printer.WriteProfileText(kRemindCount, kNoMark);
  m_printer.WriteProfileInt(kCleanRemind, choice);
  EndDialog(static_cast<int>(result));
}

CCleanDlg::CCleanDlg(CToolboxPrinter& printer, CLocalize& texts, CWnd* parent)
    : CDialog(IDD_CLEAN, parent), m_printer(printer), m_texts(texts) {}

BOOL CCleanDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_texts.LocalizeDialog(m_hWnd, IDD_CLEAN);
  // The title text is a format string with one string argument, the printer's name.
  SetWindowText(Format(m_texts.GetText(IDS_CLEAN_TITLE), m_printer.Name()));
  SetDlgItemText(IDC_CLEANING_STEPS, m_texts.GetText(IDS_CLEANING_STEPS));
  // The supplies are this program's own: brand and part numbers are not
  // translated.
  CString brand, kit, card, supplies;
  brand.LoadString(IDS_SUPPLIES_BRAND);
  kit.LoadString(IDS_CLEANING_KIT_PART);
  card.LoadString(IDS_CLEANING_CARD_PART);
  // The format receives the brand twice, once before each of the two part numbers.
  supplies.Format(m_texts.GetText(IDS_CLEANING_SUPPLIES), brand.GetString(), kit.GetString(), brand.GetString(),
                  card.GetString());
  SetDlgItemText(IDC_CLEANING_SUPPLIES, supplies);
  CheckDlgButton(IDC_ENABLE_REMINDER,
                 m_printer.GetProfileInt(kCleanRemind, kRemindNow) != kRemindNever ? BST_CHECKED : BST_UNCHECKED);
  BringToForeground(m_hWnd);
  return TRUE;
}

void CCleanDlg::KeepReminderChoice() {
  // The box is stored as either kRemindNow or kRemindNever, so a 10, 50 or 100 card reminder
  // chosen earlier is replaced.
  m_printer.WriteProfileInt(kCleanRemind,
                            IsDlgButtonChecked(IDC_ENABLE_REMINDER) == BST_CHECKED ? kRemindNow : kRemindNever);
}

void CCleanDlg::OnOK() {
  const bool sent = m_printer.SendCommandRecord(IDR_CLEAN_COMMAND);
  // Cards are counted from this cleaning only when the printer got the
  // command.
  if (sent) {
    m_printer.WriteProfileText(kCleanCount, kNoMark);
    m_printer.WriteProfileText(kRemindCount, kNoMark);
  }
  KeepReminderChoice();
  // kPrinterUnreachable tells the prompt that the clean command did not go out, and the prompt
  // passes this on as its own result.
  EndDialog(sent ? IDOK : static_cast<int>(kPrinterUnreachable));
}

void CCleanDlg::OnCancel() {
  KeepReminderChoice();
  // Cancel also stores the reminder box, and it ends with IDOK rather than IDCANCEL.
  EndDialog(IDOK);
}
