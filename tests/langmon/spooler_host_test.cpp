// The monitor hosted as the spooler service hosts it: printer-data misses go
// to GetPrinterDataFromPort, the job's StartDocPort opens the printer through
// the service, queries share the job's port.
#include <unistd.h>

#include <filesystem>
#include <future>
#include <memory>

#include "monitor.h"
#include "monitor_fixture.h"
#include "port.h"
#include "socket_server.h"
#include "t65/portmon.h"
#include "t65/spooler.h"
#include "tests/support/temp_dir.h"
#include "win/winspool.h"

namespace langmon_test {
namespace {

constexpr const char16_t* kPrinter = u"Card Printer";
constexpr const char16_t* kPort = u"T65EMU:";

class SpoolerHostTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    const std::string ports = dir_.Path() + "/ports";
    std::filesystem::create_directories(ports);

    server_ = std::make_unique<t65emu::SocketServer>(emulator_, ports + "/t65emu.sock");
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;

    table_ = library_.Table();
    ASSERT_NE(table_, nullptr);
    lower_ = t65::portmon::InitializePortMonitor(ports, &lowerHandle_);
    ASSERT_NE(lower_, nullptr);
    ASSERT_TRUE(table_->pfnOpenPortEx(library_.Handle(), lowerHandle_, W(kPort), W(kPrinter), &port_, lower_));

    t65::spooler::ServiceOptions options;
    options.queryPort = [this](const std::u16string&, const std::u16string& port, const std::u16string& valueName,
                               std::vector<BYTE>& value) { return AskPort(port, valueName, value); };
    t65::spooler::SetClientStateDirectory(dir_.Path(), false);
    service_ = std::make_unique<t65::spooler::EmbeddedService>(dir_.Path(), std::move(options));
    ASSERT_TRUE(service_->Ok()) << service_->Error();
    AddPrinter();
  }

  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    service_.reset();
    t65::spooler::SetClientStateDirectory({}, true);
    if (port_) {
      EXPECT_TRUE(table_->pfnClosePort(port_));
    }
    if (lower_) lower_->pfnShutdown(lowerHandle_);
    server_->Stop();
  }

  // What the service does with a value its store does not have.
  DWORD AskPort(const std::u16string& port, const std::u16string& valueName, std::vector<BYTE>& value) {
    if (port != kPort) return ERROR_FILE_NOT_FOUND;
    std::vector<BYTE> buffer(65537);
    DWORD returned = 0;
    SetLastError(ERROR_SUCCESS);
    if (!table_->pfnGetPrinterDataFromPort(port_, 0, const_cast<LPWSTR>(valueName.c_str()), nullptr, 0,
                                           reinterpret_cast<LPWSTR>(buffer.data()), static_cast<DWORD>(buffer.size()),
                                           &returned)) {
      DWORD error = GetLastError();
      return error != ERROR_SUCCESS ? error : ERROR_FILE_NOT_FOUND;
    }
    value.assign(buffer.begin(), buffer.begin() + returned);
    return ERROR_SUCCESS;
  }

  void AddPrinter() {
    std::u16string driver = t65::FromUtf8(T65_EMPTY_DRIVER);
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = W(u"Card Driver");
    info.pDriverPath = driver.data();
    info.pDataFile = driver.data();
    info.pConfigFile = driver.data();
    info.pMonitorName = W(u"T65NTL");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = W(kPrinter);
    printer.pPortName = W(kPort);
    printer.pDriverName = W(u"Card Driver");
    printer.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }

  // GetPrinterDataW as the user interface reads a value.
  DWORD Read(const char16_t* name, std::string& text) {
    std::vector<BYTE> buffer(4096);
    DWORD type = 0, needed = 0;
    DWORD error = GetPrinterDataW(printer_, W(name), &type, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
    text = error == ERROR_SUCCESS ? std::string(reinterpret_cast<const char*>(buffer.data())) : std::string();
    return error;
  }

  FastClock clock_;
  t65::test::TempDir dir_;
  t65emu::Printer emulator_;
  std::unique_ptr<t65emu::SocketServer> server_;
  MonitorLibrary library_;
  LPMONITOR2 table_ = nullptr;
  LPMONITOR2 lower_ = nullptr;
  HANDLE lowerHandle_ = nullptr;
  HANDLE port_ = nullptr;
  std::unique_ptr<t65::spooler::EmbeddedService> service_;
  HANDLE printer_ = nullptr;
};

