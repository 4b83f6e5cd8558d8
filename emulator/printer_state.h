// Everything the printer reports about itself; tests and the command line
// set it, the command side answers from it.
#pragma once

#include <array>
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
};

struct PrinterState {
    // Status answer fields.
    bool deaf = false;  // takes everything, answers nothing
    int busy = 0;
    int error = 0;   // printer error number, 0 for none
    int status = 0;
    int print = 0;
    int secure = 0;
    unsigned cardCount = 0;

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

// Applies one KEY=VALUE item (keys: deaf (0 or 1), busy, error, status, print, secure, count,
// mag-module, flipper-module, lcd (lines separated by '|'), firmware, serial,
// ribbon.part, ribbon.oem, ribbon.grade, ribbon.type, ribbon.material,
// ribbon.percent, mag1..mag3, setting.N, default.N, flipper.N,
// flipper-default.N). Returns an empty string or the reason it was refused.
std::string ApplyStateItem(PrinterState& state, const std::string& item);

// The IEEE 1284 device ID text, without its length prefix.
std::string DeviceId(const PrinterState& state);

}  // namespace t65emu
