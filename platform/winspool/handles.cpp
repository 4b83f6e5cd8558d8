// Printer handles of this process and the helpers every client call shares.
#include <cstring>
#include <unordered_set>

#include "client.h"
#include "win/kernel.h"

namespace t65::spooler::client {

namespace {

constexpr DWORD kHandleMagic = 0x48505354;  // "TSPH"

std::mutex gHandlesLock;
std::unordered_set<PrinterHandle*>& Handles() {
  static auto* handles = new std::unordered_set<PrinterHandle*>;  // outlives static destructors
  return *handles;
}

}  // namespace

HANDLE NewHandle(std::unique_ptr<PrinterHandle> printer) {
  printer->magic = kHandleMagic;
  std::lock_guard<std::mutex> guard(gHandlesLock);
  PrinterHandle* raw = printer.release();
  Handles().insert(raw);
  return raw;
}

PrinterHandle* FindHandle(HANDLE h) {
  std::lock_guard<std::mutex> guard(gHandlesLock);
  auto it = Handles().find(static_cast<PrinterHandle*>(h));
  return it == Handles().end() ? nullptr : *it;
}

std::unique_ptr<PrinterHandle> ReleaseHandle(HANDLE h) {
  std::lock_guard<std::mutex> guard(gHandlesLock);
  auto it = Handles().find(static_cast<PrinterHandle*>(h));
  if (it == Handles().end()) return nullptr;
  PrinterHandle* printer = *it;
  Handles().erase(it);
  printer->magic = 0;
  return std::unique_ptr<PrinterHandle>(printer);
}

DWORD CallOnHandle(HANDLE h, wire::Request code, const std::function<void(wire::Writer&)>& fields,
                   std::vector<BYTE>& body, wire::Reader& in) {
  // A handle closed by another thread meanwhile is the caller's race, as on
  // Windows; the lookup only guards against values that never were handles.
  PrinterHandle* printer = FindHandle(h);
  if (!printer) return ERROR_INVALID_HANDLE;
  wire::Writer request(code);
  request.U32(printer->remote);
  fields(request);
  std::lock_guard<std::mutex> guard(printer->lock);
  return printer->connection.Call(request, body, in);
}

// Offsets are aligned from the start of the caller's buffer, which holds
// the records and is therefore aligned for them.
void Packer::Align(size_t a) { used_ += (a - used_ % a) % a; }

LPWSTR Packer::String(const OptString& s) {
  if (!s) return nullptr;
  Align(alignof(WCHAR));
  LPWSTR out = base_ ? reinterpret_cast<LPWSTR>(base_ + used_) : nullptr;
  if (base_) {
    std::memcpy(base_ + used_, s->data(), s->size() * sizeof(WCHAR));
    std::memset(base_ + used_ + s->size() * sizeof(WCHAR), 0, sizeof(WCHAR));
  }
  used_ += (s->size() + 1) * sizeof(WCHAR);
  return out;
}

LPDEVMODEW Packer::DevMode(const std::optional<std::vector<BYTE>>& dm) {
  if (!dm || dm->empty()) return nullptr;
  Align(alignof(DEVMODEW));
  LPDEVMODEW out = base_ ? reinterpret_cast<LPDEVMODEW>(base_ + used_) : nullptr;
  if (base_) std::memcpy(base_ + used_, dm->data(), dm->size());
  used_ += dm->size();
  return out;
}

bool CheckFits(size_t needed, DWORD cbBuf, LPDWORD pcbNeeded) {
  *pcbNeeded = static_cast<DWORD>(needed);
  if (needed > cbBuf) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  return true;
}

BOOL Result(DWORD error) {
  SetLastError(error);
  return error == ERROR_SUCCESS ? TRUE : FALSE;
}

}  // namespace t65::spooler::client
