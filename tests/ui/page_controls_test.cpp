// What the pages' decimal fields take in and how they show printer dots.
#include <gtest/gtest.h>

#include "ui/pages/page_controls.h"

namespace t65::ui {
namespace {

// Each case is parsed with limit 5 and its number of decimals. An accepted value is scaled by 10
// to the decimals: "12." with 1 decimal gives 120 and ".5" gives 5. "123456" fails with six digits
// against the limit, and "1.2345" fails with three decimals allowed.
TEST(PageControls, DecimalFieldsTakeOnlyWholeTextsOfTheirForm) {
  struct {
    const char16_t* text;
    int decimals;
    bool taken;
    LONG value;
  } const cases[] = {
      {u"12.5", 1, true, 125},   {u"12.", 1, true, 120},     {u".5", 1, true, 5},      {u"-3.2", 1, true, -32},
      {u"+7", 0, true, 7},       {u"99999", 0, true, 99999}, {u"123456", 0, false, 0}, {u"1.2345", 3, false, 0},
      {u"1.234", 3, true, 1234}, {u"--1", 0, false, 0},      {u"12a", 0, false, 0},    {u"", 0, false, 0},
      {u".", 1, false, 0},       {u"-", 0, false, 0},
  };
  for (const auto& c : cases) {
    LONG value = 0;
    EXPECT_EQ(ParseWholeField(reinterpret_cast<const WCHAR*>(c.text), 5, c.decimals, &value), c.taken)
        << std::u16string(c.text).size() << " characters, " << c.decimals << " decimals";
    if (c.taken) {
      EXPECT_EQ(value, c.value);
    }
  }
  // end starts at 99 so a write of 0 is visible.
  size_t end = 99;
  ParseDecimalField(u"x", 5, 1, &end);
  EXPECT_EQ(end, 0u);  // no digit: the start of the text
}

TEST(PageControls, DotsShownInMillimetresAndInchesAndBack) {
  // At 300 dpi, 300 dots are one inch, or 25.4 mm. One dot is 0.00333 inch, shown as 0.003. Three
  // thousandths of an inch are 0.9 dots and come back as 1.
  EXPECT_EQ(DotsToMillimetres(300, 300), u"25.4");
  EXPECT_EQ(DotsToInches(300, 300), u"1.000");
  EXPECT_EQ(DotsToInches(1, 300), u"0.003");
  EXPECT_EQ(DotsToMillimetres(0, 300), u"0.0");
  EXPECT_EQ(TenthsMillimetreToDots(254, 300), 300);
  EXPECT_EQ(ThousandthsInchToDots(1000, 300), 300);
  EXPECT_EQ(ThousandthsInchToDots(3, 300), 1);
}

}  // namespace
}  // namespace t65::ui
