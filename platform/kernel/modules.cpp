// The module loader: Win32 module names over dlopen, reference counts,
// DLL entry points, and modules implemented inside platform libraries.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"
#include "t65/platform.h"

namespace fs = std::filesystem;

namespace {

// Reported when a library's entry point returns FALSE or throws during DLL_PROCESS_ATTACH.
constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;
// A library's entry point, called through its own type: DllMain and
// DllEntryPoint take the module as an HINSTANCE, a driver's DllInitialize
// takes it as a HANDLE.
struct EntryPoint {
  BOOL(WINAPI* main)(HINSTANCE, DWORD, LPVOID) = nullptr;
  BOOL(WINAPI* initialize)(HANDLE, DWORD, LPVOID) = nullptr;
  // True when either pointer was found; FindEntryPoint fills at most one of them.
  explicit operator bool() const { return main || initialize; }
};

// One record per loaded library file or registered platform module. base is both the handle given
// out and the key that FreeLibrary and GetProcAddress search by. refs only governs unloading for
// library files.
struct Module {
  HMODULE base = nullptr;
  std::string path;    // Linux path of the file
  void* dl = nullptr;  // null for platform modules
  int refs = 0;
  std::map<std::string, FARPROC> exports;  // platform modules
  bool platform = false;
};

// Like the Windows loader lock: held while entry points run, re-entrant for
// the thread that holds it.
std::recursive_mutex g_loader;
// Records are held through unique_ptr, so each Module keeps one address while the vector grows;
// platform module handles are those addresses.
std::vector<std::unique_ptr<Module>>& Modules() {
  static auto* modules = new std::vector<std::unique_ptr<Module>>;
  return *modules;
}
// Extra directories, searched in the order added, after the program's own directory.
std::vector<std::string>& SearchDirectories() {
  static auto* dirs = new std::vector<std::string>;
  return *dirs;
}

// Empty when the link cannot be read, which leaves the program directory empty as well.
std::string ProgramPath() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// The link map's dynamic section lies inside the object, so the object base dladdr reports for it
// is the library's load base, used as its HMODULE.
HMODULE BaseOfHandle(void* dl) {
  link_map* map = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld) return nullptr;
  return t65::ModuleFromAddress(map->l_ld);
}

HMODULE ProgramBase() {
  // Computed once. dlopen(nullptr) opens the program itself, and the handle is closed straight
  // away, keeping only the base.
  static HMODULE base = [] {
    void* self = dlopen(nullptr, RTLD_NOW);
    HMODULE b = self ? BaseOfHandle(self) : nullptr;
    if (self) dlclose(self);
    return b;
  }();
  return base;
}

// The library file a Win32 module name stands for: "X.dll", "X.drv" and "X"
// are "X.so"; other names stay as they are.
std::string LibraryFileName(std::string name) {
  // For example, "Foo.DLL" and "Foo.drv" become "Foo.so", "Foo" becomes "Foo.so", and "Foo.bin"
  // stays as it is.
  auto dot = name.find_last_of('.');
  if (dot == std::string::npos) return name + ".so";
  std::string ext = name.substr(dot);
  if (t65::detail::SameNameIgnoringCase(ext, ".dll") || t65::detail::SameNameIgnoringCase(ext, ".drv"))
    return name.substr(0, dot) + ".so";
  return name;
}

bool SameModuleName(const std::string& a, const std::string& b) {
  return t65::detail::SameNameIgnoringCase(LibraryFileName(a), LibraryFileName(b));
}

// The file in a directory that a module name resolves to, matched without
// regard to case; empty when there is none.
std::string FindInDirectory(const std::string& dir, const std::string& name) {
  std::string wanted = LibraryFileName(name);
  std::error_code ec;
  fs::path exact = fs::path(dir) / wanted;
  // The exact spelling is tried first. Only then is the directory scanned without regard to case,
  // and any directory error ends the scan with no match.
  if (fs::is_regular_file(exact, ec)) return exact.string();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (t65::detail::SameNameIgnoringCase(it->path().filename().string(), wanted) && it->is_regular_file(ec))
      return it->path().string();
  }
  return {};
}

Module* FindByBase(HMODULE base) {
  for (auto& m : Modules())
    if (m->base == base) return m.get();
  return nullptr;
}

Module* FindPlatform(const std::string& name) {
  // Only platform modules match here, by file name, so "Foo" and "FOO.DLL" find the same record.
  for (auto& m : Modules())
    if (m->platform && SameModuleName(fs::path(m->path).filename().string(), name)) return m.get();
  return nullptr;
}

EntryPoint FindEntryPoint(void* dl) {
  // DllMain is preferred over DllEntryPoint, and DllInitialize is used only when neither exists.
  EntryPoint entry;
  for (const char* name : {"DllMain", "DllEntryPoint"})
    if (void* p = dlsym(dl, name)) {
      entry.main = reinterpret_cast<decltype(entry.main)>(p);
      return entry;
    }
  if (void* p = dlsym(dl, "DllInitialize")) entry.initialize = reinterpret_cast<decltype(entry.initialize)>(p);
  return entry;
}

