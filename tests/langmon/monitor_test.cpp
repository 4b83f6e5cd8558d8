// The monitor table, port lifecycle and locking, through the loaded library.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "fake_port.h"
#include "monitor_fixture.h"
#include "win/winspool.h"

namespace langmon_test {
namespace {

using namespace std::chrono_literals;

// The count lives in a function-local static so CountedFree and the bidi test share it; the test
// resets it to zero and compares the value before and after each call.
int& RouterFreeCalls() {
  static int calls = 0;
  return calls;
}

// Registered in place of the router's own free routine. It counts each call, then forwards it so
// the container is still freed.
DWORD WINAPI CountedFree(PBIDI_RESPONSE_CONTAINER container) {
  ++RouterFreeCalls();
  return RouterFreeBidiResponseContainer(container);
}

// Loads the monitor library once per test. Each test builds its own FakePrinter as the lower
// monitor.
class MonitorTest : public testing::Test {
 protected:
  void SetUp() override {
    table_ = library_.Table();
    ASSERT_NE(table_, nullptr);
  }
  // A failed open is only a nonfatal expectation and yields nullptr, so callers that need the port
  // ASSERT on the result.
  HANDLE Open(const char16_t* name, FakePrinter& printer) {
    HANDLE port = nullptr;
    EXPECT_TRUE(
        table_->pfnOpenPortEx(library_.Handle(), printer.Handle(), W(name), W(u"Card Printer"), &port, printer.Table()))
        << GetLastError();
    return port;
  }
  // Waits (generously) until the printer holds a read at its gate.
  static bool WaitForHeldRead(FakePrinter& printer) {
    // The predicate is read under printer.lock, the same lock the fake holds when it sets
    // readWaiting and notifies; the result is false if 30s pass first.
    std::unique_lock guard(printer.lock);
    return printer.changed.wait_for(guard, 30s, [&] { return printer.readWaiting; });
  }
  // Counts entries that equal name exactly, so "GetPrinterDataFromPort 123" would not count as
  // "GetPrinterDataFromPort".
  static long Count(const std::vector<std::string>& calls, const char* name) {
    return std::count(calls.begin(), calls.end(), name);
  }

