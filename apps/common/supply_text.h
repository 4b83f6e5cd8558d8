// The supply texts the printer reports ("RibbonInfo", "FilmInfo", ...):
// key=value items, each ended by ';' ("PartNumber=...;PercentRemaining=80;").
#pragma once
#include <string>

namespace t65::client {

// The value of the item `key`; empty when the text has none.
std::string SupplyItem(const std::string& text, const std::string& key);

// "PercentRemaining" as a whole number 0..100; -1 when the text does not
// say or says something else.
int PercentRemaining(const std::string& text);

}  // namespace t65::client
