// The printer emulator running in the test's own process on the port a
// printer fixture installs its printer on: the socket ports/t65emu.sock of
// the spooler's state directory. Programs that use it link t65emulator.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "emulator/printer.h"
#include "emulator/socket_server.h"

namespace t65::test {

class EmulatorOnPort {
 public:
  // Serves the port with a printer in `state`; the reason it could not, or
  // empty.
  std::string Start(const std::string& stateDirectory, t65emu::PrinterState state) {
    Stop();
    printer_ = std::make_unique<t65emu::Printer>(std::move(state));
    const std::filesystem::path ports = std::filesystem::path(stateDirectory) / "ports";
    std::error_code ec;
    std::filesystem::create_directories(ports, ec);
    server_ = std::make_unique<t65emu::SocketServer>(*printer_, (ports / "t65emu.sock").string());
    std::string error;
    return server_->Start(&error) ? std::string() : error;
  }
  void Stop() {
    if (server_) server_->Stop();
  }

  t65emu::Printer& Printer() { return *printer_; }
  t65emu::SocketServer& Server() { return *server_; }

 private:
  std::unique_ptr<t65emu::Printer> printer_;
  std::unique_ptr<t65emu::SocketServer> server_;
};

}  // namespace t65::test
