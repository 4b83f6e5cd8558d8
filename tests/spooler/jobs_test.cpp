// Jobs: spooling documents, the queue as EnumJobsW shows it, job control,
// printing to the port and jobs kept across a restart.
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "spooler_fixture.h"

namespace spooler_test {
namespace {

std::vector<BYTE> Pattern(size_t size, unsigned seed) {
  std::vector<BYTE> bytes(size);
  // The i>>8 term changes each 256-byte block, so a dropped or repeated block shows up even though
  // i*131 alone repeats every 256 bytes. For seed 1: byte 0 is 1, byte 1 is 132, byte 256 is
  // (33536+1)^1 = 33536, whose low byte is 0.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>((i * 131 + seed) ^ (i >> 8));
  return bytes;
}

// Turns a null string field into "(null)" so a missing field fails an EXPECT_EQ with a readable
// value instead of building a string from a null pointer.
std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : u"(null)"; }

// Jobs handed to the service's job sink, held there until released, so that
// a test sees a job while it prints.
class HeldPrinter {
 public:
  // Runs on the service's job sink thread. It blocks there until Release, so a job handed to the
  // sink stays in the queue while the test looks at it. Since released_ is never reset, every Take
  // after the first Release passes straight through.
  void Take(const std::u16string& document, const std::vector<BYTE>& bytes) {
    std::unique_lock guard(lock_);
    printing_ = document;
    changed_.notify_all();
    // The predicate covers a Release that came before this Take, and spurious wake-ups.
    changed_.wait(guard, [&] { return released_; });
    printed_.push_back(document);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    printing_.clear();
  }
  // One-way: once released, all held and later jobs complete.
  void Release() {
    std::lock_guard guard(lock_);
    released_ = true;
    changed_.notify_all();
  }
  // Returns a copy taken under the lock, so a test can read while the sink thread appends.
  std::vector<std::u16string> Printed() {
    std::lock_guard guard(lock_);
    return printed_;
  }
  std::vector<BYTE> Bytes() {
    std::lock_guard guard(lock_);
    return bytes_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool released_ = false;
  std::u16string printing_;
  std::vector<std::u16string> printed_;
  std::vector<BYTE> bytes_;
};

class JobsTest : public SpoolerTest {
 protected:
  // Releases the held printer before the base teardown, so a sink thread still blocked in Take can
  // return while the service stops.
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    held_.Release();
    SpoolerTest::TearDown();
  }

