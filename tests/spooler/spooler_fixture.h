// A spooler service on a thread over a temporary state directory, with the
// fake driver installed.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "t65/platform.h"
#include "t65/spooler.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wide.h"
#include "win/kernel.h"
#include "win/registry.h"
#include "win/winspool.h"

namespace spooler_test {

inline constexpr const char16_t* kDriverName = u"Fake Card Driver";

using t65::test::TempDir;
using t65::test::W;
using t65::test::WaitFor;

inline std::u16string FakeDriverPath() { return t65::FromUtf8(T65_FAKE_DRIVER); }

// Adds the fake driver under kDriverName, its files given as Linux paths.
// With a language monitor, the service loads <driver directory>/<monitor>.so
// for the printer's port.
inline BOOL InstallFakeDriver(const char16_t* monitor = nullptr) {
  std::u16string config = FakeDriverPath();
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = W(kDriverName);
  info.pDriverPath = config.data();
  info.pDataFile = config.data();
  info.pConfigFile = config.data();
  info.pMonitorName = const_cast<LPWSTR>(monitor);
  return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
}

inline HANDLE AddFakePrinter(const char16_t* name, const char16_t* driver = kDriverName,
                             const char16_t* port = u"T65EMU:") {
  PRINTER_INFO_2W info{};
  info.pPrinterName = W(name);
  info.pPortName = W(port);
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

// EnumJobsW level 1 from `first`, size probe first; the records point into
// `buffer`. Empty on failure.
inline std::vector<JOB_INFO_1W> Jobs(HANDLE h, std::vector<BYTE>& buffer, DWORD first = 0, DWORD count = 0xFFFFFFFF) {
  DWORD needed = 0, returned = 0;
  if (!EnumJobsW(h, first, count, 1, nullptr, 0, &needed, &returned) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return {};
  buffer.assign(needed, 0);
  if (!EnumJobsW(h, first, count, 1, buffer.data(), needed, &needed, &returned)) return {};
  auto* info = reinterpret_cast<JOB_INFO_1W*>(buffer.data());
  return std::vector<JOB_INFO_1W>(info, info + returned);
}

inline bool WaitForNoJobs(HANDLE h) {
  std::vector<BYTE> buffer;
  return WaitFor([&] {
    DWORD needed = 0, returned = 0;
    return EnumJobsW(h, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &returned) && returned == 0;
  });
}

// A whole RAW document; its job id, 0 when any call failed.
inline DWORD PrintRaw(HANDLE h, const std::vector<BYTE>& bytes, const char16_t* document = u"card") {
  DOC_INFO_1W doc{W(document), nullptr, W(u"RAW")};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  DWORD written = 0;
  bool ok = job && StartPagePrinter(h) &&
            WritePrinter(h, const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) &&
            written == bytes.size() && EndPagePrinter(h);
  return EndDocPrinter(h) && ok ? job : 0;
}

// The whole of a file, empty when there is none.
inline std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
