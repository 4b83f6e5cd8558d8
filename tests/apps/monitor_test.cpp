// The status monitor: the messages of each printer-error code, the jobs it
// follows on a printer that several machines share, and its poll, error
// window and Cancel Print driven as a user would.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/common/install.h"
#include "apps/monitor/monitor_dialog.h"
#include "apps/monitor/print_job.h"
#include "apps/monitor/resource.h"
#include "apps/monitor/status_string.h"
#include "t65/automation.h"
#include "t65/spooler.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::test {
namespace {

namespace ui = t65::automation;

// No resource library: every text is the program's own.
CLocalize& OwnTexts() {
  static CLocalize texts(nullptr, 0);
  return texts;
}

TEST(MonitorMessages, CodesGiveTheirTextsAndHelpTopic) {
  struct Case {
    const char16_t* status;
    UINT title, helpMap;
    const char16_t* titleText;
    const char16_t* actionStart;
  } cases[] = {
      {u"6", 1, 202, u"Cover Open", u"Close cover"},
      {u"43", 43, 233, u"Ribbon Out", u"Install a new Print Ribbon"},
      {u"4", 0, 200, u"General Error", u"Press retry"},
      {u"99", 0, 200, u"General Error", u"Press retry"},
      // The titles of 130..135 are one row apart; they and 51 have no text
      // of the program's own.
      {u"135", 130, 300, u"", u""},
      {u"130", 131, 301, u"", u""},
      {u"51", 51, 238, u"", u""},
  };
  for (const Case& c : cases) {
    CStatusString status(c.status);
    LONG code = 0;
    ASSERT_TRUE(status.ParseCode(code));
    UINT title = 0, description = 0, action = 0, map = 0;
    status.LookupMessage(code, title, description, action, map);
    EXPECT_EQ(title, c.title) << code;
    EXPECT_EQ(description, c.title + 200) << code;
    EXPECT_EQ(action, c.title + 400) << code;
    EXPECT_EQ(map, c.helpMap) << code;
    CString titleText, descriptionText, actionText, helpMap;
    ASSERT_TRUE(status.MessageTexts(OwnTexts(), titleText, descriptionText, actionText, helpMap, code));
    EXPECT_EQ(titleText, c.titleText) << code;
    EXPECT_EQ(actionText.Left(lstrlenW(c.actionStart)), c.actionStart) << code;
    EXPECT_EQ(helpMap.str(), std::u16string(CString(std::to_string(c.helpMap).c_str()).str())) << code;
  }
}

TEST(MonitorMessages, OnlyNumbersOtherThanOneAreErrors) {
  struct Case {
    const char16_t* text;
    bool error, password;
  } cases[] = {
      {u"1", false, false}, {u"43", true, false},    {u"100", true, true},
      {u"", false, false},  {u"busy", false, false}, {u"43 ", true, false},
  };
  for (const Case& c : cases) {
    CStatusString status(c.text);
    EXPECT_EQ(status.IsError(), c.error) << CStringA(c.text).GetString();
    EXPECT_EQ(status.IsPasswordRequest(), c.password) << CStringA(c.text).GetString();
  }
  CString title, description, action, map;
  LONG code = 0;
  EXPECT_FALSE(CStatusString(u"busy").MessageTexts(OwnTexts(), title, description, action, map, code));
}

// A printer shared by two machines: a job that came from the front desk's
// machine is queued first (the service that took it reported that machine),
// then one of this machine's. Both are held, so that they stay queued.
class SharedPrinter : public ::testing::Test {
 protected:
  static constexpr char16_t kPrinter[] = u"Shared Card Printer";

  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    spooler::ServiceOptions frontDesk;
    frontDesk.machineName = u"FRONT-DESK";
    Restart(frontDesk);
    std::string step;
    ASSERT_TRUE(client::InstallPrinter(kPrinter, client::kDefaultPort, step)) << step << ": " << GetLastError();
    theirs_ = Submit(u"front desk's card");
    // The printer's answers come from the test.
    spooler::ServiceOptions here;
    here.queryPort = [this](const std::u16string&, const std::u16string&, const std::u16string& valueName,
                            std::vector<BYTE>& value) -> DWORD {
      std::lock_guard guard(answersLock_);
      auto answer = answers_.find(valueName);
      if (answer == answers_.end()) return ERROR_INVALID_PARAMETER;
      value.assign(answer->second.begin(), answer->second.end());
      value.push_back(0);
      return ERROR_SUCCESS;
    };
    Restart(std::move(here));
    ours_ = Submit(u"our card");
    ASSERT_NE(theirs_, 0u);
    ASSERT_NE(ours_, 0u);
  }
  void TearDown() override { service_.reset(); }

