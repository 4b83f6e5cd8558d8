// Resource numbers of the toolbox's printer settings editor: its dialog and
// confirmation, their controls and its texts; shared by its resource script
// and its code.
#pragma once

#define IDD_SETTINGS_EDITOR 2102
#define IDC_SETTINGS_LIST 1003
#define IDC_RESTORE_DEFAULTS 1004
#define IDC_APPLY_SETTINGS 1005
#define IDC_SETTINGS_HELP 1006
// The in-place edit over a "Current" cell and its up-down, made at run time.
#define IDC_INPLACE_EDIT 1007
#define IDC_INPLACE_SPIN 1008

#define IDD_RESTORE_DEFAULTS 303
#define IDC_RESTORE_WARNING 1060
#define IDC_RESTORE_RISK 1061
#define IDC_RESTORE_QUESTION 1062

#define IDS_COLUMN_SETTING 14
#define IDS_COLUMN_DEFAULT 15
#define IDS_COLUMN_CURRENT 16
#define IDS_SETTINGS_TITLE 30
#define IDS_VALUE_OUT_OF_RANGE 31
// The display names of the settings the editor knows, in the order of its
// name table: 80 "Image Darkness" .. 93 "Flipper Prox Angle Offset".
#define IDS_SETTING_NAME_FIRST 80
