/*
 * Checks module loading over shared libraries: LoadLibraryW by path and by bare name through
 * search directories, reference counts with entry-point attach and detach, export and handle
 * lookups by name, module file names, modules registered in process, the program module, and
 * resources of a loaded test module. Modules points T65_TEST_MODULE_LOG at a per-process temporary
 * file, where the tests expect "attach" and "detach" lines naming the handle, and Log reads it
 * back. Resources loads TestMod.dll after Modules' setup and frees it before Modules' teardown.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "t65/platform.h"
#include "win/kernel.h"

namespace fs = std::filesystem;

namespace {

// Function pointers from GetProcAddress, typed.
template <class F>
F* As(FARPROC proc) {
  // Goes through a plain function pointer type, since reinterpret_cast between function pointer
  // types is allowed.
  return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(proc));
}

const std::string kModuleDir = T65_TEST_MODULE_DIR;

// Each test logs the entry-point calls of the test modules to its own file.
class Modules : public ::testing::Test {
 protected:
  void SetUp() override {
    // Named by process id and removed first, so every test starts with an empty log.
    log_ = (fs::temp_directory_path() / ("t65-modlog-" + std::to_string(getpid()))).string();
    fs::remove(log_);
    setenv("T65_TEST_MODULE_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("T65_TEST_MODULE_LOG");
    fs::remove(log_);
  }
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Formats the handle as a pointer, as the expected log lines write it.
  static std::string Handle(HMODULE h) {
    std::ostringstream s;
    s << static_cast<void*>(h);
    return s.str();
  }
  std::u16string ModulePath(const char* name) const { return t65::ToWindowsPath(kModuleDir + "/" + name); }
  std::string log_;
};

TEST_F(Modules, LoadByPathCountsReferencesAndCallsEntryPoint) {
  // Win32 names resolve without regard to case to the library file TestMod.so.
  std::u16string path = ModulePath("TESTMOD.DLL");
  HMODULE h = LoadLibraryW(path.c_str());
  ASSERT_NE(h, nullptr) << GetLastError();
  // An export's address lies inside the module, so the module found from it must be the handle.
  EXPECT_EQ(h, t65::ModuleFromAddress(reinterpret_cast<const void*>(GetProcAddress(h, "TestAdd"))))
      << "the module handle is the load address";
  // A second load of the same file under another name returns the same handle and adds a reference
  // without a second attach.
  EXPECT_EQ(LoadLibraryW(ModulePath("testmod.so").c_str()), h);
  EXPECT_EQ(Log(), "attach " + Handle(h) + "\n") << "attached once";

  auto add = As<int(int, int)>(GetProcAddress(h, "TestAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  auto self = As<HMODULE()>(GetProcAddress(h, "TestSelf"));
  EXPECT_EQ(self(), h);
  for (const char16_t* name : {u"testmod.dll", u"TestMod", u"TESTMOD.so"}) EXPECT_EQ(GetModuleHandleW(name), h);

  WCHAR file[MAX_PATH];
  DWORD n = GetModuleFileNameW(h, file, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::u16string windowsName(file, n);
  // The file name reports the real library, TestMod.so.
  EXPECT_EQ(windowsName.substr(windowsName.rfind(u'\\') + 1), u"TestMod.so");
  EXPECT_EQ(t65::ToLinuxPath(windowsName), fs::canonical(kModuleDir + "/TestMod.so").string());
  WCHAR small[5];
  // A 5-unit buffer gets 4 characters and a NUL, and the call returns 5 with
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetModuleFileNameW(h, small, 5), 5u);
  EXPECT_EQ(small[4], 0) << "a short buffer is still terminated";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  // Two loads were made, so the first free leaves one reference and no detach.
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Log(), "attach " + Handle(h) + "\n") << "one reference left";
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(Log(), "attach " + Handle(h) + "\ndetach " + Handle(h) + "\n");
  EXPECT_EQ(GetModuleHandleW(u"TestMod.dll"), nullptr);
  // Freeing after the last reference fails.
  EXPECT_FALSE(FreeLibrary(h));
}

TEST_F(Modules, BareNamesUseTheSearchPath) {
  // A bare name fails until the module directory is added to the search path.
  EXPECT_EQ(LoadLibraryW(u"TestMod.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  t65::AddModuleSearchDirectory(kModuleDir);
  HMODULE h = LoadLibraryW(u"testmod.dll");
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(FreeLibrary(h));
}

TEST_F(Modules, FailedAttachFailsTheLoad) {
  HMODULE h = LoadLibraryW(ModulePath("FailMod.dll").c_str());
  EXPECT_EQ(h, nullptr);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The log starting with "attach " shows the entry point ran before the load failed.
  EXPECT_EQ(Log().rfind("attach ", 0), 0u) << "DllInitialize was called: " << Log();
  EXPECT_EQ(GetModuleHandleW(u"FailMod.dll"), nullptr);
}

TEST_F(Modules, MissingModules) {
  for (const char16_t* name : {u"\\no\\such\\dir\\x.dll", u"nosuchmodule.dll"}) {
    EXPECT_EQ(LoadLibraryW(name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  }
  EXPECT_EQ(GetModuleHandleW(u"nosuchmodule.dll"), nullptr);
}

int Answer() { return 42; }

TEST_F(Modules, PlatformModulesByName) {
  // Names match without regard to case and with or without the extension.
  HMODULE registered = t65::RegisterPlatformModule(u"testspool.drv", {{"Answer", Answer}});
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"TESTSPOOL.DRV"), registered);
  EXPECT_EQ(GetModuleHandleW(u"testspool"), registered);
  EXPECT_EQ(LoadLibraryW(u"TestSpool.drv"), registered);
  auto answer = As<int()>(GetProcAddress(registered, "Answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(registered, "Missing"), nullptr);
  EXPECT_TRUE(FreeLibrary(registered));
  // FreeLibrary succeeds, but the registered module stays.
  EXPECT_EQ(GetModuleHandleW(u"testspool.drv"), registered) << "platform modules stay";
}

TEST_F(Modules, ProgramModule) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  // Answer is defined in the test program itself.
  EXPECT_EQ(t65::ModuleFromAddress(reinterpret_cast<const void*>(&Answer)), program);
  WCHAR file[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, file, MAX_PATH), 0u);
  EXPECT_EQ(t65::ToLinuxPath(file), fs::canonical("/proc/self/exe").string());
  EXPECT_TRUE(DisableThreadLibraryCalls(program));
}

class Resources : public Modules {
 protected:
  void SetUp() override {
    Modules::SetUp();
    module_ = LoadLibraryW(ModulePath("TestMod.dll").c_str());
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    FreeLibrary(module_);
    Modules::TearDown();
  }
  HMODULE module_ = nullptr;
};

TEST_F(Resources, LoadString) {
  WCHAR buf[32];
  // The count excludes the NUL.
  EXPECT_EQ(LoadStringW(module_, 1, buf, 32), 5);
  EXPECT_EQ(std::u16string(buf), u"Hello");
  EXPECT_EQ(LoadStringW(module_, 100, buf, 32), 7);
  EXPECT_EQ(std::u16string(buf), u"Gr\u00fc\u00dfe\t\u20ac");
  // A 3-unit buffer holds 2 characters and the NUL.
  EXPECT_EQ(LoadStringW(module_, 1, buf, 3), 2) << "cut to the buffer with its NUL";
  EXPECT_EQ(std::u16string(buf), u"He");
  EXPECT_EQ(LoadStringW(module_, 2, buf, 32), 0) << "empty string";
  EXPECT_EQ(LoadStringW(module_, 55, buf, 32), 0) << "absent";
  // An absent string leaves the buffer empty.
  EXPECT_EQ(buf[0], 0);

  const WCHAR* direct = nullptr;
  // With size 0, the buffer receives a pointer to the text itself, which is read with its length
  // of 5.
  EXPECT_EQ(LoadStringW(module_, 1, reinterpret_cast<LPWSTR>(&direct), 0), 5);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(std::u16string(direct, 5), u"Hello") << "buffer size 0 gives a pointer to the text";
}

TEST_F(Resources, FindDataResources) {
  struct Case {
    UINT id;
    LPCWSTR type;
    std::string bytes;
  } cases[] = {
      {3000, RT_RCDATA, std::string("\x01\x00\x02\x00\xFF\xFF", 6)},
      {600, MAKEINTRESOURCEW(257), std::string("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 8)},
      {7, RT_RCDATA, "T65 fixture\n"},
  };
  for (const Case& c : cases) {
    HRSRC r = FindResourceW(module_, MAKEINTRESOURCEW(c.id), c.type);
    ASSERT_NE(r, nullptr) << c.id;
    HGLOBAL g = LoadResource(module_, r);
    const auto* data = static_cast<const char*>(LockResource(g));
    ASSERT_NE(data, nullptr);
    // SizeofResource gives the length, so embedded zero bytes are compared too.
    EXPECT_EQ(std::string(data, SizeofResource(module_, r)), c.bytes) << c.id;
  }
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(3001), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // An existing id under the wrong type gives type-not-found, not name-not-found.
  EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(3000), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(FindResourceW(module_, u"NAMED", RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // A null module means the program, which has no resources.
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(3000), RT_RCDATA), nullptr) << "the program has none";
}

TEST_F(Resources, TableLeavesAndReturnsWithTheModule) {
  HMODULE old = module_;
  FreeLibrary(module_);
  WCHAR buf[8];
  EXPECT_EQ(LoadStringW(old, 1, buf, 8), 0) << "unloaded";
  // Reloading brings the strings back, and TearDown then frees this new handle.
  module_ = LoadLibraryW(ModulePath("TestMod.dll").c_str());
  ASSERT_NE(module_, nullptr);
  EXPECT_EQ(LoadStringW(module_, 1, buf, 8), 5);
}

}  // namespace
