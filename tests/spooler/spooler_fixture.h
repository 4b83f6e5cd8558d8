// A spooler service on a thread over a temporary state directory, with the
// fake driver installed.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "t65/platform.h"
#include "t65/spooler.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace spooler_test {

inline constexpr const char16_t* kDriverName = u"Fake Card Driver";

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "t65-spool-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

inline std::u16string FakeDriverPath() { return t65::FromUtf8(T65_FAKE_DRIVER); }

inline LPWSTR W(const char16_t* s) { return const_cast<LPWSTR>(s); }

// Adds the fake driver under kDriverName, its files given as Linux paths.
inline BOOL InstallFakeDriver() {
  std::u16string config = FakeDriverPath();
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = W(kDriverName);
  info.pDriverPath = config.data();
  info.pDataFile = config.data();
  info.pConfigFile = config.data();
  info.pMonitorName = W(u"T65NTL");
  return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
}

inline HANDLE AddFakePrinter(const char16_t* name, const char16_t* driver = kDriverName) {
  PRINTER_INFO_2W info{};
  info.pPrinterName = W(name);
  info.pPortName = W(u"T65EMU:");
  info.pDriverName = W(driver);
  info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

inline HANDLE Open(const char16_t* name, DWORD access) {
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  HANDLE h = nullptr;
  return OpenPrinterW(W(name), &h, &defaults) ? h : nullptr;
}

// GetPrinterW with a size probe first; empty on failure.
inline std::vector<BYTE> GetPrinterBytes(HANDLE h, DWORD level) {
  DWORD needed = 0;
  if (GetPrinterW(h, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(h, level, buffer.data(), needed, &needed)) return {};
  return buffer;
}

inline DWORD GetDword(HANDLE h, const char16_t* name, DWORD& value) {
  DWORD type = 0, needed = 0;
  return GetPrinterDataW(h, W(name), &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
}

class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    StartService();
    ASSERT_TRUE(InstallFakeDriver()) << GetLastError();
  }

  void StartService(t65::spooler::ServiceOptions options = {}) {
    service_.reset();
    // Should the service not start, calls must not go anywhere else.
    t65::spooler::SetClientStateDirectory(dir_.Path(), false);
    service_ = std::make_unique<t65::spooler::EmbeddedService>(dir_.Path(), std::move(options));
    ASSERT_TRUE(service_->Ok()) << service_->Error();
  }

  void TearDown() override {
    service_.reset();
    t65::spooler::SetClientStateDirectory({}, true);
  }

  TempDir dir_;
  std::unique_ptr<t65::spooler::EmbeddedService> service_;
};

}  // namespace spooler_test