TEST_F(SpoolerHostTest, PrinterDataMissesAreAnsweredByThePrinter) {
  std::string text;
  ASSERT_EQ(Read(u"VersionInfo", text), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(text, "Firmware=1.10;");
  // Kept in the store: a later read does not reach the printer.
  emulator_.Update([](t65emu::PrinterState& st) { st.firmware = "3.00"; });
  ASSERT_EQ(Read(u"VersionInfo", text), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(text, "Firmware=1.10;");
  ASSERT_EQ(DeletePrinterDataW(printer_, W(u"VersionInfo")), DWORD(ERROR_SUCCESS));
  ASSERT_EQ(Read(u"VersionInfo", text), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(text, "Firmware=3.00;");

  ASSERT_EQ(Read(u"SerialNumber", text), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(text, "T65E000001");
  EXPECT_NE(Read(u"MoveTo/2", text), DWORD(ERROR_SUCCESS));
  EXPECT_NE(Read(u"FilmInfo", text), DWORD(ERROR_SUCCESS));
}

TEST_F(SpoolerHostTest, QueriesShareTheJobsPort) {
  DOC_INFO_1W doc{W(u"card"), nullptr, W(u"RAW")};
  ASSERT_TRUE(table_->pfnStartDocPort(port_, W(kPrinter), 7, 1, reinterpret_cast<LPBYTE>(&doc))) << GetLastError();
  auto query = [&] { return QueryPort(table_, port_, u"VersionInfo"); };
  auto first = std::async(std::launch::async, query);
  auto second = std::async(std::launch::async, query);
  Answer a = first.get(), b = second.get();
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_TRUE(b.ok) << b.error;
  EXPECT_EQ(a.text, "Firmware=1.10;");
  EXPECT_EQ(b.text, "Firmware=1.10;");
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
  // A second job may start at once.
  ASSERT_TRUE(table_->pfnStartDocPort(port_, W(kPrinter), 8, 1, reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_TRUE(table_->pfnEndDocPort(port_));

  // A job for a printer the service does not know cannot start.
  SetLastError(0);
  EXPECT_FALSE(table_->pfnStartDocPort(port_, W(u"No Such Printer"), 9, 1, reinterpret_cast<LPBYTE>(&doc)));
  EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
  EXPECT_TRUE(QueryPort(table_, port_, u"VersionInfo").ok);  // the port stayed free
}

TEST_F(SpoolerHostTest, InitializeSettingsWritesTheStoredSettings) {
  emulator_.Update([](t65emu::PrinterState& st) {
    st.settings[1] = 7;
    st.flipper[0] = 2;
  });
  std::string current;
  ASSERT_EQ(Read(u"CurrentSettings", current), DWORD(ERROR_SUCCESS));
  // The text as a settings editor stores it, with two values changed.
  auto change = [&](const std::string& from, const std::string& to) {
    size_t at = current.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    current.replace(at, from.size(), to);
  };
  change("Print Top of Form=7,", "Print Top of Form=-10,");
  change("Flipper Home Offset=2,", "Flipper Home Offset=3,");
  change("Resin Heat Adjust=0,", "Resin Heat Adjust=300,");  // out of range: the printer decides
  ASSERT_EQ(SetPrinterDataW(printer_, W(u"CurrentSettings"), REG_BINARY, reinterpret_cast<LPBYTE>(current.data()),
                            static_cast<DWORD>(current.size() + 1)),
            DWORD(ERROR_SUCCESS));

  Answer a = QueryPort(table_, port_, u"InitializeSettings/Card Printer");
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.text, current);  // the stored text, once
  // The emulator applies what arrived on its own thread.
  t65emu::PrinterState st;
  for (int wait = 0; wait < 1000; ++wait) {
    st = emulator_.State();
    if (st.flipper[0] == 3) break;
    ::usleep(10000);
  }
  EXPECT_EQ(st.settings[1], -10);
  EXPECT_EQ(st.settings[18], 300);
  EXPECT_EQ(st.flipper[0], 3);
  for (const auto& fault : emulator_.Errors()) ADD_FAILURE() << fault.message;

  // The same through the service, as a settings editor asks for it.
  emulator_.Update([](t65emu::PrinterState& st) { st.settings[1] = 0; });
  std::string again;
  ASSERT_EQ(Read(u"InitializeSettings/Card Printer", again), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(again, current);
  for (int wait = 0; wait < 1000 && emulator_.State().settings[1] != -10; ++wait) ::usleep(10000);
  EXPECT_EQ(emulator_.State().settings[1], -10);
  // The answer is not kept: every read writes the settings again.
  emulator_.Update([](t65emu::PrinterState& st) { st.settings[1] = 0; });
  ASSERT_EQ(Read(u"InitializeSettings/Card Printer", again), DWORD(ERROR_SUCCESS));
  for (int wait = 0; wait < 1000 && emulator_.State().settings[1] != -10; ++wait) ::usleep(10000);
  EXPECT_EQ(emulator_.State().settings[1], -10);

  // Read back through the printer, the changed values are there.
  Answer back = QueryPort(table_, port_, u"CurrentSettings");
  ASSERT_TRUE(back.ok) << back.error;
  EXPECT_EQ(back.text, current);

  // Without a readable stored text nothing is sent.
  for (const char16_t* name : {u"InitializeSettings", u"InitializeSettings/No Such Printer"}) {
    Answer none = QueryPort(table_, port_, name);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, DWORD(ERROR_INVALID_PARAMETER));
  }
}

// The poll step of a job: the four numbers land in the job's printer's data.
TEST_F(SpoolerHostTest, StatusPollPublishesThePrinterState) {
  emulator_.Update([](t65emu::PrinterState& st) {
    st.error = 24;
    st.cardCount = 17;
  });
  DOC_INFO_1W doc{W(u"card"), nullptr, W(u"RAW")};
  ASSERT_TRUE(table_->pfnStartDocPort(port_, W(kPrinter), 7, 1, reinterpret_cast<LPBYTE>(&doc))) << GetLastError();
  auto* port = static_cast<PortRecord*>(port_);
  bool ready = true;
  EXPECT_NE(port->pMonitor->PollStatus(port, &ready), nullptr);
  EXPECT_FALSE(ready);
  const struct {
    const char16_t* name;
    const char* text;
  } published[] = {{u"PrinterError", "43"}, {u"DeviceError", "24"}, {u"PrinterStatus", "-1"}, {u"CardCount", "17"}};
  for (const auto& p : published) {
    std::string text;
    EXPECT_EQ(Read(p.name, text), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(text, p.text) << t65::ToUtf8(p.name);
  }

  emulator_.Update([](t65emu::PrinterState& st) { st.error = 71; });
  EXPECT_NE(port->pMonitor->PollStatus(port, &ready), nullptr);
  EXPECT_TRUE(ready);
  std::string text;
  EXPECT_EQ(Read(u"PrinterError", text), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(text, "1");
  EXPECT_EQ(Read(u"PrinterStatus", text), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(text, "1");

  // A printer that does not answer: nothing published, nothing held. With
  // no job of the spooler on the port, a reading of its state is asked of it.
  emulator_.Update([](t65emu::PrinterState& st) {
    st.deaf = true;
    st.error = 24;
  });
  ready = false;
  EXPECT_EQ(port->pMonitor->PollStatus(port, &ready), nullptr);
  EXPECT_TRUE(ready);
  EXPECT_EQ(Read(u"DeviceError", text), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(text, "71");
  EXPECT_NE(Read(u"PrinterError", text), DWORD(ERROR_SUCCESS));
  EXPECT_TRUE(table_->pfnEndDocPort(port_));
}

}  // namespace
}  // namespace langmon_test
