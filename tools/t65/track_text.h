// Magnetic track texts of a layout against the tracks the settings record
// lays on the stripe: a text a track cannot hold is refused, not cut.
#pragma once
#include <string>
#include <vector>

#include "tools/t65/layout.h"

namespace t65::tool {

// False with a message naming the side, the track and what does not fit.
bool CheckTrackTexts(const Layout& layout, const std::vector<BYTE>& record, std::string& error);

}  // namespace t65::tool
