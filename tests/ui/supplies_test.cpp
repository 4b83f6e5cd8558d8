// Supply texts: fields taken out of them, type codes mapped, and reading them
// through the spooler fresh, cached and without administrator rights.
#include "ui/core/supplies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>

#include "settings/fields.h"
#include "tests/ui/ui_fixture.h"

namespace t65::ui {
namespace {

// One SupplyField call: the field asked for, the supply text, whether the field must be found, and
// the number and text it must then give.
struct FieldCase {
  const char* name;
  int field;
  const char* text;
  bool found;
  LONG number;
  const char* value;
};

TEST(SupplyFieldTest, FindsTheItemOfItsKeyOnly) {
  // Values of 31 and 32 characters sit on either side of the value buffer's limit: per the cases,
  // 31 are returned whole, while 32 make the lookup fail.
  const std::string v31(31, 'x'), v32(32, 'x');
  const std::string long31 = "Type=" + v31, long32 = "Type=" + v32;
  // Per these cases, a key counts only at the start of an item, with items ended by ';' or ','; so
  // "Type=9" inside the Material value is skipped and "Type=7" after the comma is taken.
  const FieldCase cases[] = {
      {"key at the start", kFieldPartNumber, "PartNumber=800033-340;Type=7", true, 800033, "800033"},
      // The OEM item stands first; its key holds "PartNumber" but is another key.
      {"OEM item first", kFieldPartNumber, "OEMPartNumber=T65-YMCKO;PartNumber=800033-340;", true, 800033, "800033"},
      {"OEM item asked", kFieldOemPartNumber, "PartNumber=1;OEMPartNumber=T65-A-YMCKO", true, 65, "T65-A"},
      {"key inside a value", kFieldType, "Material=Type=9,Type=7", true, 7, "7"},
      {"only inside a value", kFieldType, "Material=Type=9", false, 0, ""},
      {"comma separates", kFieldPercentRemaining, "Type=7,PercentRemaining=42,Grade=A", true, 42, "42"},
      {"letter between digits", kFieldPercentRemaining, "PercentRemaining=4x2;", true, 42, "4x2"},
      {"value at the end", kFieldMaterial, "Type=7;Material=Dye", true, 0, "Dye"},
      {"film group", kFilmFields + kFieldType, "Type=2;", true, 2, "2"},
      {"laminate group", kLaminateFields + kFieldGrade, "Grade=Gold;", true, 0, "Gold"},
      {"missing key", kFieldGrade, "Type=7;", false, 0, ""},
      {"key without '='", kFieldType, "Type;Type7=1", false, 0, ""},
      {"field 18", 18, "Type=7;", false, 0, ""},
      {"31 characters", kFieldType, long31.c_str(), true, 0, v31.c_str()},
      {"32 characters", kFieldType, long32.c_str(), false, 0, ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sentinels that a found field must overwrite; they are not checked when the field is absent.
    LONG number = -12345;
    CHAR text[kSupplyValueChars] = "untouched";
    ASSERT_EQ(SupplyField(c.field, c.text, &number, text), c.found);
    if (!c.found) continue;
    EXPECT_EQ(number, c.number);
    EXPECT_STREQ(text, c.value);
  }
  LONG number = 0;
  // The text buffer may be null when only the number is wanted, and a minus sign is kept.
  EXPECT_TRUE(SupplyField(kFieldPercentRemaining, "PercentRemaining=-7", &number, nullptr));
  EXPECT_EQ(number, -7);
}

TEST(SupplyCodesTest, PrinterCodesMapBothWays) {
  EXPECT_EQ(settings::RibbonFromPrinterCode(19), -1);
  EXPECT_EQ(settings::RibbonFromPrinterCode(7), 0);
  // The optional being empty is what fails here; a mapping to 0 would still test true, as code 7
  // shows.
  EXPECT_FALSE(settings::RibbonFromPrinterCode(11));
  struct Row {
    LONG printer;
    std::optional<LONG> setting;
  };
  for (Row r : {Row{0, 0}, Row{2, -2}, Row{1, std::nullopt}, Row{3, std::nullopt}})
    EXPECT_EQ(FilmFromPrinterCode(r.printer), r.setting) << r.printer;
  // The directions are not all inverse: setting -1 gives printer code 1, yet printer code 1 maps
  // to no film setting.
  for (Row r : {Row{0, 0}, Row{-1, 1}, Row{-2, 2}, Row{3, std::nullopt}})
    EXPECT_EQ(PrinterFilmCode(r.printer), r.setting) << r.printer;
  for (Row r : {Row{0, 0}, Row{3, 3}, Row{4, 4}, Row{5, 5}, Row{6, -2}, Row{-1, -3}, Row{1, std::nullopt},
                Row{7, std::nullopt}})
    EXPECT_EQ(LaminationFromPrinterCode(r.printer), r.setting) << r.printer;
  // Likewise setting -1 gives printer code 7, which maps back to nothing, and setting -3, which
  // printer code -1 produces, has no printer code.
  for (Row r : {Row{0, 0}, Row{3, 3}, Row{4, 4}, Row{5, 5}, Row{-2, 6}, Row{-1, 7}, Row{1, std::nullopt},
                Row{-3, std::nullopt}})
    EXPECT_EQ(PrinterLaminationCode(r.printer), r.setting) << r.printer;
}

// The printer's answers come from a table; every question is counted.
class SupplyReadTest : public test::UiFixture {
 protected:
  // The printer is installed by an administrator; `admin` says whether the
  // test's calls are made as one.
  void Start(bool admin) {
    StartService(Options());
    AddPrinter(kPrinter);
    // The printer is added while the test's user is an administrator; the restart with an empty
    // administrator list keeps it, since the service reopens the same state directory.
    if (admin) return;
    spooler::ServiceOptions options = Options();
    options.admins = std::vector<uid_t>{};
    RestartService(std::move(options));
  }
  spooler::ServiceOptions Options() {
    spooler::ServiceOptions options;
    // Each port query is counted and answered from answers_ by value name; the lambda captures
    // this, so answers_ edited after Start are seen by later queries.
    options.queryPort = [this](const std::u16string&, const std::u16string&, const std::u16string& value,
                               std::vector<BYTE>& out) -> DWORD {
      ++asked_;
      auto it = answers_.find(ToUtf8(value));
      if (it == answers_.end()) return ERROR_FILE_NOT_FOUND;
      out.assign(it->second.begin(), it->second.end());
      return ERROR_SUCCESS;
    };
    return options;
  }
  static constexpr char16_t kPrinter[] = u"Card Printer";
  std::map<std::string, std::string> answers_;
  // Atomic because the query hook runs on the spooler's thread, not the test's.
  std::atomic<int> asked_{0};
};

TEST_F(SupplyReadTest, FreshAsksThePrinterAgainCachedDoesNot) {
  // The film text is kept by the spooler once read (the ribbon's, a reading
  // of the printer, never is).
  answers_["FilmInfo"] = "PartNumber=800033-340;Type=2;";
  Start(true);
  CHAR text[128];
  ASSERT_EQ(ReadFilmInfo(kPrinter, text, sizeof text, kSupplyFresh), 1);
  EXPECT_STREQ(text, answers_["FilmInfo"].c_str());
  answers_["FilmInfo"] = "Type=0;";
  // Neither this cached read nor the read with no flags below reaches the port: asked_ still
  // counts only the first fresh read.
  EXPECT_EQ(ReadFilmInfo(kPrinter, text, sizeof text, kSupplyCached), 1);
  EXPECT_STREQ(text, "PartNumber=800033-340;Type=2;");
  EXPECT_EQ(ReadFilmInfo(kPrinter, text, sizeof text, 0), 2);
  EXPECT_EQ(asked_, 1);
  ASSERT_EQ(ReadFilmInfo(kPrinter, text, sizeof text, kSupplyFresh), 1);
  EXPECT_STREQ(text, "Type=0;");
  EXPECT_EQ(asked_, 2);
  // A short buffer still holds a terminated text.
  CHAR small[4] = "abc";
  // Too small for the film text, the buffer is still left holding a terminated empty string.
  EXPECT_EQ(ReadFilmInfo(kPrinter, small, sizeof small, 0), 0);
  EXPECT_STREQ(small, "");
  // No ribbon text and no third laminator answer ever reached the cache, so both reads give 0.
  EXPECT_EQ(ReadRibbonInfo(kPrinter, text, sizeof text, 0), 0);
  EXPECT_EQ(ReadLaminateInfo(kPrinter, 2, text, sizeof text, 0), 0);
}

struct SelectCase {
  const char* name;
  int supply;
  const char* value;  // the value asked, nullptr: the printer has no answer
  const char* answer;
  int result;
  LONG setting;
};

TEST_F(SupplyReadTest, AutomaticSelectionReadsAndMapsTheType) {
  const SelectCase cases[] = {
      {"ribbon in the list", kSupplyRibbon, "RibbonInfo", "PartNumber=1;Type=13;", 0, 1},
      {"ribbon of code 19", kSupplyRibbon, "RibbonInfo", "Type=19;", 0, -1},
      {"unknown ribbon", kSupplyRibbon, "RibbonInfo", "Type=11;", -2, 0},
      {"no type", kSupplyRibbon, "RibbonInfo", "OEMType=7;", -2, 0},
      {"no answer", kSupplyRibbon, nullptr, "", -1, 0},
      {"film", kSupplyFilm, "FilmInfo", "Type=2;", 0, -2},
      {"film not known", kSupplyFilm, "FilmInfo", "Type=1;", -2, 0},
      {"second laminator", kSupplyLaminator1, "LaminateInfo_1", "Type=-1;", 0, -3},
      {"first laminator", kSupplyLaminator0, "LaminateInfo_0", "Type=6;", 0, -2},
  };
  Start(true);
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing answers_ leaves only the case's own value answering; a null value means every query
    // fails with ERROR_FILE_NOT_FOUND.
    answers_.clear();
    if (c.value) answers_[c.value] = c.answer;
    LONG setting = 99;
    ASSERT_EQ(ReadInstalledSupply(kPrinter, c.supply, kSupplyFresh, &setting), c.result);
    // The setting is checked only on success; on -1 or -2 its preset 99 is not looked at.
    if (c.result == 0) {
      EXPECT_EQ(setting, c.setting);
    }
  }
}

TEST_F(SupplyReadTest, WithoutAdministratorRightsFreshIsRefusedCachedReadsPlainly) {
  answers_["RibbonInfo"] = "Type=7;";
  Start(false);
  // Reset so that only the calls below are counted.
  asked_ = 0;
  CHAR text[64];
  // A fresh read without administrator rights is refused before any port query, as asked_ staying
  // 0 shows.
  EXPECT_EQ(ReadRibbonInfo(kPrinter, text, sizeof text, kSupplyFresh), -1);
  EXPECT_EQ(asked_, 0);
  LONG setting = 99;
  // The refused fresh read surfaces as -3 from ReadInstalledSupply.
  EXPECT_EQ(ReadInstalledSupply(kPrinter, kSupplyRibbon, kSupplyFresh, &setting), -3);
  EXPECT_EQ(ReadRibbonInfo(kPrinter, text, sizeof text, kSupplyCached), 2);
  EXPECT_STREQ(text, "Type=7;");
  EXPECT_EQ(ReadInstalledSupply(kPrinter, kSupplyRibbon, kSupplyCached, &setting), 0);
  EXPECT_EQ(setting, 0);
}

}  // namespace
}  // namespace t65::ui
