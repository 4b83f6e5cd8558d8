// VSDKDriverInterface called as an application calls it: the commands and
// their arguments, settings records as XML documents and back, and the
// automatic supply selection from the supply texts the printer reports.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>

#include "settings/fields.h"
#include "settings/record.h"
#include "t65/automation.h"
#include "t65/platform.h"
#include "tests/support/printer_fixture.h"
#include "ui/resources/ids.h"
#include "win/objbase.h"
#include "win/winspool.h"

namespace t65::test {
namespace {

using settings::kRecordSize;
using settings::SettingsRecord;

using Sdk = int (*)(LPCWSTR, BSTR*, ...);
void* const kMissing = reinterpret_cast<void*>(~uintptr_t{0});

struct Text {
  BSTR s = nullptr;
  explicit Text(std::u16string_view text = {})
      : s(text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Text(const Text&) = delete;
  ~Text() { SysFreeString(s); }
  std::u16string str() const { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }
};

class SdkTest : public ConfigModuleFixture {
 protected:
  void SetUp() override {
    ConfigModuleFixture::SetUp();
    if (HasFatalFailure()) return;
    sdk_ = Export<Sdk>("VSDKDriverInterface");
    ASSERT_NE(sdk_, nullptr);
  }

  std::u16string ToXml(const SettingsRecord& record) {
    Text xml;
    Text result(u"untouched");
    EXPECT_EQ(sdk_(u"DevmodeToXML", &result.s, PrinterName(), &xml.s, &record.dm), 0);
    EXPECT_EQ(result.str(), u"untouched");
    return xml.str();
  }
  // Applies a document to a copy of `record`.
  SettingsRecord FromXml(std::u16string_view xml, SettingsRecord record) {
    Text text(xml);
    EXPECT_EQ(sdk_(u"XMLToDevmode", nullptr, PrinterName(), text.s, &record.dm), 0);
    return record;
  }
  SettingsRecord Select(const char16_t* command, SettingsRecord record) {
    EXPECT_EQ(sdk_(command, nullptr, u"Caption", Printer(), &record.dm), 0);
    return record;
  }
  void SetSupply(const char16_t* value, const char* text) {
    ASSERT_EQ(SetPrinterDataW(Printer(), const_cast<LPWSTR>(value), REG_BINARY,
                              reinterpret_cast<LPBYTE>(const_cast<char*>(text)), static_cast<DWORD>(strlen(text) + 1)),
              ERROR_SUCCESS);
  }
  static bool Same(const SettingsRecord& a, const SettingsRecord& b) { return std::memcmp(&a, &b, kRecordSize) == 0; }

  // The emulator on the printer's port, with this ribbon installed.
  void StartPrinter(int ribbonType) {
    t65emu::PrinterState state;
    state.ribbon.type = ribbonType;
    StartEmulator(std::move(state));
  }

