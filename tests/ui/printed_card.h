// A card printed with a settings record the way `t65 render` prints it, read
// back through the emulator's decoder: what a sheet's record does to the
// card job stream.
#pragma once
#include <string>

#include "card_model.h"
#include "settings/record.h"

namespace t65::test {

// `front` is the JSON of the card's front (keys of `t65 render --help`);
// the stream decoded, with an error when it could not be printed.
t65emu::DecodedStream PrintedCard(const settings::SettingsRecord& record, const std::string& front);

// The first panel with `code` ('0' yellow .. '4' overlay) on a side (0
// front) of the stream's first card; null when there is none.
const t65emu::Panel* PrintedPanel(const t65emu::DecodedStream& stream, int side, char code);

}  // namespace t65::test
