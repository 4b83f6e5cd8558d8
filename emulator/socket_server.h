// The printer's port as a Unix-domain socket: every connection is a session
// with the same printer. Runs on its own thread until stopped.
#pragma once

#include <string>
#include <thread>

#include "printer.h"

namespace t65emu {

class SocketServer {
 public:
  SocketServer(Printer& printer, std::string path) : printer_(printer), path_(std::move(path)) {}
  ~SocketServer() { Stop(); }
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  // Binds and starts serving; false with the reason in error.
  bool Start(std::string* error);
  void Stop();

  const std::string& Path() const { return path_; }

 private:
  void Run();

  Printer& printer_;
  std::string path_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};  // written to make Run return
  std::thread thread_;
  bool bound_ = false;
};

}  // namespace t65emu
