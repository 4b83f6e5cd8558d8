// The library's exports, as the engine finds them by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "t65/platform.h"
#include "win/kernel.h"
#include "win/winddi.h"

namespace {

// Loads the built driver library from T65_BUILD_DIR and looks up its exports by name. SetUp fails
// the test if the variable, the library or any of the four exports is missing.
class DriverExports : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("T65_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    module_ = LoadLibraryW(t65::ToWindowsPath(std::string(build) + "/drivers/T65NTGR.so").c_str());
    ASSERT_NE(module_, nullptr) << GetLastError();
    query_ = Proc<PFN_DrvQueryDriverInfo>("DrvQueryDriverInfo");
    enable_ = Proc<PFN_DrvEnableDriver>("DrvEnableDriver");
    ASSERT_NE(query_, nullptr);
    ASSERT_NE(enable_, nullptr);
    ASSERT_NE(GetProcAddress(module_, "DrvDisableDriver"), nullptr);
    ASSERT_NE(GetProcAddress(module_, "DllEntryPoint"), nullptr);
  }
  template <typename F>
  F Proc(const char* name) {
    // Casts first to a plain function pointer type, then to F, so the conversion from
    // GetProcAddress's result takes two explicit steps.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }
  void TearDown() override {
    // Frees the library only if it was loaded, since SetUp can stop before LoadLibraryW runs or
    // succeeds.
    if (module_) FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
  PFN_DrvQueryDriverInfo query_ = nullptr;
  PFN_DrvEnableDriver enable_ = nullptr;
};

TEST_F(DriverExports, QueryDriverInfo) {
  struct Case {
    DWORD mode;
    DWORD bufferSize;
    bool withBuffer;
    BOOL result;
    DWORD error;
  } cases[] = {
      {DRVQUERY_USERMODE, 4, true, TRUE, 0},
      {DRVQUERY_USERMODE, 8, true, TRUE, 0},
      {DRVQUERY_USERMODE, 3, true, FALSE, ERROR_INSUFFICIENT_BUFFER},
      {DRVQUERY_USERMODE, 4, false, FALSE, ERROR_INSUFFICIENT_BUFFER},
      {2, 4, true, FALSE, ERROR_INVALID_PARAMETER},
  };
  // DRVQUERY_USERMODE answers the DWORD 1 and reports 4 bytes needed. A buffer under 4 bytes, or
  // no buffer, fails with ERROR_INSUFFICIENT_BUFFER and still reports 4. Mode 2 fails as an
  // invalid parameter.
  for (const Case& c : cases) {
    // value starts at a marker so a successful call is seen to overwrite it.
    DWORD value = 0xDEAD, needed = 0;
    SetLastError(0);
    EXPECT_EQ(query_(c.mode, c.withBuffer ? &value : nullptr, c.bufferSize, &needed), c.result) << c.mode;
    if (c.result) {
      EXPECT_EQ(value, 1u);
      EXPECT_EQ(needed, 4u);
    } else {
      EXPECT_EQ(GetLastError(), c.error);
      if (c.error == ERROR_INSUFFICIENT_BUFFER) {
        EXPECT_EQ(needed, 4u);
      }
    }
  }
}

TEST_F(DriverExports, EnableDriverHandsOutTheCallbackTable) {
  DRVENABLEDATA ded{};
  SetLastError(0);
  // Version 0x10000 is refused, and so is version 0x20000 when the size passed is one byte short
  // of DRVENABLEDATA.
  EXPECT_FALSE(enable_(0x10000, sizeof ded, &ded));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
  SetLastError(0);
  EXPECT_FALSE(enable_(0x20000, sizeof ded - 1, &ded));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));

  ASSERT_TRUE(enable_(0x20000, sizeof ded, &ded));
  EXPECT_EQ(ded.iDriverVersion, 0x20000u);
  ASSERT_EQ(ded.c, 14u);
  // The callback indices in the exact order the table must list them.
  const ULONG order[] = {0, 1, 2, 3, 4, 7, 23, 35, 33, 32, 34, 57, 58, 24};
  std::set<PFN> distinct;
  for (ULONG i = 0; i < ded.c; ++i) {
    EXPECT_EQ(ded.pdrvfn[i].iFunc, order[i]) << i;
    EXPECT_NE(ded.pdrvfn[i].pfn, nullptr);
    distinct.insert(ded.pdrvfn[i].pfn);
  }
  // Fourteen distinct pointers, so no two indices share a handler.
  EXPECT_EQ(distinct.size(), 14u);
  // The NT5 driver version constant is accepted as well.
  EXPECT_TRUE(enable_(DDI_DRIVER_VERSION_NT5, sizeof ded, &ded));
}

}  // namespace
