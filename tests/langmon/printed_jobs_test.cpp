// The spooler service printing through the language monitor to the printer
// emulator: jobs wait while the printer reports an error and go on when it
// clears, a job deleted in the middle of a card is cancelled on the printer,
// queued jobs outlive a restart of the service, a job goes on where the
// printer left it after the port was lost or the service killed, and the
// monitor's value names answer through GetPrinterDataW in this process and in
// another.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "card_streams.h"
#include "monitor_fixture.h"
#include "socket_server.h"
#include "t65/spooler.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "value_names.h"
#include "win/winspool.h"

namespace langmon_test {
namespace {

using namespace std::chrono_literals;

constexpr const char16_t* kPrinter = u"Card Printer";

const std::multiset<std::string> kFourCards{"1001", "1002", "1003", "1004"};

using t65::test::WaitFor;

class PrintedJobsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    std::filesystem::create_directories(dir_.Path() + "/ports");
    StartEmulator();
    StartService();
    std::u16string driver = t65::FromUtf8(T65_EMPTY_DRIVER);
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = W(u"Card Driver");
    info.pDriverPath = info.pDataFile = info.pConfigFile = driver.data();
    info.pMonitorName = W(u"T65NTL");  // found beside the driver
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = W(kPrinter);
    printer.pPortName = W(u"T65EMU:");
    printer.pDriverName = W(u"Card Driver");
    printer.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    service_.reset();
    if (pid_t pid = ServicePid(); program_ && pid > 0 && ::kill(pid, SIGTERM) == 0) {
      EXPECT_TRUE(ServiceGone());
    }
    t65::spooler::SetClientStateDirectory({}, true);
    server_.reset();
  }

