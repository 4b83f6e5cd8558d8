// The sensor calibration: the instructions, then the ribbon-sensor
// calibration command.
#pragma once
#include "apps/common/localize.h"
#include "apps/toolbox/toolbox_printer.h"
#include "win/afxwin.h"

// Shows the calibration instructions, draws the printer's picture where the lamination controls
// would be, and sends the ribbon-sensor command.
class CCalibrateSensorsDlg : public CDialog {
 public:
  CCalibrateSensorsDlg(CToolboxPrinter& printer, CLocalize& texts, CWnd* parent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnPaint();
  afx_msg void OnSend();
  afx_msg void OnHelp();

  CToolboxPrinter& m_printer;
  CLocalize& m_texts;
  // Loaded in OnInitDialog and drawn by OnPaint.
  CBitmap m_picture;

  DECLARE_MESSAGE_MAP()
};

// Returns the dialog's modal result.
INT_PTR RunCalibrateSensors(CToolboxPrinter& printer, CLocalize& texts);
