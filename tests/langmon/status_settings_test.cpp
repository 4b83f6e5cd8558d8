// Status and settings records on their own: the printer-error mapping, what a
// status answer becomes, settings texts with their ranges, and the write
// commands made from a stored settings text.
#include <gtest/gtest.h>

#include <string>

#include "printer_settings.h"
#include "status.h"

namespace {

// Builds a command: the three prefix bytes followed by the letters; the explicit length 3 is
// needed because the embedded NUL would otherwise end the literal early.
std::string Cmd(const std::string& letters) { return std::string("\x1B\x00\x02", 3) + letters; }

// Hands the answer's bytes and byte count to the record; an empty answer passes length 0.
bool Deliver(CData& record, const std::string& answer) {
  return record.Deliver(answer.c_str(), static_cast<DWORD>(answer.size()));
}

// Each code group is hit at least once, and numbers outside the table, including 0 and negatives,
// must fall back to code 1.
TEST(ErrorTableTest, EveryNumberHasOneCode) {
  // One number of every code group, group edges included.
  const struct {
    int number;
    int code;
  } cases[] = {
      {12, 1},
      {198, 1},
      {243, 1},
      {1, 2},
      {10, 2},
      {178, 2},
      {37, 3},
      {147, 4},
      {136, 5},
      {137, 6},
      {80, 10},
      {146, 11},
      {81, 20},
      {200, 21},
      {86, 22},
      {84, 23},
      {216, 24},
      {118, 25},
      {69, 26},
      {199, 30},
      {201, 31},
      {126, 40},
      {172, 41},
      {25, 42},
      {24, 43},
      {119, 44},
      {170, 45},
      {121, 46},
      {123, 47},
      {94, 48},
      {95, 49},
      {96, 50},
      {97, 52},
      {31, 60},
      {30, 61},
      {127, 62},
      {203, 70},
      {32, 80},
      {111, 90},
      {247, 110},
      {48, 111},
      {62, 112},
      {59, 113},
      {63, 114},
      {238, 115},
      {210, 116},
      {230, 117},
      {241, 118},
      {208, 119},
      {206, 120},
      {204, 121},
      {205, 122},
      {157, 130},
      {159, 131},
      {175, 132},
      {173, 133},
      {166, 134},
      {244, 135},
      // Not in the table.
      {149, 1},
      {202, 1},
      {0, 1},
      {248, 1},
      {-5, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(PrinterErrorForNumber(c.number), c.code) << c.number;
}

// Formats a status answer of six comma-terminated fields after the tag; Status(0, 71, 0) gives
// "ERR:0,71,0,0,0,0,".
std::string Status(int busy, int error, int print, int count = 0) {
  return "ERR:" + std::to_string(busy) + "," + std::to_string(error) + ",0," + std::to_string(print) + ",0," +
         std::to_string(count) + ",";
}

// The cases show that a nonzero busy field or some error numbers make Evaluate return false, and
// that a nonzero print field sets IsPrinting.
TEST(StatusTest, EvaluateMapsTheAnswer) {
  const struct {
    std::string answer;
    int printerError, deviceError, printerStatus;
    bool ready, printing;
  } cases[] = {
      {Status(0, 71, 0), 1, 71, 1, true, false},     {Status(0, 92, 0), 1, 92, 2, true, false},
      {Status(0, 12, 29), 6, 12, -1, false, true},   {Status(0, 21, 29), 41, 21, -1, false, true},
      {Status(1, 12, 0), 1, 12, -1, false, false},   {Status(0, 149, 5), 1, 149, -1, true, true},
      {Status(0, 24, 10), 43, 24, -1, false, false}, {Status(0, 0, 32), 1, 0, -1, true, false},
      {Status(0, 0, 39), 1, 0, -1, true, false},
  };
  for (const auto& c : cases) {
    CDataStatus status;
    ASSERT_TRUE(Deliver(status, c.answer)) << c.answer;
    // Seeding every output with -7 shows that Evaluate writes all three, since no expected value
    // is -7.
    int printerError = -7, deviceError = -7, printerStatus = -7;
    EXPECT_EQ(status.Evaluate(&printerError, &deviceError, &printerStatus), c.ready) << c.answer;
    EXPECT_EQ(printerError, c.printerError) << c.answer;
    EXPECT_EQ(deviceError, c.deviceError) << c.answer;
    EXPECT_EQ(printerStatus, c.printerStatus) << c.answer;
    EXPECT_EQ(status.IsPrinting(), c.printing) << c.answer;
  }
}

TEST(StatusTest, ShortOrUntaggedAnswersFail) {
  // These answers have five fields, no fields, no "ERR:" tag, or no bytes at all.
  for (const char* answer : {"ERR:0,12,0,0,0", "ERR:", "0,12,0,0,0,0,", ""}) {
    CDataStatus status;
    EXPECT_FALSE(Deliver(status, answer)) << answer;
  }
  // A fresh status record's command is the Nr command, independent of any answer.
  CDataStatus status;
  DWORD count = 0;
  const BYTE* bytes = status.Command(&count);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), Cmd("Nr"));
}

TEST(StatusTest, QueryTexts) {
  CDataCardCount cards;
  // The sixth field of a full status answer becomes the card count text.
  ASSERT_TRUE(Deliver(cards, Status(0, 0, 0, 1234)));
  EXPECT_STREQ(cards.Text(), "1234");
  // Without a counter the text stays as formatted.
  CDataCardCount partial;
  // Only two fields arrive, so the text is the formatted Busy and Error pairs rather than a
  // counter.
  ASSERT_TRUE(Deliver(partial, "ERR:0,1,"));
  EXPECT_STREQ(partial.Text(), "Busy=0;Error=1;");

  const struct {
    CDataStatusInfo::Mode mode;
    std::string answer;
    const char* text;
  } cases[] = {
      {CDataStatusInfo::PrinterError, Status(0, 24, 0), "43"}, {CDataStatusInfo::PrinterError, Status(0, 12, 29), "6"},
      {CDataStatusInfo::DeviceError, Status(0, 24, 0), "24"},  {CDataStatusInfo::PrinterStatus, Status(0, 92, 0), "2"},
      {CDataStatusInfo::PrinterStatus, Status(0, 5, 0), "-1"},
  };
  for (const auto& c : cases) {
    CDataStatusInfo info(c.mode);
    // Each mode record is prepared before its answer is delivered.
    ASSERT_TRUE(info.Prepare(nullptr));
    ASSERT_TRUE(Deliver(info, c.answer)) << c.answer;
    EXPECT_STREQ(info.Text(), c.text) << c.answer;
  }
  CDataStatusInfo info(CDataStatusInfo::PrinterError);
  // A two-field answer with no trailing comma is refused.
  EXPECT_FALSE(Deliver(info, "ERR:0,24"));
}

// Produces n consecutive integers, each followed by a comma; Values(3, -10) gives "-10,-9,-8,".
std::string Values(int n, int first) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::to_string(first + i) + ",";
  return s;
}