BOOL CallEntry(EntryPoint entry, HMODULE base, DWORD reason) {
  // The reserved argument is always null, and an exception from the entry point counts as failure
  // instead of leaving the loader.
  try {
    return entry.main ? entry.main(base, reason, nullptr) : entry.initialize(base, reason, nullptr);
  } catch (...) {
    return FALSE;
  }
}

// Resolves a LoadLibraryW argument to a library file.
std::string Resolve(const std::string& name) {
  // A name with a path separator is searched only in its own directory. A bare name is searched in
  // the program's directory first, then in the added search directories.
  if (name.find_first_of("\\/") != std::string::npos) {
    fs::path p(t65::ToLinuxPath(t65::FromUtf8(name)));
    return FindInDirectory(p.parent_path().empty() ? "." : p.parent_path().string(), p.filename().string());
  }
  std::vector<std::string> dirs{fs::path(ProgramPath()).parent_path().string()};
  dirs.insert(dirs.end(), SearchDirectories().begin(), SearchDirectories().end());
  for (const auto& dir : dirs)
    if (std::string found = FindInDirectory(dir, name); !found.empty()) return found;
  return {};
}

// Mapped objects of the process: (base, path) pairs.
std::vector<std::pair<HMODULE, std::string>> MappedObjects() {
  std::vector<std::pair<HMODULE, std::string>> out;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* list = static_cast<std::vector<std::pair<HMODULE, std::string>>*>(data);
        // Entries with an empty name or no program headers are skipped; the base of each kept
        // entry is found from its program headers.
        if (info->dlpi_name && *info->dlpi_name && info->dlpi_phnum)
          list->emplace_back(t65::ModuleFromAddress(info->dlpi_phdr), info->dlpi_name);
        return 0;
      },
      &out);
  return out;
}

// The file of any module of the process, loaded by us or not.
std::string PathOf(HMODULE base) {
  if (base == ProgramBase()) return ProgramPath();
  if (Module* m = FindByBase(base)) return m->path;
  Dl_info info;
  // dladdr must report the address as the object's own start, so a pointer into the middle of a
  // library is not taken as its handle.
  if (dladdr(base, &info) && info.dli_fbase == base && info.dli_fname) {
    std::error_code ec;
    fs::path p = fs::canonical(info.dli_fname, ec);
    return ec ? info.dli_fname : p.string();
  }
  return {};
}

