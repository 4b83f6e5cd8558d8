// The printer fixtures (see printer_fixture.h).
#include "tests/support/printer_fixture.h"

#include <filesystem>

#include "apps/common/install.h"
#include "settings/settings.h"
#include "win/kernel.h"

namespace t65::test {

void PrinterFixture::SetUp() {
  ASSERT_FALSE(dir_.Path().empty());
  // Each step asserts, so a failure returns with later members still null, which TearDown checks
  // before using them.
  service_ = std::make_unique<spooler::EmbeddedService>(dir_.Path());
  ASSERT_TRUE(service_->Ok()) << service_->Error();
  std::string step;
  // step names the install step that failed, for the failure message.
  ASSERT_TRUE(client::InstallPrinter(name_, client::kDefaultPort, step)) << step << " failed: " << GetLastError();
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, &admin)) << GetLastError();
}

void PrinterFixture::TearDown() {
  StopEmulator();
  // The handle is closed while the service still runs, before service_ is reset.
  if (printer_) ClosePrinter(printer_);
  service_.reset();
}

void PrinterFixture::StartEmulator(t65emu::PrinterState state) {
  StopEmulator();
  // The ports directory may not exist yet; the emulator's socket goes there.
  std::filesystem::create_directories(dir_.Path() + "/ports");
  emulator_ = std::make_unique<t65emu::Printer>(std::move(state));
  server_ = std::make_unique<t65emu::SocketServer>(*emulator_, EmulatorSocket());
  std::string error;
  ASSERT_TRUE(server_->Start(&error)) << error;
}

void PrinterFixture::StopEmulator() {
  // server_ holds a reference to *emulator_, so it is stopped and reset before the printer is
  // destroyed.
  if (server_) server_->Stop();
  server_.reset();
  emulator_.reset();
}

settings::SettingsRecord PrinterFixture::Defaults() {
  settings::SettingsRecord r{};
  EXPECT_TRUE(settings::BuildDefaultRecord(printer_, u"T65 Card Printer", &r.dm));
  return r;
}

std::vector<BYTE> PrinterFixture::StoredRecord(std::u16string* printerName) {
  DWORD needed = 0;
  // This first call only fills needed; its failure is expected.
  GetPrinterW(printer_, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer_, 2, buffer.data(), needed, &needed)) return {};
  auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  if (printerName) *printerName = info->pPrinterName ? info->pPrinterName : u"";
  if (!info->pDevMode) return {};
  auto* bytes = reinterpret_cast<const BYTE*>(info->pDevMode);
  // Copies the public DEVMODE and the driver's private bytes that follow it: dmSize 220 with
  // dmDriverExtra 100 gives 320 bytes.
  return {bytes, bytes + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra};
}

void ConfigModuleFixture::SetUp() {
  PrinterFixture::SetUp();
  // A fatal failure in the base SetUp leaves no printer to ask.
  if (HasFatalFailure()) return;
  DWORD needed = 0;
  GetPrinterDriverW(Printer(), nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  ASSERT_TRUE(GetPrinterDriverW(Printer(), nullptr, 2, info.data(), needed, &needed));
  // pConfigFile names the configuration module the driver declares.
  module_ = LoadLibraryW(reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pConfigFile);
  ASSERT_NE(module_, nullptr) << GetLastError();
}

void ConfigModuleFixture::TearDown() {
  // The module is freed before the base tears down the printer and service.
  if (module_) FreeLibrary(module_);
  PrinterFixture::TearDown();
}

}  // namespace t65::test
