// Internals of the winspool client: the connection to the service, printer
// handles and the packing of results into callers' buffers.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "t65/spooler_records.h"
#include "win/excpt.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::spooler::client {

// A connected socket to the service; closed with the object.
class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects to the service of the client's state directory, starting it when
  // allowed and nothing answers. RPC_S_SERVER_UNAVAILABLE when unreachable.
  DWORD Open();
  // Sends a request and waits for its reply. Returns the reply's error code
  // (or RPC_S_SERVER_UNAVAILABLE); on success `in` reads the reply's fields.
  DWORD Call(const wire::Writer& request, std::vector<BYTE>& body, wire::Reader& in);

 private:
  int fd_ = -1;
};

// One request on a connection of its own, for calls that take no handle.
DWORD CallOnce(const wire::Writer& request, std::vector<BYTE>& body, wire::Reader& in);

// A printer handle is a connection with the service's handle number on it.
struct PrinterHandle {
  DWORD magic;
  uint32_t remote = 0;
  std::mutex lock;  // one request at a time on the connection
  Connection connection;
};

HANDLE NewHandle(std::unique_ptr<PrinterHandle> printer);
// The live handle behind a HANDLE, or nullptr (a stale or foreign value).
PrinterHandle* FindHandle(HANDLE h);
// Takes the handle out of the table; the caller frees it.
std::unique_ptr<PrinterHandle> ReleaseHandle(HANDLE h);

// A request on a printer handle (ERROR_INVALID_HANDLE for an unknown one):
// the code, the service's handle number, then what `fields` writes.
DWORD CallOnHandle(HANDLE h, wire::Request code, const std::function<void(wire::Writer&)>& fields,
                   std::vector<BYTE>& body, wire::Reader& in);

// Lays out records and their strings in a caller's buffer. The first pass
// (no buffer) measures; the second writes.
class Packer {
 public:
  Packer(BYTE* buffer, size_t fixedSize) : base_(buffer), used_(fixedSize) {}
  LPWSTR String(const OptString& s);
  LPDEVMODEW DevMode(const std::optional<std::vector<BYTE>>& dm);
  size_t Used() const { return used_; }

 private:
  void Align(size_t a);
  BYTE* base_;
  size_t used_;
};

// Finishes a Get/Enum call: stores the needed size, fails with
// ERROR_INSUFFICIENT_BUFFER when it does not fit.
bool CheckFits(size_t needed, DWORD cbBuf, LPDWORD pcbNeeded);

// Sets the last error and returns FALSE (or TRUE for ERROR_SUCCESS).
BOOL Result(DWORD error);

// Runs an exported function's body; no exception leaves the library.
template <class R, class F>
R Guarded(R failure, F&& body) {
  return GuardedCall(failure, ERROR_NOT_ENOUGH_MEMORY, ERROR_NOT_ENOUGH_MEMORY, std::forward<F>(body));
}

inline OptString OptStr(LPCWSTR s) { return s ? OptString(s) : std::nullopt; }

// Only the local machine is served: NULL or "" name it.
inline bool IsLocalServer(LPCWSTR name) { return !name || !*name; }

// The bytes of a caller's DEVMODE: the public part and the driver's part.
std::optional<std::vector<BYTE>> DevModeBytes(const DEVMODEW* dm);

// PRINTER_INFO_2W / _5W of a record: the fixed part at `at` (nullptr while
// measuring), strings and DEVMODE through the packer.
void PackPrinter(const PrinterRecord& r, DWORD level, BYTE* at, Packer& packer);
size_t PrinterInfoSize(DWORD level);

}  // namespace t65::spooler::client
