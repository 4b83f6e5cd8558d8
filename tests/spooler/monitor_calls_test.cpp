// How the service calls a printer's language monitor: one open per port, the
// job's calls with data presented again until taken, queries with room for
// the whole answer, and the port closed with its printer.
#include "fake_monitor.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

class MonitorCallsTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    // The same instance the service loads, kept here across service restarts.
    module_ = LoadLibraryW(t65::FromUtf8(T65_FAKE_MONITOR).c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    auto stateOf = reinterpret_cast<PFN_FakeMonitorState>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "FakeMonitorStateOf")));
    ASSERT_NE(stateOf, nullptr);
    state_ = stateOf();
    state_->Reset();
    ASSERT_TRUE(InstallFakeDriver(u"t65fakemon")) << GetLastError();
    printer_ = AddFakePrinter(u"Card One", kDriverName, u"FILE:fake.prn");
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    SpoolerTest::TearDown();
    if (module_) FreeLibrary(module_);
  }

  DWORD Read(const char16_t* name, std::vector<BYTE>& value) {
    DWORD type = 0, needed = 0;
    DWORD error = GetPrinterDataW(printer_, W(name), &type, nullptr, 0, &needed);
    if (error != ERROR_MORE_DATA) return error;
    value.assign(needed, 0);
    return GetPrinterDataW(printer_, W(name), &type, value.data(), needed, &needed);
  }

  template <class T>
  T Get(T FakeMonitorState::*field) {
    std::lock_guard guard(state_->lock);
    return state_->*field;
  }

  HMODULE module_ = nullptr;
  FakeMonitorState* state_ = nullptr;
  HANDLE printer_ = nullptr;
};

TEST_F(MonitorCallsTest, JobDataIsPresentedAgainUntilTaken) {
  {
    std::lock_guard guard(state_->lock);
    state_->zeroWrites = 3;  // the printer reports an error for a while
    state_->takeAtMost = 1000;
  }
  std::vector<BYTE> bytes(5000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i % 251);
  DWORD first = PrintRaw(printer_, bytes, u"card");
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(WaitForNoJobs(printer_));
  EXPECT_EQ(Get(&FakeMonitorState::taken), bytes);
  EXPECT_EQ(Get(&FakeMonitorState::movedBuffers), 0);
  EXPECT_GE(Get(&FakeMonitorState::writeCalls), 3 + 5);
  EXPECT_EQ(Get(&FakeMonitorState::jobs), std::vector<DWORD>{first});
  EXPECT_EQ(Get(&FakeMonitorState::documents), std::vector<std::u16string>{u"card"});
  EXPECT_EQ(Get(&FakeMonitorState::level), 1u);
  EXPECT_EQ(Get(&FakeMonitorState::ends), 1);
  // The monitor's report from inside EndDocPort reached the service.
  EXPECT_EQ(Get(&FakeMonitorState::sentResult), DWORD{TRUE});

  DWORD second = PrintRaw(printer_, bytes, u"again");
  ASSERT_NE(second, 0u);
  ASSERT_TRUE(WaitForNoJobs(printer_));
  EXPECT_EQ(Get(&FakeMonitorState::jobs), (std::vector<DWORD>{first, second}));
  // One open for the port, stacked on the port monitor, for as long as the
  // printer exists.
  EXPECT_EQ(Get(&FakeMonitorState::inits), 1);
  EXPECT_EQ(Get(&FakeMonitorState::opens), 1);
  EXPECT_EQ(Get(&FakeMonitorState::portName), u"FILE:fake.prn");
  EXPECT_EQ(Get(&FakeMonitorState::printerName), u"Card One");
  EXPECT_EQ(Get(&FakeMonitorState::closes), 0);
}

TEST_F(MonitorCallsTest, QueriesHaveRoomForTheWholeAnswer) {
  std::vector<BYTE> value;
  ASSERT_EQ(Read(u"Serial", value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(value, (std::vector<BYTE>{'F', 'A', 'K', 'E', '1', 0}));
  // The reader's size probe did not reach the printer a second time.
  EXPECT_EQ(Get(&FakeMonitorState::queries), 1);
  EXPECT_GE(Get(&FakeMonitorState::smallestQueryBuffer), 4096u);

  // An answer larger than the service's buffer is asked again at its size.
  ASSERT_EQ(Read(u"Huge", value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(value, std::vector<BYTE>(kHugeAnswer, 'h'));
  EXPECT_EQ(Get(&FakeMonitorState::queries), 3);
  ASSERT_EQ(Read(u"Huge", value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(Get(&FakeMonitorState::queries), 3);

  // Commands reach the printer every time; failures are not kept.
  for (int i = 0; i < 2; ++i) {
    BYTE answer[255];
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer_, W(u"MoveTo/1"), &type, answer, sizeof answer, &needed), DWORD{ERROR_SUCCESS});
  }
  EXPECT_EQ(Get(&FakeMonitorState::queries), 5);
  EXPECT_EQ(Read(u"Unknown", value), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(Read(u"Unknown", value), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(Get(&FakeMonitorState::queries), 7);
}

TEST_F(MonitorCallsTest, PortClosesWithItsPrinterAndMonitorsWithTheService) {
  std::vector<BYTE> value;
  ASSERT_EQ(Read(u"Serial", value), DWORD{ERROR_SUCCESS});
  ASSERT_EQ(Get(&FakeMonitorState::opens), 1);
  ASSERT_TRUE(DeletePrinter(printer_)) << GetLastError();
  EXPECT_EQ(Get(&FakeMonitorState::closes), 1);
  EXPECT_EQ(Get(&FakeMonitorState::shutdowns), 0);
  StartService();
  EXPECT_EQ(Get(&FakeMonitorState::shutdowns), 1);
}

}  // namespace
}  // namespace spooler_test
