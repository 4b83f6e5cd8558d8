// The Magnetic Encoding page driven as a user drives it: the track radios
// showing and editing the track chosen, JIS II locking the track options,
// Default, and the formats reaching the magnetic block of the printed card.
#include <gtest/gtest.h>

#include "settings/fields.h"
#include "tests/ui/printed_card.h"
#include "tests/ui/sheet_fixture.h"
#include "ui/resources/ids.h"

namespace t65::test {
namespace {

class MagneticTest : public SheetFixture {
 protected:
  // The checked radio of each group of the track shown: density, LRC, size,
  // parity, offset; 0 for a group with none.
  std::vector<int> Shown() {
    const std::vector<std::vector<int>> groups = {{IDC_MAG_75BPI, IDC_MAG_128BPI, IDC_MAG_210BPI},
                                                  {IDC_MAG_NO_LRC, IDC_MAG_EVEN_LRC, IDC_MAG_ODD_LRC},
                                                  {IDC_MAG_5BITS, IDC_MAG_7BITS, IDC_MAG_8BITS},
                                                  {IDC_MAG_NO_PARITY, IDC_MAG_EVEN_PARITY, IDC_MAG_ODD_PARITY},
                                                  {IDC_MAG_OFFSET_NULL, IDC_MAG_OFFSET_SPACE, IDC_MAG_OFFSET_ZERO}};
    std::vector<int> checked;
    for (const auto& group : groups) {
      checked.push_back(0);
      for (int id : group)
        if (automation::CheckState(page_, id) == BST_CHECKED) checked.back() = id;
    }
    return checked;
  }
};

constexpr DWORD kTrack2Default = 0x04410201;

TEST_F(MagneticTest, TrackRadiosShowAndEditTheTrackChosen) {
  settings::SettingsRecord r = Defaults();
  // Custom density, no LRC, 5 bits, even parity, NUL.
  r.priv.MAGENCODE_Track3 = 0x01210108;
  OpenPage(r, u"Magnetic Encoding");
  EXPECT_EQ(automation::CheckState(page_, IDC_MAG_TRACK1), BST_CHECKED);
  EXPECT_EQ(Shown(), (std::vector<int>{IDC_MAG_210BPI, IDC_MAG_EVEN_LRC, IDC_MAG_7BITS, IDC_MAG_ODD_PARITY,
                                       IDC_MAG_OFFSET_SPACE}));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_TRACK2));
  EXPECT_EQ(Shown(), (std::vector<int>{IDC_MAG_75BPI, IDC_MAG_EVEN_LRC, IDC_MAG_5BITS, IDC_MAG_ODD_PARITY,
                                       IDC_MAG_OFFSET_ZERO}));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_8BITS));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_NO_PARITY));
  // The custom density has no radio.
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_TRACK3));
  EXPECT_EQ(Shown(), (std::vector<int>{0, IDC_MAG_NO_LRC, IDC_MAG_5BITS, IDC_MAG_EVEN_PARITY, IDC_MAG_OFFSET_NULL}));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_128BPI));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_TRACK2));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_LOW_CO));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_MLE));

  const settings::SettingsRecord& out = Accept();
  EXPECT_EQ(out.priv.MAGENCODE_Track1, 0x02420204u);
  EXPECT_EQ(out.priv.MAGENCODE_Track2, 0x04140201u);
  EXPECT_EQ(out.priv.MAGENCODE_Track3, 0x01210102u);
  EXPECT_TRUE(settings::Get(out.priv, settings::MAGENCODE_Coercivity));
  EXPECT_TRUE(settings::Get(out.priv, settings::MAGENCODE_MLE));
}

// JIS II locks every track option but keeps the words; ISO shows them again.
// Default restores the track shown and clears Shift Data Left only.
TEST_F(MagneticTest, JisLocksTheTrackOptionsAndDefaultRestoresTheTrackShown) {
  settings::SettingsRecord r = Defaults();
  r.priv.MAGENCODE_Track2 = 0x02220402;
  r.priv.MAGENCODE_TrackDensity[1] = 100;
  settings::Set(r.priv, settings::MAGENCODE_ShiftLeft, true);
  OpenPage(r, u"Magnetic Encoding");
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_JIS));
  for (int id : {IDC_MAG_TRACK1, IDC_MAG_TRACK3, IDC_MAG_210BPI, IDC_MAG_ODD_LRC, IDC_MAG_8BITS, IDC_MAG_NO_PARITY,
                 IDC_MAG_OFFSET_ZERO, IDC_MAG_SHIFT_LEFT, IDC_PAGE_DEFAULT})
    EXPECT_FALSE(Enabled(id)) << id;
  for (int id : {IDC_MAG_ISO, IDC_MAG_JIS, IDC_MAG_HIGH_CO, IDC_MAG_LOW_CO, IDC_MAG_MLE})
    EXPECT_TRUE(Enabled(id)) << id;
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_ISO));
  EXPECT_TRUE(Enabled(IDC_MAG_TRACK2));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_TRACK2));
  EXPECT_EQ(automation::CheckState(page_, IDC_MAG_128BPI), BST_CHECKED);
  ASSERT_TRUE(automation::Click(page_, IDC_PAGE_DEFAULT));
  EXPECT_EQ(automation::CheckState(page_, IDC_MAG_75BPI), BST_CHECKED);
  EXPECT_EQ(automation::CheckState(page_, IDC_MAG_SHIFT_LEFT), BST_UNCHECKED);

  const settings::SettingsRecord& out = Accept();
  EXPECT_EQ(out.priv.MAGENCODE_Mode, 0);
  EXPECT_EQ(out.priv.MAGENCODE_Track2, kTrack2Default);
  EXPECT_EQ(out.priv.MAGENCODE_TrackDensity[1], 75);
  EXPECT_EQ(out.priv.MAGENCODE_Track1, r.priv.MAGENCODE_Track1);
  EXPECT_EQ(out.priv.MAGENCODE_Track3, r.priv.MAGENCODE_Track3);
  EXPECT_FALSE(settings::Get(out.priv, settings::MAGENCODE_ShiftLeft));
}

// A track's density and the coercivity chosen on the page are what the
// printer is told with the track's data.
TEST_F(MagneticTest, FormatsReachTheMagneticBlockOfThePrintedCard) {
  const settings::SettingsRecord before = Defaults();
  OpenPage(before, u"Magnetic Encoding");
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_75BPI));
  ASSERT_TRUE(automation::Click(page_, IDC_MAG_LOW_CO));
  const settings::SettingsRecord after = Accept();

  const std::string front = R"({"draw": [{"passthrough": "~1TRACK ONE"}]})";
  const t65emu::DecodedStream was = PrintedCard(before, front), is = PrintedCard(after, front);
  ASSERT_TRUE(was.ok() && is.ok());
  ASSERT_EQ(was.cards[0].tracks.size(), 1u);
  ASSERT_EQ(is.cards[0].tracks.size(), 1u);
  EXPECT_EQ(was.cards[0].tracks[0].density, 210);
  EXPECT_EQ(is.cards[0].tracks[0].density, 75);
  EXPECT_EQ(is.cards[0].tracks[0].text, "TRACK ONE");
  EXPECT_NE(is.cards[0].coercivity, was.cards[0].coercivity);
}

}  // namespace
}  // namespace t65::test
