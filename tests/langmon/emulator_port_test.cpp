// The monitor stacked on the real port monitor over the printer emulator, and
// the port monitor's own channels.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "monitor_fixture.h"
#include "socket_server.h"
#include "value_names.h"
#include "t65/portmon.h"
#include "t65/spooler.h"
#include "tests/support/temp_dir.h"

namespace langmon_test {
namespace {

// Fixture that starts the real lower port monitor on a fresh temporary directory; FILE: ports
// write into that directory, as FilePortWritesAndCannotAnswer shows by reading out.prn from it.
class PortMonitorTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    lower_ = t65::portmon::InitializePortMonitor(dir_.Path(), &lowerHandle_);
    ASSERT_NE(lower_, nullptr);
  }
  // Shuts the lower monitor down after every test, so each test starts from its own monitor
  // instance.
  void TearDown() override { lower_->pfnShutdown(lowerHandle_); }

  t65::test::TempDir dir_;
  LPMONITOR2 lower_ = nullptr;
  HANDLE lowerHandle_ = nullptr;
};

// Each accepted name must open and close again; each refused one must fail with ERROR_UNKNOWN_PORT
// and leave the handle null. The cases show the rules kept: the emulator prefix matches in either
// case and may name only a plain file name, FILE: needs a non-empty name without a separator or
// "..", and /dev/usb/lp needs digits and nothing after them.
TEST_F(PortMonitorTest, PortNamesNeverNameAPathOfTheirOwn) {
  const struct {
    const char16_t* name;
    bool accepted;
  } cases[] = {
      {u"T65EMU:", true},
      {u"t65emu:printer.sock", true},
      {u"FILE:card-1.prn", true},
      {u"/dev/usb/lp0", true},
      {u"/dev/usb/lp12", true},
      {u"T65EMU:../spoold.sock", false},
      {u"T65EMU:/etc/passwd", false},
      {u"T65EMU:.hidden", false},
      {u"FILE:", false},
      {u"FILE:a/b", false},
      {u"FILE:..", false},
      {u"/dev/usb/lp", false},
      {u"/dev/usb/lpX", false},
      {u"/dev/usb/lp0/../sda", false},
      {u"/dev/sda", false},
      {u"COM1", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    HANDLE port = nullptr;
    // Clearing the error first makes the ERROR_UNKNOWN_PORT check prove that this failed open set
    // it, not an earlier call.
    SetLastError(0);
    BOOL ok = lower_->pfnOpenPort(lowerHandle_, W(c.name), &port);
    EXPECT_EQ(ok, c.accepted) << t65::ToUtf8(c.name);
    if (ok) {
      EXPECT_TRUE(lower_->pfnClosePort(port));
    } else {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT)) << t65::ToUtf8(c.name);
      EXPECT_EQ(port, nullptr);
    }
  }
}

// A FILE: port takes bytes only inside a document, cannot read or report a device ID (both fail
// with ERROR_NOT_SUPPORTED), and leaves the written bytes unchanged in the named file.
TEST_F(PortMonitorTest, FilePortWritesAndCannotAnswer) {
  HANDLE port = nullptr;
  ASSERT_TRUE(lower_->pfnOpenPort(lowerHandle_, W(u"FILE:out.prn"), &port));
  DWORD n = 0;
  BYTE data[] = {0x1B, 0x00, 0x02, 'N', 'V'};
  SetLastError(0);
  EXPECT_FALSE(lower_->pfnWritePort(port, data, sizeof data, &n));  // no document open
  ASSERT_TRUE(lower_->pfnStartDocPort(port, W(u"P"), 1, 1, nullptr));
  ASSERT_TRUE(lower_->pfnWritePort(port, data, sizeof data, &n));
  EXPECT_EQ(n, sizeof data);
  BYTE buffer[16];
  SetLastError(0);
  EXPECT_FALSE(lower_->pfnReadPort(port, buffer, sizeof buffer, &n));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  char id[64];
  SetLastError(0);
  // The device ID comes back as bytes through the LPWSTR parameter, so a char buffer is passed
  // cast and its size is given in bytes.
  EXPECT_FALSE(lower_->pfnGetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                                 reinterpret_cast<LPWSTR>(id), sizeof id, &n));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(lower_->pfnEndDocPort(port));
  EXPECT_TRUE(lower_->pfnClosePort(port));
  // The file is read only after EndDocPort and ClosePort, when the port is done with the document.
  std::ifstream file(dir_.Path() + "/out.prn", std::ios::binary);
  std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, std::string(reinterpret_cast<char*>(data), sizeof data));
}

// No socket server runs in this fixture, so the open succeeds without the emulator, while starting
// a document, which needs it, fails.
TEST_F(PortMonitorTest, MissingEmulatorFailsTheDocument) {
  HANDLE port = nullptr;
  ASSERT_TRUE(lower_->pfnOpenPort(lowerHandle_, W(u"T65EMU:"), &port));
  EXPECT_FALSE(lower_->pfnStartDocPort(port, W(u"P"), 1, 1, nullptr));
  EXPECT_TRUE(lower_->pfnClosePort(port));
}

