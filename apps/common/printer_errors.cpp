// What a printer-error code means and what the user does about it: the same
// titles, descriptions and actions the status monitor shows.
#include "apps/common/printers.h"

namespace t65::client {

namespace {

// One entry of the status texts: `title` is the number that kTitleOfCode maps a printer code to,
// `text` is the heading, and `description` and `action` say what happened and what the user does.
// All three strings are literals that live as long as the program.
struct Message {
  int title;
  const char* text;
  const char* description;
  const char* action;
};

// The end most ribbon actions share.
#define T65_RESUME_OR_CANCEL                                                                              \
  " and press the Resume button on the Printer to continue printing. To cancel the print, press the Cancel Print " \
  "button from the Driver's display dialog or the Cancel button on the Printer."

// Each title number appears once, so a lookup finds at most one entry, and their order does not
// matter. Entry 0, the general error, is also the fallback for any title with no entry. Titles 24,
// 100, 110, 111 and 113 repeat its texts; title 112 keeps the general heading but gives a
// laminator action. The ribbon actions that end in T65_RESUME_OR_CANCEL are joined at compile
// time, so title 40 reads "Replace the Print Ribbon and press the Resume button…".
const Message kMessages[] = {
    {0, "General Error", "A general Printer error has occurred.", "Press retry on printer or click on Cancel Print."},
    {1, "Cover Open", "The Printer cannot start printing because the Cover is open", "Close cover to continue printing."},
    {10, "Card Hopper Empty", "The Card Hopper is empty.",
     "Reload the card hopper and press the Resume button on the Printer to continue printing."},
    {11, "Card Output Hopper Full", "The Card Output Hopper is Full",
     "Remove the cards and press the Resume button on the Printer to continue printing."},
    {20, "Unable to Feed Card", "The Printer is unable to feed a card from the Input Hopper.",
     "Ensure that cards are available and loaded correctly, press the Resume button on the Printer to continue "
     "printing. To cancel the print, press the Cancel Print button from the Driver's display dialog or the Cancel "
     "button on the Printer."},
    {21, "Card Jam", "A Card has become jammed in the Printer.",
     "Open the Printer's Front Cover and remove the Print Ribbon. Clear any cards in the printer by using the Forward "
     "and/or Reverse Buttons on the printer. Re-insert the Ribbon and Close the Printer\u2019s Front Cover. Press the "
     "Resume button on the Printer to continue printing. To Cancel the print, press the Cancel Print button from the "
     "Driver's display dialog or the Cancel button on the Printer."},
    {22, "Card Jam (Encoder)", "A Card has become jammed in the Printer's Encoding station.",
     "Open the Printer's Front Cover and remove the Print Ribbon. Clear any cards in the Encoding Module by using the "
     "Forward and/or Reverse buttons on the Printer. Re-insert the Print Ribbon and close the Printer's Front Cover. "
     "Press the Resume button on the Printer to continue printing. To cancel the print, press the Cancel Print button "
     "from the Driver's display dialog or the Cancel button on the Printer."},
    {23, "Card Jam (Flipper)", "A Card has become jammed in the Printer's Flipper table.",
     "Open the Printer's Front Cover and remove the Print Ribbon. Clear any cards in the Flipper Table by using the "
     "Forward and/or Reverse buttons on the Printer. Re-insert the Print Ribbon and close the printer's Front Cover. "
     "Press the Resume button on the Printer to continue printing. To cancel the print, press the Cancel Print button "
     "from the Driver's display dialog or the Cancel button on the Printer."},
    {24, "General Error", "A general Printer error has occurred.", "Press retry on printer or click on Cancel Print."},
    {25, "Card Eject Error", "The Printer is unable to eject a card.",
     "Please check Printer for a card jam or other obstruction and press the Resume button on the Printer to continue "
     "printing. To cancel the print, press the Cancel Print button from the Driver's display dialog and the Cancel "
     "button on the Printer."},
    {30, "Flipper Jam", "The Flipper Table has jammed while either aligning itself or flipping a card.",
     "Open the Printer's Flipping Module Cover. Clear any cards in the Flipping Module by using the Forward and/or "
     "Reverse buttons located on the Printer's Top Cover. Ensure that the Flipper Module can rotate freely. Close the "
     "Printer's Flipping Module Cover. Press the Resume button on the Printer's Top Cover to continue printing. To "
     "cancel the print, press the Cancel Print button from the Driver's display dialog."},
    {31, "No Flipper Module", "The Printer is unable to communicate with the Flipper Module.",
     "Verify that the Flipper Module is connected to the printer. If no Flipper Module is present, ensure that the "
     "Print Both Sides option in the driver is set correctly. Press the Resume button on the Printer\u2019s Top Cover "
     "to continue printing. To cancel the print, press the Cancel Print button from the Driver\u2019s display dialog."},
    {40, "Ribbon RFID Error", "The ribbon tag information is corrupted or incorrect.",
     "Replace the Print Ribbon" T65_RESUME_OR_CANCEL},
    {41, "Wrong Ribbon Installed", "An incorrect ribbon has been installed, or a driver setting is incorrect.",
     "Ensure that the appropriate Print Ribbon is installed" T65_RESUME_OR_CANCEL},
    {42, "No Ribbon Installed", "No Print Ribbon is installed in the Printer.",
     "Install a Certified Print Ribbon" T65_RESUME_OR_CANCEL},
    {43, "Ribbon Out", "The Print Ribbon Cartridge installed in the printer is empty.",
     "Install a new Print Ribbon" T65_RESUME_OR_CANCEL},
    {44, "Ribbon Break/Jam", "A Ribbon break/jam has been detected inside the Printer.",
     "Open the Printer's Front Cover and remove the Print Ribbon. Clear any cards in the printer by using the Forward "
     "and/or Reverse buttons on the Printer. Tape the ends of the Ribbon together and wind any excess onto the "
     "Take-up Spool of the Print Ribbon. Re-install the Print Ribbon, close the Printer's Front Cover and Press the "
     "Resume button on the Printer to continue printing. To cancel the print, press the Cancel Print button from the "
     "Driver's display dialog or the Cancel button on the Printer."},
    {45, "Ribbon Sensor Error", "The Printer cannot find the next panel on the Print Ribbon.",
     "Check that the Ribbon cartridge is installed properly and press resume. To cancel the print, press the Cancel "
     "Print button from the Driver's display dialog or the Cancel button on the Printer."},
    {46, "Invalid Ribbon", "An incorrect Print Ribbon has been installed in the Printer.",
     "Check that the ribbon is correct for the printer and retry. To cancel, click on Cancel Print."},
    {47, "Invalid Ribbon", "The ribbon installed does not match the Veritag configuration of the printer.",
     "Check that the ribbon is correct for the printer and retry. To cancel the print, press the Cancel Print button "
     "from the Driver's display dialog or the Cancel button on the Printer."},
    {48, "Invalid Ribbon", "An incorrect Print Ribbon has been installed in the Printer.",
     "A non-Veritag Ribbon is installed in a Veritag Printer. Replace with the appropriate Veritag Ribbon" T65_RESUME_OR_CANCEL},
    {49, "Invalid Ribbon", "An incorrect Print Ribbon has been installed in the Printer.",
     "The printer has reported an incorrect Veritag ribbon ID. Replace with the correct Veritag Ribbon" T65_RESUME_OR_CANCEL},
    {50, "Invalid Ribbon", "An incorrect Print Ribbon has been installed in the Printer.",
     "A Veritag Ribbon is installed in a non-Veritag Printer. Replace with the appropriate Ribbon" T65_RESUME_OR_CANCEL},
    {60, "No Magnetic Encoder Installed",
     "A print job with Magnetic encoding was sent with no Magnetic encoder installed in the printer.",
     "Ensure that no encoding data is being sent with the print job and reprint the card."},
    {61, "Mag Verify Error", "The printer is unable to verify encoded data.", "Check the Cards and click on Cancel Print."},
    {62, "No Mag Strip Present", "The Printer is unable to find a Magnetic stripe on the card.",
     "Check the Cards and click on Cancel Print."},
    {70, "No Smart Card Encoder", "No Smart Card Encoder is installed in the printer.", "To cancel, click on Cancel Printer."},
    {80, "No Prox Card Encoder", "No Proximity Card Encoder is installed in the printer.",
     "To cancel, click on Cancel Printer."},
    {90, "Headlift Error", "The Headlift Sensor is not detecting movement from the Headlift Cam.",
     "Reboot the Printer by cycling power. To cancel the print, press the Cancel Print button from the Driver's "
     "display dialog or the Cancel button on the Printer."},
    {100, "General Error", "A general Printer error has occurred.", "Press retry on printer or click on Cancel Print."},
    {110, "General Error", "A general Printer error has occurred.", "Press retry on printer or click on Cancel Print."},
    {111, "General Error", "A general Printer error has occurred.", "Press retry on printer or click on Cancel Print."},
    {112, "General Error", "A general Printer error has occurred.",
     "Press the Resume button located on the Laminator's Front Panel to continue. To cancel the Lamination, press the "
     "Cancel Print button from the Driver's display dialog and the Cancel button located on the Laminator's Front "
     "Panel."},
    {113, "General Error", "A general Printer error has occurred.", "Press retry on printer or click on Cancel Print."},
};

// Printer-error code -> title number; codes not listed use title 0.
const int kTitleOfCode[][2] = {
    {10, 10},   {11, 11},   {20, 20},   {21, 21},   {22, 22},   {23, 23},   {24, 24},   {25, 25},   {26, 26},
    {6, 1},     {30, 30},   {31, 31},   {2, 0},     {40, 40},   {41, 41},   {42, 42},   {43, 43},   {44, 44},
    {45, 45},   {46, 46},   {47, 47},   {48, 48},   {49, 49},   {50, 50},   {51, 51},   {52, 52},   {60, 60},
    {61, 61},   {62, 62},   {70, 70},   {80, 80},   {90, 90},   {100, 100}, {4, 0},     {110, 110}, {111, 111},
    {112, 112}, {113, 113}, {114, 114}, {115, 115}, {116, 116}, {120, 120}, {121, 121}, {122, 122}, {117, 117},
    {118, 118}, {119, 119}, {135, 130}, {130, 131}, {131, 132}, {132, 133}, {133, 134}, {134, 135},
};

}  // namespace

// Works in two steps: code to title through kTitleOfCode, then title to texts through kMessages.
// Any code, listed or not, gets the three texts: heading, description and action.
PrinterErrorMeaning MeaningOfPrinterError(long code) {
  // Code 1 has no row in either table, so without this check it would fall to title 0 and be shown
  // as a general error. Its action is empty, since there is nothing to do.
  if (code == 1) return {"No Error", "The printer reports no error.", ""};
  // Every row is scanned and a later match would overwrite an earlier one. No printer code appears
  // twice, so at most one row matches. Most codes map to the same number, but some do not: code 6
  // gives title 1 ("Cover Open"), codes 2 and 4 give title 0, and 130 to 135 are shifted (130
  // gives 131, 135 gives 130). An unlisted code such as 3 keeps title 0.
  int title = 0;
  for (const auto& row : kTitleOfCode)
    if (row[0] == code) title = row[1];
  // Titles that only a resource library would name are shown as the general error.
  const Message* message = &kMessages[0];
  // The pointer starts at entry 0, so a title with no entry keeps the general error. This covers
  // titles 26, 51, 52, 114 to 122 and 130 to 135. For example, code 26 maps to title 26, which has
  // no entry, so it reads "General Error", and code 131 maps to title 132, with the same result.
  for (const Message& m : kMessages)
    if (m.title == title) message = &m;
  // The three pointers refer to string literals, so the texts copied into the result never dangle.
  return {message->text, message->description, message->action};
}

}  // namespace t65::client
