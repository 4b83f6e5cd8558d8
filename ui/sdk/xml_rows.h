// The rows of the settings document: each XML path tied to the control of a
// document page that shows its value.
#pragma once
#include <span>

namespace t65::ui {

enum class XmlControl { Text, Check, Radio, Combo, Slider };

enum XmlRowFlags : unsigned {
  kRowFront = 1,       // the page's Front button is clicked first
  kRowBack = 2,        // the page's Back button is clicked first
  kRowAreas = 4,       // once per area 1..5, chosen in the Defined Area box
  kRowTracks = 8,      // once per track 1..3, chosen with the Track buttons
  kRowShownFirst = 16  // the control is made visible before it is used
};

struct XmlRow {
  const char16_t* path;  // "PRINTER/E1/../En/Name": attribute Name of En
  int dialogTemplate;
  XmlControl kind;
  int controls[3];  // the radio buttons of one value; unused entries 0
  unsigned flags;
};

// In the order the pages process them.
std::span<const XmlRow> XmlRows();

}  // namespace t65::ui