  MonitorLibrary library_;
  LPMONITOR2 table_ = nullptr;
};

TEST_F(MonitorTest, TableAndHandle) {
  // The handle the monitor hands back is the address of the MONITORINIT it was given.
  EXPECT_EQ(library_.Handle(), library_.Init());
  EXPECT_EQ(table_->cbSize, sizeof(MONITOR2));  // the platform is not version 5.0
  // Three entries must be absent; the loop below requires the other nine.
  EXPECT_EQ(table_->pfnOpenPort, nullptr);
  EXPECT_EQ(table_->pfnEnumPorts, nullptr);
  EXPECT_EQ(table_->pfnXcvOpenPort, nullptr);
  for (auto* fn : {(void*)table_->pfnOpenPortEx, (void*)table_->pfnStartDocPort, (void*)table_->pfnWritePort,
                   (void*)table_->pfnReadPort, (void*)table_->pfnEndDocPort, (void*)table_->pfnClosePort,
                   (void*)table_->pfnGetPrinterDataFromPort, (void*)table_->pfnShutdown,
                   (void*)table_->pfnSendRecvBidiDataFromPort})
    EXPECT_NE(fn, nullptr);
}

TEST_F(MonitorTest, OpenPortExRefusesBadArguments) {
  FakePrinter printer;
  // A copy of the fake's table with ReadPort removed, so the lower monitor counts as unusable.
  MONITOR2 incomplete = *printer.Table();
  incomplete.pfnReadPort = nullptr;
  // Each of the seven cases breaks one argument: a null or empty port name, a null or empty
  // printer name, no place for the handle, no lower table, or a lower table without ReadPort.
  const struct {
    const char16_t* port;
    const char16_t* printerName;
    bool handle;
    LPMONITOR2 lower;
  } cases[] = {
      {nullptr, u"P", true, printer.Table()},  {u"", u"P", true, printer.Table()},
      {u"X1", nullptr, true, printer.Table()}, {u"X1", u"", true, printer.Table()},
      {u"X1", u"P", false, printer.Table()},   {u"X1", u"P", true, nullptr},
      {u"X1", u"P", true, &incomplete},
  };
  for (const auto& c : cases) {
    // Preset to a non-null value so that the later check proves a refusal writes nullptr back.
    HANDLE port = reinterpret_cast<HANDLE>(1);
    SetLastError(0);
    EXPECT_FALSE(table_->pfnOpenPortEx(library_.Handle(), printer.Handle(), W(c.port), W(c.printerName),
                                       c.handle ? &port : nullptr, c.lower));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    if (c.handle) {
      EXPECT_EQ(port, nullptr);
    }
  }
  // Every refusal happens before the lower monitor is touched.
  EXPECT_TRUE(printer.Calls().empty());
}

TEST_F(MonitorTest, PortNameIsOpenOnceInAnyCase) {
  FakePrinter printer;
  // The port is opened in lower case and reopened in upper case; the second open is refused as
  // busy because names compare without case.
  HANDLE port = Open(u"usb001", printer);
  ASSERT_NE(port, nullptr);
  HANDLE second = nullptr;
  EXPECT_FALSE(
      table_->pfnOpenPortEx(library_.Handle(), printer.Handle(), W(u"USB001"), W(u"Other"), &second, printer.Table()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUSY));
  // Once closed, the name is free again. The lower log shows one OpenPort/ClosePort pair per
  // successful open, and the refused open added nothing.
  EXPECT_TRUE(table_->pfnClosePort(port));
  HANDLE again = Open(u"USB001", printer);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(table_->pfnClosePort(again));
  EXPECT_EQ(printer.Calls(), (std::vector<std::string>{"OpenPort", "ClosePort", "OpenPort", "ClosePort"}));
}

TEST_F(MonitorTest, EveryEntryChecksItsHandle) {
  // A fake handle: a first field holding some signature value, then zeroed memory, so any read of
  // a handle header stays inside the object.
  struct {
    DWORD signature = 0x12345678;
    char rest[512] = {};
  } bogus;
  // Every entry must refuse both a null handle and the fake one with ERROR_INVALID_PARAMETER.
  for (HANDLE h : {HANDLE(nullptr), HANDLE(&bogus)}) {
    DWORD n = 0;
    BYTE buffer[8];
    SetLastError(0);
    EXPECT_FALSE(table_->pfnClosePort(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(table_->pfnStartDocPort(h, W(u"P"), 1, 1, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(table_->pfnWritePort(h, buffer, sizeof buffer, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(table_->pfnReadPort(h, buffer, sizeof buffer, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(table_->pfnEndDocPort(h));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_FALSE(table_->pfnGetPrinterDataFromPort(h, 0, W(u"VersionInfo"), nullptr, 0, nullptr, 0, &n));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    PBIDI_RESPONSE_CONTAINER response = nullptr;
    // This entry returns its error code directly instead of FALSE plus a last error.
    EXPECT_EQ(table_->pfnSendRecvBidiDataFromPort(h, 0, BIDI_ACTION_GET, nullptr, &response),
              DWORD(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(MonitorTest, ControlCodesReachTheLowerMonitorUntouched) {
  FakePrinter printer;
  // Gives the fake a device id so that the control-code query has something to return.
  printer.deviceId = "MFG:x;SN:A123;";
  HANDLE port = Open(u"USB001", printer);
  char out[64] = {};
  DWORD returned = 0;
  // A nonzero control code is passed down as is: the lower monitor's bytes come back unchanged,
  // and no command is written to the port.
  EXPECT_TRUE(table_->pfnGetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, W(u"VersionInfo"), nullptr, 0,
                                                reinterpret_cast<LPWSTR>(out), sizeof out, &returned));
  EXPECT_EQ(std::string(out, returned), "MFG:x;SN:A123;");
  EXPECT_EQ(printer.Calls().back(), "GetPrinterDataFromPort " + std::to_string(IOCTL_PAR_QUERY_DEVICE_ID));
  EXPECT_EQ(printer.Written(), "");  // no document, no command
  EXPECT_TRUE(table_->pfnClosePort(port));
}

TEST_F(MonitorTest, LowerMonitorWithoutPrinterDataCannotAnswerQueries) {
  FakePrinter printer;
  MONITOR2 lower = *printer.Table();
  // A lower table without GetPrinterDataFromPort still opens (unlike one without ReadPort), but
  // value queries then fail with ERROR_NOT_SUPPORTED.
  lower.pfnGetPrinterDataFromPort = nullptr;
  HANDLE port = nullptr;
  ASSERT_TRUE(table_->pfnOpenPortEx(library_.Handle(), printer.Handle(), W(u"LPT1"), W(u"P"), &port, &lower));
  Answer a = QueryPort(table_, port, u"VersionInfo");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, DWORD(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(table_->pfnClosePort(port));
}

TEST_F(MonitorTest, BidiRequestsWithoutPassthrough) {
  FakePrinter printer;
  HANDLE port = Open(u"USB001", printer);
  // A version-1 container with zero requests succeeds with an empty response of the same version,
  // which the caller frees through the router.
  BIDI_REQUEST_CONTAINER requests{};
  requests.Version = 1;
  PBIDI_RESPONSE_CONTAINER response = nullptr;
  ASSERT_EQ(table_->pfnSendRecvBidiDataFromPort(port, 0, BIDI_ACTION_GET, &requests, &response), DWORD(0));
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->Version, 1u);
  EXPECT_EQ(response->Count, 0u);
  RouterFreeBidiResponseContainer(response);

  // A failed request gives its container back to the router at once.
  RouterFreeCalls() = 0;
  // Swaps in CountedFree as spoolss.dll's free routine. For both schemas, including the
  // passthrough one, the call fails, leaves response null and frees exactly one container.
  t65::RegisterPlatformModule(u"spoolss.dll", {{"RouterFreeBidiResponseContainer", &CountedFree}});
  for (const char16_t* schema : {u"\\Printer.Velto.Passthrough", u"\\Printer.Other"}) {
    requests.Count = 1;
    requests.aData[0].pSchema = W(schema);
    response = nullptr;
    const int freed = RouterFreeCalls();
    EXPECT_EQ(table_->pfnSendRecvBidiDataFromPort(port, 0, BIDI_ACTION_GET, &requests, &response),
              DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(RouterFreeCalls(), freed + 1) << t65::ToUtf8(schema);
  }
  // Puts the real free routine back so that later calls in the process do not count.
  t65::RegisterPlatformModule(u"spoolss.dll", {{"RouterFreeBidiResponseContainer", &RouterFreeBidiResponseContainer}});
  EXPECT_TRUE(table_->pfnClosePort(port));
}

// A document holds the port (as a job does) while two threads query: the
// queries share the open port one at a time, and the end of the document
// waits for the query that uses it before closing the lower port.
TEST_F(MonitorTest, QueriesShareAnOpenDocumentAndItsEndWaitsForThem) {
  FakePrinter printer;
  // The fake answers the version command with "Ver:1.10,", which the monitor reports as
  // "Firmware=1.10;".
  printer.Answer(Cmd("NV"), "Ver:1.10,");
  HANDLE port = Open(u"USB001", printer);
  DOC_INFO_2W channel{};
  // A DI_CHANNEL document takes the port the way a job would.
  channel.dwMode = DI_CHANNEL;
  ASSERT_TRUE(table_->pfnStartDocPort(port, nullptr, 0, 2, reinterpret_cast<LPBYTE>(&channel)));
  {
    std::lock_guard guard(printer.lock);
    // With the gate shut, the fake holds the next read, so one query stays inside the port.
    printer.gateOpen = false;
  }
  auto query = [&] { return QueryPort(table_, port, u"VersionInfo"); };
  auto first = std::async(std::launch::async, query);
  auto second = std::async(std::launch::async, query);
  ASSERT_TRUE(WaitForHeldRead(printer));
  // EndDocPort is issued while a query is held. It must neither return within 200ms nor reach the
  // lower monitor yet.
  auto end = std::async(std::launch::async, [&] { return table_->pfnEndDocPort(port); });
  EXPECT_EQ(end.wait_for(200ms), std::future_status::timeout);
  EXPECT_EQ(Count(printer.Calls(), "EndDocPort"), 0);
  // Opening the gate lets both queries finish in turn, and only then does the end complete.
  printer.OpenGate();
  Answer a = first.get(), b = second.get();
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_TRUE(b.ok) << b.error;
  EXPECT_EQ(a.text, "Firmware=1.10;");
  EXPECT_EQ(b.text, "Firmware=1.10;");
  EXPECT_TRUE(end.get());
  // The port is free again: a later query opens a channel of its own.
  printer.ClearLog();
  EXPECT_TRUE(query().ok);
  EXPECT_EQ(Count(printer.Calls(), "StartDocPort"), 1);
  EXPECT_EQ(Count(printer.Calls(), "EndDocPort"), 1);
  EXPECT_TRUE(table_->pfnClosePort(port));
}

TEST_F(MonitorTest, DocumentWhilePortIsBusy) {
  FakePrinter printer;
  HANDLE port = Open(u"USB001", printer);
  DOC_INFO_2W channel{};
  channel.dwMode = DI_CHANNEL;
  ASSERT_TRUE(table_->pfnStartDocPort(port, nullptr, 0, 2, reinterpret_cast<LPBYTE>(&channel)));
  SetLastError(0);
  // A second document on a port that already has one is refused with ERROR_BUSY.
  EXPECT_FALSE(table_->pfnStartDocPort(port, nullptr, 0, 2, reinterpret_cast<LPBYTE>(&channel)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BUSY));
  EXPECT_TRUE(table_->pfnEndDocPort(port));
  EXPECT_TRUE(table_->pfnStartDocPort(port, nullptr, 0, 2, reinterpret_cast<LPBYTE>(&channel)));
  // A lower port that fails to end the document still ends it for the
  // monitor: the next document is not refused as busy.
  printer.endDocFailures = 1;
  SetLastError(0);
  EXPECT_FALSE(table_->pfnEndDocPort(port));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
  EXPECT_TRUE(table_->pfnStartDocPort(port, nullptr, 0, 2, reinterpret_cast<LPBYTE>(&channel))) << GetLastError();
  EXPECT_TRUE(table_->pfnEndDocPort(port));
  EXPECT_TRUE(table_->pfnClosePort(port));
}

// Closing a port while a query still uses it keeps the port object alive
// until the query is done; the lower port closes after its document ends.
TEST_F(MonitorTest, CloseWhileAQueryRunsIsDeferred) {
  FakePrinter printer;
  printer.Answer(Cmd("NV"), "Ver:1.10,");
  HANDLE port = Open(u"USB001", printer);
  {
    std::lock_guard guard(printer.lock);
    printer.gateOpen = false;
  }
  auto query = std::async(std::launch::async, [&] { return QueryPort(table_, port, u"VersionInfo"); });
  ASSERT_TRUE(WaitForHeldRead(printer));
  // ClosePort succeeds at once while the query is held, but the lower ClosePort is not called yet.
  EXPECT_TRUE(table_->pfnClosePort(port));
  EXPECT_EQ(Count(printer.Calls(), "ClosePort"), 0);
  // The name is free at once.
  FakePrinter other;
  // A new port with another fake opens on the same name while the old port object still lives.
  HANDLE replacement = Open(u"USB001", other);
  ASSERT_NE(replacement, nullptr);
  printer.OpenGate();
  Answer a = query.get();
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.text, "Firmware=1.10;");
  std::vector<std::string> calls = printer.Calls();
  ASSERT_GE(calls.size(), 2u);
  // The old port's last two lower calls show that the document the query opened ended before its
  // lower port closed.
  EXPECT_EQ(calls[calls.size() - 2], "EndDocPort");
  EXPECT_EQ(calls.back(), "ClosePort");
  EXPECT_TRUE(table_->pfnClosePort(replacement));
}

}  // namespace
}  // namespace langmon_test
