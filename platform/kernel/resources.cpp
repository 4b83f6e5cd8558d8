// Resource look-up in the tables that t65rc compiles into each module.
#include <algorithm>
#include <mutex>
#include <vector>

#include "t65/resources.h"
#include "win/kernel.h"

namespace {

// The entry array is stored by pointer only, so it must stay valid until UnregisterResources
// removes it.
struct Table {
  HMODULE module;
  const t65::ResourceEntry* entries;
  size_t count;
};

std::mutex g_lock;
std::vector<Table>& Tables() {
  static auto* tables = new std::vector<Table>;
  return *tables;
}

}  // namespace

namespace t65 {

// A module may register several tables, and look-ups search them in registration order.
void RegisterResources(HMODULE module, const ResourceEntry* entries, size_t count) {
  std::lock_guard guard(g_lock);
  Tables().push_back({module, entries, count});
}

// Removes every table with this array, whatever module it was registered for.
void UnregisterResources(const ResourceEntry* entries) {
  std::lock_guard guard(g_lock);
  auto& tables = Tables();
  tables.erase(std::remove_if(tables.begin(), tables.end(), [&](const Table& t) { return t.entries == entries; }),
               tables.end());
}

}  // namespace t65

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  // A null module means the main program.
  if (!hModule) hModule = GetModuleHandleW(nullptr);
  std::lock_guard guard(g_lock);
  bool anyTable = false, typeSeen = false;
  for (const Table& t : Tables()) {
    if (t.module != hModule) continue;
    anyTable = true;
    for (size_t i = 0; i < t.count; ++i) {
      const t65::ResourceEntry& e = t.entries[i];
      // Only numeric types and names can match. A string type always ends with
      // ERROR_RESOURCE_TYPE_NOT_FOUND, and a string name with ERROR_RESOURCE_NAME_NOT_FOUND.
      if (!IS_INTRESOURCE(lpType) || e.type != LOWORD(lpType)) continue;
      typeSeen = true;
      if (IS_INTRESOURCE(lpName) && e.id == LOWORD(lpName))
        return reinterpret_cast<HRSRC>(const_cast<t65::ResourceEntry*>(&e));
    }
  }
  // Reports the narrowest failure: no table for the module, else no entry of the type, else no
  // matching id.
  SetLastError(!anyTable   ? ERROR_RESOURCE_DATA_NOT_FOUND
               : !typeSeen ? ERROR_RESOURCE_TYPE_NOT_FOUND
                           : ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// Resource data is constant and never moves: the "handle" is the data itself.
HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  if (!hResInfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<unsigned char*>(reinterpret_cast<const t65::ResourceEntry*>(hResInfo)->data);
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
  if (!hResInfo) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const t65::ResourceEntry*>(hResInfo)->size;
}

// There is nothing to free, and the call always returns FALSE.
BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0 || uID > 0xFFFF) {
    SetLastError(uID > 0xFFFF ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Each string id is looked up directly as its own RT_STRING entry.
  HRSRC res = FindResourceW(hInstance, MAKEINTRESOURCEW(uID), RT_STRING);
  if (!res) {
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    return 0;
  }
  const auto& e = *reinterpret_cast<const t65::ResourceEntry*>(res);
  const auto* text = reinterpret_cast<const WCHAR*>(e.data);
  // The byte size becomes a count of UTF-16 units.
  int length = static_cast<int>(e.size / sizeof(WCHAR));
  if (cchBufferMax == 0) {
    // The caller asked for a read-only pointer to the text itself.
    *reinterpret_cast<const WCHAR**>(lpBuffer) = text;
    return length;
  }
  // The text is truncated to fit the buffer with its terminator. For example, a length of 10 with
  // a buffer of 6 copies 5 units, puts the nul at index 5 and returns 5.
  int n = std::min(length, cchBufferMax - 1);
  std::copy(text, text + n, lpBuffer);
  lpBuffer[n] = 0;
  return n;
}
