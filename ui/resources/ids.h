// Resource ids of the driver user interface: dialogs, their controls, strings
// and pictures. The resource scripts (#include "ids.h") and the C++ code read
// the same names, so the two cannot drift apart.
#pragma once

// Sheet host, localization and pages.

// Companion programs, supplies and the raw file sender.
#define IDS_MAKER 804             // the maker text of the configuration registry's keys
#define IDS_TEST_PRINT_YMCKOK 1599
#define IDS_TEST_PRINT_YMCKO 1600
#define IDS_TOOLBOX_EXE 1615
#define IDS_MONITOR_EXE 1616
#define IDS_RESOURCE_MODULE 1617
#define IDS_RAW_PATH_NOT_FOUND 4002
#define IDS_RAW_FILE_NOT_FOUND 4003
#define IDS_RAW_READ_FAULT 4004
#define IDS_RAW_WRITE_FAULT 4005
#define IDS_RAW_CANCELLED 4006
#define IDS_RAW_INVALID_COMMAND 4007
#define IDS_RAW_NO_RESOURCE 4008
#define IDD_PRINT_PROGRESS 104
#define IDC_PROGRESS_FILE 2009
#define IDC_PROGRESS_BAR 2010
