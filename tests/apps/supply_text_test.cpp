// Items of the printer's supply texts, as t65 status and t65-ipp read them.
#include <gtest/gtest.h>

#include <string>

#include "apps/common/supply_text.h"

namespace t65::test {
namespace {

TEST(SupplyText, ItemsAndThePercentageLeft) {
  struct Case {
    const char* text;
    const char* oemPart;  // SupplyItem(text, "OEMPartNumber")
    int left;             // PercentRemaining(text)
  };
  const Case cases[] = {
      {"PartNumber=800017;OEMPartNumber=T65-YMCKO;Type=7;PercentRemaining=80;", "T65-YMCKO", 80},
      {"PercentRemaining=0", "", 0},       // the last item without its ';'
      {"PercentRemaining=100;", "", 100},  //
      {"OEMPartNumber=;PercentRemaining=;", "", -1},
      {"PercentRemaining=101;", "", -1},  // outside 0..100
      {"PercentRemaining=-1;", "", -1},
      {"PercentRemaining=80%;", "", -1},  // not a whole number
      {"XPercentRemaining=80;", "", -1},  // a whole key only
      {"PartNumber=1;OEMPartNumber=2;", "2", -1},
      {"", "", -1},
      {";;PercentRemaining=5;;", "", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(client::SupplyItem(c.text, "OEMPartNumber"), c.oemPart);
    EXPECT_EQ(client::PercentRemaining(c.text), c.left);
  }
  EXPECT_EQ(client::SupplyItem("OEMPartNumber=2;PartNumber=1;", "PartNumber"), "1");
}

}  // namespace
}  // namespace t65::test
