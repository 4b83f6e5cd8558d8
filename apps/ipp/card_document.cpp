// A job's pages printed as cards on a T65 printer (see card_document.h).
#include "apps/ipp/card_document.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "apps/common/error_text.h"
#include "apps/common/printers.h"
#include "win/devmode.h"
#include "win/kernel.h"
#include "win/wingdi.h"
#include "win/winspool.h"

namespace t65::ipp {

namespace {

using client::ErrorText;

// The driver's forms, by the name an application selects them with.
constexpr const char16_t* kCardForms[] = {u"CR-80", u"CR-79"};

// The printer's stored default record with the job's options over it.
bool JobRecord(const std::u16string& printer, const CardOptions& options, std::vector<BYTE>& record) {
  // Copies the printer's stored device mode whole, then sets copies, duplex, orientation and form
  // on the copy. On failure the last error is left set.
  client::OpenedPrinter p(printer);
  std::vector<BYTE> info;
  if (!p || !client::ReadPrinterInfo2(p.get(), info)) return false;
  // pDevMode points into info, so the copy must be made while info lives.
  const DEVMODEW* dm = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
  if (!dm) {
    // A printer without a stored record sets no last error of its own, so one is set here for Fail
    // to report.
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  // dmSize plus dmDriverExtra covers the public fields and the driver's private bytes after them.
  record.assign(reinterpret_cast<const BYTE*>(dm), reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
  auto* mode = reinterpret_cast<DEVMODEW*>(record.data());
  // These bits tell the driver which of the members below to honour.
  mode->dmFields |= DM_COPIES | DM_DUPLEX | DM_ORIENTATION | DM_FORMNAME;
  mode->dmCopies = static_cast<SHORT>(options.copies);
  mode->dmDuplex = options.twoSided ? DMDUP_VERTICAL : DMDUP_SIMPLEX;
  // Pages come upright for the card's portrait; a landscape page was turned
  // onto it already.
  mode->dmOrientation = DMORIENT_PORTRAIT;
  // cardSize 1 picks CR-79; any other value falls back to CR-80.
  std::u16string form = kCardForms[options.cardSize == 1 ? 1 : 0];
  // The name is cleared first, and copy keeps the last slot free: at most CCHFORMNAME - 1
  // characters, always null-ended.
  std::fill(std::begin(mode->dmFormName), std::end(mode->dmFormName), u'\0');
  form.copy(mode->dmFormName, CCHFORMNAME - 1);
  return true;
}

// Wakes when a job of the printer changes, or after a time.
class JobChanges {
 public:
  explicit JobChanges(const std::u16string& printer) : printer_(printer) {
    // printer_ is declared before change_, so it is opened first. After a failed open, change_
    // stays INVALID_HANDLE_VALUE.
    if (printer_) change_ = FindFirstPrinterChangeNotification(printer_.get(), PRINTER_CHANGE_JOB, 0, nullptr);
  }
  ~JobChanges() {
    if (change_ != INVALID_HANDLE_VALUE) FindClosePrinterChangeNotification(change_);
  }
  // False when there is nothing to wait on: the caller waits otherwise.
  bool Wait(DWORD ms) {
    // A timeout also returns true; only a missing handle or a failed wait returns false.
    if (change_ == INVALID_HANDLE_VALUE || WaitForSingleObject(change_, ms) == WAIT_FAILED) return false;
    DWORD changed = 0;
    // Rearms the notification so that the next wait blocks until a new change.
    FindNextPrinterChangeNotification(change_, &changed, nullptr, nullptr);
    return true;
  }

 private:
  client::OpenedPrinter printer_;
  HANDLE change_ = INVALID_HANDLE_VALUE;
};

}  // namespace

CardDocument::CardDocument(std::u16string printer, const CardOptions& options, std::u16string name)
    : printer_(std::move(printer)), name_(std::move(name)), options_(options) {}

CardDocument::~CardDocument() { Abandon(); }

// The last error is read before Abandon makes other calls.
bool CardDocument::Fail(const std::string& call, std::string& error) {
  error = call + ": " + ErrorText(GetLastError());
  Abandon();
  return false;
}

bool CardDocument::Start(std::string& error) {
  std::vector<BYTE> record;
  if (!JobRecord(printer_, options_, record)) return Fail("reading the printer's settings", error);
  // The DC carries the job's record, so copies, duplex and form apply from the first page.
  dc_ = CreateDCW(nullptr, printer_.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(record.data()));
  if (!dc_) return Fail("CreateDCW", error);
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = name_.c_str();
  // StartDocW returns the spooler's job id, which End hands on for FollowJob.
  int job = StartDocW(dc_, &doc);
  if (job <= 0) return Fail("StartDocW", error);
  job_ = static_cast<DWORD>(job);
  return true;
}

bool CardDocument::AddPage(const CardPage& page, std::string& error) {
  if (!dc_) return error = "the document is not open", false;
  // The count rises before StartPage. Page kMaxPages + 1 (501) abandons the whole document.
  if (++pages_ > kMaxPages) {
    Abandon();
    return error = "more than " + std::to_string(kMaxPages) + " pages", false;
  }
  if (StartPage(dc_) <= 0) return Fail("StartPage", error);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
  bmi.bmiHeader.biWidth = page.width;
  bmi.bmiHeader.biHeight = -page.height;  // rows top-down
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  // Every page is stretched over the device's whole printable area, whatever its pixel size.
  const int width = GetDeviceCaps(dc_, HORZRES), height = GetDeviceCaps(dc_, VERTRES);
  if (!StretchDIBits(dc_, 0, 0, width, height, 0, 0, page.width, page.height, page.pixels.data(), &bmi, DIB_RGB_COLORS,
                     SRCCOPY))
    return Fail("StretchDIBits", error);
  if (EndPage(dc_) <= 0) return Fail("EndPage", error);
  return true;
}

DWORD CardDocument::End(std::string& error) {
  if (!dc_) return error = "the document is not open", 0;
  if (EndDoc(dc_) <= 0) return Fail("EndDoc", error), 0;
  // On success the DC is freed here, so the destructor's Abandon finds nothing to abort.
  DeleteDC(dc_);
  dc_ = nullptr;
  return job_;
}

void CardDocument::Abandon() {
  if (!dc_) return;
  AbortDoc(dc_);
  DeleteDC(dc_);
  dc_ = nullptr;
}

JobEnd FollowJob(const std::u16string& printer, DWORD job, const std::function<bool()>& cancelled,
                 const std::function<void(DWORD status)>& watch) {
  JobChanges changes(printer);
  bool deleting = false;
  for (;;) {
    std::vector<client::JobEntry> jobs;
    if (!client::ListJobs(printer, jobs)) return JobEnd::kFailed;
    const client::JobEntry* mine = nullptr;
    for (const client::JobEntry& j : jobs)
      if (j.id == job) mine = &j;
    // The job is missing from the list once it has left the queue, which ends the polling.
    if (!mine) break;
    watch(mine->status);
    // After a successful delete, cancelled() is no longer asked. A failed SetJobW is tried again
    // on the next round.
    if (!deleting && cancelled()) {
      client::OpenedPrinter p(printer, PRINTER_ACCESS_USE);
      deleting = p && SetJobW(p.get(), job, 0, nullptr, JOB_CONTROL_DELETE);
    }
    // Bounded, so that a cancel is seen within a second.
    if (!changes.Wait(1000)) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  client::JobEntry ended;
  // A job the spooler no longer knows counts as cancelled only when this loop deleted it.
  if (!client::GetJob(printer, job, ended)) return deleting ? JobEnd::kCancelled : JobEnd::kFailed;
  if (ended.status & JOB_STATUS_DELETED) return JobEnd::kCancelled;
  // Only PRINTED counts as printed. A job that is only COMPLETE (sent to the printer) ends as
  // failed.
  return ended.status & JOB_STATUS_PRINTED ? JobEnd::kPrinted : JobEnd::kFailed;
}

}  // namespace t65::ipp