  // A printer whose jobs go to the held printer; `admins` as the service's.
  void StartHeld(std::optional<std::vector<uid_t>> admins = std::nullopt) {
    // The printer is added first and its handle closed, then the service is started with the sink,
    // and the printer is opened again with user access for the test.
    HANDLE added = AddFakePrinter(u"Card One");
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
    t65::spooler::ServiceOptions options;
    options.admins = std::move(admins);
    // Ignores the printer name; blocking in Take keeps each job printing until Release.
    options.jobSink = [this](const std::u16string&, const std::u16string& document, const std::vector<BYTE>& bytes) {
      held_.Take(document, bytes);
    };
    StartService(std::move(options));
    printer_ = Open(u"Card One", PRINTER_ACCESS_USE);
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  // Scans the whole queue each call; a job no longer listed reads as JOB_STATUS_DELETED, so tests
  // check "gone" like any other status.
  DWORD StatusOf(DWORD job) {
    std::vector<BYTE> buffer;
    for (const auto& j : Jobs(printer_, buffer))
      if (j.JobId == job) return j.Status;
    return JOB_STATUS_DELETED;  // no longer listed
  }

  std::string PortFile(const char* name) const { return dir_.Path() + "/ports/" + name; }

  HANDLE printer_ = nullptr;
  HeldPrinter held_;
};

TEST_F(JobsTest, RawJobsReachTheFilePortByteForByte) {
  printer_ = AddFakePrinter(u"Card One", kDriverName, u"FILE:out.prn");
  ASSERT_NE(printer_, nullptr) << GetLastError();
  // Small blocks as a raw sender writes them, then more than the service
  // hands the port at a time.
  std::vector<BYTE> first = Pattern(300, 1), second = Pattern(200000, 2);
  DOC_INFO_1W doc{W(u"card"), nullptr, nullptr};  // the printer's data type
  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u) << GetLastError();
  // Three writes of 100 bytes each cover the 300-byte first block.
  for (size_t at = 0; at < first.size(); at += 100) {
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer_, first.data() + at, 100, &written));
    EXPECT_EQ(written, 100u);
  }
  DWORD written = 0;
  // 200000 bytes in one call, more than the service hands the port at a time.
  ASSERT_TRUE(WritePrinter(printer_, second.data(), static_cast<DWORD>(second.size()), &written));
  EXPECT_EQ(written, second.size());
  // A zero-length write with no buffer still succeeds and reports 0 written.
  ASSERT_TRUE(WritePrinter(printer_, nullptr, 0, &written));
  EXPECT_EQ(written, 0u);
  ASSERT_TRUE(EndDocPrinter(printer_)) << GetLastError();
  // Waiting for an empty queue makes sure the port file is complete before it is read.
  ASSERT_TRUE(WaitForNoJobs(printer_));
  std::vector<BYTE> expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(FileBytes(PortFile("out.prn")), expected);

  // Closing the handle ends an open document, which then prints too.
  std::vector<BYTE> third = Pattern(1000, 3);
  ASSERT_NE(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  ASSERT_TRUE(WritePrinter(printer_, third.data(), static_cast<DWORD>(third.size()), &written));
  // Closing the handle while a document is open must end that document, not drop it.
  ASSERT_TRUE(ClosePrinter(printer_));
  // A fresh handle is needed to wait on the queue; TearDown closes it.
  printer_ = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_TRUE(WaitForNoJobs(printer_));
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_EQ(FileBytes(PortFile("out.prn")), expected);
  // Nothing is left in the spool directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path() + "/spool"));
}

TEST_F(JobsTest, DocumentCallsOutOfPlaceFail) {
  printer_ = AddFakePrinter(u"Card One", kDriverName, u"FILE:out.prn");
  ASSERT_NE(printer_, nullptr) << GetLastError();
  BYTE byte = 0;
  // Starts at 7 so the check after the loop shows that a failed WritePrinter sets the written
  // count to 0.
  DWORD written = 7;
  struct Case {
    const char* call;
    std::function<BOOL()> run;
  };
  const Case noDocument[] = {
      {"WritePrinter", [&] { return WritePrinter(printer_, &byte, 1, &written); }},
      {"StartPagePrinter", [&] { return StartPagePrinter(printer_); }},
      {"EndPagePrinter", [&] { return EndPagePrinter(printer_); }},
      {"EndDocPrinter", [&] { return EndDocPrinter(printer_); }},
      {"AbortPrinter", [&] { return AbortPrinter(printer_); }},
  };
  for (const auto& c : noDocument) {
    SCOPED_TRACE(c.call);
    // Cleared first so the check sees the error set by this call, not an earlier one.
    SetLastError(0);
    EXPECT_FALSE(c.run());
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SPL_NO_STARTDOC});
  }
  EXPECT_EQ(written, 0u);

  DOC_INFO_1W raw{W(u"card"), nullptr, W(u"raw")};
  DOC_INFO_1W emf{W(u"card"), nullptr, W(u"NT EMF 1.008")};
  struct StartCase {
    const char* what;
    HANDLE h;
    DWORD level;
    DOC_INFO_1W* doc;
    DWORD error;
  };
  const StartCase starts[] = {
      {"level 2", printer_, 2, &raw, ERROR_INVALID_LEVEL},
      {"no document info", printer_, 1, nullptr, ERROR_INVALID_PARAMETER},
      {"not raw", printer_, 1, &emf, ERROR_INVALID_DATATYPE},
      {"no handle", reinterpret_cast<HANDLE>(0x1234), 1, &raw, ERROR_INVALID_HANDLE},
  };
  for (const auto& c : starts) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(StartDocPrinterW(c.h, c.level, reinterpret_cast<LPBYTE>(c.doc)), 0u);
    EXPECT_EQ(GetLastError(), c.error);
  }

  // One document at a time; an aborted one leaves nothing behind.
  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&raw));
  ASSERT_NE(job, 0u);
  // A second StartDocPrinterW on the same handle fails while the first document is open.
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&raw)), 0u);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PRINTER_STATE});
  ASSERT_TRUE(WritePrinter(printer_, &byte, 1, &written));
  // While the document is open the job is listed as spooling.
  EXPECT_EQ(StatusOf(job), DWORD{JOB_STATUS_SPOOLING});
  EXPECT_TRUE(AbortPrinter(printer_));
  EXPECT_EQ(StatusOf(job), DWORD{JOB_STATUS_DELETED});
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path() + "/spool"));
  // The aborted job never reached the port, so its file was never created.
  EXPECT_FALSE(std::filesystem::exists(PortFile("out.prn")));
}

