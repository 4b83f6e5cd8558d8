// The printer emulator that `t65 print` prints to: found on its socket in the
// state directory, started there when nothing answers.
#pragma once
#include <string>

namespace t65::tool {

struct EmulatorPlace {
  std::string socket;    // <state>/ports/t65emu.sock, or <state>/ports/NAME for T65EMU:NAME
  std::string pictures;  // <state>/emulator (<state>/emulator-NAME): pictures, log and process id
  std::string Log() const { return pictures + "/t65-printer.log"; }
  std::string PidFile() const { return pictures + "/t65-printer.pid"; }
};

// The place of the emulator behind an emulator port name ("T65EMU:",
// "T65EMU:NAME"); false for any other port.
bool EmulatorOfPort(const std::string& stateDir, const std::string& port, EmulatorPlace& place);

// True when something accepts connections on the Unix-domain socket.
bool SocketAnswers(const std::string& path);

// Starts bin/t65-printer detached (it outlives this program) on the socket,
// pictures and log in `pictures`, and waits until it answers (10 s at most).
// False with a message that says what went wrong.
bool StartEmulator(const EmulatorPlace& place, std::string& error);

}  // namespace t65::tool
