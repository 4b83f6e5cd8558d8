// The port monitor's MONITOR2 table over byte channels (see t65/portmon.h).
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "channel.h"
#include "t65/platform.h"
#include "t65/portmon.h"
#include "win/kernel.h"

namespace t65::portmon {

namespace {

// Each tag sits in the first field of a heap object handed out as a HANDLE, and a handle whose
// first field holds the wrong tag is refused.
constexpr DWORD kMonitorSignature = 0x4D505436;  // "6TPM"
constexpr DWORD kPortSignature = 0x50505436;     // "6TPP"

struct Monitor {
  DWORD signature = kMonitorSignature;
  std::string directory;
};

struct Port {
  DWORD signature = kPortSignature;
  std::mutex lock;  // one caller at a time on the channel
  Channel channel;
  Port(ChannelKind kind, std::string path) : channel(kind, std::move(path)) {}
};

// Unlike ValidPort, this sets no last error, so each caller sets its own.
Monitor* ValidMonitor(HANDLE h) {
  auto* m = static_cast<Monitor*>(h);
  return m && m->signature == kMonitorSignature ? m : nullptr;
}

Port* ValidPort(HANDLE h) {
  auto* p = static_cast<Port*>(h);
  if (p && p->signature == kPortSignature) return p;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// A valid name has 1 to 100 letters, digits, '.', '_' or '-', and does not start with '.'. A name
// with '/' or starting with '..' is therefore refused, so it names one entry directly inside the
// port directory.
bool IsPlainName(std::u16string_view name) {
  if (name.empty() || name.size() > 100 || name[0] == u'.') return false;
  for (char16_t c : name) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
              c == u'_' || c == u'-';
    if (!ok) return false;
  }
  return true;
}

// Only text is folded to upper case, so the prefix must already be upper-case ASCII, as every
// prefix passed here is.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = text[i], b = prefix[i];
    if (a >= u'a' && a <= u'z') a = char16_t(a - u'a' + u'A');
    if (a != b) return false;
  }
  return true;
}

struct Target {
  ChannelKind kind;
  std::string path;
};

// The channel a port name stands for, or nothing for a name of no known form.
std::optional<Target> TargetOf(const std::string& directory, std::u16string_view name) {
  // Example: "file:out.prn" with directory /var/t65 gives File /var/t65/out.prn. "T65EMU:" alone
  // uses the default socket name. "/dev/usb/lp0" through "/dev/usb/lp999" are matched
  // case-sensitively and used as the device path itself.
  const std::u16string_view emu = u"T65EMU:", file = u"FILE:", usb = u"/dev/usb/lp";
  if (StartsWithNoCase(name, emu)) {
    std::u16string_view rest = name.substr(emu.size());
    if (rest.empty()) rest = u"t65emu.sock";
    if (!IsPlainName(rest)) return std::nullopt;
    return Target{ChannelKind::Socket, directory + "/" + ToUtf8(rest)};
  }
  if (StartsWithNoCase(name, file)) {
    std::u16string_view rest = name.substr(file.size());
    if (!IsPlainName(rest)) return std::nullopt;
    return Target{ChannelKind::File, directory + "/" + ToUtf8(rest)};
  }
  if (name.starts_with(usb)) {
    std::u16string_view digits = name.substr(usb.size());
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    for (char16_t c : digits)
      if (c < u'0' || c > u'9') return std::nullopt;
    return Target{ChannelKind::Device, ToUtf8(name)};
  }
  return std::nullopt;
}

}  // namespace

// An empty directory is enough here, since only the form of the name is checked.
bool IsPortName(std::u16string_view name) { return TargetOf({}, name).has_value(); }

