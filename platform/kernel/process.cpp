// Starting programs: CreateProcessW over posix_spawn with an argument vector,
// and the process objects that CloseHandle and WaitForSingleObject act on.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "internal.h"
#include "t65/handles.h"
#include "t65/platform.h"
#include "t65/process.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Filled in by the thread that reaps the child, so that no child stays a
// zombie whether or not anyone waits for it.
struct ExitState {
  std::mutex lock;
  std::condition_variable changed;
  bool exited = false;
  // Stays STILL_ACTIVE until the reaper stores the real code, so GetExitCodeProcess on a running
  // child returns that value.
  DWORD exitCode = STILL_ACTIVE;
};

// Holds only the state it shares with the reaper thread, so closing the handle does not affect the
// child or the reaping.
class Process : public t65::KernelObject {
 public:
  explicit Process(std::shared_ptr<ExitState> state) : state_(std::move(state)) {}
  DWORD Wait(DWORD milliseconds) override {
    std::unique_lock guard(state_->lock);
    auto done = [&] { return state_->exited; };
    // wait_for with a predicate returns false only when the child has still not exited at the
    // time-out.
    if (milliseconds == INFINITE)
      state_->changed.wait(guard, done);
    else if (!state_->changed.wait_for(guard, t65::detail::RealDuration(milliseconds), done))
      return WAIT_TIMEOUT;
    return WAIT_OBJECT_0;
  }
  DWORD ExitCode() {
    std::lock_guard guard(state_->lock);
    return state_->exitCode;
  }

 private:
  std::shared_ptr<ExitState> state_;
};

// Maps the error number returned by posix_spawn. Any value not listed, for example E2BIG, becomes
// ERROR_GEN_FAILURE.
DWORD ErrorFromSpawn(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// A bare ".exe" with no stem before it is not treated as having the suffix.
bool EndsWithExe(const std::string& name) {
  return name.size() > 4 && t65::detail::SameNameIgnoringCase(name.substr(name.size() - 4), ".exe");
}

// The Linux program a Windows program path names; empty with the last error
// set when there is none.
std::string ResolveProgram(LPCWSTR windowsPath) {
  std::string path = t65::ToLinuxPath(windowsPath);
  auto slash = path.find_last_of('/');
  // Only an absolute path with a file name passes. "C:/x.exe" fails because it does not start with
  // '/', and "/opt/" fails because the slash is last.
  if (path.empty() || path[0] != '/' || slash == std::string::npos || slash + 1 == path.size()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return {};
  }
  std::string dir = path.substr(0, slash + 1), name = path.substr(slash + 1);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return {};
  }
  // For "/opt/App.EXE" the stem is "App". An entry matching the stem ends the search at once,
  // while one matching "App.EXE" is kept only as a fallback.
  std::string stem = EndsWithExe(name) ? name.substr(0, name.size() - 4) : name;
  std::string found;
  // An iteration error ends the loop quietly and keeps what was found so far. Among several
  // matches that differ only in case, directory order decides.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (!it->is_regular_file(ec)) continue;
    if (t65::detail::SameNameIgnoringCase(entry, stem)) {
      found = it->path().string();
      break;
    }
    if (found.empty() && t65::detail::SameNameIgnoringCase(entry, name)) found = it->path().string();
  }
  if (found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return {};
  }
  // A match that this process may not execute gives ERROR_ACCESS_DENIED rather than
  // ERROR_FILE_NOT_FOUND.
  if (::access(found.c_str(), X_OK) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return {};
  }
  return found;
}

}  // namespace

