// The platform answers as Windows NT 5.1 build 2600.
#include "win/kernel.h"

namespace {

constexpr DWORD kMajor = 5;
constexpr DWORD kMinor = 1;
constexpr DWORD kBuild = 2600;
constexpr DWORD ERROR_OLD_WIN_VERSION = 1150;
const WCHAR kServicePack[] = u"Service Pack 3";

// Position of a type bit's 3-bit condition inside the condition mask.
int ConditionShift(DWORD typeBit) {
  // For a single bit 1 << k this gives k, so the condition sits at bits 3k to 3k+2; e.g. bit 4
  // gives index 2 and bits 6 to 8.
  int index = 0;
  while (typeBit > 1) {
    typeBit >>= 1;
    ++index;
  }
  return index * 3;
}

// A field that VerSetConditionMask never set reads 0, which Holds treats as a failed check.
BYTE ConditionOf(ULONGLONG mask, DWORD typeBit) { return static_cast<BYTE>((mask >> ConditionShift(typeBit)) & 7); }

// Compares ours against theirs under a condition; ours is the left operand.
bool Holds(BYTE condition, long long ours, long long theirs) {
  // Any condition other than the five comparisons, 0 included, makes the check fail.
  switch (condition) {
    case VER_EQUAL:
      return ours == theirs;
    case VER_GREATER:
      return ours > theirs;
    case VER_GREATER_EQUAL:
      return ours >= theirs;
    case VER_LESS:
      return ours < theirs;
    case VER_LESS_EQUAL:
      return ours <= theirs;
    default:
      return false;
  }
}

// out must have room for 128 units; the text is copied and the rest zero-filled, so the field
// always ends in a terminator.
void FillCsd(WCHAR* out) {
  int i = 0;
  for (; kServicePack[i]; ++i) out[i] = kServicePack[i];
  for (; i < 128; ++i) out[i] = 0;
}

}  // namespace

ULONGLONG VerSetConditionMask(ULONGLONG ConditionMask, DWORD TypeMask, BYTE Condition) {
  if (TypeMask == 0) return ConditionMask;
  // Walks each type bit up to VER_PLATFORMID, clearing its 3-bit field and storing the low 3 bits
  // of Condition. Bits above VER_PLATFORMID are ignored, and several bits in TypeMask all get the
  // same condition.
  for (DWORD bit = 1; bit <= VER_PLATFORMID; bit <<= 1) {
    if (TypeMask & bit) {
      int shift = ConditionShift(bit);
      ConditionMask &= ~(7ULL << shift);
      ConditionMask |= static_cast<ULONGLONG>(Condition & 7) << shift;
    }
  }
  return ConditionMask;
}

BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW lpVersionInformation, DWORD dwTypeMask, ULONGLONG dwlConditionMask) {
  const DWORD known = VER_MINORVERSION | VER_MAJORVERSION | VER_BUILDNUMBER | VER_PLATFORMID;
  // Null info, an empty mask, or any bit outside the four handled here (such as service-pack bits)
  // is rejected rather than ignored.
  if (!lpVersionInformation || dwTypeMask == 0 || (dwTypeMask & ~known)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const OSVERSIONINFOEXW& v = *lpVersionInformation;
  bool ok = true;
  // Major and minor compare as one version number when both are asked.
  if ((dwTypeMask & VER_MAJORVERSION) && (dwTypeMask & VER_MINORVERSION)) {
    BYTE cond = ConditionOf(dwlConditionMask, VER_MAJORVERSION);
    // Major goes in the high 32 bits and minor in the low. Asking for at least 5.0 gives (5 << 32
    // | 1) >= (5 << 32 | 0), which holds; the condition stored under VER_MINORVERSION is not read
    // here.
    long long ours = (static_cast<long long>(kMajor) << 32) | kMinor;
    long long theirs = (static_cast<long long>(v.dwMajorVersion) << 32) | v.dwMinorVersion;
    ok = ok && Holds(cond, ours, theirs);
  } else if (dwTypeMask & VER_MAJORVERSION) {
    ok = ok && Holds(ConditionOf(dwlConditionMask, VER_MAJORVERSION), kMajor, v.dwMajorVersion);
  } else if (dwTypeMask & VER_MINORVERSION) {
    ok = ok && Holds(ConditionOf(dwlConditionMask, VER_MINORVERSION), kMinor, v.dwMinorVersion);
  }
  if (dwTypeMask & VER_BUILDNUMBER)
    ok = ok && Holds(ConditionOf(dwlConditionMask, VER_BUILDNUMBER), kBuild, v.dwBuildNumber);
  if (dwTypeMask & VER_PLATFORMID)
    ok = ok && Holds(ConditionOf(dwlConditionMask, VER_PLATFORMID), VER_PLATFORM_WIN32_NT, v.dwPlatformId);
  // Any failed comparison sets ERROR_OLD_WIN_VERSION, whichever condition was asked.
  if (!ok) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}

// Packs build, minor and major: (2600 << 16) | (1 << 8) | 5 = 0x0A280105.
DWORD GetVersion() { return (kBuild << 16) | (kMinor << 8) | kMajor; }

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  if (!lpVersionInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  // Only the exact size of one of the two structures is accepted; that size tells the function how
  // much of the caller's memory it may write.
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  lpVersionInformation->dwMajorVersion = kMajor;
  lpVersionInformation->dwMinorVersion = kMinor;
  lpVersionInformation->dwBuildNumber = kBuild;
  lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
  FillCsd(lpVersionInformation->szCSDVersion);
  // The extended fields are written only when the caller declared the larger structure, the one
  // case where the cast below names a whole object.
  if (size == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(lpVersionInformation);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0;
    ex->wProductType = 1;  // workstation
    ex->wReserved = 0;
  }
  return TRUE;
}
