// The service hosting the real language monitor over the printer emulator:
// printer-data values it does not have are answered by the printer, and jobs
// travel through the monitor to the printer.
#include "socket_server.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

class MonitorHostTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    std::filesystem::create_directories(dir_.Path() + "/ports");
    server_ = std::make_unique<t65emu::SocketServer>(emulator_, dir_.Path() + "/ports/t65emu.sock");
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    // The service finds the monitor beside the driver's files.
    ASSERT_TRUE(InstallFakeDriver(u"T65NTL")) << GetLastError();
    admin_ = AddFakePrinter(u"Card One");
    ASSERT_NE(admin_, nullptr) << GetLastError();
    printer_ = Open(u"Card One", PRINTER_ACCESS_USE);
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    for (HANDLE h : {printer_, admin_})
      if (h) ClosePrinter(h);
    SpoolerTest::TearDown();  // closes the port before the printer goes
    if (server_) server_->Stop();
  }

  // GetPrinterDataW as the user interface reads a value: size first.
  DWORD Read(const char16_t* name, std::string& text, DWORD& type) {
    DWORD needed = 0;
    DWORD error = GetPrinterDataW(printer_, W(name), &type, nullptr, 0, &needed);
    if (error != ERROR_MORE_DATA) return error;
    std::vector<BYTE> buffer(needed);
    error = GetPrinterDataW(printer_, W(name), &type, buffer.data(), needed, &needed);
    text.assign(buffer.begin(), buffer.end());
    return error;
  }

  t65emu::Printer emulator_;
  std::unique_ptr<t65emu::SocketServer> server_;
  HANDLE admin_ = nullptr;
  HANDLE printer_ = nullptr;
};

TEST_F(MonitorHostTest, MissingValuesAreAnsweredByThePrinterAndKept) {
  std::string text;
  DWORD type = 0;
  ASSERT_EQ(Read(u"SerialNumber", text, type), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(text, std::string("T65E000001", 11));  // with its NUL
  EXPECT_EQ(type, DWORD{REG_BINARY});

  // Later reads are answered from the store, until the value is deleted.
  emulator_.Update([](t65emu::PrinterState& st) { st.serial = "T65E000002"; });
  ASSERT_EQ(Read(u"SerialNumber", text, type), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(text, std::string("T65E000001", 11));
  ASSERT_EQ(DeletePrinterDataW(admin_, W(u"SerialNumber")), DWORD{ERROR_SUCCESS});
  ASSERT_EQ(Read(u"SerialNumber", text, type), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(text, std::string("T65E000002", 11));

  // A name the monitor does not know fails, and nothing is kept for it.
  EXPECT_NE(Read(u"NoSuchValue", text, type), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(DeletePrinterDataW(admin_, W(u"NoSuchValue")), DWORD{ERROR_FILE_NOT_FOUND});
}

// Between jobs nothing polls the printer: what the last job's status poll
// published, and any earlier answer, is no answer to the printer's state now.
TEST_F(MonitorHostTest, ThePrintersStateIsAskedOfItBetweenJobs) {
  for (const char16_t* name : {u"PrinterError", u"CardCount"}) {
    char published[] = "1";  // as the poll writes it
    ASSERT_EQ(SetPrinterDataW(admin_, W(name), REG_BINARY, reinterpret_cast<LPBYTE>(published), sizeof published),
              DWORD{ERROR_SUCCESS});
  }
  std::string text;
  DWORD type = 0;
  ASSERT_EQ(Read(u"RibbonInfo", text, type), DWORD{ERROR_SUCCESS});
  EXPECT_NE(text.find("PercentRemaining=100;"), std::string::npos) << text;

  emulator_.Raise("cover-open");
  emulator_.Update([](t65emu::PrinterState& st) {
    st.cardCount = 12;
    st.ribbon.percentRemaining = 40;
    st.lcd = {"COVER OPEN"};
  });
  const std::pair<const char16_t*, const char*> now[] = {{u"PrinterError", "6"},
                                                         {u"CardCount", "12"},
                                                         {u"RibbonInfo", "PercentRemaining=40;"},
                                                         {u"LCDInfo", "COVER OPEN"}};
  for (auto [name, answer] : now) {
    ASSERT_EQ(Read(name, text, type), DWORD{ERROR_SUCCESS}) << t65::ToUtf8(name);
    EXPECT_NE(text.find(answer), std::string::npos) << t65::ToUtf8(name) << ": " << text;
  }

  // A printer that has gone answers nothing, whatever was published.
  server_->Stop();
  for (const char16_t* name : {u"PrinterError", u"CardCount", u"RibbonInfo"})
    EXPECT_NE(Read(name, text, type), DWORD{ERROR_SUCCESS}) << t65::ToUtf8(name) << ": " << text;
}

TEST_F(MonitorHostTest, JobsReachThePrinterThroughTheMonitor) {
  // A raw document carrying a printer command, as the toolbox sends one:
  // setting 3 becomes 7.
  const char command[] = "\x1B\x00\x02TE3,7T\r";
  DWORD job = PrintRaw(admin_, std::vector<BYTE>(command, command + sizeof command - 1), u"settings");
  ASSERT_NE(job, 0u) << GetLastError();
  ASSERT_TRUE(WaitForNoJobs(printer_));
  // The printer works through what it received on its own time.
  EXPECT_TRUE(WaitFor([&] { return emulator_.State().settings[3] == 7; }));
  EXPECT_TRUE(emulator_.Errors().empty());

  // The port stays usable for queries after the job.
  std::string text;
  DWORD type = 0;
  EXPECT_EQ(Read(u"SerialNumber", text, type), DWORD{ERROR_SUCCESS});
}

}  // namespace
}  // namespace spooler_test
