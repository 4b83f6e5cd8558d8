// The printer-error messages: for each printer-error code the number of its
// title text, whose description and action texts follow at fixed distances,
// and the help topic that explains it.
#pragma once
#include "win/types.h"

namespace t65::client {

struct PrinterMessage {
  LONG code;
  UINT title;
  UINT helpMap;
};

constexpr UINT kMessageDescription = 200;  // description = title + 200
constexpr UINT kMessageAction = 400;       // action = title + 400

// Searched from the last row to the first; a code without a row reads as
// the one of code 2, the general error.
inline constexpr PrinterMessage kPrinterMessages[] = {
    {10, 10, 200},   {11, 11, 200},   {20, 20, 210},   {21, 21, 211},   {22, 22, 211},   {23, 23, 212},
    {24, 24, 210},   {25, 25, 213},   {26, 26, 214},   {6, 1, 202},     {30, 30, 220},   {31, 31, 221},
    {2, 0, 200},     {40, 40, 230},   {41, 41, 231},   {42, 42, 232},   {43, 43, 233},   {44, 44, 234},
    {45, 45, 235},   {46, 46, 236},   {47, 47, 237},   {48, 48, 237},   {49, 49, 237},   {50, 50, 237},
    {51, 51, 238},   {52, 52, 239},   {60, 60, 250},   {61, 61, 251},   {62, 62, 252},   {70, 70, 260},
    {80, 80, 270},   {90, 90, 201},   {100, 100, 200}, {4, 0, 200},     {110, 110, 280}, {111, 111, 281},
    {112, 112, 282}, {113, 113, 283}, {114, 114, 286}, {115, 115, 287}, {116, 116, 288}, {120, 120, 288},
    {121, 121, 288}, {122, 122, 288}, {117, 117, 289}, {118, 118, 290}, {119, 119, 291}, {135, 130, 300},
    {130, 131, 301}, {131, 132, 302}, {132, 133, 301}, {133, 134, 305}, {134, 135, 306},
};
static_assert(sizeof kPrinterMessages / sizeof kPrinterMessages[0] == 53);

constexpr LONG kGeneralErrorCode = 2;

constexpr const PrinterMessage& FindPrinterMessage(LONG code) {
  constexpr size_t rows = sizeof kPrinterMessages / sizeof kPrinterMessages[0];
  for (size_t i = rows; i-- > 0;)
    if (kPrinterMessages[i].code == code) return kPrinterMessages[i];
  for (size_t i = rows; i-- > 0;)
    if (kPrinterMessages[i].code == kGeneralErrorCode) return kPrinterMessages[i];
  return kPrinterMessages[0];  // not reached: the table has its general row
}

}  // namespace t65::client