  void StartEmulator() {
    server_ = std::make_unique<t65emu::SocketServer>(emulator_, dir_.Path() + "/ports/t65emu.sock");
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
  }
  virtual void StartService() {
    t65::spooler::SetClientStateDirectory(dir_.Path(), false);
    service_ = std::make_unique<t65::spooler::EmbeddedService>(dir_.Path(), t65::spooler::ServiceOptions{});
    ASSERT_TRUE(service_->Ok()) << service_->Error();
  }
  // The service as a program of its own (started by the first call that
  // finds none) writes its process id into the lock it holds.
  pid_t ServicePid() const { return t65::test::ProcessIdIn(dir_.Path() + "/spoold.lock"); }
  bool ServiceGone() const {
    return WaitFor([&] { return !t65::test::Locked(dir_.Path() + "/spoold.lock"); });
  }
  // How the job left the queue, or 0.
  DWORD Ended(DWORD job) {
    std::vector<BYTE> buffer(4096);
    DWORD needed = 0;
    if (!GetJobW(printer_, job, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) return 0;
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    return info->Position == 0 ? info->Status : 0;
  }
  // The numbers of the cards the printers printed, from their tracks.
  static std::multiset<std::string> Numbers(std::initializer_list<const t65emu::Printer*> printers, size_t skip = 0) {
    std::multiset<std::string> numbers;
    for (const auto* printer : printers) {
      const auto cards = printer->Cards();
      for (size_t i = skip; i < cards.size(); ++i) {
        const auto& track = cards[i].tracks;
        const std::string text = track.empty() ? "" : std::string(track[0].data.begin(), track[0].data.end());
        const size_t at = text.find("100");
        numbers.insert(at == std::string::npos ? "unreadable" : text.substr(at, 4));
      }
    }
    return numbers;
  }

  DWORD Print(const t65::test::Bytes& bytes) {
    DOC_INFO_1W doc{W(u"card"), nullptr, W(u"RAW")};
    DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    bool ok = job &&
              WritePrinter(printer_, const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) &&
              written == bytes.size();
    return EndDocPrinter(printer_) && ok ? job : 0;
  }
  // The number of jobs in the queue; a large number when it cannot be read.
  DWORD Jobs() {
    DWORD needed = 0, returned = 0;
    if (EnumJobsW(printer_, 0, 100, 1, nullptr, 0, &needed, &returned)) return returned;
    std::vector<BYTE> buffer(needed);
    return EnumJobsW(printer_, 0, 100, 1, buffer.data(), needed, &needed, &returned) ? returned : 100;
  }
  // Only the status poll of a job publishes "DeviceError" (it is no query).
  bool HeldWithError(const char* deviceError) { return Data(u"DeviceError") == deviceError; }
  // GetPrinterDataW as the user interface and the status monitor read.
  DWORD Read(const char16_t* name, std::string& text) {
    std::vector<BYTE> buffer(65536);
    DWORD type = 0, needed = 0;
    DWORD error = GetPrinterDataW(printer_, W(name), &type, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
    text = error == ERROR_SUCCESS ? std::string(reinterpret_cast<const char*>(buffer.data())) : std::string();
    return error;
  }
  std::string Data(const char16_t* name) {
    std::string text;
    return Read(name, text) == ERROR_SUCCESS ? text : "(none)";
  }
  void ExpectNoPrinterFaults() {
    for (const auto& fault : emulator_.Errors()) ADD_FAILURE() << "printer: @" << fault.offset << " " << fault.message;
  }

  FastClock clock_;
  t65::test::TempDir dir_;
  t65emu::Printer emulator_;
  std::unique_ptr<t65emu::SocketServer> server_;
  std::unique_ptr<t65::spooler::EmbeddedService> service_;
  bool program_ = false;  // the service runs as a program of its own
  HANDLE printer_ = nullptr;
};

TEST_F(PrintedJobsTest, JobsWaitWhileThePrinterReportsAnErrorAndGoOnWhenItClears) {
  ASSERT_EQ(emulator_.Raise("ribbon-out"), "");  // error number 24
  ASSERT_NE(Print(Cards(2).bytes), 0u) << GetLastError();
  // The poll at the hold publishes the error; the card is not finished.
  ASSERT_TRUE(WaitFor([&] { return HeldWithError("24"); }));
  EXPECT_EQ(Data(u"PrinterError"), "43");
  EXPECT_EQ(Jobs(), 1u);
  // A query reaches the printer between the held job's blocks.
  std::string version;
  EXPECT_EQ(Read(u"VersionInfo", version), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(version, "Firmware=1.10;");
  EXPECT_TRUE(emulator_.Cards().empty());

  emulator_.Clear();
  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
  EXPECT_TRUE(emulator_.WaitForCards(2, 30s));
  EXPECT_EQ(emulator_.Cards().size(), 2u);
  EXPECT_EQ(Data(u"PrinterError"), "1");  // set back when the job ended
  ExpectNoPrinterFaults();
}

// The printer works on its cards while the monitor sends the next ones; an
// error raised between two cards holds the rest of the job until it clears.
TEST_F(PrintedJobsTest, ErrorRaisedWhileAJobPrintsHoldsItsRest) {
  emulator_.Update([](t65emu::PrinterState& st) { st.slowMs = 50; });
  ASSERT_NE(Print(Cards(4).bytes), 0u) << GetLastError();
  ASSERT_TRUE(emulator_.WaitForCards(1, 30s));
  ASSERT_EQ(emulator_.Raise("card-jam"), "");  // error number 15
  ASSERT_TRUE(WaitFor([&] { return HeldWithError("15"); }));
  EXPECT_EQ(Jobs(), 1u);
  const size_t printed = emulator_.Cards().size();
  EXPECT_LT(printed, 4u);
  emulator_.Clear();
  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
  EXPECT_TRUE(emulator_.WaitForCards(4, 30s));
  EXPECT_EQ(emulator_.Cards().size(), 4u);
  ExpectNoPrinterFaults();
}

TEST_F(PrintedJobsTest, JobDeletedInTheMiddleOfACardIsCancelledOnThePrinter) {
  ASSERT_EQ(emulator_.Raise("ribbon-out"), "");
  DWORD job = Print(Cards(1).bytes);
  ASSERT_NE(job, 0u) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return HeldWithError("24"); }));
  ASSERT_TRUE(SetJobW(printer_, job, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));

  // The half card was dropped: the next job prints alone and whole.
  emulator_.Clear();
  ASSERT_NE(Print(Cards(1).bytes), 0u) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
  EXPECT_TRUE(emulator_.WaitForCards(1, 30s));
  EXPECT_EQ(emulator_.Cards().size(), 1u);
  ExpectNoPrinterFaults();
}

