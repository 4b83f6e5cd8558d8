// Icons and bitmaps from resources and files, the system icons, DrawIcon.
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "image_codec.h"
#include "internal.h"
#include "t65/platform.h"
#include "win/wingdi.h"

namespace t65::user {
namespace {

// An icon: a 32-bit bitmap with premultiplied alpha.
struct Icon {
  // The bitmap is owned by the icon; width and height are the drawn size; shared icons are kept by
  // DestroyIcon.
  HBITMAP colour = nullptr;
  LONG width = 0, height = 0;
  bool shared = false;
};

// Guards both the set of live icons and the shared table.
std::mutex g_lock;
std::set<Icon*>& Icons() {
  // Allocated once and never deleted, so it stays usable during program exit.
  static auto* icons = new std::set<Icon*>;
  return *icons;
}
// Shared icons by module and resource (or system icon) number.
std::map<std::pair<HINSTANCE, ULONG_PTR>, Icon*>& SharedIcons() {
  static auto* shared = new std::map<std::pair<HINSTANCE, ULONG_PTR>, Icon*>;
  return *shared;
}

Icon* IconFrom(HICON h) {
  // A handle is the Icon pointer itself; it counts as an icon only while it is in the set, so a
  // stale or foreign handle gives null.
  auto* i = reinterpret_cast<Icon*>(h);
  std::lock_guard guard(g_lock);
  return Icons().count(i) ? i : nullptr;
}

HICON NewIcon(const Rgba& image, int cx, int cy, bool shared) {
  HBITMAP bitmap = BitmapFromImage(image, cx, cy, true);
  if (!bitmap) return nullptr;
  // A size of 0 or less records the image's own width or height.
  auto* icon = new Icon{bitmap, cx > 0 ? cx : image.width, cy > 0 ? cy : image.height, shared};
  std::lock_guard guard(g_lock);
  Icons().insert(icon);
  return reinterpret_cast<HICON>(icon);
}

bool ResourceImage(HINSTANCE inst, LPCWSTR name, LPCWSTR type, Rgba* image) {
  HRSRC res = FindResourceW(inst, name, type);
  if (!res) return false;
  HGLOBAL mem = LoadResource(inst, res);
  const void* data = mem ? LockResource(mem) : nullptr;
  if (!data || !DecodeImage(static_cast<const uint8_t*>(data), SizeofResource(inst, res), image)) {
    // Load and decode failures report ERROR_INVALID_DATA; a missing resource keeps FindResourceW's
    // error.
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

bool FileImage(LPCWSTR name, Rgba* image) {
  std::u16string_view n(name);
  // A name holding a backslash is converted as a Windows path; other names are used as UTF-8
  // paths.
  std::string path = n.find(u'\\') != std::u16string_view::npos ? ToLinuxPath(n) : ToUtf8(n);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!DecodeImage(bytes.data(), bytes.size(), image)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  return true;
}

// The system icons, drawn here: a coloured disc or triangle with a sign.
Rgba SystemIcon(ULONG_PTR which) {
  constexpr int kSize = 32;
  // Four bytes per pixel, all zero, so everything outside the shape stays fully transparent.
  Rgba image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4, 0)};
  // Numbers not listed below, 32516 among them, get this blue "i" disc.
  uint8_t r = 40, g = 90, b = 200;  // information and question: blue
  const char* sign = "i";
  bool triangle = false;
  switch (which) {
    case 32513:
      r = 200, g = 30, b = 30, sign = "x";
      break;  // IDI_HAND
    case 32514:
      sign = "?";
      break;  // IDI_QUESTION
    case 32515:
      r = 230, g = 180, b = 0, sign = "!", triangle = true;
      break;  // IDI_EXCLAMATION
    case 32512:
      // The application icon is grey, has no sign and is reshaped below.
      r = 100, g = 100, b = 100, sign = "";
      break;  // IDI_APPLICATION
  }
  // Sign shapes on a 32 x 32 grid: a stem and a dot, or two crossing bars.
  auto inSign = [&](double x, double y) {
    std::string s = sign;
    // Shapes are tested at pixel centres: a vertical stem with a round dot above for "i", below
    // for "!".
    if (s == "i") return (std::abs(x - 16) < 2.5 && y > 13 && y < 25) || std::hypot(x - 16, y - 9) < 2.5;
    if (s == "!") return (std::abs(x - 16) < 2.2 && y > 10 && y < 22) || std::hypot(x - 16, y - 25.5) < 2.2;
    if (s == "x")
      return (std::abs((x - 16) - (y - 16)) < 3 || std::abs((x - 16) + (y - 16)) < 3) && std::abs(x - 16) < 8 &&
             std::abs(y - 16) < 8;
    if (s == "?")
      return (std::abs(std::hypot(x - 16, y - 12) - 5.5) < 2 && !(y > 12 && x < 16)) ||
             (std::abs(x - 16) < 2 && y > 16 && y < 21) || std::hypot(x - 16, y - 25) < 2.2;
    return false;
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      double cx = x + 0.5, cy = y + 0.5;
      bool inside =
          triangle ? (cy > 2 && cy < 30 && std::abs(cx - 16) < (cy - 2) * 0.55) : std::hypot(cx - 16, cy - 16) < 15;
      // The application icon is a grey rectangle whose inner white area is set just below.
      if (which == 32512) inside = cx > 3 && cx < 29 && cy > 5 && cy < 27;
      if (!inside) continue;
      uint8_t* p = image.pixels.data() + (y * kSize + x) * 4;
      bool white = inSign(cx, cy) || (which == 32512 && cy > 9 && cx > 5 && cx < 27 && cy < 25);
      // The exclamation sign is black on yellow; every other sign is white.
      bool dark = triangle && inSign(cx, cy);
      p[0] = dark ? 0 : white ? 255 : r;
      p[1] = dark ? 0 : white ? 255 : g;
      p[2] = dark ? 0 : white ? 255 : b;
      // Every shape pixel is opaque, so its colour needs no premultiplying.
      p[3] = 255;
    }
  return image;
}

HICON LoadIcon(HINSTANCE inst, LPCWSTR name, int cx, int cy, UINT fuLoad) {
  if (fuLoad & LR_LOADFROMFILE) {
    Rgba image;
    // Icons from files are never shared, so each load makes a new handle.
    return FileImage(name, &image) ? NewIcon(image, cx, cy, false) : nullptr;
  }
  bool byNumber = IS_INTRESOURCE(name);
  auto key = std::make_pair(inst, byNumber ? reinterpret_cast<ULONG_PTR>(name) : 0);
  // Icons by number are shared at their own size: a second load gives the same handle.
  bool share = byNumber && cx <= 0 && cy <= 0;
  if (share) {
    std::lock_guard guard(g_lock);
    if (auto it = SharedIcons().find(key); it != SharedIcons().end()) return reinterpret_cast<HICON>(it->second);
  }
  Rgba image;
  // Numbered icons without a module are the drawn system icons, 32512 to 32516 only.
  if (!inst && byNumber) {
    ULONG_PTR id = reinterpret_cast<ULONG_PTR>(name);
    if (id < 32512 || id > 32516) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    image = SystemIcon(id);
  } else if (!ResourceImage(inst, name, RT_GROUP_ICON, &image)) {
    return nullptr;
  }
  HICON icon = NewIcon(image, cx, cy, share);
  // The lock is released between lookup and insertion, so two threads can load the same icon; the
  // first one stored wins.
  if (icon && share) {
    std::lock_guard guard(g_lock);
    auto [it, added] = SharedIcons().emplace(key, reinterpret_cast<Icon*>(icon));
    if (!added) {
      // Another thread loaded it meanwhile; keep one.
      Icons().erase(reinterpret_cast<Icon*>(icon));
      DeleteObject(reinterpret_cast<Icon*>(icon)->colour);
      delete reinterpret_cast<Icon*>(icon);
      return reinterpret_cast<HICON>(it->second);
    }
  }
  return icon;
}

HBITMAP LoadBitmapImage(HINSTANCE inst, LPCWSTR name, int cx, int cy, UINT fuLoad) {
  Rgba image;
  bool ok = (fuLoad & LR_LOADFROMFILE) ? FileImage(name, &image) : ResourceImage(inst, name, RT_BITMAP, &image);
  // Bitmaps are never shared; each load makes a new one.
  return ok ? BitmapFromImage(image, cx, cy, false) : nullptr;
}

}  // namespace
}  // namespace t65::user

