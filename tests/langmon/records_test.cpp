// The records on their own: how answers become texts, and which bytes each
// command record sends for its value name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "command_records.h"
#include "data.h"
#include "packet.h"
#include "print_monitor.h"

namespace {

using Factory = std::function<CData*()>;

// One row of the answer table. The factory makes a fresh record for each run, so no row sees what
// an earlier row delivered. The record label is printed only when an expectation fails.
struct AnswerCase {
  const char* record;
  Factory make;
  std::string answer;
  bool ok;
  std::string text;
};

// Shared by both parameterised suites. It names each instance "case" plus its index, because the
// record labels hold spaces, which gtest does not allow in test names.
std::string AnswerName(const testing::TestParamInfo<size_t>& info) { return "case" + std::to_string(info.param); }

// The rows pin the parsing rules. A comma after a value becomes ';' in the text: "Ver:1.10," gives
// "Firmware=1.10;". Config needs at least two fields, and magnetic data needs three commas. Extra
// separators are kept as ';'. Ribbon kind 0 accepts only "Ribbon Info:", kind 1 accepts "Film
// Info:", and kind 4 accepts neither tag here. For the serial number, the SN: value is taken up to
// the next ';' or the end of the text.
const AnswerCase kAnswers[] = {
    {"version", [] { return new CDataVersionInfo; }, "Ver:1.10", true, "Firmware=1.10"},
    {"version tag only", [] { return new CDataVersionInfo; }, "Ver:", true, "Firmware="},
    {"version with comma", [] { return new CDataVersionInfo; }, "Ver:1.10,", true, "Firmware=1.10;"},
    {"version noise before tag", [] { return new CDataVersionInfo; }, "\r\nVer:2.0,", true, "Firmware=2.0;"},
    {"version missing tag", [] { return new CDataVersionInfo; }, "1.10,", false, ""},
    {"config", [] { return new CDataDeviceInfo; }, "Module Status:1,0", true, "MagModule=1;FlipperModule=0"},
    {"config one field", [] { return new CDataDeviceInfo; }, "Module Status:1", false, ""},
    {"config separator last", [] { return new CDataDeviceInfo; }, "Module Status:1,", false, ""},
    {"config only separators", [] { return new CDataDeviceInfo; }, "Module Status:,,,,", true,
     "MagModule=;FlipperModule=;;;"},
    {"lcd", [] { return new CDataLCDDumpCard; }, "LCD:READY;INSERT CARD", true, "READY\r\nINSERT CARD"},
    {"lcd missing tag", [] { return new CDataLCDDumpCard; }, "READY", false, ""},
    {"mag", [] { return new CDataMagCard; }, "MAG:abc,123,,", true, "Track1=abc;Track2=123;Track3=;"},
    {"mag two tracks", [] { return new CDataMagCard; }, "MAG:abc,123,", false, ""},
    {"ribbon", [] { return new CDataRibbon(0); }, "Ribbon Info:800033-340,T65-YMCKO,Standard,7,Dye,80,", true,
     "PartNumber=800033-340;OEMPartNumber=T65-YMCKO;Grade=Standard;Type=7;Material=Dye;PercentRemaining=80;"},
    {"ribbon short", [] { return new CDataRibbon(0); }, "Ribbon Info:A,B", true, "PartNumber=A;OEMPartNumber=B"},
    {"ribbon wrong tag", [] { return new CDataRibbon(0); }, "Film Info:A,B", false, ""},
    {"film ribbon", [] { return new CDataRibbon(1); }, "Film Info:A", true, "PartNumber=A"},
    {"ribbon unknown kind", [] { return new CDataRibbon(4); }, "Lam Info:A", false, ""},
    {"serial", [] { return new CDataSerialNumber; }, "MFG:x;SN:A123;MDL:y", true, "A123"},
    {"serial last key", [] { return new CDataSerialNumber; }, "MFG:x;SN:Z9", true, "Z9"},
    {"serial missing", [] { return new CDataSerialNumber; }, "MFG:x;MDL:y;", false, ""},
};

class AnswerTest : public testing::TestWithParam<size_t> {};

// Prepare(nullptr) must succeed before Deliver is tried. Text() is compared only for answers that
// Deliver accepts, because the rejected rows name no expected text.
TEST_P(AnswerTest, BecomesTheQueryText) {
  const AnswerCase& c = kAnswers[GetParam()];
  std::unique_ptr<CData> record(c.make());
  ASSERT_TRUE(record->Prepare(nullptr));
  // The size excludes the string's terminator, so the record sees exactly the answer's characters.
  EXPECT_EQ(record->Deliver(c.answer.c_str(), static_cast<DWORD>(c.answer.size())), c.ok) << c.record;
  if (c.ok) {
    EXPECT_EQ(record->Text(), c.text) << c.record;
  }
}

INSTANTIATE_TEST_SUITE_P(Records, AnswerTest, testing::Range<size_t>(0, std::size(kAnswers)), AnswerName);

// FindValue finds a name only when a separator follows its value. In "Firmware=1.10" the value
// runs to the end of the text, so it fails. In the ribbon text every comma became ';', so
// "Material" is found as "Dye".
TEST(DataTest, FindValueNeedsASeparatorAfterTheValue) {
  CDataVersionInfo record;
  std::string answer = "Ver:1.10";
  ASSERT_TRUE(record.Deliver(answer.c_str(), static_cast<DWORD>(answer.size())));
  std::string value;
  EXPECT_FALSE(record.FindValue("Firmware", value));  // ends the text

  CDataRibbon ribbon(0);
  answer = "Ribbon Info:P,O,G,7,Dye,42,";
  ASSERT_TRUE(ribbon.Deliver(answer.c_str(), static_cast<DWORD>(answer.size())));
  ASSERT_TRUE(ribbon.FindValue("Material", value));
  EXPECT_EQ(value, "Dye");
  int percent = 0;
  ASSERT_TRUE(ribbon.GetInt("PercentRemaining", &percent));
  EXPECT_EQ(percent, 42);
  // GetInt fails for a name that is absent from the text.
  EXPECT_FALSE(ribbon.GetInt("Count", &percent));
  // A name at the very end of the text has no room for its '='.
  EXPECT_FALSE(ribbon.FindValue("Dye,42;", value));
}

// The delivered count includes the embedded NUL and "garbage"; sizeof answer - 1 drops only the
// array's own terminator. Text() still ends at "READY".
TEST(DataTest, TextStopsAtTheFirstNul) {
  CDataLCDDumpCard record;
  const char answer[] = "LCD:READY\0garbage";
  ASSERT_TRUE(record.Deliver(answer, sizeof answer - 1));
  EXPECT_STREQ(record.Text(), "READY");
}

// One row of the command table. Prepare(valueName) is expected to return prepared. When it does,
// Command() must yield bytes and Delay() must return delay.
struct CommandCase {
  const char* name;
  Factory make;
  const char16_t* valueName;
  bool prepared;
  std::string bytes;  // empty: nothing is sent
  DWORD delay;
};

// Builds expected bytes with PrinterCommand, so rows name only command letters. A row that joins
// two P calls expects two commands sent back to back.
std::string P(const char* letters) { return PrinterCommand(letters); }

// MoveTo parameters 0 to 6 each send something. Parameters 7 and -1 prepare but send nothing, and
// a name without a parameter fails Prepare. UtilityCommand/9 waits 10000 instead of 250, with or
// without a further parameter. Cancel sends 512 zero bytes before its command. Film and laminate
// kinds send one raw byte that is not built with P.
const CommandCase kCommands[] = {
    {"move 0", [] { return new CDataMoveTo; }, u"MoveTo/0", true, P("e"), 250},
    {"move 1", [] { return new CDataMoveTo; }, u"MoveTo/1", true, P("d"), 250},
    {"move 2", [] { return new CDataMoveTo; }, u"MoveTo/2", true, P("i") + P("S1"), 250},
    {"move 3", [] { return new CDataMoveTo; }, u"MoveTo/3", true, P("PPL") + P("i"), 250},
    {"move 4", [] { return new CDataMoveTo; }, u"MoveTo/4", true, P("PIL") + P("i"), 250},
    {"move 5", [] { return new CDataMoveTo; }, u"MoveTo/5", true, P("PML") + P("i"), 250},
    {"move 6", [] { return new CDataMoveTo; }, u"MoveTo/6", true, P("i") + P("r"), 250},
    {"move 7", [] { return new CDataMoveTo; }, u"MoveTo/7", true, "", 250},
    {"move negative", [] { return new CDataMoveTo; }, u"MoveTo/-1", true, "", 250},
    {"move without parameter", [] { return new CDataMoveTo; }, u"MoveTo", false, "", 250},
    {"button 0", [] { return new CDataButtonPress; }, u"SimulateButtonPress/0", true, P("B1"), 250},
    {"button 1", [] { return new CDataButtonPress; }, u"SimulateButtonPress/1", true, "", 250},
    {"button 2", [] { return new CDataButtonPress; }, u"SimulateButtonPress/2", true, P("B2"), 250},
    {"button 3", [] { return new CDataButtonPress; }, u"SimulateButtonPress/3", true, "", 250},
    {"utility 1", [] { return new CDataSendCommand; }, u"UtilityCommand/1", true, P("TRT"), 250},
    {"utility 2", [] { return new CDataSendCommand; }, u"UtilityCommand/2", true, P("TCT"), 250},
    {"utility 9", [] { return new CDataSendCommand; }, u"UtilityCommand/9", true, P("TLT"), 10000},
    {"utility 9 with more", [] { return new CDataSendCommand; }, u"UtilityCommand/9/4", true, P("TLT"), 10000},
    {"utility 3", [] { return new CDataSendCommand; }, u"UtilityCommand/3", true, "", 250},
    {"utility without parameter", [] { return new CDataSendCommand; }, u"UtilityCommand", false, "", 250},
    {"cancel", [] { return new CDataCancel; }, u"CancelPrint", true, std::string(512, '\0') + P("XC"), 250},
    {"ribbon", [] { return new CDataRibbon(0); }, u"RibbonInfo", true, P("NR"), 250},
    {"film", [] { return new CDataRibbon(1); }, u"RibbonInfo", true, std::string(1, '\0'), 250},
    {"laminate 1", [] { return new CDataRibbon(3); }, u"RibbonInfo", true, std::string(1, '\1'), 250},
    {"version", [] { return new CDataVersionInfo; }, u"VersionInfo/7", true, P("NV"), 250},
    {"config", [] { return new CDataDeviceInfo; }, u"ConfigInfo", true, P("NM"), 250},
    {"lcd", [] { return new CDataLCDDumpCard; }, u"LCDInfo", true, P("NL"), 250},
    {"mag", [] { return new CDataMagCard; }, u"MagData", true, P("N0"), 250},
    {"serial", [] { return new CDataSerialNumber; }, u"SerialNumber", true, "", 250},
};

class CommandTest : public testing::TestWithParam<size_t> {};

TEST_P(CommandTest, SendsTheBytesOfItsValueName) {
  const CommandCase& c = kCommands[GetParam()];
  std::unique_ptr<CData> record(c.make());
  // Each record is first prepared with no value name, then with the row's name; only the second
  // result varies by row.
  ASSERT_TRUE(record->Prepare(nullptr)) << c.name;
  ASSERT_EQ(record->Prepare(c.valueName), c.prepared) << c.name;
  if (!c.prepared) return;
  DWORD count = 0;
  const BYTE* bytes = record->Command(&count);
  // A null pointer is read as an empty string, so the "nothing sent" rows pass whether Command
  // returns null or a zero count.
  std::string sent = bytes ? std::string(reinterpret_cast<const char*>(bytes), count) : std::string();
  EXPECT_EQ(sent, c.bytes) << c.name;
  EXPECT_EQ(record->Delay(), c.delay) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Records, CommandTest, testing::Range<size_t>(0, std::size(kCommands)), AnswerName);

// Each Command call sets the delay again. After UtilityCommand/9 gives 10000, a later
// UtilityCommand/1 gives 250, so the long wait does not carry over.
TEST(CommandTest, UtilityDelayReturnsToDefaultAfterTheLongCommand) {
  CDataSendCommand record;
  DWORD count = 0;
  ASSERT_TRUE(record.Prepare(u"UtilityCommand/9"));
  record.Command(&count);
  EXPECT_EQ(record.Delay(), 10000u);
  ASSERT_TRUE(record.Prepare(u"UtilityCommand/1"));
  record.Command(&count);
  EXPECT_EQ(record.Delay(), 250u);
}

// Parameter(i) reads the i-th slash-separated number after the name. "UtilityCommand/1/22/333"
// yields 1, 22 and 333, and any index past the last yields -1.
TEST(CommandTest, ParameterWalksSlashSeparatedNumbers) {
  CDataSendCommand record;
  ASSERT_TRUE(record.Prepare(u"UtilityCommand/1/22/333"));
  EXPECT_EQ(record.Parameter(0), 1);
  EXPECT_EQ(record.Parameter(1), 22);
  EXPECT_EQ(record.Parameter(2), 333);
  EXPECT_EQ(record.Parameter(3), -1);
}

// consumed is the number of header bytes taken; remaining is the payload length the framer expects
// after them.
struct HeaderCase {
  std::string bytes;
  bool ok;
  DWORD consumed;
  DWORD remaining;
};

// A header that is too short returns true with nothing consumed, so the caller can wait for more
// bytes. In the 0x5F form, four length bytes follow "00", high byte first: 00 00 01 23 gives 0x123
// and 8 bytes consumed, and any payload after the header is left alone. In the 0x00 form, "D" is
// followed by four decimal digits: "D0042" gives 42. A wrong letter, or a non-digit such as the
// 'x' in "D0x", fails even before the header is complete.
TEST(PacketTest, ParseHeader) {
  const HeaderCase cases[] = {
      {"", true, 0, 0},
      {"\x1B", true, 0, 0},
      {"\x1B\x5F", true, 0, 0},
      {"\x1B\x41", false, 0, 0},
      {"\x1B\x5F"
       "00\x01\x02\x03",
       true, 0, 0},
      {std::string("\x1B\x5F"
                   "00\x00\x00\x01\x23",
                   8),
       true, 8, 0x123},
      {std::string("\x1B\x5F"
                   "00\x80\x00\x00\x00"
                   "payload",
                   15),
       true, 8, 0x80000000u},
      {std::string("\x1B\x5F"
                   "00\x00\x00\x00\x00",
                   8),
       true, 8, 0},
      // The data command is framed by its own length.
      {std::string("\x1B\x00", 2), true, 0, 0},
      {std::string("\x1B\x00\x02"
                   "D00",
                   6),
       true, 0, 0},
      {std::string("\x1B\x00\x02"
                   "D0042"
                   "\x41\x00",
                   10),
       true, 8, 42},
      {std::string("\x1B\x00\x02"
                   "E0042",
                   8),
       false, 0, 0},
      {std::string("\x1B\x00\x02"
                   "D0x",
                   6),
       false, 0, 0},
  };
  // Each case gets a fresh framer, so Remaining and Opaque reflect only that case's bytes.
  for (const HeaderCase& c : cases) {
    CPacketCard framer;
    DWORD consumed = 0;
    EXPECT_EQ(framer.ParseHeader(reinterpret_cast<const BYTE*>(c.bytes.data()), static_cast<DWORD>(c.bytes.size()),
                                 &consumed),
              c.ok)
        << testing::PrintToString(c.bytes);
    EXPECT_EQ(consumed, c.consumed) << testing::PrintToString(c.bytes);
    EXPECT_EQ(framer.Remaining(), c.remaining) << testing::PrintToString(c.bytes);
    // Opaque is expected only when a header was consumed and its second byte is zero, that is, the
    // data-command form.
    EXPECT_EQ(framer.Opaque(), c.consumed && c.bytes[1] == 0) << testing::PrintToString(c.bytes);
  }
}

// Name lookup ignores case and anything after '/'. "MoveToEx" has an id of its own, apart from
// "MoveTo". Null, empty and unknown names give 0, as does a 300-character name. A known name
// followed by 300 slashes still matches. GetRecord may return null for a recognised id, and
// RecordForValueName returns null when a required parameter is missing.
TEST(CacheTest, ValueNamesAndRecords) {
  CPrintMonitorCard cache;
  EXPECT_EQ(cache.IdForValueName(u"VersionInfo"), 35u);
  EXPECT_EQ(cache.IdForValueName(u"versioninfo"), 35u);
  EXPECT_EQ(cache.IdForValueName(u"VERSIONINFO/3"), 35u);
  EXPECT_EQ(cache.IdForValueName(u"MoveToEx"), 37u);
  EXPECT_EQ(cache.IdForValueName(u"MoveTo/2"), 26u);
  EXPECT_EQ(cache.IdForValueName(u"FilmInfo"), 5u);
  EXPECT_EQ(cache.IdForValueName(u"Version"), 0u);
  EXPECT_EQ(cache.IdForValueName(u""), 0u);
  EXPECT_EQ(cache.IdForValueName(nullptr), 0u);
  std::u16string longName(300, u'A');
  EXPECT_EQ(cache.IdForValueName(longName.c_str()), 0u);
  std::u16string paddedName = u"VersionInfo" + std::u16string(300, u'/');
  EXPECT_EQ(cache.IdForValueName(paddedName.c_str()), 35u);

  CData* version = cache.GetRecord(35);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(cache.GetRecord(35), version);  // kept for the life of the cache
  EXPECT_EQ(cache.GetRecord(5), nullptr);   // recognised, but no record for this printer
  EXPECT_EQ(cache.RecordForValueName(u"FilmInfo"), nullptr);
  EXPECT_EQ(cache.RecordForValueName(u"MoveTo"), nullptr);  // its parameter is missing
  EXPECT_NE(cache.RecordForValueName(u"MoveTo/3"), nullptr);
  EXPECT_NE(cache.Transport(), nullptr);
}

}  // namespace
