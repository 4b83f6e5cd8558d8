// Read-only HKEY_LOCAL_MACHINE over the registry file. An open key holds a
// snapshot of its values taken when it was opened.
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "registry_file.h"
#include "win/registry.h"

namespace {

// Every handle RegOpenKeyExW gives out is the address of one Key, owned by the open-key set until
// RegCloseKey removes and deletes it.
struct Key {
  std::u16string path;
  std::vector<t65::registry::Value> values;
};

// Guards the open-key set and the Keys reached through it.
std::mutex g_lock;
std::unordered_set<Key*>& OpenKeys() {
  // Allocated once and never deleted, so the set is not destroyed at program exit.
  static auto* keys = new std::unordered_set<Key*>;
  return *keys;
}

// The path of a key handle; false when the handle is not a key.
bool PathOf(HKEY hKey, std::u16string* path) {
  if (hKey == HKEY_LOCAL_MACHINE) {
    path->clear();
    return true;
  }
  std::lock_guard guard(g_lock);
  auto* key = reinterpret_cast<Key*>(hKey);
  // The handle is read as a Key only after the set shows it is open, so a closed or made-up handle
  // gives false instead of a read through a stale pointer.
  if (!OpenKeys().count(key)) return false;
  *path = key->path;
  return true;
}

}  // namespace

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  try {
    std::u16string path;
    if (!PathOf(hKey, &path)) return ERROR_INVALID_HANDLE;
    std::u16string sub = t65::registry::NormalizeKey(lpSubKey ? lpSubKey : u"");
    // Joins parent and subkey with one backslash: parent "Software" and subkey "\A\B\" give
    // "Software\A\B"; an empty subkey opens the parent's own path again.
    if (!sub.empty()) path = path.empty() ? sub : path + u"\\" + sub;
    auto key = std::make_unique<Key>();
    key->path = path;
    // Fails only when neither the key nor any key below it exists, so a key with only subkeys
    // opens with no values.
    if (!t65::registry::ReadKey(path, &key->values)) return ERROR_FILE_NOT_FOUND;
    std::lock_guard guard(g_lock);
    // The Key joins the set before release, so if insert throws, the unique_ptr still frees it and
    // the catch reports out of memory.
    OpenKeys().insert(key.get());
    *phkResult = reinterpret_cast<HKEY>(key.release());
    return ERROR_SUCCESS;
  } catch (...) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  try {
    const std::u16string name = lpValueName ? lpValueName : u"";
    std::u16string data;
    bool found = false;
    // On a repeated name the last match would win, matching ReadKey's own rule.
    auto find = [&](const std::vector<t65::registry::Value>& values) {
      for (const auto& v : values)
        if (t65::registry::SameName(v.name, name)) found = true, data = v.data;
    };
    // The root has no snapshot: its values are read from the file again on every query.
    if (hKey == HKEY_LOCAL_MACHINE) {
      std::vector<t65::registry::Value> values;
      t65::registry::ReadKey(u"", &values);
      find(values);
    } else {
      std::lock_guard guard(g_lock);
      auto* key = reinterpret_cast<Key*>(hKey);
      if (!OpenKeys().count(key)) return ERROR_INVALID_HANDLE;
      find(key->values);
    }
    if (!found) return ERROR_FILE_NOT_FOUND;
    if (lpType) *lpType = REG_SZ;
    // Bytes including the terminating NUL: data "abc" needs (3 + 1) * 2 = 8.
    const DWORD needed = static_cast<DWORD>((data.size() + 1) * sizeof(WCHAR));
    // A query for the type alone reports no size.
    if (!lpcbData) return ERROR_SUCCESS;
    if (!lpData) {
      *lpcbData = needed;
      return ERROR_SUCCESS;
    }
    // A buffer that is too small gets the needed size back and nothing is copied.
    if (*lpcbData < needed) {
      *lpcbData = needed;
      return ERROR_MORE_DATA;
    }
    std::memcpy(lpData, data.c_str(), needed);
    *lpcbData = needed;
    return ERROR_SUCCESS;
  } catch (...) {
    return ERROR_OUTOFMEMORY;
  }
}

LONG RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  std::lock_guard guard(g_lock);
  auto* key = reinterpret_cast<Key*>(hKey);
  // erase returns 0 for an unknown or already closed handle, so closing twice fails rather than
  // deleting twice.
  if (!OpenKeys().erase(key)) return ERROR_INVALID_HANDLE;
  delete key;
  return ERROR_SUCCESS;
}