TEST(SettingsTest, ReadTextsCarryTheirRanges) {
  CDataSettingsCard current;
  ASSERT_TRUE(current.Prepare(nullptr));
  // The 21 values run from -10 to 10, so each entry's value shows its position in the table.
  ASSERT_TRUE(Deliver(current, "EEprom Settings:" + Values(21, -10)));
  const std::string text = current.Text();
  // Each entry reads name=value,min,max,flag; rfind at position 0 checks that the text starts with
  // the first two entries.
  EXPECT_EQ(text.rfind("Image Darkness=-10,-128,127,1;Print Top of Form=-9,-128,127,1;", 0), 0u) << text;
  // The value -7 is the fourth value, so Print Left of Form is the fourth entry, with its own
  // range of -75 to 15.
  EXPECT_NE(text.find(";Print Left of Form=-7,-75,15,1;"), std::string::npos) << text;
  EXPECT_NE(text.find(";Mag End of Form=-3,-128,127,0;"), std::string::npos) << text;
  // The last value, 10, lands on the twenty-first entry.
  EXPECT_TRUE(text.ends_with(";TransitionDeltaYellowMagenta=10,0,127,1;")) << text;

  // Either tag is taken by either record; the flipper chain is in place.
  const struct {
    CData* record;
    std::string answer;
  } accepted[] = {
      {new CDataSettingsCard, "EEprom Defaults:" + Values(21, 0)},
      {new CDataSettingsCardDefault, "EEprom Settings:" + Values(21, 0)},
  };
  for (const auto& c : accepted) {
    // Ownership of each raw new passes to unique_ptr, which deletes the record when the iteration
    // ends.
    std::unique_ptr<CData> record(c.record);
    ASSERT_TRUE(record->Prepare(nullptr));
    EXPECT_TRUE(Deliver(*record, c.answer));
    // After a successful delivery, each record has a chained record.
    ASSERT_NE(record->Chained(), nullptr);
  }
  // The current-settings record's chain is not the default flipper record.
  EXPECT_EQ(dynamic_cast<CDataSettingsFlipDefault*>(current.Chained()), nullptr);

  CDataSettingsFlip flip;
  // Five values fill the five flipper entries in order, each with its range.
  ASSERT_TRUE(Deliver(flip, "Flipper EE Defaults:3,-1,0,7,8,"));
  EXPECT_STREQ(flip.Text(),
               "Flipper Home Offset=3,-5,5,1;Flipper Center Offset=-1,-128,127,1;Flipper Smart Angle Offset=0,-5,5,1;"
               "Flipper Prox Offset=7,-128,127,1;Flipper Prox Angle Offset=8,-128,127,1;");
  // Values out of range are reported as they are.
  ASSERT_TRUE(Deliver(flip, "Flipper EE Settings:99,"));
  EXPECT_STREQ(flip.Text(), "Flipper Home Offset=99,-5,5,1;");

  const struct {
    CData* record;
    std::string answer;
  } refused[] = {
      {new CDataSettingsCard, "Flipper EE Settings:1,2,"},   // wrong tag
      {new CDataSettingsFlip, "EEprom Settings:1,2,"},       // wrong tag
      {new CDataSettingsFlip, "Flipper EE Settings:1,2,3"},  // last value without its separator
  };
  for (const auto& c : refused) {
    std::unique_ptr<CData> record(c.record);
    EXPECT_FALSE(Deliver(*record, c.answer)) << c.answer;
  }
}