TEST_F(JobsTest, QueueListsJobsInOrderWithTheirFields) {
  StartHeld();
  DWORD first = PrintRaw(printer_, Pattern(10, 1), u"first");
  ASSERT_NE(first, 0u);
  // Waiting until the first job is held printing makes the second one queue behind it with status
  // 0.
  ASSERT_TRUE(WaitFor([&] { return StatusOf(first) & JOB_STATUS_PRINTING; }));
  DWORD second = PrintRaw(printer_, Pattern(20, 2), u"second");
  ASSERT_NE(second, 0u);
  DOC_INFO_1W doc{W(u"third"), nullptr, W(u"RAW")};
  // Left open, so it is listed as spooling.
  DWORD third = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(third, 0u);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);

  char host[256] = {};
  // Passing one less than the buffer size keeps a terminating NUL, since gethostname need not
  // write one when it truncates.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);

  std::vector<BYTE> buffer;
  auto jobs = Jobs(printer_, buffer);
  ASSERT_EQ(jobs.size(), 3u);
  struct Expected {
    DWORD id;
    const char16_t* document;
    DWORD status;
  };
  const Expected expected[] = {
      {first, u"first", JOB_STATUS_PRINTING},
      {second, u"second", 0},
      {third, u"third", JOB_STATUS_SPOOLING},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(jobs[i].JobId, expected[i].id);
    // Positions count from 1 in queue order.
    EXPECT_EQ(jobs[i].Position, i + 1);
    EXPECT_EQ(jobs[i].Status, expected[i].status);
    EXPECT_EQ(Text(jobs[i].pDocument), expected[i].document);
    EXPECT_EQ(Text(jobs[i].pPrinterName), u"Card One");
    EXPECT_EQ(Text(jobs[i].pMachineName), t65::FromUtf8(host));
    EXPECT_EQ(Text(jobs[i].pUserName), t65::FromUtf8(user->pw_name));
    EXPECT_EQ(Text(jobs[i].pDatatype), u"RAW");
    EXPECT_GE(jobs[i].Submitted.wYear, 2024);
  }

  // A window of the queue, and the size probe.
  jobs = Jobs(printer_, buffer, 1, 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].JobId, second);
  EXPECT_EQ(jobs[0].Position, 2u);
  // Starting at index 3 is past the three jobs, so nothing is returned.
  EXPECT_TRUE(Jobs(printer_, buffer, 3, 5).empty());
  DWORD needed = 0, returned = 9;
  // Room for one JOB_INFO_1W when all jobs are asked for fails; needed exceeds three structures
  // because the strings need room as well, and returned is set to 0 from 9.
  EXPECT_FALSE(EnumJobsW(printer_, 0, 0xFFFFFFFF, 1, buffer.data(), sizeof(JOB_INFO_1W), &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  EXPECT_GT(needed, 3 * sizeof(JOB_INFO_1W));
  EXPECT_EQ(returned, 0u);
  // Level 2 is refused even for a size probe with no buffer.
  EXPECT_FALSE(EnumJobsW(printer_, 0, 1, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_LEVEL});

  // Ending the third document and releasing the held printer lets all three print in submission
  // order.
  ASSERT_TRUE(EndDocPrinter(printer_));
  held_.Release();
  ASSERT_TRUE(WaitForNoJobs(printer_));
  EXPECT_EQ(held_.Printed(), (std::vector<std::u16string>{u"first", u"second", u"third"}));
}

TEST_F(JobsTest, OwnersPauseResumeAndDeleteTheirJobs) {
  // The caller is an ordinary user here; its own jobs are its to control.
  StartHeld(std::vector<uid_t>{});
  // Released at once, so jobs print as soon as they are free to.
  held_.Release();
  DOC_INFO_1W doc{W(u"paused"), nullptr, W(u"RAW")};
  DWORD paused = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(paused, 0u);
  // Paused before any data is written; the pause lasts past EndDocPrinter.
  ASSERT_TRUE(SetJobW(printer_, paused, 0, nullptr, JOB_CONTROL_PAUSE)) << GetLastError();
  std::vector<BYTE> bytes = Pattern(50, 4);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, bytes.data(), static_cast<DWORD>(bytes.size()), &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(StatusOf(paused), DWORD{JOB_STATUS_PAUSED});

  // A later job overtakes the paused one.
  DWORD later = PrintRaw(printer_, Pattern(5, 5), u"later");
  ASSERT_NE(later, 0u);
  // The later job counts as printed once it is no longer listed.
  ASSERT_TRUE(WaitFor([&] { return StatusOf(later) == JOB_STATUS_DELETED; }));
  EXPECT_EQ(held_.Printed(), (std::vector<std::u16string>{u"later"}));
  EXPECT_EQ(StatusOf(paused), DWORD{JOB_STATUS_PAUSED});

  ASSERT_TRUE(SetJobW(printer_, paused, 0, nullptr, JOB_CONTROL_RESUME)) << GetLastError();
  ASSERT_TRUE(WaitForNoJobs(printer_));
  EXPECT_EQ(held_.Printed(), (std::vector<std::u16string>{u"later", u"paused"}));

  // A waiting job deleted goes at once and never prints; cancel is the same.
  for (DWORD command : {DWORD{JOB_CONTROL_DELETE}, DWORD{JOB_CONTROL_CANCEL}}) {
    SCOPED_TRACE(command);
    DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u);
    ASSERT_TRUE(SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_PAUSE));
    ASSERT_TRUE(EndDocPrinter(printer_));
    EXPECT_TRUE(SetJobW(printer_, job, 0, nullptr, command)) << GetLastError();
    EXPECT_EQ(StatusOf(job), DWORD{JOB_STATUS_DELETED});
  }
  // Neither deleted job reached the printer: still only the two printed before.
  EXPECT_EQ(held_.Printed().size(), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path() + "/spool"));

  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  struct Case {
    const char* what;
    DWORD id, level, command, error;
  };
  const Case refused[] = {
      {"unknown job", job + 100, 0, JOB_CONTROL_PAUSE, ERROR_INVALID_PARAMETER},
      {"unknown command", job, 0, 99, ERROR_INVALID_PARAMETER},
      {"job fields", job, 1, JOB_CONTROL_PAUSE, ERROR_INVALID_LEVEL},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    // job+100 is not in the queue, 99 is no job command, and level 1 would need job fields that
    // are not given.
    EXPECT_FALSE(SetJobW(printer_, c.id, c.level, nullptr, c.command));
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Deleting a document still being written drops it when it ends.
  ASSERT_TRUE(SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_DELETE));
  // The job stays listed, marked deleting, while its document is still open.
  EXPECT_EQ(StatusOf(job), DWORD{JOB_STATUS_SPOOLING | JOB_STATUS_DELETING});
  // Writes to a job being deleted fail with ERROR_PRINT_CANCELLED.
  EXPECT_FALSE(WritePrinter(printer_, bytes.data(), 1, &written));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PRINT_CANCELLED});
  // Ending the document still succeeds and only then removes the job.
  EXPECT_TRUE(EndDocPrinter(printer_));
  EXPECT_EQ(StatusOf(job), DWORD{JOB_STATUS_DELETED});
  EXPECT_EQ(held_.Printed().size(), 2u);
}

