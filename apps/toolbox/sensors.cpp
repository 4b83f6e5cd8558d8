// The sensor calibration dialog. This model has no lamination sensor: its
// group is hidden and the printer's picture takes its place.
#include "apps/toolbox/sensors.h"

#include "apps/common/help.h"
#include "apps/common/util_app.h"
#include "apps/toolbox/resource.h"

namespace {
constexpr LPCWSTR kHelpMap = u"61";
}  // namespace

BEGIN_MESSAGE_MAP(CCalibrateSensorsDlg, CDialog)
ON_WM_PAINT()
ON_BN_CLICKED(IDC_RIBBON_SENSOR_SEND, OnSend)
ON_BN_CLICKED(IDC_CALIBRATE_HELP, OnHelp)
END_MESSAGE_MAP()

CCalibrateSensorsDlg::CCalibrateSensorsDlg(CToolboxPrinter& printer, CLocalize& texts, CWnd* parent)
    : CDialog(IDD_CALIBRATE_SENSORS, parent), m_printer(printer), m_texts(texts) {}

BOOL CCalibrateSensorsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_texts.LocalizeDialog(m_hWnd, IDD_CALIBRATE_SENSORS);
  SetDlgItemText(IDC_RIBBON_SENSOR_STEPS, m_texts.GetText(IDS_RIBBON_SENSOR_STEPS));
  // The lamination group is hidden but not removed, because OnPaint uses its rectangle to place
  // the picture.
  for (int id : {IDC_LAMINATION_SENSOR_GROUP, IDC_LAMINATION_SENSOR_STEPS, IDC_LAMINATION_SENSOR_SEND})
    GetDlgItem(id)->ShowWindow(SW_HIDE);
  m_picture.LoadBitmap(IDB_CALIBRATE_SENSORS);
  BringToForeground(m_hWnd);
  return TRUE;
}

void CCalibrateSensorsDlg::OnPaint() {
  CPaintDC dc(this);
  BITMAP size{};
  // Nothing is drawn when the bitmap did not load or its size cannot be read.
  if (!m_picture.GetSafeHandle() || !m_picture.GetBitmap(&size)) return;
  RECT area;
  GetDlgItem(IDC_LAMINATION_SENSOR_GROUP)->GetWindowRect(&area);
  ScreenToClient(&area);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&m_picture);
  // The picture is drawn at its own size, starting a third of the way across the hidden group's
  // rectangle, level with its top.
  dc.BitBlt(area.left + (area.right - area.left) / 3, area.top, size.bmWidth, size.bmHeight, &memory, 0, 0, SRCCOPY);
  // The previous bitmap is selected back into the memory DC, so m_picture is not left selected in
  // it when the DC is destroyed.
  memory.SelectObject(old);
}

void CCalibrateSensorsDlg::OnSend() {
  // The dialog ends with IDOK when the ribbon-sensor command was sent and IDCANCEL when it was
  // not.
  EndDialog(m_printer.SendCommandRecord(IDR_RIBBON_SENSOR_COMMAND) ? IDOK : IDCANCEL);
}

void CCalibrateSensorsDlg::OnHelp() { ShowHelp(m_hWnd, m_printer, m_texts, kHelpMap); }

INT_PTR RunCalibrateSensors(CToolboxPrinter& printer, CLocalize& texts) {
  CCalibrateSensorsDlg calibration(printer, texts);
  return calibration.DoModal();
}