// A write record with a stored text in place of the printer's data store.
template <class Record>
struct Loaded : Record {
  // Sets the stored text directly; this-> is required because m_Text belongs to a dependent base
  // class.
  explicit Loaded(const std::string& text) { this->m_Text = text; }
  // Returns the command bytes as a string, or an empty string when Command returns null.
  std::string CommandText() {
    DWORD count = 0;
    const BYTE* bytes = Record::Command(&count);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), count) : std::string();
  }
};

TEST(SettingsTest, StoredTextBecomesWriteCommands) {
  const struct {
    std::string stored;
    std::string main;
    std::string flipper;
  } cases[] = {
      {"Print Top of Form=-10,-128,127,1;", Cmd("TE") + "1,-10T\r", ""},
      {"Flipper Home Offset=3,-5,5,1;", "", Cmd("TF") + "2,3T\r"},
      // Table order, whatever the order of the text; out-of-range values go as they are.
      {"Resin Heat Adjust=500,-128,127,1;Image Darkness=4;Flipper Prox Angle Offset=-9;",
       Cmd("TE") + "0,4T\r" + Cmd("TE") + "18,500T\r", Cmd("TF") + "6,-9T\r"},
      {"Nothing=1;", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    Loaded<CDataSettingsInitCard> main(c.stored);
    EXPECT_EQ(main.CommandText(), c.main) << c.stored;
    EXPECT_STREQ(main.Text(), "");  // the stored text is returned once, by the flipper record
    Loaded<CDataSettingsInitFlip> flipper(c.stored);
    EXPECT_EQ(flipper.CommandText(), c.flipper) << c.stored;
    // The flipper record hands back the stored text unchanged.
    EXPECT_EQ(flipper.Text(), c.stored);
  }
}

TEST(SettingsTest, InitializeNeedsAPrinterName) {
  CDataSettingsInitCard record;
  EXPECT_TRUE(record.Prepare(nullptr));
  EXPECT_NE(record.Chained(), nullptr);
  // A name after Prepare is refused, and the record then reads nothing.
  EXPECT_FALSE(record.Prepare(u"InitializeSettings"));
  EXPECT_EQ(record.ReadMode(), DWORD(DATA_READ_NONE));
}

}  // namespace
