/*
 * Keeps one query record per id in a map guarded by its own lock, and maps spooler value names,
 * cut at the first '/', to those ids. The base CPrintMonitor only looks up records already in the
 * map. CPrintMonitorCard creates a missing record on first request, prepares it and stores it, and
 * the destructor deletes every stored record. The job record receives the spooler's bytes through
 * FeedJobData. AtQuietPoint and CardStartPending read the job record's state to decide when other
 * traffic may go between the job's bytes, and the card variant also requires an even count of
 * panel headers.
 */
#include <memory>
#include <new>
#include <string>

#include "print_monitor.h"
#include "data.h"
#include "print_job.h"
#include "command_records.h"
#include "printer_settings.h"
#include "status.h"

namespace {

struct ValueName {
  DWORD id;
  const WCHAR* name;
};

// The ids are not contiguous (10, 24 and 33 are absent). Lookup is by name, so no id is ever used
// as an index.
const ValueName kValueNames[] = {
    {1, u"CancelPrint"},         {2, u"CardCount"},        {3, u"ConfigInfo"},
    {4, u"DeviceError"},         {5, u"FilmInfo"},         {6, u"LaminateInfo_0"},
    {7, u"LaminateInfo_1"},      {8, u"RibbonInfo"},       {9, u"PassthroughOut"},
    {11, u"Password"},           {12, u"DisablePassword"}, {13, u"EnablePassword"},
    {14, u"SetAdminPassword"},   {15, u"SetUserPassword"}, {16, u"CurrentActivity"},
    {17, u"PrinterError"},       {18, u"SecurityInfo"},    {19, u"EnableOemSupplies"},
    {20, u"SerialNumber"},       {21, u"CurrentSettings"}, {22, u"DefaultSettings"},
    {23, u"InitializeSettings"}, {25, u"HopperSelect"},    {26, u"MoveTo"},
    {27, u"StationStatus"},      {28, u"LCDInfo"},         {29, u"SimulateButtonPress"},
    {30, u"ReadMagStrip"},       {31, u"ReadMagStripEx"},  {32, u"MagData"},
    {34, u"UtilityCommand"},     {35, u"VersionInfo"},     {36, u"SensorStatus"},
    {37, u"MoveToEx"},
};
static_assert(std::size(kValueNames) == 34);

// Longer names are cut to 255 characters before lookup, so they match no table entry.
constexpr int kMaxValueName = 255;

}  // namespace

CPrintMonitor::CPrintMonitor() { InitializeCriticalSection(&m_MapLock); }

CPrintMonitor::~CPrintMonitor() {
  for (auto& entry : m_Records) delete entry.second;
  DeleteCriticalSection(&m_MapLock);
}

void CPrintMonitor::AfterPoll(PortRecord*) {}

// Bytes staged but not yet written count as written only once they are:
// until then the printer is where the last written byte left it.
bool CPrintMonitor::AtQuietPoint() {
  CDataPrintJob* job = JobRecord();
  // Having no job record counts as quiet. Example: a staged unit with 40 bytes still pending, or a
  // block with 12 payload bytes left, keeps queries out.
  return !job || (job->Pending() == 0 && job->AtBlockBoundary());
}

bool CPrintMonitor::CardStartPending() {
  CDataPrintJob* job = JobRecord();
  // A card start seen in bytes that are still pending or held has not reached the printer yet.
  return job && job->CardStartSeen() && (job->Pending() || job->Held());
}

// Uses FindRecord, so asking never creates a job record. The cast gives null if the stored record
// has another type.
CDataPrintJob* CPrintMonitor::JobRecord() { return dynamic_cast<CDataPrintJob*>(FindRecord(QUERY_PRINT_JOB)); }

CData* CPrintMonitor::FindRecord(DWORD id) {
  EnterCriticalSection(&m_MapLock);
  auto it = m_Records.find(id);
  CData* record = it == m_Records.end() ? nullptr : it->second;
  LeaveCriticalSection(&m_MapLock);
  return record;
}

CData* CPrintMonitor::GetRecord(DWORD id) { return FindRecord(id); }

CData* CPrintMonitor::RecordForValueName(LPCWSTR valueName) {
  DWORD id = IdForValueName(valueName);
  if (!id) return nullptr;
  CData* record = GetRecord(id);
  // A record found by name is prepared again on each lookup, with the full name including any '/'
  // suffix.
  if (!record || !record->Prepare(valueName)) return nullptr;
  return record;
}

CPrinterData* CPrintMonitor::Transport() { return nullptr; }