  void Restart(spooler::ServiceOptions options) {
    service_.reset();
    service_ = std::make_unique<spooler::EmbeddedService>(dir_.Path(), std::move(options));
    ASSERT_TRUE(service_->Ok()) << service_->Error();
  }

  static DWORD Submit(const char16_t* document) {
    std::u16string name = kPrinter, doc = document;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return 0;
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    SetJobW(printer, job, 0, nullptr, JOB_CONTROL_PAUSE);
    BYTE bytes[] = {0x1B, 0x00, 0x02, 'N', 'r'};
    DWORD written = 0;
    WritePrinter(printer, bytes, sizeof bytes, &written);
    EndDocPrinter(printer);
    ClosePrinter(printer);
    return job;
  }

  // The ids of every job in the queue.
  static std::vector<DWORD> Queue() {
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    std::vector<DWORD> ids;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return ids;
    DWORD needed = 0, count = 0;
    EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (needed && EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count))
      for (DWORD i = 0; i < count; ++i) ids.push_back(reinterpret_cast<const JOB_INFO_1W*>(buffer.data())[i].JobId);
    ClosePrinter(printer);
    return ids;
  }

  // What the printer answers for a value from now on.
  void Answer(const char16_t* valueName, const char* text) {
    std::lock_guard guard(answersLock_);
    answers_[valueName] = text;
  }

  TempDir dir_;
  std::unique_ptr<spooler::EmbeddedService> service_;
  DWORD theirs_ = 0, ours_ = 0;
  std::mutex answersLock_;
  std::map<std::u16string, std::string> answers_;
};

TEST_F(SharedPrinter, OnlyThisMachinesJobsAreFollowedAndCancelled) {
  ASSERT_EQ(Queue(), (std::vector<DWORD>{theirs_, ours_}));
  CPrintJob jobs(kPrinter);
  std::vector<DWORD> own;
  bool printing = true;
  jobs.ListOwnJobs(own, printing);
  EXPECT_EQ(own, std::vector<DWORD>{ours_});
  EXPECT_FALSE(printing) << "the front desk's job is at the head of the queue";

  // An error while another machine's job prints is not ours to show.
  Answer(u"PrinterError", "43");
  CPrinter printer(kPrinter);
  CVltoMonDlg monitor(&printer, OwnTexts());
  EXPECT_EQ(monitor.PollOnce(), 1);

  ASSERT_TRUE(jobs.CancelFirstOwnJob());
  EXPECT_EQ(Queue(), std::vector<DWORD>{theirs_});
  jobs.ListOwnJobs(own, printing);
  EXPECT_TRUE(own.empty());
  EXPECT_FALSE(jobs.CancelFirstOwnJob());
  EXPECT_EQ(monitor.PollOnce(), 0) << "no job of this machine is left";
  EXPECT_EQ(Queue(), std::vector<DWORD>{theirs_});
}

// Runs the monitor's polls on a thread of its own, as the program's one
// thread does, while this thread acts as the user.
class MonitorAtWork : public SharedPrinter {
 protected:
  void SetUp() override {
    SharedPrinter::SetUp();
    if (HasFatalFailure()) return;
    // The front desk's job leaves: this machine's job prints.
    ASSERT_TRUE(CPrintJob(kPrinter).CancelJob(theirs_));
    ASSERT_EQ(Queue(), std::vector<DWORD>{ours_});
    Answer(u"DeviceError", "24");
  }
};

