// Drawing a card layout on a printer as an application does: the settings
// record the document is printed with, and a page per card side.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/t65/layout.h"
#include "win/types.h"

namespace t65::tool {

// The record file of the settings or the printer's default, with the
// settings' changes. False with `error` set when the record is unusable; with
// `error` empty when the printer could not be read (the last error says why).
bool BuildDevmode(const std::u16string& printer, const LayoutSettings& settings, std::vector<BYTE>& record,
                  std::string& error);

// BuildDevmode for the document's settings, then every side's magnetic track
// texts checked against the settings in force when it is drawn (its own reset
// or the document's), so that nothing prints when one cannot be written.
bool BuildDocumentDevmode(const std::u16string& printer, const Layout& layout, std::vector<BYTE>& record,
                          std::string& error);

// A step of PrintLayout done: a page handed to the driver ("page 2: card 1
// back"), a reset or a pass-through escape with the driver's answer.
struct DrawnStep {
  bool page;
  std::string what;
};
using StepDone = std::function<void(const DrawnStep&)>;

// Prints the layout on the printer with the record: a document with a page
// per card side. In a two-sided document the pages pair up as front and back,
// so a card's missing front, and the missing back of a card before the last,
// are empty pages; the last card's missing back is the driver's to print
// blank. Returns the job id, 0 on failure with the last error set and `call`
// naming the call that failed.
DWORD PrintLayout(const std::u16string& printer, const Layout& layout, const std::vector<BYTE>& record,
                  const char16_t* document, std::string& call, const StepDone& done = {});

// The cards the document prints by the record it starts with: a card per
// card of the layout in a two-sided document, else a card per side; each as
// often as the record's copies.
size_t CardsPrinted(const Layout& layout, const std::vector<BYTE>& record);

}  // namespace t65::tool
