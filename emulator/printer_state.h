// Everything the printer reports about itself; tests and the command line
// set it, the command side answers from it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace t65emu {

constexpr int kMainSettings = 21;
constexpr int kFlipperSettings = 5;
// Card-flipper settings are written with numbers counted from 2.
constexpr int kFlipperSettingBase = 2;

struct Supply {
  std::string partNumber = "800033-340";
  std::string oemPartNumber = "T65-YMCKO";
  std::string grade = "Standard";
  int type = 7;  // printer ribbon code
  std::string material = "Dye";
  int percentRemaining = 100;
  // A panel set is used by every printed card side. A percentage set
  // directly restarts the count from that share of the ribbon.
  int panelSets = 100;  // of a full ribbon
  int panelSetsLeft = 100;
};

// The share of a ribbon that is left, rounded up so that the last panel set
// still shows.
int RibbonPercent(int left, int panelSets);

// Takes the panel set of one card side; false when the ribbon is used up.
bool UsePanelSet(Supply& ribbon);

struct PrinterState {
  // Status answer fields.
  bool deaf = false;  // takes everything, answers nothing
  int busy = 0;
  int error = 0;  // printer error number, 0 for none
  int status = 0;
  int print = 0;
  int secure = 0;
  unsigned cardCount = 0;
  int slowMs = 0;  // time the card feed and each panel take
  // Utility commands carried out: cleanings of the card path (TCT) and
  // ribbon-sensor calibrations (TRT).
  int cleanings = 0;
  int sensorCalibrations = 0;

  bool magModule = true;
  bool flipperModule = true;
  std::vector<std::string> lcd{"READY"};
  std::string firmware = "1.10";
  std::string serial = "T65E000001";
  Supply ribbon;
  std::array<std::string, 3> magTracks;  // tracks of the last encoded card

  std::array<int, kMainSettings> settings{};
  std::array<int, kMainSettings> defaults{};
  std::array<int, kFlipperSettings> flipper{};
  std::array<int, kFlipperSettings> flipperDefaults{};
};

// While the printer works on cards, Busy reads 1 and Print reads this,
// unless they were set to something else.
constexpr int kPrintPrinting = 1;

// Applies one KEY=VALUE item (keys: deaf (0 or 1), busy, error (a number or
// an error name), status, print, secure, count, slow (milliseconds),
// mag-module, flipper-module, lcd (lines separated by '|'), firmware, serial,
// ribbon.part, ribbon.oem, ribbon.grade, ribbon.type, ribbon.material,
// ribbon.percent, ribbon.sets (panel sets of a full ribbon), ribbon.left
// (panel sets left), mag1..mag3, setting.N, default.N, flipper.N,
// flipper-default.N, cleanings, sensor-calibrations). Returns an empty
// string or the reason it was refused.
std::string ApplyStateItem(PrinterState& state, const std::string& item);

// The value of a number or text key of ApplyStateItem (busy, status, print,
// secure, count, cleanings, sensor-calibrations, firmware, serial, the
// ribbon's keys and mag1..mag3); empty when the key is none of them.
std::optional<std::string> StateItem(const PrinterState& state, const std::string& key);

// The IEEE 1284 device ID text, without its length prefix.
std::string DeviceId(const PrinterState& state);

}  // namespace t65emu