TEST_F(MonitorAtWork, ErrorShowsOnceAndItsWindowClosesWhenTheErrorGoes) {
  Answer(u"PrinterError", "43");
  CPrinter printer(kPrinter);
  CVltoMonDlg monitor(&printer, OwnTexts());
  int polled = -1;
  std::thread poll([&] { polled = monitor.PollOnce(); });
  HWND window = ui::WaitForWindow(kPrinter);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ui::Text(window, IDC_ERROR_TITLE), u"Ribbon Out");
  EXPECT_EQ(ui::Text(window, IDC_ERROR_DESCRIPTION), u"The Print Ribbon Cartridge installed in the printer is empty.");
  EXPECT_EQ(ui::Text(window, IDC_ERROR_ACTION).substr(0, 26), u"Install a new Print Ribbon");
  EXPECT_EQ(ui::Text(window, IDC_DEVICE_ERROR), u"Printer error number: 24");
  // The window looks again every 2 seconds.
  Answer(u"PrinterError", "1");
  EXPECT_TRUE(ui::WaitUntilGone(window, 6000));
  poll.join();
  EXPECT_EQ(polled, 1);

  // The same error again after a "no error" shows again; an error closed
  // with OK is not shown again while it stays.
  EXPECT_EQ(monitor.PollOnce(), 1);
  Answer(u"PrinterError", "43");
  poll = std::thread([&] { polled = monitor.PollOnce(); });
  window = ui::WaitForWindow(kPrinter);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(ui::Click(window, IDOK));
  poll.join();
  EXPECT_EQ(monitor.PollOnce(), 1);
  EXPECT_EQ(Queue(), std::vector<DWORD>{ours_});
}

TEST_F(MonitorAtWork, CancelPrintDeletesThisMachinesJob) {
  Answer(u"PrinterError", "21");
  CPrinter printer(kPrinter);
  CVltoMonDlg monitor(&printer, OwnTexts());
  std::thread poll([&] { monitor.PollOnce(); });
  HWND window = ui::WaitForWindow(kPrinter);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ui::Text(window, IDC_ERROR_TITLE), u"Card Jam");
  EXPECT_TRUE(ui::Click(window, IDCANCEL));
  poll.join();
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(monitor.PollOnce(), 0);
}

TEST_F(MonitorAtWork, PasswordRequestHandsAtMostThirtyTwoBytesToThePrinterAndLeavesNoneBehind) {
  Answer(u"PrinterError", "100");
  CPrinter printer(kPrinter);
  CVltoMonDlg monitor(&printer, OwnTexts());
  std::thread poll([&] { monitor.PollOnce(); });
  HWND window = ui::WaitForWindow(kPrinter);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ui::Inspect(window).controls.size(), 4u);
  EXPECT_TRUE(ui::Type(window, IDC_PASSWORD, std::u16string(40, u'k')));
  EXPECT_EQ(ui::Text(window, IDC_PASSWORD).size(), 32u) << "at most 32 characters are taken";
  // The printer side takes the value as soon as it is there.
  std::string taken;
  std::thread printerSide([&] {
    CPrinter side(kPrinter);
    WaitFor([&] {
      LPCSTR text = side.QueryPrinterText(u"Password", TRUE, FALSE);
      if (text) taken = text;
      return text != nullptr;
    });
    // Nobody else reads it.
    EXPECT_EQ(CPrinter(kPrinter).QueryPrinterText(u"Password", FALSE, FALSE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    side.SetPrinterBlob(u"Password", nullptr, 0);
    Answer(u"PrinterError", "1");
  });
  EXPECT_TRUE(ui::Click(window, IDOK));
  poll.join();
  printerSide.join();
  EXPECT_EQ(taken, std::string(32, 'k'));
  EXPECT_EQ(CPrinter(kPrinter).QueryPrinterText(u"Password", TRUE, FALSE), nullptr);
}

}  // namespace
}  // namespace t65::test
