// Helpers of the platform layer itself (not Windows API): text conversion,
// path mapping, module bookkeeping, the state directory and the test clock.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "win/kernel.h"

namespace t65 {

// UTF-16 <-> UTF-8; ill-formed input becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// "\a\b\c.so" <-> "/a/b/c.so": an absolute Linux path written with '\'.
std::string ToLinuxPath(std::u16string_view windowsPath);
std::u16string ToWindowsPath(std::string_view linuxPath);

// The module (load address) that contains an address; nullptr if none.
HMODULE ModuleFromAddress(const void* address);

// Per-user state: T65_HOME, else $XDG_DATA_HOME/t65, else ~/.local/share/t65.
// Created on first use, readable by its user only.
std::string StateDirectory();

// The installed layout, found from this program's own file (the build tree
// is laid out alike): the directory of this program, and the driver files
// in <directory of the program>/../drivers.
std::string ProgramDirectory();
std::string DriversDirectory();

// Makes `dir` (mode 0700) when it is missing and checks that no other user
// can change it: a directory, not a link, owned by this user or root and
// writable by nobody else; with `ancestors`, every folder above it too may
// be changed by this user and root only (or be sticky, as /tmp). False with
// the reason. Whatever is written into the state directory is written only
// after this check.
bool PrivateDirectory(const std::string& dir, bool ancestors, std::string& error);

// Extra directories searched by LoadLibraryW for bare names, after the
// program's own directory, in the order added.
void AddModuleSearchDirectory(const std::string& linuxDirectory);

// A module implemented inside a platform library ("winspool.drv"), found by
// LoadLibraryW, GetModuleHandleW and GetProcAddress under its name.
struct Export {
  const char* name;
  FARPROC proc;
  template <class F>
  Export(const char* exportName, F* function)
      : name(exportName), proc(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function))) {}
};
HMODULE RegisterPlatformModule(std::u16string_view name, std::initializer_list<Export> exports);

// Test clock: real milliseconds per platform millisecond (1 = real time,
// 0.01 = a hundred times faster). Sleep, GetTickCount and wait time-outs follow
// it. The environment variable T65_CLOCK_SCALE sets the initial value.
void SetClockScale(double realPerVirtual);

}  // namespace t65
