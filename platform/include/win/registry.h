// Read-only registry (HKEY_LOCAL_MACHINE) over a file of the state directory.
#pragma once
#include "win/types.h"

typedef DWORD REGSAM;
// Held as a LONG before widening, so the high bit sign-extends: on a 64-bit build this handle's
// value is 0xFFFFFFFF80000002, on a 32-bit build 0x80000002.
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define KEY_QUERY_VALUE 0x0001
// KEY_READ includes the KEY_QUERY_VALUE bit, since 0x20019 & 0x0001 is 1.
#define KEY_READ 0x20019
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
LONG RegCloseKey(HKEY hKey);
