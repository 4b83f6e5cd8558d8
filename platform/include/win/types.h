// Basic Windows types, handles, macros and error codes of the platform layer.
// WCHAR is UTF-16 (char16_t); 32-bit integer types are 32 bits everywhere;
// pointer-sized types follow the build.
#pragma once
#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define CONST const

// BOOL is a 32-bit int, not bool, so any nonzero value counts as true; comparing with TRUE misses
// values such as 2 or -1.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint8_t UCHAR;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef float FLOAT;
typedef char CHAR;
// char16_t lets u-prefixed literals serve directly as WCHAR strings, as the control class names in
// win/user.h do.
typedef char16_t WCHAR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t SIZE_T;
// HRESULT is signed: failure codes have the top bit set and so are negative, which is all that
// SUCCEEDED and FAILED test.
typedef LONG HRESULT;
typedef DWORD COLORREF;
typedef WORD ATOM;

typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef WORD* PWORD;
typedef WORD* LPWORD;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef LONG* LPLONG;
typedef ULONG* PULONG;
typedef INT* LPINT;
typedef CHAR* LPSTR;
typedef CHAR* PSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef WCHAR* PWCHAR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
// Each handle is a pointer to its own empty struct, so an HWND does not convert to an HDC or HICON
// without a cast; HMODULE and HCURSOR are plain aliases and mix freely with HINSTANCE and HICON.
#define T65_DECLARE_HANDLE(name) \
  struct name##__ {              \
    int unused;                  \
  };                             \
  typedef struct name##__* name
T65_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
T65_DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
T65_DECLARE_HANDLE(HWND);
T65_DECLARE_HANDLE(HDC);
T65_DECLARE_HANDLE(HGDIOBJ__);
// HGDIOBJ is plain void*, so every handle type converts to it implicitly, but converts back only
// through a cast.
typedef void* HGDIOBJ;
T65_DECLARE_HANDLE(HBITMAP);
T65_DECLARE_HANDLE(HBRUSH);
T65_DECLARE_HANDLE(HPEN);
T65_DECLARE_HANDLE(HFONT);
T65_DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
T65_DECLARE_HANDLE(HPALETTE);
T65_DECLARE_HANDLE(HRSRC);
T65_DECLARE_HANDLE(HMENU);
T65_DECLARE_HANDLE(HRGN);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef MAX_PATH
#define MAX_PATH 260
#endif
// All bits set, so this value differs from a null handle, and a test against one of the two does
// not catch the other.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;
typedef struct tagSIZE {
  LONG cx;
  LONG cy;
} SIZE, *PSIZE, *LPSIZE;
typedef struct _RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECTL, *PRECTL;
typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;
typedef SIZE SIZEL;
typedef SIZE* PSIZEL;
// These checks hold only while LONG stays 32 bits and adds no padding; RECT then overlays RECTL
// byte for byte.
static_assert(sizeof(RECT) == 16 && sizeof(RECTL) == 16 && sizeof(POINTL) == 8 && sizeof(SIZEL) == 8);

// 4 + 2 + 2 + 8 bytes with no padding, which lets IsEqualGUID compare all 16 bytes with memcmp.
typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID, IID, CLSID;

// MAKEWORD(0x34, 0x12) is 0x1234: a gives the low byte and b the high byte, and any higher bits of
// either are dropped.
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
// MAKELONG(1, 2) is 0x00020001. The result is a LONG, so a high word of 0x8000 or more gives a
// negative number: MAKELONG(0, 0xFFFF) is -65536.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
// Going through DWORD keeps 64-bit builds from sign-extending, so MAKELPARAM(0, 0xFFFF) is
// 0xFFFF0000 and not 0xFFFFFFFFFFFF0000.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Only bits 0 to 31 are read: HIWORD(0x12345678) is 0x1234, and on a 64-bit build anything above
// bit 31 is ignored.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// Red is the low byte and blue sits in bits 16 to 23: RGB(0x10, 0x20, 0x30) is 0x00302010, and
// GetBValue of that gives 0x30 back.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

// A name below 0x10000 is treated as a number, not a pointer; MAKEINTRESOURCEW keeps only 16 bits,
// so 0x10001 becomes 1.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_NOTIMPL ((HRESULT)0x80004001L)
// Only the sign counts: S_FALSE (1) succeeds just as S_OK does, while E_FAIL (0x80004005) is
// negative and fails.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Error codes (GetLastError) the system relies on.
#define ERROR_SUCCESS 0L
// These are positive numbers, not HRESULTs, so FAILED() is false for each of them.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_OPEN_FAILED 110L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_BAD_DRIVER_LEVEL 119L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_INVALID_LEVEL 124L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_MORE_DATA 234L
#define WAIT_TIMEOUT 258L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_NOT_OWNER 288L
#define ERROR_TIMEOUT 1460L
#define ERROR_ELEVATION_REQUIRED 740L
#define ERROR_CANCELLED 1223L
#define ERROR_UNKNOWN_REVISION 1305L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_PRINTER_NAME 1801L
#define ERROR_UNKNOWN_PRINTER_DRIVER 1797L
#define ERROR_UNKNOWN_PORT 1796L
#define ERROR_INVALID_PRINTER_COMMAND 1803L
#define ERROR_PRINTER_ALREADY_EXISTS 1802L
#define ERROR_INVALID_PRINTER_STATE 1906L
#define ERROR_PRINTER_DRIVER_ALREADY_INSTALLED 1795L
#define ERROR_INVALID_FORM_NAME 1902L
#define ERROR_SPOOL_FILE_NOT_FOUND 3002L
#define ERROR_DEVICE_NOT_AVAILABLE 4319L
#define ERROR_INVALID_TIME 1901L
#define RPC_S_SERVER_UNAVAILABLE 1722L
