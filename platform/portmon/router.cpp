// The router services monitors call back into: bidi response allocation and
// the printer-client impersonation pair. Registered as "spoolss.dll", the
// module a monitor expects to find already loaded in the spooler process.
#include <cstdlib>

#include "t65/platform.h"
#include "win/kernel.h"
#include "win/winsplp.h"

namespace {

// Every caller acts for the service's own user, so impersonation changes
// nothing; the token only has to be a handle that is not null.
int gSelfToken;

template <class F>
auto Proc(F* function) {
  return reinterpret_cast<void (*)()>(function);
}

const HMODULE gModule = t65::RegisterPlatformModule(
    u"spoolss.dll", {
                        {"RouterAllocBidiResponseContainer", Proc(&RouterAllocBidiResponseContainer)},
                        {"RouterAllocBidiMem", Proc(&RouterAllocBidiMem)},
                        {"RouterFreeBidiResponseContainer", Proc(&RouterFreeBidiResponseContainer)},
                        {"RouterFreeBidiMem", Proc(&RouterFreeBidiMem)},
                        {"ImpersonatePrinterClient", Proc(&ImpersonatePrinterClient)},
                        {"RevertToPrinterSelf", Proc(&RevertToPrinterSelf)},
                    });

}  // namespace

PBIDI_RESPONSE_CONTAINER WINAPI RouterAllocBidiResponseContainer(DWORD Count) {
  // Room for Count entries; the declared array already holds one.
  const size_t size = offsetof(BIDI_RESPONSE_CONTAINER, aData) + (Count ? Count : 1) * sizeof(BIDI_RESPONSE_DATA);
  auto* container = static_cast<PBIDI_RESPONSE_CONTAINER>(std::calloc(1, size));
  if (!container) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  container->Count = Count;
  return container;
}

LPVOID WINAPI RouterAllocBidiMem(size_t NumBytes) {
  LPVOID p = std::calloc(1, NumBytes ? NumBytes : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

VOID WINAPI RouterFreeBidiMem(LPVOID pMemPointer) { std::free(pMemPointer); }

DWORD WINAPI RouterFreeBidiResponseContainer(PBIDI_RESPONSE_CONTAINER pData) {
  if (!pData) return ERROR_INVALID_PARAMETER;
  for (DWORD i = 0; i < pData->Count; ++i) {
    BIDI_RESPONSE_DATA& entry = pData->aData[i];
    RouterFreeBidiMem(entry.pSchema);
    switch (entry.data.dwBidiType) {
      case BIDI_STRING:
      case BIDI_TEXT:
      case BIDI_ENUM:
        RouterFreeBidiMem(entry.data.u.sData);
        break;
      case BIDI_BLOB:
        RouterFreeBidiMem(entry.data.u.biData.pData);
        break;
      default:
        break;
    }
  }
  std::free(pData);
  return ERROR_SUCCESS;
}

BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) { return hToken != nullptr; }

HANDLE WINAPI RevertToPrinterSelf() { return &gSelfToken; }
