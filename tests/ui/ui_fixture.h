// A spooler on a thread whose state directory is also this process's state
// directory (registry, shell log), with a driver whose files live in a
// driver directory of the test's own.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "t65/platform.h"
#include "t65/spooler.h"
#include "win/winspool.h"

namespace t65::test {

class UiFixture : public ::testing::Test {
 protected:
  static constexpr char16_t kDriver[] = u"T65 Test Driver";

  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() / "t65-ui-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir_.data()), nullptr);
    const char* home = std::getenv("T65_HOME");
    savedHome_ = home ? home : "";
    ::setenv("T65_HOME", dir_.c_str(), 1);
    drivers_ = dir_ + "/drivers";
    std::filesystem::create_directory(drivers_);
  }

  void TearDown() override {
    service_.reset();
    spooler::SetClientStateDirectory({}, true);
    if (savedHome_.empty())
      ::unsetenv("T65_HOME");
    else
      ::setenv("T65_HOME", savedHome_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Starts the service and installs kDriver with its driver file in the
  // test's driver directory.
  void StartService(spooler::ServiceOptions options = {}) {
    RestartService(std::move(options));
    InstallDriver(kDriver, drivers_);
  }

  // The service of the test's state directory (again), with what it keeps.
  void RestartService(spooler::ServiceOptions options = {}) {
    service_.reset();
    spooler::SetClientStateDirectory(dir_, false);
    service_ = std::make_unique<spooler::EmbeddedService>(dir_, std::move(options));
    ASSERT_TRUE(service_->Ok()) << service_->Error();
  }

  // A driver whose driver file is in `driverDir`, configured by the spooler
  // tests' fake driver library.
  void InstallDriver(const std::u16string& driver, const std::string& driverDir) {
    std::u16string name = driver, config = FromUtf8(T65_FAKE_UI), path = ToWindowsPath(driverDir + "/T65NTGR.so");
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pDriverPath = path.data();
    info.pDataFile = path.data();
    info.pConfigFile = config.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }

  void AddPrinter(const std::u16string& printer, const std::u16string& driverName = kDriver) {
    std::u16string name = printer, port = u"T65EMU:", driver = driverName;
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(h, nullptr) << GetLastError();
    ClosePrinter(h);
  }

  std::string dir_, drivers_, savedHome_;
  std::unique_ptr<spooler::EmbeddedService> service_;
};

}  // namespace t65::test