  Sdk sdk_ = nullptr;
};

TEST_F(SdkTest, CommandsAreMatchedExactlyAndAMissingArgumentDoesNothing) {
  for (const char16_t* name : {u"languagesupport", u"Nothing", u"DevModeToXML"}) {
    Text result(u"old");
    EXPECT_EQ(sdk_(name, &result.s), 0);
    EXPECT_EQ(result.str(), u"Unsupported");
  }
  Text result(u"old");
  EXPECT_EQ(sdk_(u"LanguageSupport", &result.s), 0);
  EXPECT_EQ(result.str(), u"Success");

  SettingsRecord record = Defaults();
  SettingsRecord before = record;
  Text xml(u"kept");
  EXPECT_EQ(sdk_(u"DevmodeToXML", nullptr, kMissing, &xml.s, &record.dm), 0);
  EXPECT_EQ(sdk_(u"DevmodeToXML", nullptr, PrinterName(), &xml.s, kMissing), 0);
  EXPECT_EQ(xml.str(), u"kept");
  EXPECT_EQ(sdk_(u"AutoRibbonSelect", nullptr, u"Caption", kMissing, &record.dm), 0);
  EXPECT_TRUE(Same(record, before));
}

TEST_F(SdkTest, DefaultsExportAsThePagesShowThem) {
  std::u16string xml = ToXml(Defaults());
  SCOPED_TRACE(ToUtf8(xml));
  EXPECT_EQ(xml.rfind(u"<?xml version='1.0'?>\r\n<PRINTER PrinterName=\"Card Printer\" DriverName=\"", 0), 0u);
  for (const char16_t* part :
       {u"<CARD Size=\"CR-80\" Units=\"Inches\" Width=\"2.110\"", u"Orientation=\"Portrait\" Copies=\"1\"",
        u"BothSides=\"FALSE\"", u"<MAGENCODE Mode=\"ISO\"", u"<Track id=\"1\" Density=\"210 BPI\"",
        u"<Track id=\"2\" Density=\"  75 BPI\"", u"<OVERLAY><Front PrintArea=\"Full Card\"", u"<Track id=\"3\"",
        u"<CALIBRATE Vertical=\"0\" Horizontal=\"0\"/>"})
    EXPECT_NE(xml.find(part), std::u16string::npos) << ToUtf8(part);
  // Rows whose control this model lacks or the page disables, and the
  // Lamination page that is in no sheet.
  for (const char16_t* absent :
       {u"Hopper", u"LAMINATION", u"Retries", u"NoCardEject", u"SplitRibbon", u"Track id=\"4\""})
    EXPECT_EQ(xml.find(absent), std::u16string::npos) << ToUtf8(absent);
}

// A document that changes something on every page.
constexpr char16_t kChanges[] =
    u"<PRINTER><CARD Units=\"Millimeters\" Orientation=\"Landscape\" Copies=\"7\"/>"
    u"<DEVICE ColorMatch=\"Algebraic\" BothSides=\"TRUE\" RotateBack=\"TRUE\"/>"
    u"<IMAGE Contrast=\"12\" IntensityYMC=\"-5x\"/><CALIBRATE Vertical=\"3\" Horizontal=\"-4\"/>"
    u"<MAGENCODE Coercivity=\"Low\" ShiftLeft=\"true\"><Track id=\"2\" Density=\"210\"/></MAGENCODE></PRINTER>";

TEST_F(SdkTest, ImportedValuesGoThroughThePagesHandlers) {
  const SettingsRecord start = Defaults();
  SettingsRecord r = FromXml(kChanges, start);
  EXPECT_EQ(r.dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(r.dm.dmCopies, 7);
  EXPECT_EQ(r.dm.dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(r.priv.DEVICE_ColorMatch, 1);
  EXPECT_TRUE(settings::Get(r.priv, settings::DEVICE_RotateBack));
  EXPECT_EQ(r.priv.IMAGE_Contrast, 12);
  EXPECT_EQ(r.priv.IMAGE_IntensityYMC, -5);
  EXPECT_EQ(r.priv.CALIBRATE_Vertical, 3);
  EXPECT_EQ(r.priv.CALIBRATE_Horizontal, -4);
  EXPECT_TRUE(settings::Get(r.priv, settings::MAGENCODE_ShiftLeft));
  EXPECT_NE(r.priv.MAGENCODE_Track2, start.priv.MAGENCODE_Track2);
  EXPECT_EQ(r.priv.MAGENCODE_Track1, start.priv.MAGENCODE_Track1);
  std::u16string xml = ToXml(r);
  EXPECT_NE(xml.find(u"Units=\"Millimeters\" Width=\"53.6\""), std::u16string::npos) << ToUtf8(xml);

  // Any root; "true" in any case; an unknown combo value, a LAMINATION
  // element and unknown elements change nothing.
  SettingsRecord other = FromXml(
      u"<OTHER><DEVICE BothSides=\"tRUE\" ColorMatch=\"no such\"/><LAMINATION Side=\"Laminate Both Sides\"/>"
      u"<X/></OTHER>",
      start);
  EXPECT_EQ(other.dm.dmDuplex, DMDUP_VERTICAL);
  EXPECT_EQ(other.priv.DEVICE_ColorMatch, start.priv.DEVICE_ColorMatch);
  EXPECT_EQ(other.priv.LAMINATION_Side, start.priv.LAMINATION_Side);
}

TEST_F(SdkTest, ExportImportExportGivesTheSameDocumentAndRecord) {
  for (const SettingsRecord& start : {Defaults(), FromXml(kChanges, Defaults())}) {
    std::u16string first = ToXml(start);
    ASSERT_FALSE(first.empty());
    // The first import settles what the pages show but the record kept
    // otherwise: the Card page's size clears DM_FORMNAME, and levels kept as
    // "ribbon default" become the positions the Image Color page shows.
    const SettingsRecord settled = FromXml(first, start);
    EXPECT_EQ(ToXml(settled), first);
    SettingsRecord imported = FromXml(first, settled);
    EXPECT_EQ(ToXml(imported), first);
    EXPECT_TRUE(Same(imported, settled));
  }
}

TEST_F(SdkTest, AFailedImportOrExportLeavesTheCallersRecordAndText) {
  const SettingsRecord start = Defaults();
  for (std::u16string_view bad : {u"<PRINTER><CARD Copies=\"3\"></PRINTER>", u"", u"not xml"}) {
    SettingsRecord r = FromXml(bad, start);
    EXPECT_TRUE(Same(r, start)) << ToUtf8(bad);
  }
  // A record too short for the private block.
  SettingsRecord shortRecord = start;
  shortRecord.dm.dmDriverExtra = 16;
  SettingsRecord r = FromXml(u"<PRINTER><CARD Copies=\"3\"/></PRINTER>", shortRecord);
  EXPECT_TRUE(Same(r, shortRecord));
  // An empty text field fails the export.
  Text xml(u"kept");
  EXPECT_EQ(sdk_(u"DevmodeToXML", nullptr, u"No Such Printer", &xml.s, &start.dm), 0);
  EXPECT_EQ(xml.str(), u"kept");
}

TEST_F(SdkTest, AutomaticSelectionTakesTheInstalledSupplies) {
  SettingsRecord start = Defaults();
  // Nothing reported: nothing changes.
  EXPECT_TRUE(Same(Select(u"AutoRibbonSelect", start), start));
  EXPECT_TRUE(Same(Select(u"AutoLaminateSelect", start), start));

  StartPrinter(1);
  SettingsRecord r = Select(u"AutoRibbonSelect", start);
  EXPECT_EQ(r.priv.DEVICE_Ribbon, 3);
  EXPECT_EQ(r.dm.dmDuplex, start.dm.dmDuplex);
  StartPrinter(11);  // no ribbon of this model
  EXPECT_TRUE(Same(Select(u"AutoRibbonSelect", start), start));

  SetSupply(u"LaminateInfo_0", "Type=4");
  EXPECT_TRUE(Same(Select(u"AutoLaminateSelect", start), start));  // the second laminator says nothing
  SetSupply(u"LaminateInfo_1", "Type=0");
  r = Select(u"AutoLaminateSelect", start);
  EXPECT_EQ(r.priv.LAMINATION_Type, 4);
  EXPECT_EQ(r.priv.LAMINATION_Type2, 0);

  SetSupply(u"FilmInfo", "Type=2");
  SettingsRecord film = start;
  film.priv.DEVICE_Film = 0;
  EXPECT_EQ(Select(u"AutoFilmSelect", film).priv.DEVICE_Film, 0);  // this model stores no other film
}

// Area rows run once per area after the Defined Area box chose it; a mode
// already on is left on.
TEST_F(SdkTest, AreaRowsRunForEachAreaOfTheSide) {
  const std::u16string fullCard = u"<PRINTER><KPANEL><Front AllBlack=\"Full Card\"/></KPANEL></PRINTER>";
  SettingsRecord r = FromXml(fullCard, Defaults());
  EXPECT_NE(r.priv.DEVICE_JobFlags & settings::kKPanelFullCard, 0u);
  EXPECT_NE(FromXml(fullCard, r).priv.DEVICE_JobFlags & settings::kKPanelFullCard, 0u);

  SettingsRecord defined = FromXml(
      u"<PRINTER><KPANEL><Front AllBlack=\"Defined\"><Area id=\"1\" Width=\"1.000\" Height=\"0.500\" "
      u"XPosition=\"0.250\" YPosition=\"0.500\"/></Front></KPANEL></PRINTER>",
      Defaults());
  EXPECT_NE(defined.priv.DEVICE_JobFlags & settings::kKPanelDefinedAreas, 0u);
  std::u16string xml = ToXml(defined);
  EXPECT_NE(xml.find(u"<Area id=\"1\" Width=\"1.000\" Height=\"0.500\" XPosition=\"0.250\" YPosition=\"0.500\"/>"),
            std::u16string::npos)
      << ToUtf8(xml);
  for (int area = 2; area <= 5; ++area)
    EXPECT_NE(xml.find(u"<Area id=\"" + std::u16string(1, char16_t(u'0' + area)) + u"\""), std::u16string::npos);
  EXPECT_TRUE(Same(FromXml(xml, defined), defined));
}

// The ribbon set-up dialog: the ribbon the user chooses, with what the
// Device Options page does for it, is kept on OK only.
TEST_F(SdkTest, RibbonSetupKeepsTheChosenRibbonOnOk) {
  const SettingsRecord start = Defaults();
  for (int button : {IDCANCEL, IDOK}) {
    SettingsRecord record = start;
    auto shown = std::async(std::launch::async,
                            [&] { return sdk_(u"RibbonSetup", nullptr, u"Caption", Printer(), &record.dm); });
    HWND dialog = automation::WaitForWindow(u"Select Installed Ribbon Type", 10000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_OPTIONS_RIBBON, CB_GETCURSEL, 0, 0), start.priv.DEVICE_Ribbon);
    ASSERT_TRUE(automation::Choose(dialog, IDC_OPTIONS_RIBBON, 2));  // two K panels: both sides, split
    ASSERT_TRUE(automation::Click(dialog, button));
    EXPECT_EQ(shown.get(), 0);
    if (button == IDCANCEL) {
      EXPECT_TRUE(Same(record, start));
    } else {
      EXPECT_EQ(record.priv.DEVICE_Ribbon, 2);
      EXPECT_EQ(record.dm.dmDuplex, DMDUP_VERTICAL);
      EXPECT_TRUE(settings::Get(record.priv, settings::DEVICE_SplitRibbon));
    }
  }
}

}  // namespace
}  // namespace t65::test
