// Jobs through the monitor's WritePort over a scripted printer, with the test
// in the place of the spooler's job thread: every byte reaches the port once
// and in order, other traffic goes only at quiet points, and the job waits
// while the printer reports an error.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

#include "card_streams.h"
#include "fake_port.h"
#include "monitor_fixture.h"
#include "t65/spooler.h"
#include "tests/support/temp_dir.h"
#include "win/winspool.h"

namespace langmon_test {
namespace {

using namespace std::chrono_literals;
using t65::test::Bytes;

constexpr const char16_t* kPrinter = u"Card Printer";

// The printer's side of the port split into the job's bytes and the
// commands that went between them, with the job offset each went at. Commands
// before the job's first byte found the printer in no job and are left out.
struct PortTraffic {
  Bytes job;
  std::vector<std::pair<size_t, std::string>> between;
};

PortTraffic Split(const std::string& written) {
  static const std::string kCommands[] = {Cmd("Nr"), Cmd("NV")};
  PortTraffic t;
  for (size_t i = 0; i < written.size();) {
    bool command = false;
    for (const std::string& c : kCommands) {
      if (written.compare(i, c.size(), c) == 0) {
        if (!t.job.empty()) t.between.emplace_back(t.job.size(), c.substr(3));
        i += c.size();
        command = true;
        break;
      }
    }
    if (command) continue;
    t.job.push_back(static_cast<BYTE>(written[i++]));
  }
  return t;
}

// How a document went through the port.
struct JobRun {
  BOOL started = FALSE;
  BOOL ended = FALSE;
  int failedWrites = 0;
  int emptyWrites = 0;
  bool complete = false;
};

class JobTrackingTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    t65::spooler::SetClientStateDirectory(dir_.Path(), false);
    service_ = std::make_unique<t65::spooler::EmbeddedService>(dir_.Path(), t65::spooler::ServiceOptions{});
    ASSERT_TRUE(service_->Ok()) << service_->Error();
    std::u16string driver = t65::FromUtf8(T65_EMPTY_DRIVER);
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = W(u"Card Driver");
    info.pDriverPath = info.pDataFile = info.pConfigFile = driver.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = W(kPrinter);
    printer.pPortName = W(u"FILE:card.prn");
    printer.pDriverName = W(u"Card Driver");
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(printer_, nullptr) << GetLastError();

    table_ = library_.Table();
    ASSERT_NE(table_, nullptr);
    ASSERT_TRUE(
        table_->pfnOpenPortEx(library_.Handle(), fake_.Handle(), W(u"USB001"), W(kPrinter), &port_, fake_.Table()));
    Status(0);
    fake_.Answer(Cmd("NV"), "Ver:1.10,");
  }
  void TearDown() override {
    if (port_) {
      EXPECT_TRUE(table_->pfnClosePort(port_));
    }
    if (printer_) ClosePrinter(printer_);
    service_.reset();
    t65::spooler::SetClientStateDirectory({}, true);
  }

  // The printer's status answer: its error number, busy flag and print state.
  void Status(int error, int busy = 0, int print = 0) {
    fake_.Answer(Cmd("Nr"),
                 "ERR:" + std::to_string(busy) + "," + std::to_string(error) + ",0," + std::to_string(print) + ",0,5,");
  }

  std::string Data(const char16_t* name) {
    char text[64] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer_, W(name), &type, reinterpret_cast<LPBYTE>(text), sizeof text - 1, &needed) !=
        ERROR_SUCCESS)
      return "(none)";
    return text;
  }

  // Feeds the stream in `chunk`-byte buffers as the spooler's job thread
  // does: the same bytes again until taken, a failed write tried again.
  // Each WritePort call is shown to `step` first with the bytes taken so
  // far. Bounded in calls.
  JobRun Print(const Bytes& stream, size_t chunk, const std::function<void(size_t taken)>& step = {}) {
    JobRun run;
    DOC_INFO_1W doc{W(u"card"), nullptr, W(u"RAW")};
    run.started = table_->pfnStartDocPort(port_, W(kPrinter), 1, 1, reinterpret_cast<LPBYTE>(&doc));
    if (!run.started) return run;
    size_t offset = 0;
    for (int call = 0; offset < stream.size() && call < 200000; ++call) {
      if (step) step(offset);
      DWORD n = static_cast<DWORD>(std::min(chunk, stream.size() - offset)), written = 0;
      if (!table_->pfnWritePort(port_, const_cast<BYTE*>(stream.data() + offset), n, &written)) {
        ++run.failedWrites;
        continue;
      }
      if (written == 0) ++run.emptyWrites;
      offset += written;
    }
    run.complete = offset == stream.size();
    run.ended = table_->pfnEndDocPort(port_);
    return run;
  }

  FastClock clock_;
  t65::test::TempDir dir_;
  std::unique_ptr<t65::spooler::EmbeddedService> service_;
  HANDLE printer_ = nullptr;
  MonitorLibrary library_;
  LPMONITOR2 table_ = nullptr;
  FakePrinter fake_;
  HANDLE port_ = nullptr;
};

