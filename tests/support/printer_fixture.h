// A spooler on a thread in a temporary state directory, with one T65 printer
// installed the way `t65 printer add` installs it and the printer emulator on
// its port when a test starts it; the same printer with the
// jobs drawn to it kept in memory; and the same printer with its
// configuration module loaded the way the spooler loads it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/record.h"
#include "socket_server.h"
#include "t65/spooler.h"
#include "tests/support/jobcapture.h"
#include "tests/support/temp_dir.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::test {

class PrinterFixture : public ::testing::Test {
 protected:
  static constexpr char16_t kPrinter[] = u"Card Printer";

  void SetUp() override;
  void TearDown() override;

  LPWSTR PrinterName() { return name_.data(); }
  // The spooler's state directory; the printer's port is the emulator's
  // socket ports/t65emu.sock in it.
  const std::string& StateDirectory() const { return dir_.Path(); }
  // Handle with administrator access.
  HANDLE Printer() const { return printer_; }
  // A record of defaults built against the printer.
  settings::SettingsRecord Defaults();
  // The printer's stored record and name, as GetPrinterW level 2 reads them.
  std::vector<BYTE> StoredRecord(std::u16string* printerName = nullptr);

  // The printer emulator in this process on the printer's port, in `state`;
  // one started before is stopped first. Stopped at TearDown.
  void StartEmulator(t65emu::PrinterState state);
  void StopEmulator();
  // The running emulator, to read its state.
  t65emu::Printer& Emulator() { return *emulator_; }
  // The emulator's socket, as t65-printer --socket takes it.
  std::string EmulatorSocket() const { return dir_.Path() + "/ports/t65emu.sock"; }

 private:
  TempDir dir_;
  std::unique_ptr<t65emu::Printer> emulator_;
  std::unique_ptr<t65emu::SocketServer> server_;
  std::unique_ptr<spooler::EmbeddedService> service_;
  std::u16string name_ = kPrinter;
  HANDLE printer_ = nullptr;
};

// A printer whose jobs, drawn through printer DCs as an application draws
// them, are kept in memory.
class CapturingPrinterFixture : public PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(jobcapture::Start());
    jobcapture::Reset();
  }
  void TearDown() override {
    jobcapture::Stop();
    PrinterFixture::TearDown();
  }
};

// The printer's configuration module (T65NTUI), loaded by the path the
// driver's DRIVER_INFO_2 names, its exports looked up by name.
class ConfigModuleFixture : public PrinterFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  template <class F>
  F Export(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }

  HMODULE module_ = nullptr;
};

}  // namespace t65::test
