// The toolbox's own pieces: its command records as the printer reads them,
// the printer texts it takes numbers and part numbers from, the rule of the
// low-ribbon notices and the order page it opens.
#include <gtest/gtest.h>

#include <vector>

#include "apps/toolbox/low_ribbon.h"
#include "apps/toolbox/resource.h"
#include "apps/toolbox/toolbox_printer.h"

namespace {

TEST(ToolboxCommands, RecordsAreEscNulStxThreeLettersAndZerosTo32Bytes) {
  struct Case {
    UINT id;
    const char* letters;
  } const cases[] = {{IDR_CLEAN_COMMAND, "TCT"}, {IDR_RIBBON_SENSOR_COMMAND, "TRT"}};
  for (const Case& c : cases) {
    // For IDR_CLEAN_COMMAND the six leading bytes are 1B 00 02 'T' 'C' 'T'; resize then appends 26
    // zero bytes, so the record is exactly 32 long.
    std::vector<BYTE> expected{0x1B, 0x00, 0x02, BYTE(c.letters[0]), BYTE(c.letters[1]), BYTE(c.letters[2])};
    expected.resize(32, 0);
    EXPECT_EQ(CommandRecord(c.id), expected) << c.letters;
  }
  // An id that is neither command (342 here) must give an empty vector, not a zero-filled 32-byte
  // record.
  EXPECT_TRUE(CommandRecord(342).empty());
}

TEST(ToolboxPrinterTexts, ItemIsTheTextAfterItsKeyAndEqualsUpToTheSemicolon) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;  // null: none
  } const cases[] = {
      {"PartNumber=800033-340;OEMPartNumber=T65-YMCKO;PercentRemaining=9;", "PercentRemaining", "9"},
      {"PartNumber=800033-340;OEMPartNumber=T65-YMCKO;", "OEMPartNumber", "T65-YMCKO"},
      {"OemSupplies=1;", "OemSupplies", "1"},
      {"PercentRemaining=9", "PercentRemaining", nullptr},  // no ';'
      {"Type=7;", "PercentRemaining", nullptr},
      {nullptr, "OemSupplies", nullptr},  // the printer did not answer
  };
  for (const Case& c : cases) {
    // A value counts only when its key is followed by '=' and closed by ';'. An unterminated last
    // item and a null text both give no value, unlike client::SupplyItem, which takes a last item
    // without its ';'.
    std::optional<std::string> value = PrinterTextItem(c.text, c.key);
    ASSERT_EQ(value.has_value(), c.value != nullptr) << c.key;
    if (value) EXPECT_EQ(*value, c.value) << c.key;
  }
}

TEST(LowRibbonRule, ZeroIsAStepButNotTwiceNorFromNothing) {
  // With 10 and 2 as the last arguments, a first argument of 0 is due when the second is 2 but not
  // when it is already 0. A first of 10 is due and 11 is not, so the bound is inclusive.
  EXPECT_TRUE(LowRibbonNoticeDue(0, 2, 10, 2));
  EXPECT_FALSE(LowRibbonNoticeDue(0, 0, 10, 2));
  EXPECT_TRUE(LowRibbonNoticeDue(10, 0, 10, 2));
  EXPECT_FALSE(LowRibbonNoticeDue(11, 0, 10, 2));
  EXPECT_FALSE(LowRibbonNoticeDue(4, 6, 10, 0)) << "no step, no notices below the level";
}

TEST(EOrderAddress, OnlyWebAddressesAndThePartNumberStaysOneEncodedPart) {
  struct Case {
    const char16_t* address;
    const char* part;
    const char16_t* opened;  // null: nothing
  } const cases[] = {
      {u"https://supplies.example/order?part=", "T65-YMCKO", u"https://supplies.example/order?part=T65-YMCKO"},
      {u"HTTP://supplies.example/ribbons/", "T65_Y.M~1", u"HTTP://supplies.example/ribbons/T65_Y.M~1"},
      {u"https://supplies.example/order?part=", "x&admin=1#/../../etc",
       u"https://supplies.example/order?part=x%26admin%3D1%23%2F..%2F..%2Fetc"},
      {u"https://supplies.example/order?part=", "\xE9 %", u"https://supplies.example/order?part=%E9%20%25"},
      {u"file:///etc/passwd?", "x", nullptr},
      {u"javascript:alert(1)//", "x", nullptr},
      {u"https://", "x", nullptr},
      {u"https://supplies.example/order?part=", "", nullptr},
      {u"https://supplies.example/ order?part=", "x", nullptr},
  };
  // Only http and https addresses in any letter case, with something after the scheme and no
  // space, are taken, and the part must be nonempty. Letters, digits, '-', '_', '.' and '~' stay;
  // every other byte becomes %XX, so '&', '=', '#' and '/' cannot add a parameter, fragment or
  // path step.
  for (const Case& c : cases) {
    std::optional<std::u16string> page = EOrderAddress(c.address, c.part);
    ASSERT_EQ(page.has_value(), c.opened != nullptr) << c.part;
    if (page) EXPECT_EQ(*page, c.opened);
  }
}

}  // namespace
