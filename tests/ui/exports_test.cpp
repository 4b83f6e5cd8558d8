// T65NTUI's entry points called directly, loaded as the spooler loads them:
// the document record in every mode without a sheet, the print query and the
// upgrade and printer events.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/record.h"
#include "tests/support/printer_fixture.h"
#include "win/compstui.h"
#include "win/kernel.h"
#include "win/user.h"
#include "win/winddiui.h"
#include "win/winspool.h"

namespace t65::test {
namespace {

using settings::kRecordSize;
using settings::SettingsRecord;

using ExportsTest = ConfigModuleFixture;

TEST_F(ExportsTest, DocumentPropertiesWithoutPromptFillsOrSizesTheRecord) {
  auto properties = Export<LONG (*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD)>("DrvDocumentProperties");
  ASSERT_NE(properties, nullptr);
  SettingsRecord out;
  std::memset(&out, 0xAB, sizeof out);
  EXPECT_EQ(properties(nullptr, Printer(), PrinterName(), &out.dm, nullptr, 0), LONG{kRecordSize});
  EXPECT_EQ(reinterpret_cast<BYTE*>(&out)[0], 0xAB);  // fMode 0 touches nothing

  // DM_COPY: the defaults merged with the printer's stored record.
  EXPECT_EQ(properties(nullptr, Printer(), PrinterName(), &out.dm, nullptr, DM_COPY), 1);
  EXPECT_EQ(std::memcmp(out.priv.Signature, settings::kSignature, 4), 0);

  // DM_MODIFY takes the caller's valid values.
  SettingsRecord in = Defaults();
  in.dm.dmCopies = 42;
  in.priv.DEVICE_Ribbon = 3;
  EXPECT_EQ(properties(nullptr, Printer(), PrinterName(), &out.dm, &in.dm, DM_COPY | DM_MODIFY), 1);
  EXPECT_EQ(out.dm.dmCopies, 42);
  EXPECT_EQ(out.priv.DEVICE_Ribbon, 3);
}

// Without a compstui structure the sheet export answers from the header.
TEST_F(ExportsTest, SheetExportWithoutSheetAnswersFromTheHeader) {
  auto sheets = Export<LONG (*)(PPROPSHEETUI_INFO, LPARAM)>("DrvDocumentPropertySheets");
  ASSERT_NE(sheets, nullptr);
  SettingsRecord out{};
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = Printer();
  header.pszPrinterName = PrinterName();
  header.pdmOut = &out.dm;
  header.fMode = DM_COPY | DM_PROMPT;  // the prompt is dropped: no sheet here
  EXPECT_EQ(sheets(nullptr, reinterpret_cast<LPARAM>(&header)), 1);
  EXPECT_EQ(header.cbOut, kRecordSize);
  EXPECT_EQ(out.dm.dmSize, settings::kPublicSize);
  EXPECT_EQ(sheets(nullptr, 0), -1);
  PROPSHEETUI_INFO info{};  // no lParamInit
  EXPECT_EQ(Export<LONG (*)(PPROPSHEETUI_INFO, LPARAM)>("DrvDevicePropertySheets")(&info, 0), -1);
}

TEST_F(ExportsTest, DevQueryPrintExNamesWhatIsWrong) {
  auto query = Export<BOOL (*)(PDEVQUERYPRINT_INFO)>("DevQueryPrintEx");
  ASSERT_NE(query, nullptr);
  EXPECT_FALSE(query(nullptr));
  WCHAR reason[64] = {};
  DEVQUERYPRINT_INFO info{};
  info.cbSize = sizeof info;
  info.hPrinter = Printer();
  info.pszErrorStr = reason;
  info.cchErrorStr = 64;
  EXPECT_FALSE(query(&info));  // Level 0
  const std::u16string text = u"Device Query: Bad DQP Structure";
  EXPECT_EQ(std::u16string(reason), text);
  EXPECT_EQ(info.cchNeeded, text.size() + 1);
  // A short buffer takes what fits and still says what is needed.
  info.cchErrorStr = 7;
  EXPECT_FALSE(query(&info));
  EXPECT_EQ(std::u16string(reason), u"Device");
  EXPECT_EQ(info.cchNeeded, text.size() + 1);

  info.Level = 1;
  EXPECT_TRUE(query(&info));  // no record
  SettingsRecord record = Defaults();
  info.pDevMode = &record.dm;
  EXPECT_TRUE(query(&info));
}

TEST_F(ExportsTest, UpgradeRewritesTheFormsOfANamedPrinterOnly) {
  auto upgrade = Export<BOOL (*)(DWORD, LPBYTE)>("DrvUpgradePrinter");
  ASSERT_NE(upgrade, nullptr);
  DRIVER_UPGRADE_INFO_2 info{};
  info.pPrinterName = PrinterName();
  EXPECT_TRUE(upgrade(1, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_TRUE(upgrade(2, reinterpret_cast<LPBYTE>(&info)));
  struct {
    DWORD level;
    const char16_t* printer;
  } const refused[] = {{3, PrinterName()}, {0, PrinterName()}, {1, u"No Such Printer"}};
  for (const auto& r : refused) {
    info.pPrinterName = const_cast<LPWSTR>(r.printer);
    SetLastError(0);
    EXPECT_FALSE(upgrade(r.level, reinterpret_cast<LPBYTE>(&info))) << r.level;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER}) << r.level;
  }
  EXPECT_FALSE(upgrade(1, nullptr));
}

// Applications reach the same answers through winspool, which loads the
// printer's configuration library itself.
TEST_F(ExportsTest, ApplicationCallsReachTheDriver) {
  EXPECT_EQ(DocumentPropertiesW(nullptr, Printer(), PrinterName(), nullptr, nullptr, 0), LONG{kRecordSize});
  SettingsRecord out{};
  EXPECT_EQ(DocumentPropertiesW(nullptr, Printer(), PrinterName(), &out.dm, nullptr, DM_COPY), IDOK);
  EXPECT_EQ(out.dm.dmSize, settings::kPublicSize);
  EXPECT_EQ(DeviceCapabilitiesW(PrinterName(), nullptr, DC_COPIES, nullptr, nullptr), 10000);
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Printer", nullptr, DC_COPIES, nullptr, nullptr), -1);
}

}  // namespace
}  // namespace t65::test
