// The table of localized texts: which localized text number stands for each
// dialog control and plain string of the driver user interface.
#pragma once
#include <span>

namespace t65::ui {

struct LocalizedText {
  int number;   // the localized text: a string of T65Res, or of the component
  int context;  // dialog template, or 0 for a plain string
  int source;   // control id (IDC_DIALOG_ITSELF: the dialog), or string id
};

std::span<const LocalizedText> LocalizedTexts();

}  // namespace t65::ui
