// Supplies: the ribbon, film and laminate texts the printer reports as
// printer data, one field taken out of them, and the printer's type codes
// mapped to settings values and back.
#pragma once
#include <optional>

#include "win/types.h"

namespace t65::ui {

// How ReadSupplyInfo reads.
enum SupplyReadMode : int {
  kSupplyFresh = 1,   // as administrator, after deleting the kept value so that the printer is asked again
  kSupplyCached = 2,  // as administrator when possible, the kept value
};

// Reads a supply value ("RibbonInfo", "FilmInfo", "LaminateInfo_0",
// "LaminateInfo_1") into `buffer` as 8-bit text, always terminated. Answers
// 1 read as administrator, 2 read otherwise, 0 nothing read, -1 the fresh
// read could not open the printer as administrator.
int ReadSupplyInfo(LPCWSTR printerName, LPCWSTR valueName, LPSTR buffer, DWORD size, int mode);
int ReadRibbonInfo(LPCWSTR printerName, LPSTR buffer, DWORD size, int mode);
int ReadFilmInfo(LPCWSTR printerName, LPSTR buffer, DWORD size, int mode);
// Laminator 0 or 1; 0 for any other.
int ReadLaminateInfo(LPCWSTR printerName, int laminator, LPSTR buffer, DWORD size, int mode);

// Field numbers of SupplyField: a key per number modulo 6, in three groups
// (ribbon 0..5, film 6..11, laminates 12..17).
enum SupplyFieldNumber : int {
  kFieldPartNumber = 0,
  kFieldOemPartNumber = 1,
  kFieldGrade = 2,
  kFieldType = 3,
  kFieldMaterial = 4,
  kFieldPercentRemaining = 5,
  kFilmFields = 6,
  kLaminateFields = 12,
};
constexpr int kSupplyValueChars = 32;  // a value is shorter than this

// The value of a field's item ("key=value", items separated by ',' or ';'):
// as text cut before its last '-' (`text`, kSupplyValueChars characters) and
// as the number its digits and signs make. False when the field number is
// above 17, the key starts no item, or the value is too long.
bool SupplyField(int field, LPCSTR supplyText, LONG* number, LPSTR text);

// The printer's film and lamination codes and the settings values
// (`DEVICE.Film`, `LAMINATION.Type`/`Type2`); none for what this model does
// not know. Ribbon codes map through the settings library.
std::optional<LONG> FilmFromPrinterCode(LONG code);
std::optional<LONG> PrinterFilmCode(LONG film);
std::optional<LONG> LaminationFromPrinterCode(LONG code);
std::optional<LONG> PrinterLaminationCode(LONG type);

// What automatic selection asks the printer about.
enum InstalledSupply : int { kSupplyRibbon, kSupplyFilm, kSupplyLaminator0, kSupplyLaminator1 };

// Automatic selection's reading: the installed supply's "Type" mapped to the
// settings value in `*setting` (the ribbon as `DEVICE.Ribbon`, negative
// internal codes included). Answers 0 when `*setting` is set, -3 when the
// fresh read had no administrator rights, -1 when nothing could be read, -2
// when the type is missing or maps to nothing.
int ReadInstalledSupply(LPCWSTR printerName, int supply, int mode, LONG* setting);

}  // namespace t65::ui
