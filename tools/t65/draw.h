// Drawing a card layout on a printer as an application does: the settings
// record the card is printed with, and one page per card side.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/t65/layout.h"
#include "win/types.h"

namespace t65::tool {

// The record file of the layout or the printer's default, with the layout's
// overrides. False with `error` set when the record is unusable; with `error`
// empty when the printer could not be read (the last error says why).
bool BuildDevmode(const std::u16string& printer, const Layout& layout, std::vector<BYTE>& record, std::string& error);

// Called when a side has been drawn and handed to the driver ("front", "back").
using SideDrawn = std::function<void(const char* side)>;

// Prints the layout on the printer with the record: a document with a page per
// side. Returns the job id, 0 on failure with the last error set and `call`
// naming the call that failed.
DWORD PrintLayout(const std::u16string& printer, const Layout& layout, const std::vector<BYTE>& record,
                  const char16_t* document, std::string& call, const SideDrawn& drawn = {});

}  // namespace t65::tool
