// For entries that reach the driver files: each is loaded once for the life
// of the process and never unloaded, since the fuzzer keeps counting coverage
// in the memory of every library it saw loaded.
#pragma once
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "t65/platform.h"

namespace t65fuzz {

inline void KeepDriverFilesLoaded() {
  for (const char* file : {"T65NTUI.so", "T65NTGR.so", "T65NTL.so"}) {
    const std::string path = t65::DriversDirectory() + "/" + file;
    if (!::dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE)) {
      std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), ::dlerror());
      std::abort();
    }
  }
}

}  // namespace t65fuzz
