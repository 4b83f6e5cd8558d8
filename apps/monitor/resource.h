// Resource numbers of the status monitor: its dialogs, their controls and
// its icons.
#pragma once

#define IDR_MAINFRAME 128
#define IDI_MONITOR_ERROR 135

#define IDD_MONITOR 102
#define IDC_ERROR_TITLE 1001
#define IDC_ERROR_DESCRIPTION 1003
#define IDC_ERROR_ACTION 1005
#define IDC_DEVICE_ERROR 1006
#define IDC_ERROR_HELP 1007

#define IDD_PASSWORD 137
#define IDC_PASSWORD_LABEL 103
#define IDC_PASSWORD 1008
#define IDS_DEVICE_ERROR 2010
