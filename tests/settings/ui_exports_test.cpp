// The spooler's entry points of T65NTUI, loaded the way the spooler loads
// them: the printer's configuration file by path, exports by name.
#include <cstring>
#include <vector>

#include "settings/fields.h"
#include "settings/record.h"
#include "settings/settings.h"
#include "tests/support/printer_fixture.h"
#include "win/kernel.h"

namespace t65::settings {
namespace {

// Signatures the three exports are called through once they have been looked up by name.
typedef BOOL (*ConvertProc)(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
typedef LONG (*CapabilitiesProc)(HANDLE, LPWSTR, DWORD, PVOID, PDEVMODEW);
typedef BOOL (*PrinterEventProc)(LPWSTR, INT, DWORD, LPARAM);

// Tests get the loaded module, the printer handle and name, and Export<T> from the fixture.
class UiExportsTest : public test::ConfigModuleFixture {
 protected:
  void SetUp() override {
    ConfigModuleFixture::SetUp();
    // If the base setup failed fatally, no exports are looked up in a module that may not be
    // loaded.
    if (HasFatalFailure()) return;
    convert_ = Export<ConvertProc>("DrvConvertDevMode");
    capabilities_ = Export<CapabilitiesProc>("DrvDeviceCapabilities");
    printerEvent_ = Export<PrinterEventProc>("DrvPrinterEvent");
    // A missing export fails setup here, so every test body can call all three pointers without
    // checking them.
    ASSERT_TRUE(convert_ && capabilities_ && printerEvent_);
  }
  ConvertProc convert_ = nullptr;
  CapabilitiesProc capabilities_ = nullptr;
  PrinterEventProc printerEvent_ = nullptr;
};

// The Image Color page reads the ribbon defaults from the library's resource;
// the settings library works them out from its own rows: the two are one table.
TEST_F(UiExportsTest, RibbonColourResourceHoldsTheSettingsRows) {
  HRSRC found = FindResourceW(module_, MAKEINTRESOURCEW(3100), RT_RCDATA);
  ASSERT_NE(found, nullptr);
  const auto rows = RibbonColourRows();
  // The sizes are compared first, so the memcmp below never reads past either buffer.
  ASSERT_EQ(SizeofResource(module_, found), rows.size_bytes());
  // The table's byte length is pinned as well, so both the resource and the rows growing or
  // shrinking together is still caught.
  EXPECT_EQ(rows.size_bytes(), 364u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(module_, found)), rows.data(), rows.size_bytes()), 0);
}

TEST_F(UiExportsTest, ConvertDevModeErrors) {
  SettingsRecord out{};
  // One byte short of the 1344 the record needs: DC_SIZE 220 plus DC_EXTRA 1124, as reported
  // below.
  LONG size = 1343;
  SetLastError(0);
  // With no size pointer at all the call is rejected as a bad parameter before any buffer check.
  EXPECT_FALSE(convert_(PrinterName(), nullptr, &out.dm, nullptr, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Too small a size fails, and the needed 1344 is written back into size for the caller's retry.
  EXPECT_FALSE(convert_(PrinterName(), nullptr, &out.dm, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 1344);
  // A size large enough is still refused when there is no output buffer.
  EXPECT_FALSE(convert_(PrinterName(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The mode value 8 is refused with ERROR_INVALID_FUNCTION even though the buffer and size are
  // valid.
  EXPECT_FALSE(convert_(PrinterName(), nullptr, &out.dm, &size, 8));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  size = 5000;
  char16_t missing[] = u"No Such Printer";
  // An unknown printer fails by name, yet size is still set to 1344, overwriting the 5000 offered.
  EXPECT_FALSE(convert_(missing, nullptr, &out.dm, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(size, 1344);
}

TEST_F(UiExportsTest, ConvertDevModeModes) {
  const SettingsRecord defaults = Defaults();
  SettingsRecord out{}, in = Defaults();
  LONG size = 1344;
  ASSERT_TRUE(convert_(PrinterName(), nullptr, &out.dm, &size, CDM_DRIVER_DEFAULT)) << GetLastError();
  // The default mode must produce the whole record, byte for byte, as Defaults() builds it.
  EXPECT_EQ(std::memcmp(&out, &defaults, sizeof out), 0);

  // CDM_CONVERT without an input record does nothing at all.
  std::memset(&out, 0xCD, sizeof out);
  EXPECT_TRUE(convert_(PrinterName(), nullptr, &out.dm, &size, CDM_CONVERT));
  EXPECT_EQ(reinterpret_cast<BYTE*>(&out)[100], 0xCD);

  in.dm.dmCopies = 7;
  in.priv.DEVICE_Ribbon = 7;
  // A converted input keeps the caller's public and private values.
  ASSERT_TRUE(convert_(PrinterName(), &in.dm, &out.dm, &size, CDM_CONVERT));
  EXPECT_EQ(out.dm.dmCopies, 7);
  EXPECT_EQ(out.priv.DEVICE_Ribbon, 7);
  EXPECT_EQ(out.dm.dmICMMethod, static_cast<DWORD>(DMICMMETHOD_NONE));  // K O has no colour panels

  std::memset(&out, 0xCD, sizeof out);
  // CDM_CONVERT351 without an input record writes the defaults, unlike CDM_CONVERT above.
  ASSERT_TRUE(convert_(PrinterName(), nullptr, &out.dm, &size, CDM_CONVERT351));
  EXPECT_EQ(std::memcmp(&out, &defaults, sizeof out), 0);
}

// With a null output, each capability returns its count or value. The raw values 0x10002, 19 and 0
// are included to pin what the export answers for them.
TEST_F(UiExportsTest, DeviceCapabilities) {
  struct Case {
    DWORD cap;
    LONG answer;
  };
  const Case cases[] = {
      {DC_FIELDS, 0x05817F03},
      {DC_PAPERS, 2},
      {DC_PAPERSIZE, 2},
      {DC_MINEXTENT, 0x7FFF6338},
      {DC_MAXEXTENT, 0x7FFF7FFF},
      {DC_BINS, 1},
      {DC_DUPLEX, 1},
      {DC_SIZE, 220},
      {DC_EXTRA, 1124},
      {DC_VERSION, 0x0401},
      {DC_DRIVER, 0x0153},
      {DC_BINNAMES, 1},
      {DC_ENUMRESOLUTIONS, 1},
      {DC_FILEDEPENDENCIES, 0},
      {DC_TRUETYPE, 1},
      {DC_PAPERNAMES, 2},
      {DC_MEDIAREADY, 2},
      {DC_ORIENTATION, 270},
      {DC_COPIES, 10000},
      {0x10002, 2},
      {19, -1},
      {0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(capabilities_(Printer(), PrinterName(), c.cap, nullptr, nullptr), c.answer) << "capability " << c.cap;

  // 128 wide characters. Paper names sit at a 64-character stride, as the read at offset 64 below
  // shows.
  BYTE out[2 * 64 * sizeof(WCHAR)] = {};
  ASSERT_EQ(capabilities_(Printer(), PrinterName(), DC_PAPERS, out, nullptr), 2);
  WORD papers[2];
  // Copied out of the byte buffer rather than read in place, so no WORD, POINT or LONG is read
  // through a misaligned BYTE pointer.
  std::memcpy(papers, out, sizeof papers);
  EXPECT_EQ(papers[0], 257);
  EXPECT_EQ(papers[1], 258);
  ASSERT_EQ(capabilities_(Printer(), PrinterName(), DC_PAPERSIZE, out, nullptr), 2);
  POINT sizes[2];
  std::memcpy(sizes, out, sizeof sizes);
  EXPECT_EQ(sizes[0].x, 540);
  EXPECT_EQ(sizes[0].y, 859);
  EXPECT_EQ(sizes[1].x, 524);
  EXPECT_EQ(sizes[1].y, 841);
  ASSERT_EQ(capabilities_(Printer(), PrinterName(), DC_PAPERNAMES, out, nullptr), 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR*>(out)), u"CR-80");
  EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR*>(out) + 64), u"CR-79");
  ASSERT_EQ(capabilities_(Printer(), PrinterName(), DC_BINNAMES, out, nullptr), 1);
  EXPECT_EQ(std::u16string(reinterpret_cast<WCHAR*>(out)), u"Card Hopper");
  // The returned value packs the extent: its low word 0x6338 is the x of 25400, and its high word
  // 0x7FFF is the y of 32767, matching the POINT written.
  ASSERT_EQ(capabilities_(Printer(), PrinterName(), DC_MINEXTENT, out, nullptr), 0x7FFF6338);
  POINT extent;
  std::memcpy(&extent, out, sizeof extent);
  EXPECT_EQ(extent.x, 25400);
  EXPECT_EQ(extent.y, 32767);
  ASSERT_EQ(capabilities_(Printer(), PrinterName(), DC_ENUMRESOLUTIONS, out, nullptr), 1);
  LONG resolution[2];
  std::memcpy(resolution, out, sizeof resolution);
  EXPECT_EQ(resolution[0], 300);
  EXPECT_EQ(resolution[1], 300);

  // The answer is computed against the caller's record merged in.
  SettingsRecord in = Defaults();
  // Asking for DM_COLLATE in the caller's record still leaves the DC_FIELDS answer unchanged.
  in.dm.dmFields |= DM_COLLATE;
  EXPECT_EQ(capabilities_(Printer(), PrinterName(), DC_FIELDS, nullptr, &in.dm), 0x05817F03);
}

TEST_F(UiExportsTest, InitializeEventWritesTheDriverForms) {
  // All four form values are deleted first, so anything DC_PAPERS finds afterwards was written by
  // the initialise event.
  for (const char16_t* value : {u"FormsSize", u"FormsData", u"FormsCountSize", u"FormsCountData"})
    ASSERT_EQ(DeletePrinterDataW(Printer(), const_cast<LPWSTR>(value)), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(printerEvent_(PrinterName(), PRINTER_EVENT_CACHE_REFRESH + 1, 0, 0));  // others do nothing
  EXPECT_TRUE(printerEvent_(PrinterName(), PRINTER_EVENT_INITIALIZE, 0, 0));
  // Both papers are back after PRINTER_EVENT_INITIALIZE, where the event just before it changed
  // nothing.
  EXPECT_EQ(capabilities_(Printer(), PrinterName(), DC_PAPERS, nullptr, nullptr), 2);
  char16_t missing[] = u"No Such Printer";
  // Initialising a printer that doesn't exist still returns TRUE.
  EXPECT_TRUE(printerEvent_(missing, PRINTER_EVENT_INITIALIZE, 0, 0));  // nothing to initialise
}

}  // namespace
}  // namespace t65::settings