// The language monitor on the emulator's port.
class EmulatorTest : public PortMonitorTest {
 protected:
  // Order matters: the lower monitor first, then the test's own spooler service, then the emulator
  // listening at t65emu.sock in the test directory, where the bare T65EMU: port connects, and last
  // the language monitor's port stacked on the lower monitor.
  void SetUp() override {
    PortMonitorTest::SetUp();
    // The monitor publishes printer state through the spooler: a service of
    // the test's own, so nothing reaches the user's state directory.
    spooler_ = std::make_unique<t65::spooler::EmbeddedService>(dir_.Path() + "/spooler");
    ASSERT_TRUE(spooler_->Ok()) << spooler_->Error();
    server_ = std::make_unique<t65emu::SocketServer>(printer_, dir_.Path() + "/t65emu.sock");
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    ASSERT_NE(library_.Table(), nullptr);
    table_ = library_.Table();
    // Passing the lower handle and table makes every write and read of the language monitor go
    // through lower_ to the emulator socket.
    ASSERT_TRUE(
        table_->pfnOpenPortEx(library_.Handle(), lowerHandle_, W(u"T65EMU:"), W(u"Card Printer"), &port_, lower_));
  }
  // Teardown runs in reverse: the language port closes while the emulator still answers, then the
  // server stops, the spooler goes, and the lower monitor shuts down last.
  void TearDown() override {
    if (port_) {
      EXPECT_TRUE(table_->pfnClosePort(port_));
    }
    server_->Stop();
    spooler_.reset();
    PortMonitorTest::TearDown();
  }
  Answer Query(const char16_t* name, DWORD size = 4096) { return QueryPort(table_, port_, name, size); }

  FastClock clock_;
  t65emu::Printer printer_;
  std::unique_ptr<t65::spooler::EmbeddedService> spooler_;
  std::unique_ptr<t65emu::SocketServer> server_;
  MonitorLibrary library_;
  LPMONITOR2 table_ = nullptr;
  HANDLE port_ = nullptr;
};

// Each record is queried after the state is set and must match exactly: semicolon-terminated
// Key=value pairs, display lines joined by CRLF, and an empty third track still written as
// "Track3=;". The emulator must also log no protocol fault.
TEST_F(EmulatorTest, EveryInformationRecordExchanges) {
  printer_.Update([](t65emu::PrinterState& st) {
    st.flipperModule = false;
    st.lcd = {"READY", "INSERT CARD"};
    st.magTracks = {"B123^X", "456", ""};
    st.ribbon.percentRemaining = 42;
    st.firmware = "2.07";
    st.serial = "T65E004711";
  });
  const struct {
    const char16_t* name;
    std::string text;
  } cases[] = {
      {u"ConfigInfo", "MagModule=1;FlipperModule=0;"},
      {u"LCDInfo", "READY\r\nINSERT CARD"},
      {u"MagData", "Track1=B123^X;Track2=456;Track3=;"},
      {u"RibbonInfo",
       "PartNumber=800033-340;OEMPartNumber=T65-YMCKO;Grade=Standard;Type=7;Material=Dye;PercentRemaining=42;"},
      {u"SerialNumber", "T65E004711"},
      {u"VersionInfo", "Firmware=2.07;"},
  };
  for (const auto& c : cases) {
    Answer a = Query(c.name);
    EXPECT_TRUE(a.ok) << t65::ToUtf8(c.name) << " error " << a.error;
    EXPECT_EQ(a.text, c.text) << t65::ToUtf8(c.name);
  }
  EXPECT_TRUE(printer_.Errors().empty());
}

