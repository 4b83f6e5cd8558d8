// A module for the loader tests. Its entry point appends what it was called
// with to the file named by T65_TEST_MODULE_LOG, and fails the attach when
// built with FAIL_ATTACH.
#include <cstdio>
#include <cstdlib>

#include "win/kernel.h"

// DllMain takes the module as an HINSTANCE, a driver's DllInitialize as a HANDLE.
#ifndef ENTRY_NAME
#define ENTRY_NAME DllMain
#define ENTRY_MODULE HINSTANCE
#endif

extern "C" __attribute__((visibility("default"))) BOOL WINAPI ENTRY_NAME(ENTRY_MODULE hModule, DWORD reason, LPVOID) {
  if (const char* log = std::getenv("T65_TEST_MODULE_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s %p\n", reason == DLL_PROCESS_ATTACH ? "attach" : "detach", static_cast<void*>(hModule));
      std::fclose(f);
    }
  }
#ifdef FAIL_ATTACH
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
#else
  return TRUE;
#endif
}

extern "C" __attribute__((visibility("default"))) int TestAdd(int a, int b) { return a + b; }

// The module handle that code inside the module sees for itself.
extern "C" __attribute__((visibility("default"))) HMODULE TestSelf() { return GetModuleHandleW(u"TestMod.dll"); }