// A printer at the end of a socket that reads only when told to.
class SocketPrinter {
 public:
  explicit SocketPrinter(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // snprintf cuts a path longer than sun_path to fit and always ends it with a NUL.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Ok is false if any step fails; later steps are skipped once one fails.
    ok_ = listen_ >= 0 && ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
          ::listen(listen_, 4) == 0;
  }
  ~SocketPrinter() {
    for (int fd : {peer_, listen_})
      if (fd >= 0) ::close(fd);
  }
  bool Ok() const { return ok_; }
  bool Accept() {
    pollfd p{listen_, POLLIN, 0};
    // Waits at most 30 seconds for the service to connect.
    if (::poll(&p, 1, 30000) != 1) return false;
    // Only one connection is accepted; it is the one Read uses.
    peer_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    return peer_ >= 0;
  }
  // Reads up to `limit` bytes, or to the end of the stream; what it got.
  size_t Read(size_t limit) {
    size_t total = 0;
    BYTE buffer[65536];
    while (total < limit) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 30000) != 1) break;
      ssize_t n = ::read(peer_, buffer, std::min(sizeof buffer, limit - total));
      if (n <= 0) break;
      total += static_cast<size_t>(n);
    }
    return total;
  }

 private:
  int listen_ = -1;
  int peer_ = -1;
  bool ok_ = false;
};

