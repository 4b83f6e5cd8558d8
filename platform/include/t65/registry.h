// Writing the registry file that RegOpenKeyExW/RegQueryValueExW read: used by
// the installer and by tests. Not a Windows API.
#pragma once
#include <string>
#include <string_view>

namespace t65 {

// <state directory>/registry.ini.
std::string RegistryFilePath();

// Sets a REG_SZ value of a key under HKEY_LOCAL_MACHINE ("Software\Maker\X"),
// creating the key. "@" or an empty name is the key's default value. Fails
// for texts the file cannot hold (line breaks, '=' in a name).
bool SetRegistryValue(std::u16string_view key, std::u16string_view name, std::u16string_view value);

}  // namespace t65
