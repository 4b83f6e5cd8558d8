// Every value name of the monitor's table with what a query of it gives on a
// printer of this family: an answer, an action without data, or a refusal.
#pragma once
#include <iterator>

namespace langmon_test {

// Text means the query gives an answer, Action means it sends without returning data, and Refused
// means the query fails.
enum class NameOutcome { Text, Action, Refused };

struct ValueNameCase {
  const char16_t* name;
  NameOutcome outcome;
};

// Argument suffixes follow a slash, and one lowercase name checks that matching ignores case.
inline constexpr ValueNameCase kValueNameCases[] = {
    {u"CardCount", NameOutcome::Text},
    {u"ConfigInfo", NameOutcome::Text},
    {u"RibbonInfo", NameOutcome::Text},
    {u"PrinterError", NameOutcome::Text},
    {u"SerialNumber", NameOutcome::Text},
    {u"CurrentSettings", NameOutcome::Text},
    {u"DefaultSettings", NameOutcome::Text},
    {u"LCDInfo", NameOutcome::Text},
    {u"MagData", NameOutcome::Text},
    {u"versioninfo/3", NameOutcome::Text},
    {u"CancelPrint", NameOutcome::Action},
    {u"MoveTo/1", NameOutcome::Action},
    {u"SimulateButtonPress/0", NameOutcome::Action},
    {u"UtilityCommand/1", NameOutcome::Action},
    {u"InitializeSettings/No Such Printer", NameOutcome::Refused},
    {u"DeviceError", NameOutcome::Refused},
    {u"FilmInfo", NameOutcome::Refused},
    {u"LaminateInfo_0", NameOutcome::Refused},
    {u"LaminateInfo_1", NameOutcome::Refused},
    {u"PassthroughOut", NameOutcome::Refused},
    {u"Password", NameOutcome::Refused},
    {u"DisablePassword", NameOutcome::Refused},
    {u"EnablePassword", NameOutcome::Refused},
    {u"SetAdminPassword", NameOutcome::Refused},
    {u"SetUserPassword", NameOutcome::Refused},
    {u"CurrentActivity", NameOutcome::Refused},
    {u"SecurityInfo", NameOutcome::Refused},
    {u"EnableOemSupplies", NameOutcome::Refused},
    {u"HopperSelect", NameOutcome::Refused},
    {u"StationStatus", NameOutcome::Refused},
    {u"ReadMagStrip", NameOutcome::Refused},
    {u"ReadMagStripEx", NameOutcome::Refused},
    {u"SensorStatus", NameOutcome::Refused},
    {u"MoveToEx", NameOutcome::Refused},
};
// Adding or removing a case requires updating this count.
static_assert(std::size(kValueNameCases) == 34);

}  // namespace langmon_test