TEST_F(JobsTest, DeletingAPrintingJobStopsItsData) {
  // The ports directory must exist before the socket can be bound inside it.
  std::filesystem::create_directories(dir_.Path() + "/ports");
  SocketPrinter device(PortFile("slow"));
  ASSERT_TRUE(device.Ok());
  printer_ = AddFakePrinter(u"Card One", kDriverName, u"T65EMU:slow");
  ASSERT_NE(printer_, nullptr) << GetLastError();
  // 8 << 20 = 8388608 bytes, more than the connection can hold while the device reads nothing.
  const size_t size = 8u << 20;
  DWORD job = PrintRaw(printer_, Pattern(size, 6));
  ASSERT_NE(job, 0u);
  // The device reads nothing yet: the job's data stops at the full port.
  ASSERT_TRUE(device.Accept());
  std::vector<BYTE> buffer;
  auto jobs = Jobs(printer_, buffer);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Position, 1u);
  EXPECT_EQ(jobs[0].Status, DWORD{JOB_STATUS_PRINTING});

  ASSERT_TRUE(SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
  // Listed as being deleted while the port still holds the last write (or
  // gone already, when the delete came between two writes).
  DWORD status = StatusOf(job);
  // Both outcomes are accepted because the delete may land during a write or between two writes.
  EXPECT_TRUE(status == (JOB_STATUS_PRINTING | JOB_STATUS_DELETING) || status == JOB_STATUS_DELETED) << status;
  // What the port had taken still arrives; then the document ends early.
  size_t received = device.Read(size);
  // Fewer bytes than the job arriving shows the rest of the data was not sent.
  EXPECT_LT(received, size);
  ASSERT_TRUE(WaitForNoJobs(printer_));
}

TEST_F(JobsTest, AcceptedJobsOutliveTheService) {
  printer_ = AddFakePrinter(u"Card One", kDriverName, u"FILE:out.prn");
  ASSERT_NE(printer_, nullptr) << GetLastError();
  std::vector<BYTE> bytes = Pattern(5000, 7);
  DOC_INFO_1W doc{W(u"kept"), nullptr, W(u"RAW")};
  DWORD kept = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(kept, 0u);
  // Paused so the ended job stays queued across the restart.
  ASSERT_TRUE(SetJobW(printer_, kept, 0, nullptr, JOB_CONTROL_PAUSE));
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, bytes.data(), static_cast<DWORD>(bytes.size()), &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // Never ended: not accepted, so not kept.
  HANDLE other = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_NE(StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  ASSERT_TRUE(WritePrinter(other, bytes.data(), 10, &written));

  // Restarting while the other handle still has its document open.
  StartService();
  ClosePrinter(other);
  ClosePrinter(printer_);
  printer_ = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_NE(printer_, nullptr);
  std::vector<BYTE> buffer;
  auto jobs = Jobs(printer_, buffer);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].JobId, kept);
  EXPECT_EQ(jobs[0].Status, DWORD{JOB_STATUS_PAUSED});
  EXPECT_EQ(Text(jobs[0].pDocument), u"kept");
  ASSERT_TRUE(SetJobW(printer_, kept, 0, nullptr, JOB_CONTROL_RESUME));
  ASSERT_TRUE(WaitForNoJobs(printer_));
  EXPECT_EQ(FileBytes(PortFile("out.prn")), bytes);
  // Ids are never given out twice.
  DWORD next = PrintRaw(printer_, bytes);
  // The unended job's id is not handed out again, so the next id is above kept + 1.
  EXPECT_GT(next, kept + 1);
}

