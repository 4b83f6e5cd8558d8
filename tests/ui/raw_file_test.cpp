// The raw file sender: a command file of the driver directory sent as one raw
// job, the errors it shows, and Cancel in the progress window aborting the job.
#include "ui/pages/raw_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "t65/automation.h"
#include "tests/ui/ui_fixture.h"
#include "ui/resources/ids.h"

namespace t65::ui {
namespace {

// Added to the spooler and opened for use in SetUp. Every test sends its files to this printer.
constexpr char16_t kPrinter[] = u"Card Printer";

class RawFileTest : public test::UiFixture {
 protected:
  // The base fixture is set up first. The spooler service then starts with a sink that keeps each
  // job's bytes and a hook run on each write. The log is cleared last, so ErrorBoxes sees only
  // this test's boxes.
  void SetUp() override {
    UiFixture::SetUp();
    spooler::ServiceOptions options;
    options.jobSink = kept_.Sink();
    // Each write blocks here, for at most 20 seconds, while holdWrites_ is true. This stalls a job
    // mid-send until Hold(false) wakes it.
    options.jobWritten = [this](size_t) {
      std::unique_lock lock(lock_);
      changed_.wait_for(lock, std::chrono::seconds(20), [&] { return !holdWrites_; });
    };
    StartService(std::move(options));
    AddPrinter(kPrinter);
    PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &use));
    automation::ClearLog();
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    UiFixture::TearDown();
  }

  void WriteFile(const std::string& name, const std::vector<BYTE>& bytes) {
    std::ofstream(drivers_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Counts the printer's queued jobs at level 1, positions 0 through 0xFFFFFFFF, taking only the
  // returned count.
  DWORD QueuedJobs() {
    DWORD needed = 0, returned = 0;
    EnumJobsW(printer_, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &returned);
    return returned;
  }
  // The texts of the error boxes shown, in order.
  std::vector<std::u16string> ErrorBoxes() {
    std::vector<std::u16string> texts;
    for (const automation::LogEntry& e : automation::Log())
      if (e.kind == automation::LogEntry::MessageBoxAnswered) {
        // Every error box must be both system modal and marked with the error icon.
        EXPECT_EQ(e.flags & (MB_SYSTEMMODAL | MB_ICONERROR), static_cast<UINT>(MB_SYSTEMMODAL | MB_ICONERROR));
        for (const automation::ControlInfo& c : e.window.controls)
          if (c.className == u"Static" && !c.text.empty()) texts.push_back(c.text);
      }
    return texts;
  }
  // Changes the flag under the lock, then wakes every waiting write so it checks holdWrites_
  // again.
  void Hold(bool hold) {
    std::lock_guard guard(lock_);
    holdWrites_ = hold;
    changed_.notify_all();
  }

  spooler::KeptJobs kept_;
  HANDLE printer_ = nullptr;
  std::mutex lock_;
  std::condition_variable changed_;
  bool holdWrites_ = false;
};

TEST_F(RawFileTest, SendsTheFileAsOneRawJob) {
  std::vector<BYTE> bytes(1234);
  // The bytes i*7 wrap modulo 256, giving a non-repeating pattern over 1234 bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
  WriteFile("T65Tst.prn", bytes);
  WriteFile("Empty.prn", {});
  // The string resource names a file of the driver directory. The job must carry T65Tst.prn's
  // bytes unchanged.
  ASSERT_TRUE(SendFileRaw(printer_, MAKEINTRESOURCEW(IDS_TEST_PRINT_YMCKO), nullptr, TRUE));
  EXPECT_EQ(kept_.Next(std::chrono::seconds(20)), bytes);
  // An empty file is a job without data, and no error.
  ASSERT_TRUE(SendFileRaw(printer_, u"Empty.prn", nullptr, FALSE));
  EXPECT_EQ(kept_.Next(std::chrono::seconds(20)), std::vector<BYTE>{});
  EXPECT_TRUE(ErrorBoxes().empty());
  // The progress window's file field must show the full Windows path of the file sent. The last
  // matching log entry decides.
  bool progressShown = false;
  for (const automation::LogEntry& e : automation::Log())
    if (e.kind == automation::LogEntry::Shown && e.window.caption == u"Print Progress")
      for (const automation::ControlInfo& c : e.window.controls)
        if (c.id == IDC_PROGRESS_FILE) progressShown = c.text == ToWindowsPath(drivers_ + "/T65Tst.prn");
  EXPECT_TRUE(progressShown);
}

// A missing file and two names that yield a path error each show exactly one box. Nothing reaches
// the sink and no job stays queued.
TEST_F(RawFileTest, FailuresAreShownOnceAndStartNoJob) {
  EXPECT_FALSE(SendFileRaw(printer_, u"T65Tst.prn", nullptr, TRUE));
  EXPECT_FALSE(SendFileRaw(printer_, u"A name of thirty characters.pr", nullptr, FALSE));
  EXPECT_FALSE(SendFileRaw(printer_, MAKEINTRESOURCEW(1), nullptr, FALSE));
  EXPECT_EQ(ErrorBoxes(), (std::vector<std::u16string>{u"The System Cannot Find the File Specified",
                                                       u"The System Cannot Find the Path Specified",
                                                       u"The System Cannot Find the Path Specified"}));
  EXPECT_EQ(kept_.Written(), 0u);
  EXPECT_EQ(QueuedJobs(), 0u);
}

TEST_F(RawFileTest, CancelAbortsTheJob) {
  std::vector<BYTE> bytes(200000, 0x5A);
  WriteFile("T65Ts2.prn", bytes);
  // The first block waits until the progress window is found and Cancel is
  // on its way; the window takes it between two blocks.
  Hold(true);
  // Plays the user: waits up to 20 seconds for the progress window, releases the held write, then
  // presses Cancel.
  std::thread user([&] {
    HWND progress = automation::WaitForWindow(u"Print Progress", 20000);
    Hold(false);
    EXPECT_TRUE(progress && automation::Click(progress, IDCANCEL));
  });
  BOOL sent = SendFileRaw(printer_, MAKEINTRESOURCEW(IDS_TEST_PRINT_YMCKOK), nullptr, TRUE);
  // Released again in case the user thread never found the window, so no write stays blocked
  // before join.
  Hold(false);
  user.join();
  EXPECT_FALSE(sent);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::u16string>{u"The Operation Was Cancelled by the User"});
  // Fewer bytes than the file reached the sink, so the job stopped part way.
  EXPECT_LT(kept_.Written(), bytes.size());
  EXPECT_EQ(QueuedJobs(), 0u);
  // The next job is the first the printer gets: the cancelled one never came.
  WriteFile("Next.prn", {1, 2, 3});
  ASSERT_TRUE(SendFileRaw(printer_, u"Next.prn", nullptr, FALSE));
  EXPECT_EQ(kept_.Next(std::chrono::seconds(20)), (std::vector<BYTE>{1, 2, 3}));
}

}  // namespace
}  // namespace t65::ui