TEST_F(PrintedJobsTest, QueuedJobsPrintOnceAfterARestartOfTheService) {
  server_.reset();  // the printer is off: the jobs wait in the queue
  ASSERT_NE(Print(Cards(1).bytes), 0u) << GetLastError();
  ASSERT_NE(Print(Cards(2).bytes), 0u) << GetLastError();
  ClosePrinter(printer_);
  printer_ = nullptr;
  service_.reset();

  StartEmulator();
  StartService();
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  ASSERT_TRUE(OpenPrinterW(W(kPrinter), &printer_, &defaults)) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
  EXPECT_TRUE(emulator_.WaitForCards(3, 30s));
  EXPECT_EQ(emulator_.Cards().size(), 3u);
  ExpectNoPrinterFaults();
}

TEST_F(PrintedJobsTest, CancelledJobEndsDeletedAndAPrintedOneEndsPrinted) {
  ASSERT_EQ(emulator_.Raise("ribbon-out"), "");
  DWORD cancelled = Print(Cards(1).bytes);
  ASSERT_NE(cancelled, 0u) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return HeldWithError("24"); }));
  ASSERT_TRUE(SetJobW(printer_, cancelled, 0, nullptr, JOB_CONTROL_DELETE)) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
  EXPECT_EQ(Ended(cancelled), DWORD(JOB_STATUS_DELETED));

  emulator_.Clear();
  DWORD printed = Print(Cards(2).bytes);
  ASSERT_NE(printed, 0u) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
  EXPECT_EQ(Ended(printed), DWORD(JOB_STATUS_PRINTED));
  EXPECT_EQ(emulator_.Cards().size(), 2u);
}

// All bytes went out, then the printer stopped answering: nobody can say the
// cards came out.
TEST_F(PrintedJobsTest, JobWhosePrinterNeverReportedItDoneEndsUnconfirmed) {
  emulator_.Update([](t65emu::PrinterState& st) { st.deaf = true; });
  DWORD job = Print(Cards(1).bytes);
  ASSERT_NE(job, 0u) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
  EXPECT_EQ(Ended(job), DWORD(JOB_STATUS_COMPLETE));
}

// The printer dies while it prints the second card of a job and another takes
// its place on the port: the port is opened again, the card the dead printer
// lost is given up (it may have come out: nothing can tell) and the rest of
// the job prints; the job is not reported printed.
TEST_F(PrintedJobsTest, PortLostInTheMiddleOfAJobIsOpenedAgainAndTheRestPrints) {
  emulator_.Update([](t65emu::PrinterState& st) { st.slowMs = 100; });
  DWORD job = Print(Cards(4, true).bytes);
  ASSERT_NE(job, 0u) << GetLastError();
  ASSERT_TRUE(WaitFor([&] { return emulator_.Cards().size() == 1 && emulator_.CardsWaiting() > 0; }));
  // The first printer stops where it stands and leaves the port.
  ASSERT_EQ(emulator_.Raise("general"), "");
  server_.reset();
  t65emu::Printer second;
  t65emu::SocketServer server(second, dir_.Path() + "/ports/t65emu.sock");
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;

  ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
  EXPECT_EQ(Ended(job), DWORD(JOB_STATUS_COMPLETE));
  EXPECT_EQ(Numbers({&emulator_, &second}), (std::multiset<std::string>{"1001", "1003", "1004"}));
  for (const auto& fault : second.Errors()) ADD_FAILURE() << "second printer: " << fault.message;
}

// The service is killed at points all through a job of four cards, each time
// the printer goes on with what it has; after the restart the job goes on
// where the printer left it: no card twice, none lost.
class KilledServiceTest : public PrintedJobsTest {
 protected:
  void StartService() override {
    program_ = true;
    t65::spooler::SetClientStateDirectory(dir_.Path(), true);
  }
  void KillService() {
    ClosePrinter(printer_);
    printer_ = nullptr;
    pid_t pid = ServicePid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(ServiceGone());
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    ASSERT_TRUE(OpenPrinterW(W(kPrinter), &printer_, &defaults)) << GetLastError();  // starts it again
  }
};

