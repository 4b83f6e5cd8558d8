// COM apartments and the in-process class table behind CoCreateInstance.
#include <mutex>
#include <string>
#include <vector>

#include "t65/com.h"
#include "win/objbase.h"

namespace {

// Keeps a process-wide table of CLSIDs and factory functions under one mutex, and creates objects
// from it in CoCreateInstance. CoInitializeEx and CoUninitialize only keep a per-thread count.
// CoCreateInstance refuses a thread whose count is zero and accepts only in-process contexts
// without aggregation.
struct ClassEntry {
  CLSID clsid;
  t65::ComClassFactory factory;
};

std::mutex g_lock;
// A function-local static, so the table exists before any registration whatever the static
// initialisation order.
std::vector<ClassEntry>& Classes() {
  static std::vector<ClassEntry> classes;
  return classes;
}

// Initialisations of this thread not yet matched by CoUninitialize.
thread_local int t_initialized = 0;

}  // namespace

namespace t65 {

void RegisterComClass(REFCLSID clsid, ComClassFactory factory) {
  std::lock_guard guard(g_lock);
  auto& classes = Classes();
  // Registering a CLSID again replaces its factory and a null factory removes it, so the table
  // holds at most one entry per CLSID.
  std::erase_if(classes, [&](const ClassEntry& e) { return IsEqualGUID(e.clsid, clsid); });
  if (factory) classes.push_back({clsid, factory});
}

}  // namespace t65

// The first call on a thread returns S_OK and later calls S_FALSE. The apartment model is ignored.
HRESULT CoInitializeEx(LPVOID, DWORD) { return t_initialized++ == 0 ? S_OK : S_FALSE; }

HRESULT CoInitialize(LPVOID pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  if (t_initialized > 0) --t_initialized;
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (t_initialized <= 0) return CO_E_NOTINITIALIZED;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
  t65::ComClassFactory factory = nullptr;
  {
    std::lock_guard guard(g_lock);
    for (const ClassEntry& e : Classes())
      if (IsEqualGUID(e.clsid, rclsid)) factory = e.factory;
  }
  if (!factory) return REGDB_E_CLASSNOTREG;
  // The factory runs after the lock is released, so it may register classes itself without
  // deadlocking on the non-recursive mutex. Any exception it throws is reported as E_OUTOFMEMORY.
  try {
    return factory(riid, ppv);
  } catch (...) {
    *ppv = nullptr;
    return E_OUTOFMEMORY;
  }
}