namespace t65 {

namespace {
std::mutex g_childHomeLock;
// Allocated and never freed, so it stays usable during static destruction.
std::string& ChildHome() {
  static auto* dir = new std::string;
  return *dir;
}
std::string ChildStateDirectory() {
  std::lock_guard guard(g_childHomeLock);
  return ChildHome();
}
}  // namespace

// An empty value stops T65_HOME from being replaced, so children inherit whatever value the
// environment already has.
void SetChildStateDirectory(const std::string& stateDir) {
  std::lock_guard guard(g_childHomeLock);
  ChildHome() = stateDir;
}

HANDLE SpawnProgram(const std::string& program, const std::vector<std::string>& argv, std::u16string_view commandLine,
                    bool searchPath, DWORD* processId) {
  try {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The environment as it is, with our own command-line variable replaced
    // and the state directory the child is to share.
    const std::string key = "T65_COMMAND_LINE=", home = "T65_HOME=";
    const std::string childHome = ChildStateDirectory();
    std::vector<std::string> envStore;
    // Always drops an inherited T65_COMMAND_LINE, but drops T65_HOME only when a replacement will
    // be appended.
    for (char** e = environ; e && *e; ++e)
      if (std::strncmp(*e, key.c_str(), key.size()) != 0 &&
          (childHome.empty() || std::strncmp(*e, home.c_str(), home.size()) != 0))
        envStore.emplace_back(*e);
    if (!commandLine.empty()) envStore.push_back(key + ToUtf8(commandLine));
    if (!childHome.empty()) envStore.push_back(home + childHome);
    std::vector<char*> env;
    // These pointers point into envStore, which must not grow after this loop.
    for (std::string& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawnp also searches PATH when the program name has no slash.
    int err = searchPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, args.data(), env.data())
                         : posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), env.data());
    if (err != 0) {
      SetLastError(ErrorFromSpawn(err));
      return nullptr;
    }
    auto state = std::make_shared<ExitState>();
    // The reaper blocks in waitpid until the child ends, retrying on EINTR. It keeps its own share
    // of state, so the handle may be closed first.
    std::thread([pid, state] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      std::lock_guard guard(state->lock);
      state->exited = true;
      // A normal exit gives its status, and a signal gives 128 plus its number, so signal 9 gives
      // 137. Any other status gives 1.
      state->exitCode = WIFEXITED(status)     ? static_cast<DWORD>(WEXITSTATUS(status))
                        : WIFSIGNALED(status) ? 128u + static_cast<DWORD>(WTERMSIG(status))
                                              : 1u;
      state->changed.notify_all();
    }).detach();
    if (processId) *processId = static_cast<DWORD>(pid);
    return InsertHandle(std::make_shared<Process>(state));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // no thread for the reaper
  }
  return nullptr;
}

}  // namespace t65

BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL bInheritHandles, DWORD, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                    LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  // Only the plain form is accepted. Inherited handles, a custom environment and a working
  // directory are all refused.
  if (!lpApplicationName || !lpStartupInfo || !lpProcessInformation || bInheritHandles || lpEnvironment ||
      lpCurrentDirectory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    std::string program = ResolveProgram(lpApplicationName);
    if (program.empty()) return FALSE;
    // No command line means the program path alone, as on Windows.
    std::u16string line = lpCommandLine ? std::u16string(lpCommandLine) : t65::QuoteArgument(lpApplicationName);
    std::vector<std::u16string> split = t65::SplitCommandLine(line);
    std::vector<std::string> argv{program};
    // argv[0] is the resolved Linux path rather than the line's first word. The whole Windows line
    // also reaches the child in T65_COMMAND_LINE.
    for (size_t i = 1; i < split.size(); ++i) argv.push_back(t65::ToUtf8(split[i]));
    DWORD pid = 0;
    // The path is already resolved, so no PATH search is done.
    HANDLE process = t65::SpawnProgram(program, argv, line, false, &pid);
    if (!process) return FALSE;
    // The thread handle waits for the process too: our programs have one
    // thread that matters.
    HANDLE thread = t65::InsertHandle(t65::LookupHandle(process));
    *lpProcessInformation = PROCESS_INFORMATION{process, thread, pid, pid};
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto process = t65::LookupHandleAs<Process>(hProcess);
  if (!process || !lpExitCode) {
    // A handle that is unknown or not a process gives ERROR_INVALID_HANDLE. A null output pointer
    // gives ERROR_INVALID_PARAMETER.
    SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *lpExitCode = process->ExitCode();
  return TRUE;
}
