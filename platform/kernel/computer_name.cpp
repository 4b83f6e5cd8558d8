// The machine's name: the host name, as the spooler service reports it for
// the jobs it accepts.
#include <unistd.h>

#include "t65/platform.h"
#include "win/kernel.h"

BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  std::u16string name = ::gethostname(host, sizeof host - 1) == 0 && *host ? t65::FromUtf8(host) : u"localhost";
  if (!lpBuffer || *nSize < name.size() + 1) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  name.copy(lpBuffer, name.size());
  lpBuffer[name.size()] = u'\0';
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}