TEST_F(JobTrackingTest, ErrorBetweenPanelsHoldsTheJobUntilItClears) {
  const CardStream s = Cards(2);
  Status(24);  // ribbon out: printer-error code 43
  std::atomic<size_t> heldAt{0};
  std::atomic<int> callsAtHold{0};
  auto job = std::async(std::launch::async, [&] {
    return Print(s.bytes, 4096, [&](size_t taken) {
      if (taken == heldAt) {
        ++callsAtHold;
      } else {
        heldAt = taken;
        callsAtHold = 0;
      }
    });
  });
  // Held: the same bytes presented again and again with nothing taken.
  for (int wait = 0; wait < 3000 && callsAtHold < 4; ++wait) ::usleep(10000);
  ASSERT_GE(callsAtHold.load(), 4);
  PortTraffic held = Split(fake_.Written());
  EXPECT_EQ(held.job.size(), s.firstHold);  // the card stopped after its second panel
  EXPECT_EQ(Data(u"PrinterError"), "43");
  // A query goes at the hold.
  Answer version = QueryPort(table_, port_, u"VersionInfo");
  EXPECT_TRUE(version.ok) << version.error;
  EXPECT_EQ(version.text, "Firmware=1.10;");

  Status(0);
  JobRun run = job.get();
  EXPECT_TRUE(run.complete);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.failedWrites, 0);
  PortTraffic t = Split(fake_.Written());
  EXPECT_TRUE(t.job == s.bytes);
  bool queried = false;
  for (const auto& [at, command] : t.between) {
    EXPECT_TRUE(s.quiet.count(at)) << command << " at " << at;
    queried |= command == "NV" && at == s.firstHold;
  }
  EXPECT_TRUE(queried);
  EXPECT_EQ(Data(u"PrinterError"), "1");  // set back at the end of the job
}

TEST_F(JobTrackingTest, PrinterThatVanishesMidJobGetsTheRestOnceItIsBack) {
  const CardStream s = Cards(2);
  {
    std::lock_guard guard(fake_.lock);
    fake_.writeLimit = 300;    // partial writes
    fake_.writeBudget = 2500;  // gone inside the first panel
  }
  int callsWhileGone = 0;
  JobRun run = Print(s.bytes, 65536, [&](size_t) {
    std::lock_guard guard(fake_.lock);
    if (fake_.writeBudget == 0 && ++callsWhileGone == 3) fake_.writeBudget = -1;
  });
  EXPECT_TRUE(run.complete);
  EXPECT_TRUE(run.ended);
  EXPECT_GE(run.failedWrites, 2);
  PortTraffic t = Split(fake_.Written());
  EXPECT_TRUE(t.job == s.bytes);
  for (const auto& [at, command] : t.between) EXPECT_TRUE(s.quiet.count(at)) << command << " at " << at;
}

TEST_F(JobTrackingTest, QueriesDuringAJobLandOnlyAtQuietPoints) {
  const CardStream s = Cards(3);
  std::atomic<bool> done{false};
  auto queries = std::async(std::launch::async, [&] {
    int answered = 0;
    while (!done) answered += QueryPort(table_, port_, u"VersionInfo").ok;
    return answered;
  });
  JobRun run = Print(s.bytes, 1000);
  done = true;
  queries.get();
  EXPECT_TRUE(run.complete);
  EXPECT_TRUE(run.ended);
  PortTraffic t = Split(fake_.Written());
  EXPECT_TRUE(t.job == s.bytes);
  for (const auto& [at, command] : t.between) EXPECT_TRUE(s.quiet.count(at)) << command << " at " << at;
}

// A damaged block inside the job and a block that runs past the job's end:
// every byte still reaches the port, the last ones when the job ends.
TEST_F(JobTrackingTest, DamagedBlocksGoWholeThroughTheMonitor) {
  using t65::test::Block;
  using t65::test::Str;
  const Bytes header = t65::test::Cmd("C") + Str("0,0,0,0;");
  const CardStream good = Cards(1);
  const Bytes stream = good.bytes + Block(header + Bytes(3000, 0x11) + t65::test::Cmd("c")) + good.bytes +
                       Bytes{0x1B, '_', '0', '0', 0x00, 0x10, 0, 0} + header + Bytes{0x8F, 0} + Bytes(300, 0x33);
  JobRun run = Print(stream, 1500);
  EXPECT_TRUE(run.complete);
  EXPECT_TRUE(run.ended);
  PortTraffic t = Split(fake_.Written());
  EXPECT_TRUE(t.job == stream);
  // The monitor is quiet again for the next job.
  EXPECT_TRUE(QueryPort(table_, port_, u"VersionInfo").ok);
}

TEST_F(JobTrackingTest, EndOfJobWaitsWhileThePrinterPrints) {
  const CardStream s = Cards(1);
  Status(0, 0, 1);  // printing
  auto job = std::async(std::launch::async, [&] { return Print(s.bytes, 65536); });
  EXPECT_EQ(job.wait_for(1s), std::future_status::timeout);
  Status(0, 0, 0);
  JobRun run = job.get();
  EXPECT_TRUE(run.ended);
  std::vector<std::string> calls = fake_.Calls();
  EXPECT_EQ(calls.back(), "EndDocPort");
}

}  // namespace
}  // namespace langmon_test
