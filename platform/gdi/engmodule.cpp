// Driver files mapped for their resources.
#include "win/kernel.h"
#include "win/winddi.h"

HANDLE EngLoadModule(LPWSTR pwsz) {
  // A null or empty path fails here with ERROR_INVALID_PARAMETER, before LoadLibraryW is tried.
  if (!pwsz || !*pwsz) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryW(pwsz);
}

PVOID EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  // The size is zeroed first, so every failure path reports a size of 0.
  if (pulSize) *pulSize = 0;
  auto module = static_cast<HMODULE>(h);
  HRSRC info = module ? FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType)) : nullptr;
  HGLOBAL data = info ? LoadResource(module, info) : nullptr;
  PVOID bytes = data ? LockResource(data) : nullptr;
  // Any failed step of the find, load and lock chain ends here. ERROR_INVALID_HANDLE is set only
  // for a null handle; otherwise this code sets no error.
  if (!bytes) {
    if (!module) SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (pulSize) *pulSize = SizeofResource(module, info);
  return bytes;
}

VOID EngFreeModule(HANDLE h) {
  if (h) FreeLibrary(static_cast<HMODULE>(h));
}