TEST_F(JobsTest, DeletingThePrinterTakesItsJobs) {
  printer_ = AddFakePrinter(u"Card One", kDriverName, u"FILE:out.prn");
  ASSERT_NE(printer_, nullptr) << GetLastError();
  DOC_INFO_1W doc{W(u"card"), nullptr, W(u"RAW")};
  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_TRUE(SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_PAUSE));
  ASSERT_TRUE(EndDocPrinter(printer_));
  // Deleting the printer with a paused job in its queue removes the job's spool file too.
  ASSERT_TRUE(DeletePrinter(printer_)) << GetLastError();
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path() + "/spool"));
  // A printer of the same name later starts with an empty queue.
  ClosePrinter(printer_);
  printer_ = AddFakePrinter(u"Card One", kDriverName, u"FILE:out.prn");
  ASSERT_NE(printer_, nullptr);
  std::vector<BYTE> buffer;
  EXPECT_TRUE(Jobs(printer_, buffer).empty());
}

TEST_F(JobsTest, ChangeNotificationsWakeWaitersOnEveryKindOfJobChange) {
  StartHeld();
  // A filter of 0 asks for no changes and is refused.
  EXPECT_EQ(FindFirstPrinterChangeNotification(printer_, 0, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  DWORD changed = 0;
  // A printer handle is not a change handle.
  EXPECT_FALSE(FindNextPrinterChangeNotification(printer_, &changed, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});

  HANDLE change = FindFirstPrinterChangeNotification(printer_, PRINTER_CHANGE_JOB, 0, nullptr);
  ASSERT_NE(change, INVALID_HANDLE_VALUE) << GetLastError();
  // The change handle is not signalled by anything before it was made.
  EXPECT_EQ(WaitForSingleObject(change, 0), DWORD{WAIT_TIMEOUT});  // nothing happened since
  DOC_INFO_1W doc{W(u"watched"), nullptr, W(u"RAW")};
  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u);
  ASSERT_EQ(WaitForSingleObject(change, 10000), DWORD{WAIT_OBJECT_0});
  // Reading the change returns its flags and resets the handle, as the timeout after it shows.
  ASSERT_TRUE(FindNextPrinterChangeNotification(change, &changed, nullptr, nullptr));
  EXPECT_EQ(changed, DWORD{PRINTER_CHANGE_ADD_JOB});
  EXPECT_EQ(WaitForSingleObject(change, 0), DWORD{WAIT_TIMEOUT});  // taken

  std::vector<BYTE> bytes = Pattern(10, 6);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(printer_, bytes.data(), static_cast<DWORD>(bytes.size()), &written));
  ASSERT_TRUE(EndDocPrinter(printer_));
  held_.Release();
  // Written, ended, printing, gone: each wakes the waiter.
  DWORD seen = 0;
  // Changes are collected until deletion is seen, because several can arrive in one wake-up.
  while (!(seen & PRINTER_CHANGE_DELETE_JOB)) {
    ASSERT_EQ(WaitForSingleObject(change, 10000), DWORD{WAIT_OBJECT_0});
    ASSERT_TRUE(FindNextPrinterChangeNotification(change, &changed, nullptr, nullptr));
    seen |= changed;
  }
  // ADD_JOB is absent since it was taken before this loop.
  EXPECT_EQ(seen, DWORD{PRINTER_CHANGE_WRITE_JOB | PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_DELETE_JOB});
  EXPECT_EQ(StatusOf(job), DWORD{JOB_STATUS_DELETED});

  EXPECT_TRUE(FindClosePrinterChangeNotification(change));
  // After closing, the handle is no longer valid, so waiting on it fails.
  EXPECT_EQ(WaitForSingleObject(change, 0), DWORD{WAIT_FAILED});
}

}  // namespace
}  // namespace spooler_test
