// One connection to the printer's port: takes the bytes the host writes
// (job streams and commands, interleaved) and gives the printer's answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "printer.h"

namespace t65emu {

class Session {
 public:
  explicit Session(Printer& printer) : printer_(printer) {}

  // Consumes what can be understood so far and returns the answers it caused.
  std::string Receive(std::span<const std::uint8_t> bytes);

  // The host closed the port: a card still open is dropped as a fault.
  void Close();

  // Out-of-band control lines (ESC '#' TEXT LF): "deviceid" answers the
  // device ID with its two-byte big-endian length prefix, as a parallel or
  // USB port gives it; "set KEY=VALUE" changes the state (ApplyStateItem);
  // "raise NAME" raises a printer error by name or number (NamedErrors);
  // "clear" clears it (Printer::Clear). These three answer "OK" or
  // "ERROR reason", each with a line feed. A deaf printer still takes
  // control lines, so that it can be woken again, but gives no device ID.
  static constexpr std::uint8_t kControl = '#';

 private:
  Printer& printer_;
  std::vector<std::uint8_t> in_;
  std::vector<std::uint8_t> job_;  // job bytes not yet decoded
  std::size_t jobBase_ = 0;        // position of job_[0] among all job bytes of the connection
  std::size_t received_ = 0;       // bytes consumed before in_[0]

  // Each returns the bytes consumed at in_[pos], or 0 when more must arrive.
  std::size_t Step(std::size_t pos, std::string& out);
  std::size_t Command(std::size_t pos, std::string& out);
  std::size_t Control(std::size_t pos, std::string& out);
  void TakeJobBytes(std::size_t pos, std::size_t n, bool cardDone);
  void DecodeJob();
  std::string Answer(std::size_t pos, std::uint8_t query);
  void Fault(std::size_t pos, std::string message);
};

}  // namespace t65emu
