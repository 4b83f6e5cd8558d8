// The process handle table. Handles are small numbers that are never reused,
// so a stale handle fails instead of reaching a newer object.
#include <map>
#include <mutex>

#include "t65/handles.h"

namespace {

std::mutex g_lock;
ULONG_PTR g_next = 0x1000;

std::map<HANDLE, std::shared_ptr<t65::KernelObject>>& Table() {
  static auto* table = new std::map<HANDLE, std::shared_ptr<t65::KernelObject>>;
  return *table;
}

}  // namespace

namespace t65 {

DWORD KernelObject::Wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  std::lock_guard guard(g_lock);
  auto handle = reinterpret_cast<HANDLE>(g_next);
  g_next += 4;
  Table().emplace(handle, std::move(object));
  return handle;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  std::lock_guard guard(g_lock);
  auto it = Table().find(handle);
  return it == Table().end() ? nullptr : it->second;
}

}  // namespace t65

BOOL CloseHandle(HANDLE hObject) {
  std::shared_ptr<t65::KernelObject> object;  // destroyed outside the lock
  {
    std::lock_guard guard(g_lock);
    auto it = Table().find(hObject);
    if (it == Table().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    Table().erase(it);
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  std::shared_ptr<t65::KernelObject> object = t65::LookupHandle(hHandle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->Wait(dwMilliseconds);
}
