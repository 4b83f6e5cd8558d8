// Printer data: the value store, its persistence, access rights and the
// hand-over of missing values to the port.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "spooler_fixture.h"

namespace spooler_test {
namespace {

// Each test starts with a fake printer "Card One" added through the base fixture and held open in
// printer_. Tests that restart the service close printer_ and set it to null first, so TearDown
// skips it.
class PrinterDataTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    printer_ = AddFakePrinter(u"Card One");
    // A fatal failure in SetUp stops the test before its body runs, and the Win32 error is printed
    // with it.
    ASSERT_NE(printer_, nullptr) << GetLastError();
  }
  void TearDown() override {
    // The handle is closed before the base fixture's TearDown runs.
    if (printer_) ClosePrinter(printer_);
    SpoolerTest::TearDown();
  }

  // The vector is taken by value so callers can pass brace lists such as {'1', 0} or {}; an empty
  // value is sent with size 0.
  DWORD Set(const char16_t* name, DWORD type, std::vector<BYTE> value) {
    return SetPrinterDataW(printer_, W(name), type, value.data(), static_cast<DWORD>(value.size()));
  }
  // The value read with a buffer of exactly the probed size.
  DWORD Get(const char16_t* name, DWORD& type, std::vector<BYTE>& value) {
    DWORD needed = 0;
    // First call: a null buffer of size 0 only learns the size into needed. ERROR_SUCCESS is also
    // accepted here, because an empty value needs no buffer and then reads back with size 0.
    DWORD error = GetPrinterDataW(printer_, W(name), &type, nullptr, 0, &needed);
    // Any other error, such as ERROR_FILE_NOT_FOUND for a missing name, is returned without a
    // second call.
    if (error != ERROR_MORE_DATA && error != ERROR_SUCCESS) return error;
    value.assign(needed, 0);
    return GetPrinterDataW(printer_, W(name), &type, value.data(), needed, &needed);
  }

  HANDLE printer_ = nullptr;
};

// The cases cover an empty value, a 300000-byte value and a name containing a slash. Each must
// come back with its own type and exact bytes.
TEST_F(PrinterDataTest, ValuesRoundTripWithTheirTypes) {
  std::vector<BYTE> text = {'7', '5', 0};
  std::vector<BYTE> dword = {1, 0, 0, 0};
  std::vector<BYTE> sz = {'a', 0, 'b', 0, 0, 0};
  std::vector<BYTE> big(300000, 0xA5);
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> value;
  } cases[] = {{u"RibbonInfo", REG_BINARY, text},
               {u"Permission", REG_DWORD, dword},
               {u"Text", REG_SZ, sz},
               {u"Empty", REG_BINARY, {}},
               {u"FormsData", REG_BINARY, big},
               {u"InitializeSettings/Card One", REG_BINARY, text}};
  // All values are written before any is read, so a later write must not disturb an earlier one.
  for (const auto& c : cases) ASSERT_EQ(Set(c.name, c.type, c.value), DWORD{ERROR_SUCCESS});
  for (const auto& c : cases) {
    SCOPED_TRACE(t65::ToUtf8(c.name));
    DWORD type = 0;
    std::vector<BYTE> value;
    ASSERT_EQ(Get(c.name, type, value), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(value, c.value);
  }
}