using namespace t65::user;

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  // Running out of memory becomes an error code; other exceptions pass through.
  try {
    return LoadIcon(hInstance, lpIconName, 0, 0, 0);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  try {
    return LoadBitmapImage(hInstance, lpBitmapName, 0, 0, 0);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  try {
    if (!name) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (type == IMAGE_BITMAP) return LoadBitmapImage(hInst, name, cx, cy, fuLoad);
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
      // LR_DEFAULTSIZE fills a zero width or height with the system icon size; without it zero
      // keeps the image's own size.
      if (fuLoad & LR_DEFAULTSIZE) {
        cx = cx ? cx : GetSystemMetrics(SM_CXICON);
        cy = cy ? cy : GetSystemMetrics(SM_CYICON);
      }
      // Cursors are loaded exactly as icons.
      return LoadIcon(hInst, name, cx, cy, fuLoad);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL DestroyIcon(HICON hIcon) {
  Icon* icon = IconFrom(hIcon);
  if (!icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Shared icons report success but stay alive, since later loads hand out the same handle.
  if (icon->shared) return TRUE;
  {
    std::lock_guard guard(g_lock);
    Icons().erase(icon);
  }
  // The bitmap is deleted after the icon has left the set, outside the lock.
  DeleteObject(icon->colour);
  delete icon;
  return TRUE;
}

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH hbrFlickerFreeDraw,
                UINT diFlags) {
  Icon* icon = IconFrom(hIcon);
  if (!icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Size is the one asked for, else the system icon size with DI_DEFAULTSIZE, else the icon's own;
  // other flags are ignored.
  int w = cxWidth ? cxWidth : (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
  int h = cyWidth ? cyWidth : (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
  if (hbrFlickerFreeDraw) {
    RECT r{xLeft, yTop, xLeft + w, yTop + h};
    // The background is filled before the icon is blended over it.
    FillRect(hdc, &r, hbrFlickerFreeDraw);
  }
  HDC mem = CreateCompatibleDC(hdc);
  if (!mem) return FALSE;
  HGDIOBJ old = SelectObject(mem, icon->colour);
  // Stretches the whole icon to w by h and blends it by its per-pixel alpha at full constant
  // opacity.
  BOOL ok = AlphaBlend(hdc, xLeft, yTop, w, h, mem, 0, 0, icon->width, icon->height,
                       BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  SelectObject(mem, old);
  DeleteDC(mem);
  return ok;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
  Icon* icon = IconFrom(hIcon);
  if (!icon || !piconinfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Copies: the caller deletes them. The mask is 1 where the icon is see-through.
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = SelectObject(src, icon->colour);
  // Copied first so the caller gets a bitmap of its own.
  HBITMAP colour = CreateCompatibleBitmap(src, icon->width, icon->height);
  HBITMAP mask = CreateBitmap(icon->width, icon->height, 1, 1, nullptr);
  HGDIOBJ oldDst = SelectObject(dst, colour);
  BitBlt(dst, 0, 0, icon->width, icon->height, src, 0, 0, SRCCOPY);
  SelectObject(dst, mask);
  std::vector<BYTE> bits(static_cast<size_t>(icon->width) * icon->height * 4);
  BITMAPINFO bmi{};
  // The negative height asks for top-down rows, so pixel (x, y) sits at index (y * width + x) * 4.
  bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), icon->width, -icon->height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // The colour bitmap is deselected before GetDIBits reads it.
  SelectObject(src, oldSrc);
  GetDIBits(src, icon->colour, 0, static_cast<UINT>(icon->height), bits.data(), &bmi, DIB_RGB_COLORS);
  for (LONG y = 0; y < icon->height; ++y)
    for (LONG x = 0; x < icon->width; ++x)
      if (bits[(static_cast<size_t>(y) * icon->width + x) * 4 + 3] == 0) SetPixel(dst, x, y, RGB(255, 255, 255));
  SelectObject(dst, oldDst);
  DeleteDC(src);
  DeleteDC(dst);
  *piconinfo = ICONINFO{TRUE, static_cast<DWORD>(icon->width / 2), static_cast<DWORD>(icon->height / 2), mask, colour};
  return TRUE;
}
