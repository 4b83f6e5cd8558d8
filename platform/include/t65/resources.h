// Resource tables compiled into a module by t65rc. Each generated table
// registers itself under the module that contains it when the module loads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win/types.h"

namespace t65 {

struct ResourceEntry {
  uint16_t type;
  uint16_t id;
  uint32_t size;
  const unsigned char* data;
};

void RegisterResources(HMODULE module, const ResourceEntry* entries, size_t count);
void UnregisterResources(const ResourceEntry* entries);

}  // namespace t65
