// CreateFileW, ReadFile, WriteFile and GetFileSize over file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "t65/handles.h"
#include "t65/platform.h"

namespace {

// Owns one descriptor and closes it when the last reference goes. That happens once CloseHandle
// has dropped the table entry and no call still holds the pointer from FileOf.
class File : public t65::KernelObject {
 public:
  explicit File(int fd) : fd(fd) {}
  ~File() override { ::close(fd); }
  const int fd;
};

DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
      return ERROR_INVALID_NAME;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Sets ERROR_INVALID_HANDLE when the lookup yields no File, so callers only return their own
// failure value.
std::shared_ptr<File> FileOf(HANDLE h) {
  auto file = t65::LookupHandleAs<File>(h);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                   DWORD, HANDLE) {
  // A null name is an invalid parameter; an empty one is a missing path.
  if (!lpFileName || !*lpFileName) {
    SetLastError(lpFileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = dwDesiredAccess & GENERIC_READ, write = dwDesiredAccess & GENERIC_WRITE;
  // O_CLOEXEC keeps the descriptor out of programs this process starts. Asking for neither read
  // nor write still opens read-only.
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      // Truncating requires GENERIC_WRITE; without it the call fails before anything is opened.
      if (!write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  std::string path = t65::ToLinuxPath(lpFileName);
  struct stat st;
  // The stat comes before the open for two reasons. A directory is refused with
  // ERROR_ACCESS_DENIED, and the "always" dispositions can later tell whether the file was there
  // before.
  const bool existed = ::stat(path.c_str(), &st) == 0;
  if (existed && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // New files get mode 0666, narrowed by the process umask.
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    int err = errno;
    // A missing directory on the way is a path error, not a file error.
    if (err == ENOENT) {
      auto slash = path.find_last_of('/');
      // The parent is the text before the last slash: "/a/b.txt" checks "/a", "/b.txt" checks "/",
      // and "b.txt" checks ".".
      std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
      SetLastError(::stat(dir.c_str(), &st) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    } else {
      SetLastError(ErrorFromErrno(err));
    }
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = t65::InsertHandle(std::make_shared<File>(fd));
  // Windows reports that an "always" disposition met an existing file.
  const bool always = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
  // Every other success clears the last error to ERROR_SUCCESS.
  SetLastError(always && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead, LPVOID) {
  // The count is zeroed first, so an early failure, even on a bad handle, leaves it at 0 whenever
  // the pointer is given.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!lpNumberOfBytesRead || (!lpBuffer && nNumberOfBytesToRead)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  // Reads repeat until the request is filled or read returns 0 at end of file, so a short count
  // with TRUE means end of file. Interrupted calls are retried.
  while (done < nNumberOfBytesToRead) {
    ssize_t n = ::read(file->fd, static_cast<char*>(lpBuffer) + done, nNumberOfBytesToRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *lpNumberOfBytesRead = done;
      // On failure the bytes already read are still reported. EBADF, as from a descriptor opened
      // without read access, becomes ERROR_ACCESS_DENIED.
      SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  *lpNumberOfBytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten, LPVOID) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = FileOf(hFile);
  if (!file) return FALSE;
  if (!lpNumberOfBytesWritten || (!lpBuffer && nNumberOfBytesToWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  while (done < nNumberOfBytesToWrite) {
    ssize_t n = ::write(file->fd, static_cast<const char*>(lpBuffer) + done, nNumberOfBytesToWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero bytes also counts as failure, so the loop cannot spin without
    // progress.
    if (n <= 0) {
      *lpNumberOfBytesWritten = done;
      SetLastError(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  *lpNumberOfBytesWritten = done;
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  auto file = FileOf(hFile);
  struct stat st;
  if (!file) return INVALID_FILE_SIZE;
  if (::fstat(file->fd, &st) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  // For example, a size of 0x100000010 returns 0x10 with 1 in the high word. ERROR_SUCCESS is set
  // so a caller can tell a low word equal to INVALID_FILE_SIZE from a failure.
  auto size = static_cast<ULONGLONG>(st.st_size);
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}