namespace {

BOOL WINAPI OpenPort(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle) {
  try {
    // The handle is cleared first, so a failed call never leaves a stale value behind.
    if (pHandle) *pHandle = nullptr;
    Monitor* monitor = ValidMonitor(hMonitor);
    if (!monitor || !pName || !pHandle) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::optional<Target> target = TargetOf(monitor->directory, pName);
    if (!target) {
      SetLastError(ERROR_UNKNOWN_PORT);
      return FALSE;
    }
    *pHandle = new Port(target->kind, std::move(target->path));
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL WINAPI ClosePort(HANDLE hPort) {
  Port* port = ValidPort(hPort);
  if (!port) return FALSE;
  port->signature = 0;
  delete port;
  return TRUE;
}

BOOL WINAPI StartDocPort(HANDLE hPort, LPWSTR, DWORD, DWORD, LPBYTE) {
  Port* port = ValidPort(hPort);
  if (!port) return FALSE;
  std::lock_guard guard(port->lock);
  // This fails with ERROR_BUSY when the channel is still open from an earlier document.
  return port->channel.Open();
}

BOOL WINAPI EndDocPort(HANDLE hPort) {
  Port* port = ValidPort(hPort);
  if (!port) return FALSE;
  std::lock_guard guard(port->lock);
  port->channel.Close();
  return TRUE;
}

BOOL WINAPI WritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  Port* port = ValidPort(hPort);
  if (!port) return FALSE;
  if (!pcbWritten || (!pBuffer && cbBuf)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(port->lock);
  // A write that stops part way still returns TRUE, with the short count in pcbWritten.
  return port->channel.Write(pBuffer, cbBuf, kWriteTimeout, pcbWritten);
}

BOOL WINAPI ReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  Port* port = ValidPort(hPort);
  if (!port) return FALSE;
  if (!pcbRead || (!pBuffer && cbBuffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard guard(port->lock);
  return port->channel.Read(pBuffer, cbBuffer, pcbRead);
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE hPort, DWORD ControlID, LPWSTR, LPWSTR, DWORD, LPWSTR lpOutBuffer,
                                   DWORD cbOutBuffer, LPDWORD lpcbReturned) {
  try {
    Port* port = ValidPort(hPort);
    if (!port) return FALSE;
    // Only the device ID query is served.
    if (ControlID != IOCTL_PAR_QUERY_DEVICE_ID) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    if (!lpcbReturned || (!lpOutBuffer && cbOutBuffer)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *lpcbReturned = 0;
    std::string id;
    {
      std::lock_guard guard(port->lock);
      if (!port->channel.DeviceId(id, kDeviceIdTimeout)) return FALSE;
    }
    // The size needed counts the terminator, so a 40-byte ID needs 41. On a short buffer that size
    // goes back in lpcbReturned along with ERROR_INSUFFICIENT_BUFFER.
    if (cbOutBuffer < id.size() + 1) {
      *lpcbReturned = static_cast<DWORD>(id.size() + 1);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    // The ID is copied as narrow bytes, terminator included, into the buffer typed as wide text.
    // The count returned leaves out the terminator.
    std::memcpy(lpOutBuffer, id.c_str(), id.size() + 1);
    *lpcbReturned = static_cast<DWORD>(id.size());
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

VOID WINAPI Shutdown(HANDLE hMonitor) {
  if (Monitor* monitor = ValidMonitor(hMonitor)) {
    monitor->signature = 0;
    delete monitor;
  }
}

// Only these entries are set, and every other table member stays null from value initialization.
MONITOR2 gTable = [] {
  MONITOR2 table{};
  table.cbSize = sizeof(MONITOR2);
  table.pfnOpenPort = OpenPort;
  table.pfnStartDocPort = StartDocPort;
  table.pfnWritePort = WritePort;
  table.pfnReadPort = ReadPort;
  table.pfnEndDocPort = EndDocPort;
  table.pfnClosePort = ClosePort;
  table.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
  table.pfnShutdown = Shutdown;
  return table;
}();

}  // namespace

// Each call creates a new Monitor holding its own copy of the directory, which Shutdown frees. The
// table returned is shared by all monitors.
LPMONITOR2 InitializePortMonitor(const std::string& portDirectory, PHANDLE phMonitor) {
  try {
    if (!phMonitor || portDirectory.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    *phMonitor = new Monitor{kMonitorSignature, portDirectory};
    return &gTable;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace t65::portmon
