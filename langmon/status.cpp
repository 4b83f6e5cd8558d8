/*
 * Turns the printer's status answer into numbers. CDataStatus sends its command, strips the "ERR:"
 * tag and names the answer's fields by position; its getters look values up by those names. The
 * printer-error code comes from the Error number through a range table, with a fallback on the
 * Print value. Evaluate gathers that code, the raw Error number and a status code. CDataCardCount
 * cuts the answer down to the card counter, and CDataStatusInfo owns its own status record and
 * returns one of Evaluate's three numbers as its text.
 */
#include <cstdio>
#include <new>

#include "status.h"

namespace {

struct ErrorRange {
  int first;
  int last;
  int code;
};

// Printer error numbers to printer-error codes. Numbers 149 and 202 and
// anything above 247 are not listed.
constexpr ErrorRange kErrorTable[] = {
    {12, 12, 1},     {71, 71, 1},     {92, 92, 1},     {148, 148, 1},   {151, 151, 1},   {154, 154, 1},
    {156, 156, 1},   {169, 169, 1},   {171, 171, 1},   {179, 198, 1},   {239, 240, 1},   {242, 243, 1},
    {1, 1, 2},       {4, 10, 2},      {34, 34, 2},     {38, 43, 2},     {46, 46, 2},     {64, 67, 2},
    {87, 89, 2},     {98, 98, 2},     {107, 107, 2},   {114, 117, 2},   {120, 120, 2},   {129, 129, 2},
    {139, 140, 2},   {142, 144, 2},   {150, 150, 2},   {153, 153, 2},   {155, 155, 2},   {160, 161, 2},
    {178, 178, 2},   {36, 37, 3},     {152, 152, 3},   {47, 47, 4},     {106, 106, 4},   {147, 147, 4},
    {136, 136, 5},   {137, 137, 6},   {76, 76, 10},    {79, 80, 10},    {146, 146, 11},  {13, 14, 20},
    {20, 20, 20},    {35, 35, 20},    {73, 73, 20},    {75, 75, 20},    {77, 78, 20},    {81, 81, 20},
    {15, 19, 21},    {49, 49, 21},    {68, 68, 21},    {70, 70, 21},    {72, 72, 21},    {83, 83, 21},
    {110, 110, 21},  {112, 113, 21},  {138, 138, 21},  {200, 200, 21},  {82, 82, 22},    {85, 86, 22},
    {74, 74, 23},    {84, 84, 23},    {50, 51, 24},    {53, 53, 24},    {55, 55, 24},    {145, 145, 24},
    {212, 216, 24},  {118, 118, 25},  {69, 69, 26},    {44, 44, 30},    {130, 135, 30},  {199, 199, 30},
    {45, 45, 31},    {201, 201, 31},  {100, 101, 40},  {124, 126, 40},  {21, 21, 41},    {93, 93, 41},
    {172, 172, 41},  {25, 25, 42},    {24, 24, 43},    {90, 91, 43},    {11, 11, 44},    {22, 23, 44},
    {99, 99, 44},    {108, 109, 44},  {119, 119, 44},  {128, 128, 45},  {141, 141, 45},  {170, 170, 45},
    {121, 121, 46},  {122, 123, 47},  {94, 94, 48},    {95, 95, 49},    {96, 96, 50},    {97, 97, 52},
    {31, 31, 60},    {30, 30, 61},    {127, 127, 62},  {33, 33, 70},    {177, 177, 70},  {203, 203, 70},
    {32, 32, 80},    {2, 3, 90},      {102, 105, 90},  {111, 111, 90},  {52, 52, 110},   {54, 54, 110},
    {56, 56, 110},   {60, 61, 110},   {207, 207, 110}, {211, 211, 110}, {217, 218, 110}, {245, 247, 110},
    {48, 48, 111},   {62, 62, 112},   {59, 59, 113},   {63, 63, 114},   {57, 58, 115},   {219, 228, 115},
    {233, 238, 115}, {210, 210, 116}, {229, 230, 117}, {231, 232, 118}, {241, 241, 118}, {208, 209, 119},
    {206, 206, 120}, {204, 204, 121}, {205, 205, 122}, {27, 27, 130},   {157, 157, 130}, {29, 29, 131},
    {159, 159, 131}, {28, 28, 132},   {167, 168, 132}, {174, 175, 132}, {163, 163, 133}, {173, 173, 133},
    {162, 162, 134}, {164, 166, 134}, {26, 26, 135},   {158, 158, 135}, {176, 176, 135}, {244, 244, 135},
};

constexpr int PairCount() {
  int n = 0;
  for (const ErrorRange& r : kErrorTable) n += r.last - r.first + 1;
  return n;
}
// The ranges together must cover 245 numbers, so a row edited into a wrong span fails to compile.
static_assert(PairCount() == 245);

// Print values of a printer that is not printing a card.
constexpr int kIdlePrint[] = {0, 10, 32, 39};
constexpr int kPrintFlipping = 29;
constexpr int kErrorWaiting = 71;
constexpr int kErrorCooling = 92;

}  // namespace