TEST_F(KilledServiceTest, JobGoesOnWhereThePrinterLeftItAfterAKill) {
  emulator_.Update([](t65emu::PrinterState& st) { st.slowMs = 100; });
  const struct {
    const char* point;
    bool raiseFirst;  // the job holds in the middle of its first card
    std::function<bool(const t65emu::Printer&, size_t)> reached;
  } cases[] = {
      {"in the middle of the first card", true, [](const t65emu::Printer&, size_t) { return true; }},
      {"while the second card prints", false,
       [](const t65emu::Printer& p, size_t before) { return p.Cards().size() == before + 1 && p.CardsWaiting() > 0; }},
      {"as the second card came out", false,
       [](const t65emu::Printer& p, size_t before) { return p.Cards().size() >= before + 2; }},
      {"while the last card prints", false,
       [](const t65emu::Printer& p, size_t before) { return p.Cards().size() == before + 3 && p.CardsWaiting() > 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    const size_t before = emulator_.Cards().size();
    if (c.raiseFirst) {
      ASSERT_EQ(emulator_.Raise("ribbon-out"), "");
    }
    DWORD job = Print(Cards(4, true).bytes);
    ASSERT_NE(job, 0u) << GetLastError();
    if (c.raiseFirst) {
      ASSERT_TRUE(WaitFor([&] { return HeldWithError("24"); }));
    }
    ASSERT_TRUE(WaitFor([&] { return c.reached(emulator_, before); }));
    KillService();
    emulator_.Clear();
    ASSERT_TRUE(WaitFor([&] { return Jobs() == 0; }));
    EXPECT_EQ(Ended(job), DWORD(JOB_STATUS_PRINTED));
    ASSERT_TRUE(emulator_.WaitIdle(30s));
    EXPECT_EQ(Numbers({&emulator_}, before), kFourCards);
  }
  // Only the cards cut off by a kill were dropped by the printer.
  for (const auto& fault : emulator_.Errors())
    EXPECT_NE(fault.message.find("unfinished card"), std::string::npos) << fault.message;
}

// Every value name of the monitor's table, read with GetPrinterDataW: an
// answer, an action without data, or a name this printer does not serve.
TEST_F(PrintedJobsTest, EveryValueNameAnswersInThisProcessAndAnother) {
  for (const auto& c : kValueNameCases) {
    std::string text;
    DWORD error = Read(c.name, text);
    EXPECT_EQ(error == ERROR_SUCCESS, c.outcome == NameOutcome::Text) << t65::ToUtf8(c.name) << " error " << error;
    if (c.outcome == NameOutcome::Text) {
      EXPECT_FALSE(text.empty()) << t65::ToUtf8(c.name);
      // Gone again where the service kept it, so that the other process
      // reaches the printer too (readings of its state are never kept).
      const DWORD deleted = DeletePrinterDataW(printer_, W(c.name));
      EXPECT_TRUE(deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND) << t65::ToUtf8(c.name) << " " << deleted;
    }
  }

  std::string program = T65_QUERY_PRINTER, out = dir_.Path() + "/query.txt";
  std::vector<std::string> args{program, t65::ToUtf8(kPrinter)};
  for (const auto& c : kValueNameCases) args.push_back(t65::ToUtf8(c.name));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string home = "T65_HOME=" + dir_.Path();
  std::vector<char*> env{home.data()};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("T65_HOME=", 0) != 0) env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data()), 0);
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::ifstream lines(out);
  std::string line;
  size_t i = 0;
  for (; std::getline(lines, line) && i < std::size(kValueNameCases); ++i) {
    const auto& c = kValueNameCases[i];
    std::istringstream fields(line);
    std::string name, error, text;
    std::getline(fields, name, '\t');
    std::getline(fields, error, '\t');
    std::getline(fields, text);
    EXPECT_EQ(name, t65::ToUtf8(c.name));
    EXPECT_EQ(error == "0", c.outcome == NameOutcome::Text) << name << " error " << error;
    if (c.outcome == NameOutcome::Text) {
      EXPECT_FALSE(text.empty()) << name;
    }
  }
  EXPECT_EQ(i, std::size(kValueNameCases));
  ExpectNoPrinterFaults();
}

}  // namespace
}  // namespace langmon_test
