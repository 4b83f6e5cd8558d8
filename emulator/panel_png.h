// Pictures of decoded panels for a person to look at.
#pragma once

#include <string>
#include <vector>

#include "card_model.h"

namespace t65emu {

// Writes one greyscale PNG per panel in printhead orientation (a row per
// line, 768 dots across) into dir as <prefix>card<N>-side<S>-panel<I>-<code>.png
// and returns the paths written. White is no transfer, black level 15; on the
// resin panel ('3') level 1 only pre-heats the head and is white as well.
// Panels without lines (the full overlay) get no picture.
std::vector<std::string> WritePanelPngs(const DecodedStream& stream, const std::string& dir, const std::string& prefix,
                                        std::string* error);

bool WritePanelPng(const Panel& panel, const std::string& path);

// One colour picture per printed card side, <prefix>card<N>-side<S>.png, as a
// person holds a landscape card: the card's own size (CR-80, or CR-79 after
// 'R'), printhead lines running left to right, the card edge at dot 751 at
// the top. Dye panels ('0' yellow, '1' magenta, '2' cyan, '5' black dye) mix
// subtractively over white, resin ('3', levels 2 and up) is black over them,
// and the overlay ('4', or the full-overlay byte) is a light tint where laid.
std::vector<std::string> WriteCardPreviews(const DecodedStream& stream, const std::string& dir,
                                           const std::string& prefix, std::string* error);

}  // namespace t65emu