// The second Set, in upper case, replaces the first entry rather than adding a second one; so the
// lower-case read sees '2'. A mixed-case delete removes the entry, and a second delete finds
// nothing.
TEST_F(PrinterDataTest, NamesCompareCaseInsensitively) {
  ASSERT_EQ(Set(u"PrinterError", REG_BINARY, {'1', 0}), DWORD{ERROR_SUCCESS});
  ASSERT_EQ(Set(u"PRINTERERROR", REG_BINARY, {'2', 0}), DWORD{ERROR_SUCCESS});
  DWORD type = 0;
  std::vector<BYTE> value;
  ASSERT_EQ(Get(u"printererror", type, value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(value, (std::vector<BYTE>{'2', 0}));
  EXPECT_EQ(DeletePrinterDataW(printer_, W(u"printerError")), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(Get(u"PrinterError", type, value), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(DeletePrinterDataW(printer_, W(u"PrinterError")), DWORD{ERROR_FILE_NOT_FOUND});
}

// A 4-byte buffer for a 5-byte value: needed becomes 5, buffer[0] keeps its 9, and a null needed
// pointer is refused even with a buffer given.
TEST_F(PrinterDataTest, ShortBufferAsksForMoreAndKeepsItUntouched) {
  ASSERT_EQ(Set(u"SerialNumber", REG_BINARY, {'A', 'B', 'C', 'D', 0}), DWORD{ERROR_SUCCESS});
  BYTE buffer[4] = {9, 9, 9, 9};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer_, W(u"SerialNumber"), &type, buffer, sizeof buffer, &needed),
            DWORD{ERROR_MORE_DATA});
  EXPECT_EQ(needed, 5u);
  EXPECT_EQ(buffer[0], 9);
  EXPECT_EQ(GetPrinterDataW(printer_, W(u"SerialNumber"), &type, buffer, sizeof buffer, nullptr),
            DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(PrinterDataTest, BadWritesAreRefused) {
  struct Case {
    DWORD type;
    size_t size;
  } cases[] = {{REG_DWORD, 3}, {REG_DWORD, 8}, {REG_EXPAND_SZ, 4}, {REG_NONE, 4}, {77, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(Set(u"Value", c.type, std::vector<BYTE>(c.size)), DWORD{ERROR_INVALID_PARAMETER});
  }
  EXPECT_EQ(SetPrinterDataW(printer_, nullptr, REG_BINARY, nullptr, 0), DWORD{ERROR_INVALID_PARAMETER});
  DWORD type = 0;
  std::vector<BYTE> value;
  // None of the refused writes left a value behind.
  EXPECT_EQ(Get(u"Value", type, value), DWORD{ERROR_FILE_NOT_FOUND});
}

// Four threads each open their own handle and write 25 DWORDs. Thread t writes value n = t*25+i
// under "Value n"; for example, thread 2's fourth write is "Value 53" holding 53. All 100 must
// then read back through printer_.
TEST_F(PrinterDataTest, ConcurrentWritersOnTheirOwnHandlesAllLand) {
  constexpr int kThreads = 4, kValues = 25;
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([t, &failures] {
      HANDLE h = Open(u"Card One", PRINTER_ALL_ACCESS);
      for (int i = 0; h && i < kValues; ++i) {
        std::u16string name = u"Value " + t65::FromUtf8(std::to_string(t * kValues + i));
        DWORD v = static_cast<DWORD>(t * kValues + i);
        if (SetPrinterDataW(h, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&v), sizeof v) != ERROR_SUCCESS)
          ++failures;
      }
      // A failed open counts as a failure; the loop condition has already skipped the writes.
      if (!h) ++failures;
      ClosePrinter(h);
    });
  for (auto& w : writers) w.join();
  EXPECT_EQ(failures, 0);
  for (int n = 0; n < kThreads * kValues; ++n) {
    std::u16string name = u"Value " + t65::FromUtf8(std::to_string(n));
    DWORD v = 0;
    ASSERT_EQ(GetDword(printer_, name.c_str(), v), DWORD{ERROR_SUCCESS});
    EXPECT_EQ(v, DWORD(n));
  }
}

TEST_F(PrinterDataTest, ValuesAndPrintersSurviveARestart) {
  ASSERT_EQ(Set(u"CurrentSettings", REG_BINARY, {'x', '=', '1', ';', 0}), DWORD{ERROR_SUCCESS});
  ClosePrinter(printer_);
  printer_ = nullptr;
  // StartService is called only after printer_ is closed. Reopening by name and reading both the
  // value and a non-empty level-2 record shows that the printer and its data persisted.
  StartService();
  printer_ = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_NE(printer_, nullptr) << GetLastError();
  DWORD type = 0;
  std::vector<BYTE> value;
  ASSERT_EQ(Get(u"CurrentSettings", type, value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(value, (std::vector<BYTE>{'x', '=', '1', ';', 0}));
  EXPECT_FALSE(GetPrinterBytes(printer_, 2).empty());
}

TEST_F(PrinterDataTest, OrdinaryUsersReadButNeverWrite) {
  ASSERT_EQ(Set(u"PrinterError", REG_BINARY, {'1', 0}), DWORD{ERROR_SUCCESS});
  ClosePrinter(printer_);
  printer_ = nullptr;
  // After the restart with these options, the checks below show the test's user holds no
  // administrator rights.
  t65::spooler::ServiceOptions nobodyAdmin;
  nobodyAdmin.admins.emplace();
  StartService(nobodyAdmin);

  for (DWORD access : {DWORD{PRINTER_ACCESS_ADMINISTER}, DWORD{PRINTER_ALL_ACCESS}}) {
    EXPECT_EQ(Open(u"Card One", access), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  }
  printer_ = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_NE(printer_, nullptr);
  DWORD type = 0;
  std::vector<BYTE> value;
  EXPECT_EQ(Get(u"PrinterError", type, value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(Set(u"PrinterError", REG_BINARY, {'2', 0}), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(DeletePrinterDataW(printer_, W(u"PrinterError")), DWORD{ERROR_ACCESS_DENIED});
  auto info = GetPrinterBytes(printer_, 2);
  ASSERT_FALSE(info.empty());
  EXPECT_FALSE(SetPrinterW(printer_, 2, info.data(), 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_FALSE(DeletePrinter(printer_));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(AddFakePrinter(u"Card Two"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_FALSE(InstallFakeDriver());
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  // The refused writes left the original '1' in place.
  ASSERT_EQ(Get(u"PrinterError", type, value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(value, (std::vector<BYTE>{'1', 0}));
}

// The port callback counts every question in asked. The counts show a successful answer with bytes
// is kept, while failures and empty answers are asked again on each call.
TEST_F(PrinterDataTest, MissingValueIsAskedOfThePortOnceAndKept) {
  ClosePrinter(printer_);
  printer_ = nullptr;
  std::atomic<int> asked{0};
  t65::spooler::ServiceOptions options;
  options.queryPort = [&asked](const std::u16string& printer, const std::u16string& port, const std::u16string& name,
                               std::vector<BYTE>& value) -> DWORD {
    ++asked;
    // Any other printer or port gets ERROR_INVALID_PARAMETER, so a misrouted question would make
    // the reads below fail.
    if (printer != u"Card One" || port != u"T65EMU:") return ERROR_INVALID_PARAMETER;
    if (name == u"CancelPrint") return ERROR_NOT_SUPPORTED;  // an action with no answer
    if (name.starts_with(u"MoveTo/")) return ERROR_SUCCESS;  // an action answered with nothing
    value.assign({'S', 'N', '4', '2', 0});
    return ERROR_SUCCESS;
  };
  StartService(options);
  printer_ = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_NE(printer_, nullptr);

  // The size probe and the read cost one exchange with the port.
  DWORD type = 0;
  std::vector<BYTE> value;
  ASSERT_EQ(Get(u"SerialNumber", type, value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(value, (std::vector<BYTE>{'S', 'N', '4', '2', 0}));
  EXPECT_EQ(type, DWORD{REG_BINARY});
  EXPECT_EQ(Get(u"serialnumber", type, value), DWORD{ERROR_SUCCESS});
  // Get makes two GetPrinterDataW calls for "SerialNumber" and one more name lookup in lower case,
  // yet asked is 1: the first answer was stored and matched case-insensitively.
  EXPECT_EQ(asked, 1);

  // Failures are not kept: each read asks again.
  EXPECT_EQ(Get(u"CancelPrint", type, value), DWORD{ERROR_NOT_SUPPORTED});
  EXPECT_EQ(Get(u"CancelPrint", type, value), DWORD{ERROR_NOT_SUPPORTED});
  // Each CancelPrint Get stops after its failing size probe, so two Gets add two questions: 1 to
  // 3.
  EXPECT_EQ(asked, 3);
  // Printer commands must reach the printer every time, answered or not.
  for (int i = 0; i < 2; ++i) {
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer_, W(u"MoveTo/2"), &type, nullptr, 0, &needed), DWORD{ERROR_SUCCESS});
  }
  // MoveTo/2 answers success with no bytes; two calls raise asked from 3 to 5, so an empty answer
  // is not stored.
  EXPECT_EQ(asked, 5);

  // Deleting the kept answer makes the next read ask again.
  HANDLE admin = Open(u"Card One", PRINTER_ALL_ACCESS);
  ASSERT_NE(admin, nullptr);
  EXPECT_EQ(DeletePrinterDataW(admin, W(u"SerialNumber")), DWORD{ERROR_SUCCESS});
  ClosePrinter(admin);
  EXPECT_EQ(Get(u"SerialNumber", type, value), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(asked, 6);
}

}  // namespace
}  // namespace spooler_test
