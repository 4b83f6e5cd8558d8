// The area pages driven as a person drives them: the document sheet on a
// record of the test's choice, the page found by its controls, the card
// found in the page's picture, and the accepted record printed with
// `t65 render` and read back through the emulator's decoder.
#pragma once
#include <string>

#include "settings/record.h"
#include "stream_decoder.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/sheet_fixture.h"

namespace t65::test {

class AreaPageFixture : public SheetFixture {
 protected:
  // Opens the document sheet on the defaults with `change` applied and shows
  // the page that has the control `pageControl`.
  template <typename Change>
  void Open(int pageControl, Change change) {
    settings::SettingsRecord r = Defaults();
    change(r);
    OpenOn(pageControl, r);
  }
  void OpenOn(int pageControl, const settings::SettingsRecord& r);

  bool Enabled(int id);
  std::u16string Text(int id);
  // The card's rectangle in the page's client area, found in its picture.
  RECT CardOnPage();
  // OK, then the record the sheet returned.
  const settings::SettingsRecord& Accept();

  // The record printed with a black card side drawn over the whole front,
  // decoded; ASSERTs inside.
  t65emu::DecodedStream PrintBlackFront(const settings::SettingsRecord& r);

  HWND sheet_ = nullptr;
  HWND page_ = nullptr;
  TempDir dir_;
};

// Card columns and rows of a CR-80 card at 300 dpi against the printhead:
// dot of column x, line of row y (the imageable area starts 2 pixels in).
int HeadDot(int x);
int CardColumn(int dot);
int CardRow(size_t line);

}  // namespace t65::test