int PrinterErrorForNumber(int number) {
  // Scans from the last row back, so a later row wins where ranges overlap; a number in no range
  // gives PRINTER_ERROR_NONE.
  for (size_t i = std::size(kErrorTable); i-- > 0;)
    if (number >= kErrorTable[i].first && number <= kErrorTable[i].last) return kErrorTable[i].code;
  return PRINTER_ERROR_NONE;
}

const BYTE* CDataStatus::Command(DWORD* count) { return CommandBytes(m_Command, count); }

bool CDataStatus::Parse() { return StripTag("ERR:"); }

const char* CDataStatus::FieldName(int index) {
  static const char* const names[] = {"Busy", "Error", "Status", "Print", "Secure", "Count"};
  // Indexes 0 to 5 name the answer's fields in order; any other index ends the list.
  return index >= 0 && index < 6 ? names[index] : nullptr;
}

bool CDataStatus::IsPrinting() const {
  int print = 0;
  // Without a Print value the printer does not count as printing.
  if (!GetPrint(&print)) return false;
  // Any Print value outside the idle list counts as printing, including values not listed
  // anywhere.
  for (int idle : kIdlePrint)
    if (print == idle) return false;
  return true;
}

bool CDataStatus::GetError(int* error) const { return GetInt("Error", error); }

bool CDataStatus::IsBusy() const {
  int busy = 0;
  // A missing or non-positive Busy value means not busy.
  return GetInt("Busy", &busy) && busy > 0;
}

bool CDataStatus::GetPrint(int* print) const { return GetInt("Print", print); }

// Rows mapped to code 1 give PRINTER_ERROR_NONE, so e.g. Error 12 falls through to the Print check
// like an unlisted number, while Error 136 returns 5.
int CDataStatus::PrinterErrorCode() const {
  int value = 0;
  if (GetError(&value)) {
    int code = PrinterErrorForNumber(value);
    // A known error wins over the flipping case below.
    if (code != PRINTER_ERROR_NONE) return code;
  }
  if (GetPrint(&value) && value == kPrintFlipping) return 6;
  return PRINTER_ERROR_NONE;
}

int CDataStatus::PrinterStatusCode() const {
  int error = 0;
  if (GetError(&error)) {
    // Only these two Error numbers give a status; every other value, and a missing one, gives -1.
    if (error == kErrorWaiting) return 1;
    if (error == kErrorCooling) return 2;
  }
  return -1;
}

bool CDataStatus::Evaluate(int* printerError, int* deviceError, int* printerStatus) const {
  int error = 0;
  // Without an Error value the outputs keep what the caller put in them.
  if (!GetError(&error)) return true;
  *printerStatus = PrinterStatusCode();
  *printerError = PrinterErrorCode();
  *deviceError = error;
  // E.g. Error 136 gives printer error 5 and false; Error 12 with Busy 0 gives PRINTER_ERROR_NONE
  // and true.
  return *printerError == PRINTER_ERROR_NONE && !IsBusy();
}

bool CDataCardCount::Format() {
  // A short answer still goes back to the caller as it stands.
  CDataStatus::Format();
  int count = 0;
  // The text becomes the bare count only when Count is there; otherwise the formatted answer
  // stays.
  if (GetCount(&count)) {
    try {
      // A failed allocation keeps the earlier text.
      m_Text = std::to_string(count);
    } catch (const std::bad_alloc&) {
    }
  }
  return true;
}

// The inner record is allocated without throwing; if that fails, Command returns nothing and
// Prepare and SetText fail.
CDataStatusInfo::CDataStatusInfo(Mode mode) : m_pStatus(new (std::nothrow) CDataStatus), m_Mode(mode) {}

CDataStatusInfo::~CDataStatusInfo() { delete m_pStatus; }

const BYTE* CDataStatusInfo::Command(DWORD* count) {
  if (!m_pStatus) {
    *count = 0;
    return nullptr;
  }
  return m_pStatus->Command(count);
}

bool CDataStatusInfo::Prepare(LPCWSTR valueName) {
  CData::Prepare(valueName);
  // The wrapper is prepared first, then its inner record, which alone decides the result.
  return m_pStatus && m_pStatus->Prepare(valueName);
}

// Without an inner record the default delay is used.
DWORD CDataStatusInfo::Delay() { return m_pStatus ? m_pStatus->Delay() : DATA_DEFAULT_DELAY; }

bool CDataStatusInfo::SetText(const char* bytes, DWORD count) {
  if (!m_pStatus || !m_pStatus->Deliver(bytes, count)) return false;
  // Defaults kept when the answer has no Error value: no printer error, device error 0 and status
  // -1.
  int values[3] = {PRINTER_ERROR_NONE, 0, -1};
  // Only the chosen number is used; Evaluate's ready result is ignored here.
  m_pStatus->Evaluate(&values[PrinterError], &values[DeviceError], &values[PrinterStatus]);
  char text[16];
  // m_Mode indexes values directly, so the enum's order must match the array's.
  std::snprintf(text, sizeof text, "%d", values[m_Mode]);
  return CData::SetText(text, sizeof text);
}
