// Magnetic track texts of a layout against the tracks the settings record
// lays on the stripe: a text a track cannot hold is refused, not cut.
#pragma once
#include <string>
#include <vector>

#include "tools/t65/layout.h"

namespace t65::tool {

// The side's texts against the record in force when it is drawn. False with a
// message naming the side (`where`), the track and what does not fit.
bool CheckTrackTexts(const LayoutSide& side, const std::string& where, const std::vector<BYTE>& record,
                     std::string& error);

}  // namespace t65::tool