HMODULE Load(LPCWSTR lpLibFileName) {
  std::string name = t65::ToUtf8(lpLibFileName);
  std::lock_guard guard(g_loader);
  // Bare names match platform modules first, and a match only gains a reference.
  if (name.find_first_of("\\/") == std::string::npos) {
    if (Module* m = FindPlatform(name)) {
      ++m->refs;
      return m->base;
    }
  }
  std::string file = Resolve(name);
  if (file.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::error_code ec;
  // The canonical path identifies a loaded file: two spellings of it, or a symbolic link to it,
  // share one record and one count.
  std::string path = fs::canonical(file, ec).string();
  if (ec) path = file;
  for (auto& m : Modules()) {
    if (!m->platform && m->path == path) {
      ++m->refs;
      return m->base;
    }
  }
  // RTLD_LOCAL keeps the library's symbols out of the global scope, so a lookup through the
  // program's handle does not find them.
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  HMODULE base = dl ? BaseOfHandle(dl) : nullptr;
  if (!base) {
    if (dl) dlclose(dl);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto record = std::make_unique<Module>();
  Module* m = record.get();
  m->base = base;
  m->path = path;
  m->dl = dl;
  m->refs = 1;
  // The record is added before the entry point runs, so calls made from inside it see the library
  // as loaded. If attach fails, the record is removed and the library closed.
  Modules().push_back(std::move(record));
  if (EntryPoint entry = FindEntryPoint(dl); entry && !CallEntry(entry, base, DLL_PROCESS_ATTACH)) {
    std::erase_if(Modules(), [&](const std::unique_ptr<Module>& p) { return p.get() == m; });
    dlclose(dl);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return base;
}

}  // namespace

namespace t65 {

std::string ProgramDirectory() { return fs::path(ProgramPath()).parent_path().string(); }

// For example, a program at /opt/app/bin/prog gives /opt/app/drivers.
std::string DriversDirectory() {
  return (fs::path(ProgramPath()).parent_path().parent_path() / "drivers").lexically_normal().string();
}

HMODULE ModuleFromAddress(const void* address) {
  Dl_info info;
  // Null for a null address or for one that dladdr places in no mapped object.
  if (!address || !dladdr(address, &info)) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

void AddModuleSearchDirectory(const std::string& linuxDirectory) {
  // Taken under the loader lock because Resolve reads the list while holding it.
  std::lock_guard guard(g_loader);
  SearchDirectories().push_back(linuxDirectory);
}

HMODULE RegisterPlatformModule(std::u16string_view name, std::initializer_list<Export> exports) {
  std::lock_guard guard(g_loader);
  std::string utf = ToUtf8(name);
  // Registering a name again reuses the record. Its exports are merged, a repeated name takes the
  // newer procedure, and the handle stays the same.
  Module* m = FindPlatform(utf);
  if (!m) {
    auto record = std::make_unique<Module>();
    m = record.get();
    // The record's own address is a unique, stable module handle.
    m->base = reinterpret_cast<HMODULE>(m);
    m->platform = true;
    m->refs = 1;
    // Reported as a file beside the library that implements it.
    std::string dir;
    Dl_info info;
    // The first export's address locates the implementing library. With no exports, or when dladdr
    // fails, the module is reported under "/".
    if (exports.size() && dladdr(reinterpret_cast<const void*>(exports.begin()->proc), &info) && info.dli_fname)
      dir = fs::path(info.dli_fname).parent_path().string();
    m->path = (fs::path(dir.empty() ? "/" : dir) / utf).string();
    Modules().push_back(std::move(record));
  }
  for (const Export& e : exports) m->exports[e.name] = e.proc;
  return m->base;
}

}  // namespace t65

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    return Load(lpLibFileName);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL FreeLibrary(HMODULE hLibModule) {
  std::lock_guard guard(g_loader);
  Module* m = FindByBase(hLibModule);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Platform modules are never unloaded, and their count is not lowered. A library reaching 0 gets
  // DLL_PROCESS_DETACH, then its record goes and its handle is closed.
  if (m->platform || --m->refs > 0) return TRUE;
  if (EntryPoint entry = FindEntryPoint(m->dl)) CallEntry(entry, m->base, DLL_PROCESS_DETACH);
  void* dl = m->dl;
  std::erase_if(Modules(), [&](const std::unique_ptr<Module>& p) { return p.get() == m; });
  dlclose(dl);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // Ordinals, values that IS_INTRESOURCE accepts, are not looked up and fail like a missing name.
  if (!lpProcName || IS_INTRESOURCE(lpProcName)) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // A null module means the program; its handle from dlopen(nullptr) searches the global symbol
  // scope.
  if (!hModule) hModule = ProgramBase();
  std::lock_guard guard(g_loader);
  void* found = nullptr;
  if (Module* m = FindByBase(hModule)) {
    if (m->platform) {
      auto it = m->exports.find(lpProcName);
      if (it != m->exports.end()) return it->second;
    } else {
      found = dlsym(m->dl, lpProcName);
    }
  } else {
    // A module the dynamic linker mapped itself (the program, linked libraries).
    std::string path = hModule == ProgramBase() ? std::string() : PathOf(hModule);
    if (hModule != ProgramBase() && path.empty()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    // RTLD_NOLOAD only finds an object that is already mapped and never loads one. The reference
    // it takes is dropped by dlclose right after the lookup.
    void* dl = dlopen(path.empty() ? nullptr : path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (dl) {
      found = dlsym(dl, lpProcName);
      dlclose(dl);
    }
  }
  if (!found) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(found);
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  if (!lpModuleName) return ProgramBase();
  try {
    std::string name = t65::ToUtf8(lpModuleName);
    std::lock_guard guard(g_loader);
    // A name with a path is compared as a whole converted path against each full path. A bare name
    // is compared against the file name only. Neither comparison regards case.
    const bool withPath = name.find_first_of("\\/") != std::string::npos;
    if (withPath) name = t65::ToLinuxPath(lpModuleName);
    auto matches = [&](const std::string& path) {
      return withPath ? t65::detail::SameNameIgnoringCase(LibraryFileName(name), path)
                      : SameModuleName(fs::path(path).filename().string(), name);
    };
    for (auto& m : Modules())
      if (matches(m->path)) return m->base;
    // Modules this loader did not open, such as libraries linked to the program, are found in the
    // mapped objects. Neither search takes a reference.
    for (auto& [base, path] : MappedObjects())
      if (matches(path)) return base;
  } catch (...) {
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  std::u16string path;
  try {
    std::lock_guard guard(g_loader);
    path = t65::ToWindowsPath(PathOf(hModule ? hModule : ProgramBase()));
  } catch (...) {
  }
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A short buffer gets a truncated, still terminated name.
  if (path.size() >= nSize) {
    // For example, with nSize 5 and a 9-unit path, 4 units and a NUL are copied and 5 is returned.
    std::copy(path.begin(), path.begin() + (nSize - 1), lpFilename);
    lpFilename[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::copy(path.begin(), path.end(), lpFilename);
  lpFilename[path.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  // The count excludes the terminating NUL.
  return static_cast<DWORD>(path.size());
}

// Entry points are only ever called with DLL_PROCESS_ATTACH and DLL_PROCESS_DETACH, so there are
// no thread calls to disable.
BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }
