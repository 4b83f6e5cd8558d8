// Pictures of decoded panels for a person to look at.
#pragma once

#include <string>
#include <vector>

#include "card_model.h"

namespace t65emu {

// Writes one greyscale PNG per panel (white = no transfer, black = level 15)
// into dir as <prefix>card<N>-side<S>-panel<I>-<code>.png and returns the paths written.
// Panels without lines (the full overlay) get no picture.
std::vector<std::string> WritePanelPngs(const DecodedStream& stream, const std::string& dir,
                                        const std::string& prefix, std::string* error);

bool WritePanelPng(const Panel& panel, const std::string& path);

// One colour preview per printed card side, <prefix>card<N>-side<S>.png: the
// dye panels ('0' yellow, '1' magenta, '2' cyan, '5' black dye) and resin
// ('3') laid over white, each panel moved down by its share of the leading
// line field relative to the side's smallest; the overlay is clear.
std::vector<std::string> WriteCardPreviews(const DecodedStream& stream, const std::string& dir,
                                           const std::string& prefix, std::string* error);

}  // namespace t65emu