CDataStatus* CPrintMonitor::StatusRecord() { return dynamic_cast<CDataStatus*>(GetRecord(QUERY_STATUS)); }

// In the card monitor, GetRecord may create the job record here. SetText's result is ignored.
CData* CPrintMonitor::FeedJobData(const BYTE* bytes, DWORD count) {
  CData* job = GetRecord(QUERY_PRINT_JOB);
  if (job) job->SetText(reinterpret_cast<const char*>(bytes), count);
  return job;
}

bool CPrintMonitor::ResetJob() {
  CData* job = GetRecord(QUERY_PRINT_JOB);
  // With no job record there is nothing to reset, and that counts as success.
  return !job || job->Prepare(nullptr);
}

bool CPrintMonitor::SlowPoll() { return false; }

DWORD CPrintMonitor::IdForValueName(LPCWSTR valueName) {
  if (!valueName) return 0;
  WCHAR name[kMaxValueName + 1];
  int n = 0;
  // Copying stops at '/', so "ReadMagStrip/2" is looked up as "ReadMagStrip".
  for (; n < kMaxValueName && valueName[n] && valueName[n] != u'/'; ++n) name[n] = valueName[n];
  name[n] = 0;
  for (size_t i = std::size(kValueNames); i-- > 0;)
    if (lstrcmpiW(name, kValueNames[i].name) == 0) return kValueNames[i].id;
  return 0;
}

// Any id not listed returns null, so a value name with a known id but no record here yields no
// record.
CData* CPrintMonitorCard::CreateRecord(DWORD id) {
  switch (id) {
    case QUERY_CANCEL_PRINT:
      return new (std::nothrow) CDataCancel;
    case QUERY_CARD_COUNT:
      return new (std::nothrow) CDataCardCount;
    case QUERY_CONFIG_INFO:
      return new (std::nothrow) CDataDeviceInfo;
    case QUERY_RIBBON_INFO:
      return new (std::nothrow) CDataRibbon(0);
    case QUERY_PRINTER_ERROR:
      return new (std::nothrow) CDataStatusInfo(CDataStatusInfo::PrinterError);
    case QUERY_SERIAL_NUMBER:
      return new (std::nothrow) CDataSerialNumber;
    case QUERY_CURRENT_SETTINGS:
      return new (std::nothrow) CDataSettingsCard;
    case QUERY_DEFAULT_SETTINGS:
      return new (std::nothrow) CDataSettingsCardDefault;
    case QUERY_INITIALIZE_SETTINGS:
      return new (std::nothrow) CDataSettingsInitCard;
    case QUERY_STATUS:
      return new (std::nothrow) CDataStatus;
    case QUERY_MOVE_TO:
      return new (std::nothrow) CDataMoveTo;
    case QUERY_LCD_INFO:
      return new (std::nothrow) CDataLCDDumpCard;
    case QUERY_BUTTON_PRESS:
      return new (std::nothrow) CDataButtonPress;
    case QUERY_MAG_DATA:
      return new (std::nothrow) CDataMagCard;
    case QUERY_UTILITY_COMMAND:
      return new (std::nothrow) CDataSendCommand;
    case QUERY_VERSION_INFO:
      return new (std::nothrow) CDataVersionInfo;
    case QUERY_PRINT_JOB:
      return new (std::nothrow) CDataPrintJobCard;
    default:
      return nullptr;
  }
}

// Between panels, a query may go only after an even number of panel
// headers since the card began.
bool CPrintMonitorCard::AtQuietPoint() {
  if (!CPrintMonitor::AtQuietPoint()) return false;
  auto* job = dynamic_cast<CDataPrintJobCard*>(JobRecord());
  // Example: after a card's first panel header the count is 1 and the point is not quiet; after
  // the second it is 2, and a query may go.
  return !job || job->PanelHeaders() % 2 == 0;
}

CData* CPrintMonitorCard::GetRecord(DWORD id) {
  EnterCriticalSection(&m_MapLock);
  CData* record = nullptr;
  auto it = m_Records.find(id);
  if (it != m_Records.end()) {
    record = it->second;
  } else if ((record = CreateRecord(id)) != nullptr) {
    if (!record->Prepare(nullptr)) {
      delete record;
      record = nullptr;
    } else {
      try {
        m_Records.emplace(id, record);
      } catch (const std::bad_alloc&) {
        delete record;
        record = nullptr;
      }
    }
  }
  LeaveCriticalSection(&m_MapLock);
  return record;
}