// Cases starting with '~' check that a part appears in the answer; all others must match it
// exactly.
TEST_F(EmulatorTest, StatusAndSettingsRecordsExchange) {
  printer_.Update([](t65emu::PrinterState& st) {
    st.error = 24;
    st.cardCount = 1234;
    for (int i = 0; i < t65emu::kMainSettings; ++i) st.settings[i] = i - 5;
    st.defaults[3] = -75;
    st.flipper = {1, 2, 3, 4, 5};
    st.flipperDefaults[4] = -1;
  });
  const struct {
    const char16_t* name;
    std::string text;  // the whole text, or a part of it after '~'
  } cases[] = {
      {u"CardCount", "1234"},
      {u"PrinterError", "43"},
      {u"CurrentSettings", "~Image Darkness=-5,-128,127,1;Print Top of Form=-4,-128,127,1;"},
      {u"CurrentSettings", "~;TransitionDeltaYellowMagenta=15,0,127,1;Flipper Home Offset=1,-5,5,1;"},
      {u"CurrentSettings", "~;Flipper Prox Angle Offset=5,-128,127,1;"},
      {u"DefaultSettings", "~;Print Left of Form=-75,-75,15,1;"},
      {u"DefaultSettings", "~;Flipper Prox Angle Offset=-1,-128,127,1;"},
  };
  for (const auto& c : cases) {
    Answer a = Query(c.name);
    ASSERT_TRUE(a.ok) << t65::ToUtf8(c.name) << " error " << a.error;
    // The returned count includes the terminating zero, so "1234" for CardCount gives 5.
    EXPECT_EQ(a.returned, a.text.size() + 1);
    if (c.text[0] == '~')
      EXPECT_NE(a.text.find(c.text.substr(1)), std::string::npos) << a.text;
    else
      EXPECT_EQ(a.text, c.text) << t65::ToUtf8(c.name);
  }
  // The flipper settings must come last in CurrentSettings, after the main settings.
  EXPECT_TRUE(Query(u"CurrentSettings").text.ends_with(";Flipper Prox Angle Offset=5,-128,127,1;"));
  // A printer that does not answer leaves no text of an earlier query.
  printer_.Update([](t65emu::PrinterState& st) { st.deaf = true; });
  Answer deaf = Query(u"CurrentSettings");
  EXPECT_FALSE(deaf.ok);
  // A returned count of zero shows that no bytes of the earlier CurrentSettings answer are
  // reported.
  EXPECT_EQ(deaf.returned, 0u);
  // Each fault the emulator logged is reported as its own failure with its message.
  for (const auto& fault : printer_.Errors()) ADD_FAILURE() << fault.message;
}

// Every value name of the table: an answer, an action without data, or a
// name this printer does not serve.
TEST_F(EmulatorTest, EveryValueNameHasItsOutcome) {
  // A Text name must succeed with non-empty text; an Action fails with ERROR_FILE_NOT_FOUND and an
  // unserved name with ERROR_INVALID_PARAMETER, both returning zero bytes.
  for (const auto& c : kValueNameCases) {
    Answer a = Query(c.name);
    EXPECT_EQ(a.ok, c.outcome == NameOutcome::Text) << t65::ToUtf8(c.name) << " error " << a.error;
    if (c.outcome == NameOutcome::Text) {
      EXPECT_FALSE(a.text.empty()) << t65::ToUtf8(c.name);
    } else {
      EXPECT_EQ(a.returned, 0u) << t65::ToUtf8(c.name);
      EXPECT_EQ(a.error, DWORD(c.outcome == NameOutcome::Action ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER))
          << t65::ToUtf8(c.name);
    }
  }
  for (const auto& fault : printer_.Errors()) ADD_FAILURE() << fault.message;
}

// Each action query fails with nothing returned, yet the emulator must log no fault, so the
// command reached the printer well-formed.
TEST_F(EmulatorTest, ActionCommandsReachThePrinterWithoutData) {
  for (const char16_t* name : {u"MoveTo/0", u"MoveTo/1", u"MoveTo/2", u"MoveTo/3", u"MoveTo/4", u"MoveTo/5",
                               u"MoveTo/6", u"SimulateButtonPress/0", u"SimulateButtonPress/2", u"UtilityCommand/1",
                               u"UtilityCommand/2", u"UtilityCommand/9", u"CancelPrint"}) {
    Answer a = Query(name);
    EXPECT_FALSE(a.ok) << t65::ToUtf8(name);
    EXPECT_EQ(a.returned, 0u) << t65::ToUtf8(name);
  }
  for (const auto& fault : printer_.Errors()) ADD_FAILURE() << fault.message;
}

// The answer is 2505 characters, the 2500-character line plus CRLF and "END", and must come back
// whole and in order; the 8192-byte buffer keeps the buffer size from being the limit.
TEST_F(EmulatorTest, LongDisplayTextArrivesWhole) {
  std::string line(2500, 'L');
  printer_.Update([&](t65emu::PrinterState& st) { st.lcd = {line, "END"}; });
  Answer a = Query(u"LCDInfo", 8192);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.text, line + "\r\nEND");
}

// The device ID is served outside any document; T65E000001 is the serial the emulator reports when
// the test sets none.
TEST_F(EmulatorTest, DeviceIdWithoutADocument) {
  char id[256] = {};
  DWORD n = 0;
  ASSERT_TRUE(table_->pfnGetPrinterDataFromPort(port_, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                                reinterpret_cast<LPWSTR>(id), sizeof id, &n));
  EXPECT_NE(std::string(id, n).find("SN:T65E000001"), std::string::npos) << id;
  SetLastError(0);
  // A 4-byte buffer must fail with ERROR_INSUFFICIENT_BUFFER, and n then reports a size larger
  // than the 4 bytes offered.
  EXPECT_FALSE(table_->pfnGetPrinterDataFromPort(port_, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                                 reinterpret_cast<LPWSTR>(id), 4, &n));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_GT(n, 4u);
}

// With the emulator stopped, a query fails with ERROR_INVALID_PARAMETER, the same error as for a
// name the printer does not serve.
TEST_F(EmulatorTest, PrinterGoneFailsQueriesCleanly) {
  server_->Stop();
  Answer a = Query(u"VersionInfo");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
}  // namespace langmon_test
