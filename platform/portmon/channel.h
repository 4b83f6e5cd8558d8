// A byte channel to the printer: a Unix-domain socket, an output file or a
// printer device node, with non-blocking reads and time-limited writes.
#pragma once
#include <string>

#include "win/types.h"

namespace t65::portmon {

enum class ChannelKind { Socket, File, Device };

class Channel {
 public:
  Channel(ChannelKind kind, std::string path) : kind_(kind), path_(std::move(path)) {}
  ~Channel() { Close(); }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  ChannelKind Kind() const { return kind_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Each sets the last error on failure.
  bool Open();
  void Close();
  // Writes what the printer takes within timeout ms; fails only when it took
  // nothing.
  bool Write(const BYTE* data, DWORD size, DWORD timeout, DWORD* written);
  // Whatever has arrived, possibly nothing.
  bool Read(BYTE* buffer, DWORD size, DWORD* read);
  // The IEEE 1284 device ID text without its length prefix. Uses the open
  // channel, or a connection of its own while none is open.
  bool DeviceId(std::string& id, DWORD timeout);

 private:
  bool ReadExactly(BYTE* buffer, size_t size, DWORD timeout);
  bool SocketDeviceId(std::string& id, DWORD timeout);
  bool DeviceNodeId(std::string& id);

  ChannelKind kind_;
  std::string path_;
  int fd_ = -1;
};

}  // namespace t65::portmon
