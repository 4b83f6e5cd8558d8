// Resource numbers of the toolbox: its dialogs, their controls, its own
// texts, its icon and picture, and its printer command records. The
// settings editor keeps the numbers of its own dialogs in its own header.
#pragma once

// Texts of the program's own string table.
#define IDS_CLEAN_INTERVAL 36
#define IDS_REMIND_NEVER 37
#define IDS_REMIND_10 38
#define IDS_REMIND_50 39
#define IDS_REMIND_100 40
#define IDS_CLEAN_TITLE 41
#define IDS_LOW_RIBBON_TITLE 42
#define IDS_ORDER_HINT 43
#define IDS_ORDER_HINT_EORDER 44
#define IDS_SETTINGS_READ_ERROR 47
#define IDS_COMMUNICATION_ERROR 49
#define IDS_RIBBON_WARNING_LEVEL 60
#define IDS_RIBBON_WARNING_STEP 61
#define IDS_CLEANING_SUPPLIES 62
#define IDS_RIBBON_SENSOR_STEPS 63
#define IDS_CLEANING_STEPS 66
#define IDS_TOOLBOX_MODEL 67
#define IDS_SUPPLIES_BRAND 68
#define IDS_CLEANING_KIT_PART 69
#define IDS_CLEANING_CARD_PART 70
#define IDS_TOOLBOX_MAKER 71

// The toolbox icon and the picture of the sensor calibration.
#define IDI_TOOLBOX 344
#define IDB_CALIBRATE_SENSORS 2139

// Printer command records sent as raw jobs.
#define IDR_CLEAN_COMMAND 340
#define IDR_RIBBON_SENSOR_COMMAND 341

// The error after a function that could not reach the printer.
#define IDD_TOOLBOX_ERROR 302
#define IDC_ERROR_MESSAGE 1000

// The cleaning prompt.
#define IDD_CLEAN_PROMPT 304
#define IDC_CLEAN_NOW 1009
#define IDC_REMIND_ME 1011
#define IDC_REMIND_CHOICE 1013

// The low-ribbon notice.
#define IDD_LOW_RIBBON 305
#define IDC_EORDER 1015
#define IDC_ORDER_HINT 1016
#define IDC_LOW_RIBBON_MESSAGE 1040

// The cleaning routine.
#define IDD_CLEAN 312
#define IDC_CLEANING_SUPPLIES 1014
#define IDC_ENABLE_REMINDER 1052
#define IDC_CLEANING_STEPS 2060

// The sensor calibration.
#define IDD_CALIBRATE_SENSORS 313
#define IDC_RIBBON_SENSOR_STEPS 1018
#define IDC_LAMINATION_SENSOR_STEPS 1019
#define IDC_RIBBON_SENSOR_SEND 1020
#define IDC_LAMINATION_SENSOR_SEND 1021
#define IDC_LAMINATION_SENSOR_GROUP 1024
#define IDC_CALIBRATE_HELP 1053
