// Printer drivers: install and query.
#include <cstring>

#include "client.h"
#include "t65/platform.h"

using namespace t65::spooler;
using namespace t65::spooler::client;

namespace {

// Used for a level-3 record that names no environment.
constexpr const char16_t* kEnvironment = u"Windows x64";

// Driver files are named the Windows way, also when given as Linux paths.
OptString WindowsPath(LPCWSTR s) {
  // Null stays absent. A path with no '/' is taken unchanged, and any other path is converted
  // through UTF-8.
  if (!s) return std::nullopt;
  std::u16string path(s);
  if (path.find(u'/') == std::u16string::npos) return path;
  return t65::ToWindowsPath(t65::ToUtf8(path));
}

// Names each with its NUL, without the empty name that ends the list.
OptString MultiString(LPCWSTR s) {
  if (!s) return std::nullopt;
  // Each step skips one name and its NUL, stopping at the empty name. For "a\0bc\0\0" the pointer
  // moves 2 and then 3 places and stops at offset 5, giving the 5 characters "a\0bc\0". A list
  // that is only "\0" gives an empty string, not an absent one.
  const WCHAR* end = s;
  while (*end) end += std::char_traits<char16_t>::length(end) + 1;
  return std::u16string(s, end);
}

// Called once with a null at and a null-based packer to measure the size, then again to write.
// Strings go after the fixed part. Any level other than 3 gets the level-2 layout, which is the
// leading part of DRIVER_INFO_3W.
void PackDriver(const DriverRecord& r, DWORD level, BYTE* at, Packer& packer) {
  DRIVER_INFO_3W info{};
  info.cVersion = r.version;
  info.pName = packer.String(r.name);
  info.pEnvironment = packer.String(r.environment);
  info.pDriverPath = packer.String(r.driverPath);
  info.pDataFile = packer.String(r.dataFile);
  info.pConfigFile = packer.String(r.configFile);
  if (level == 3) {
    info.pHelpFile = packer.String(r.helpFile);
    info.pDependentFiles = packer.String(r.dependentFiles);
    info.pMonitorName = packer.String(r.monitorName);
    info.pDefaultDataType = packer.String(r.defaultDataType);
  }
  if (at) std::memcpy(at, &info, level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W));
}

}  // namespace

BOOL AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return Guarded<BOOL>(FALSE, [&] {
    // Only the local server is served; any other name fails before contacting the service.
    if (!IsLocalServer(pName)) return Result(ERROR_INVALID_NAME);
    // Levels other than 3 send only the level number, with no record.
    if (Level == 3 && !pDriverInfo) return Result(ERROR_INVALID_PARAMETER);
    wire::Writer request(wire::Request::AddPrinterDriver);
    request.U32(Level);
    if (Level == 3) {
      const auto& info = *reinterpret_cast<const DRIVER_INFO_3W*>(pDriverInfo);
      DriverRecord r;
      r.version = info.cVersion;
      r.name = OptStr(info.pName);
      // An absent environment takes kEnvironment, while the file names are converted to Windows
      // form.
      r.environment = info.pEnvironment ? OptStr(info.pEnvironment) : OptString(kEnvironment);
      r.driverPath = WindowsPath(info.pDriverPath);
      r.dataFile = WindowsPath(info.pDataFile);
      r.configFile = WindowsPath(info.pConfigFile);
      r.helpFile = WindowsPath(info.pHelpFile);
      r.dependentFiles = MultiString(info.pDependentFiles);
      r.monitorName = OptStr(info.pMonitorName);
      r.defaultDataType = OptStr(info.pDefaultDataType);
      Write(request, r);
    }
    std::vector<BYTE> body;
    wire::Reader in;
    // Result turns the service's answer into TRUE or FALSE and sets it as the last error.
    return Result(CallOnce(request, body, in));
  });
}

BOOL GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded) {
  return Guarded<BOOL>(FALSE, [&] {
    if (!pcbNeeded) return Result(ERROR_INVALID_PARAMETER);
    std::vector<BYTE> body;
    wire::Reader in;
    DWORD error = CallOnHandle(
        hPrinter, wire::Request::GetPrinterDriver, [&](wire::Writer& w) { w.Str(pEnvironment).U32(Level); }, body, in);
    if (error != ERROR_SUCCESS) return Result(error);
    DriverRecord r = ReadDriver(in);
    // The fixed part is the size for the requested level, and the packer starts its strings right
    // after it.
    size_t fixed = Level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W);
    Packer measure(nullptr, fixed);
    PackDriver(r, Level, nullptr, measure);
    // CheckFits stores the needed size before comparing, so a caller whose buffer is too small
    // still learns the size to allocate.
    if (!CheckFits(measure.Used(), cbBuf, pcbNeeded)) return FALSE;
    // A null buffer is rejected only once the size check has passed, for example when cbBuf is
    // large but pDriverInfo is null.
    if (!pDriverInfo) return Result(ERROR_INVALID_PARAMETER);
    Packer packer(pDriverInfo, fixed);
    PackDriver(r, Level, pDriverInfo, packer);
    return Result(ERROR_SUCCESS);
  });
}
