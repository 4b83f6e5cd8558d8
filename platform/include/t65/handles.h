// The process handle table: platform libraries put their own kernel objects
// (files, processes, ...) here so that CloseHandle and WaitForSingleObject
// work on them.
#pragma once
#include <memory>

#include "win/kernel.h"

namespace t65 {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WaitForSingleObject on this object; timeout in platform milliseconds.
  // Objects that cannot be waited on fail with ERROR_INVALID_HANDLE.
  virtual DWORD Wait(DWORD milliseconds);
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

}  // namespace t65
