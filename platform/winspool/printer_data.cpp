// Printer data: the per-printer value store.
#include <cstring>

#include "client.h"

using namespace t65::spooler;
using namespace t65::spooler::client;

namespace {

// These functions return the error code itself rather than BOOL, so the code is both set as the
// last error and returned.
DWORD Done(DWORD error) {
  SetLastError(error);
  return error;
}

}  // namespace

DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  // An exception caught by Guarded yields ERROR_NOT_ENOUGH_MEMORY.
  return Guarded<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&] {
    if (!pcbNeeded) return Done(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnHandle(
        hPrinter, wire::Request::GetPrinterData, [&](wire::Writer& w) { w.Str(pValueName); }, body, in);
    if (error != ERROR_SUCCESS) return Done(error);
    DWORD type = in.U32();
    std::vector<BYTE> value = in.Bytes();
    if (!in.Ok()) return Done(ERROR_INVALID_DATA);
    // The type and needed size are stored before the size check, so a caller getting
    // ERROR_MORE_DATA can retry with a buffer of that size.
    if (pType) *pType = type;
    *pcbNeeded = static_cast<DWORD>(value.size());
    if (value.size() > nSize) return Done(ERROR_MORE_DATA);
    // An empty value needs no buffer, so a null pData is accepted for it.
    if (!value.empty()) {
      if (!pData) return Done(ERROR_INVALID_PARAMETER);
      std::memcpy(pData, value.data(), value.size());
    }
    return Done(ERROR_SUCCESS);
  });
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return Guarded<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&] {
    if (!pData && cbData != 0) return Done(ERROR_INVALID_PARAMETER);
    // A value larger than one frame is refused before anything is sent.
    if (cbData > wire::kMaxFrame) return Done(ERROR_NOT_ENOUGH_MEMORY);
    std::vector<BYTE> body;
    wire::Reader in;
    return Done(CallOnHandle(
        hPrinter, wire::Request::SetPrinterData,
        [&](wire::Writer& w) { w.Str(pValueName).U32(Type).Bytes(pData, cbData); }, body, in));
  });
}

// Only the value name is sent, and the service's answer is returned as is.
DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  return Guarded<DWORD>(ERROR_NOT_ENOUGH_MEMORY, [&] {
    std::vector<BYTE> body;
    wire::Reader in;
    return Done(CallOnHandle(
        hPrinter, wire::Request::DeletePrinterData, [&](wire::Writer& w) { w.Str(pValueName); }, body, in));
  });
}
