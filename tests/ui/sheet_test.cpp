// The driver's property sheets as applications open them: which pages each
// sheet holds, their localized texts, the read-only sheet, and what OK and
// Cancel hand back.
#include <gtest/gtest.h>

#include "tests/ui/sheet_fixture.h"
#include "ui/resources/ids.h"

namespace t65::test {
namespace {

class SheetTest : public SheetFixture {};

// Every control of every page carries a text of its own: the localized
// resource module answers for each of them.
TEST_F(SheetTest, DocumentSheetHoldsItsPagesWithTheirTexts) {
  HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  const std::vector<std::u16string> titles = TabTitles(sheet);
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"Card", u"Device Options", u"Image Color", u"Calibrate",
                                                 u"Magnetic Encoding", u"Overlay / Print Area", u"K Panel Resin",
                                                 u"Printer Info"}));
  for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
    HWND page = ShowPage(sheet, i);
    ASSERT_NE(page, nullptr);
    for (const automation::ControlInfo& c : automation::Inspect(page).controls)
      EXPECT_EQ(c.text.find(u"String - Unavailable"), std::u16string::npos) << "page " << i << " control " << c.id;
  }
  HWND card = ShowPage(sheet, 0);
  EXPECT_EQ(automation::Text(card, IDC_CARD_SIZE_LABEL), u"Card Size:");
  EXPECT_EQ(automation::Text(card, IDC_CARD_TEST_PRINT), u"&Test Print");
  ASSERT_TRUE(automation::Click(sheet, IDCANCEL));
  EXPECT_EQ(SheetResult(), IDCANCEL);
}

TEST_F(SheetTest, AdvancedSheetLeavesTheCardPageOut) {
  HWND sheet = OpenDocumentSheet(DM_ADVANCED | DM_COPY | DM_MODIFY);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(TabTitles(sheet), (std::vector<std::u16string>{u"Device Options", u"Image Color", u"Calibrate",
                                                           u"Magnetic Encoding", u"Overlay / Print Area", u"K Panel Resin",
                                                           u"Printer Info"}));
  ASSERT_TRUE(automation::Click(sheet, IDCANCEL));
  EXPECT_EQ(SheetResult(), IDCANCEL);
}

// OK hands the edited record back merged into the printer's defaults;
// Cancel hands nothing back.
TEST_F(SheetTest, OkReturnsTheEditedRecord) {
  HWND sheet = OpenDocumentSheet();
  ASSERT_NE(sheet, nullptr);
  HWND card = ShowPage(sheet, 0);
  ASSERT_TRUE(automation::Type(card, IDC_CARD_COPIES, u"7"));
  ASSERT_TRUE(automation::Click(card, IDC_CARD_LANDSCAPE));
  HWND options = ShowPage(sheet, 1);
  ASSERT_TRUE(automation::Choose(options, IDC_OPTIONS_RIBBON, 7));
  ASSERT_TRUE(automation::Click(sheet, IDOK));
  EXPECT_EQ(SheetResult(), IDOK);
  EXPECT_EQ(Output().dm.dmCopies, 7);
  EXPECT_EQ(Output().dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(Output().priv.DEVICE_Ribbon, 7);
}

// Without permission every control of every page is disabled whenever the
// page comes to the front, also those the page's refresh enables.
TEST_F(SheetTest, WithoutPermissionEveryControlIsDisabled) {
  HWND sheet = OpenDocumentSheet(DM_NOPERMISSION | DM_COPY | DM_MODIFY);
  ASSERT_NE(sheet, nullptr);
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 0}) {
    HWND page = ShowPage(sheet, i);
    ASSERT_NE(page, nullptr);
    for (const automation::ControlInfo& c : automation::Inspect(page).controls)
      EXPECT_FALSE(c.enabled) << "page " << i << " control " << c.id;
  }
  ASSERT_TRUE(automation::Click(sheet, IDOK));
  SheetResult();
  // Nothing was accepted: no record was handed back.
  EXPECT_EQ(Output().dm.dmSize, 0);
}

// The device sheet holds the Device Settings page with its fixed texts.
TEST_F(SheetTest, DeviceSheetHoldsTheDeviceSettingsPage) {
  HWND sheet = OpenDeviceSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(TabTitles(sheet), (std::vector<std::u16string>{u"Device Settings"}));
  HWND page = ShowPage(sheet, 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(automation::Text(page, IDC_DEVICE_SETTINGS_NAME), u"Card Printer\nRaster Printer Driver");
  ASSERT_TRUE(automation::Click(sheet, IDOK));
  EXPECT_NE(SheetResult(), 0);
}

}  // namespace
}  // namespace t65::test
