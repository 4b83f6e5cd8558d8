// Windows drawn as pictures: the backing store of a painted tree, framed
// with a caption bar, as pixels and as PNG.
#include <cstdio>
#include <fstream>

#include "platform/user/image_codec.h"
#include "platform/user/internal.h"
#include "t65/automation.h"
#include "win/wingdi.h"

namespace t65::automation {
namespace {

// Renders a window into a Picture of COLORREF pixels, and turns a Picture into PNG bytes or a PNG
// file. Draw hands the work to DrawHere on the window's own thread. DrawHere calls
// user::RepaintTree on the root and reads the root's backing store. A top-level window gets a
// frame kBorder pixels wide, plus a caption bar kCaption pixels high drawn by DrawCaption when its
// style has WS_CAPTION. A child window is cut out of the root's store as its bare client area.
// EncodePng and SavePng work on a finished Picture and need no window.
constexpr LONG kBorder = 1;
constexpr LONG kCaption = 22;

// The caption bar of a top-level window: its small icon and its title.
void DrawCaption(HDC dc, HWND root, LONG width) {
  // The bar sits inside the one-pixel border: for a picture width of 302 it spans x from 1 to 301
  // and y from 1 to 23.
  RECT bar{kBorder, kBorder, width - kBorder, kBorder + kCaption};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_ACTIVECAPTION));
  LONG x = bar.left + 4;
  auto icon = reinterpret_cast<HICON>(SendMessageW(root, WM_GETICON, ICON_SMALL, 0));
  if (!icon) icon = reinterpret_cast<HICON>(SendMessageW(root, WM_GETICON, ICON_BIG, 0));
  // The icon is scaled to 16 by 16, three pixels below the bar's top. The title moves 20 pixels
  // right only when DrawIconEx succeeds, so a window without an icon has its title 4 pixels from
  // the bar's left edge.
  if (icon && DrawIconEx(dc, x, bar.top + 3, icon, 16, 16, 0, nullptr, DI_NORMAL)) x += 20;
  // A negative height asks GDI for a character height of 12 pixels. The font is deselected and
  // deleted at the end, so the DC is left with the font it came with.
  HFONT bold = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
  HGDIOBJ old = SelectObject(dc, bold);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  std::u16string title = user::WindowText(root);
  RECT text{x, bar.top, bar.right - 4, bar.bottom};
  DrawTextW(dc, title.data(), static_cast<int>(title.size()), &text,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, old);
  DeleteObject(bold);
}

// On the window's thread: paints the tree and copies the picture.
bool DrawHere(HWND window, Picture* out) {
  HWND root = GetAncestor(window, GA_ROOT);
  if (!root) root = window;
  user::RepaintTree(root);
  HBITMAP store = user::BackingStore(root);
  if (!store) return false;
  BITMAP bm{};
  GetObjectW(store, sizeof bm, &bm);
  // Only the root gets a frame; a child is shown as its client area alone.
  bool framed = window == root;
  bool caption = framed && (GetWindowLongW(root, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
  // The part of the store to show: all of it, or the child's client area.
  RECT part{0, 0, bm.bmWidth, bm.bmHeight};
  if (!framed) {
    GetClientRect(window, &part);
    // A count of 2 makes MapWindowPoints treat the RECT as its two corners, moving the child's
    // client rect into root coordinates. The intersection keeps it inside the store: a client rect
    // mapped to (10,40)-(110,90) in a 300 by 200 store gives a 100 by 50 part.
    MapWindowPoints(window, root, reinterpret_cast<POINT*>(&part), 2);
    RECT bounds{0, 0, bm.bmWidth, bm.bmHeight};
    IntersectRect(&part, &part, &bounds);
  }
  LONG cw = part.right - part.left, ch = part.bottom - part.top;
  // A child lying wholly outside the store leaves an empty intersection, which fails here instead
  // of making a zero-sized bitmap.
  if (cw <= 0 || ch <= 0) return false;
  POINT client = framed ? POINT{kBorder, kBorder + (caption ? kCaption : 0)} : POINT{0, 0};
  // For a framed 300 by 200 store with a caption, client is (1,23), width is 302 and height is 200
  // + 23 + 1 = 224. Without a caption the height is 202.
  LONG width = cw + (framed ? 2 * kBorder : 0), height = ch + client.y + (framed ? kBorder : 0);

  HDC screen = GetDC(nullptr);
  HDC dst = CreateCompatibleDC(screen), src = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldDst = SelectObject(dst, picture), oldSrc = SelectObject(src, store);
  if (framed) {
    RECT all{0, 0, width, height};
    FillRect(dst, &all, GetSysColorBrush(COLOR_3DDKSHADOW));
    if (caption) DrawCaption(dst, root, width);
  }
  BitBlt(dst, client.x, client.y, cw, ch, src, part.left, part.top, SRCCOPY);
  SelectObject(src, oldSrc);
  // GetDIBits needs the bitmap not to be selected into a DC, so both bitmaps are put back before
  // the bits are read.
  SelectObject(dst, oldDst);
  std::vector<BYTE> bits(static_cast<size_t>(width) * height * 4);
  BITMAPINFO bmi{};
  // The negative height asks for top-down rows, so pixel i is row i / width counted from the top.
  // At 32 bits each pixel is four bytes in blue, green, red order, which is why the loop below
  // swaps them into RGB.
  bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // GetDIBits returns the number of scan lines copied; anything short of the full height counts as
  // failure.
  bool ok = GetDIBits(dst, picture, 0, static_cast<UINT>(height), bits.data(), &bmi, DIB_RGB_COLORS) == height;
  DeleteDC(src);
  DeleteDC(dst);
  DeleteObject(picture);
  ReleaseDC(nullptr, screen);
  if (!ok) return false;
  out->width = width;
  out->height = height;
  out->client = client;
  out->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < out->pixels.size(); ++i) out->pixels[i] = RGB(bits[i * 4 + 2], bits[i * 4 + 1], bits[i * 4]);
  return true;
}

}  // namespace

bool Draw(HWND window, Picture* picture) {
  if (!picture) return false;
  try {
    LRESULT drawn = FALSE;
    // result is filled on the window's thread and moved into *picture only when DrawHere returned
    // true, so a failure leaves the caller's picture unchanged.
    Picture result;
    if (!user::RunOnWindowThread(
            window, [&]() -> LRESULT { return DrawHere(window, &result); }, &drawn, 30000) ||
        !drawn)
      return false;
    *picture = std::move(result);
    return true;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
}

std::vector<unsigned char> EncodePng(const Picture& picture) {
  user::Rgba image{picture.width, picture.height, {}};
  image.pixels.reserve(picture.pixels.size() * 4);
  for (COLORREF c : picture.pixels) {
    image.pixels.push_back(GetRValue(c));
    image.pixels.push_back(GetGValue(c));
    image.pixels.push_back(GetBValue(c));
    // Every pixel is made opaque, since a Picture carries no alpha.
    image.pixels.push_back(255);
  }
  std::vector<unsigned char> png;
  // An encoder failure yields an empty vector, which is how callers tell failure apart.
  if (!user::EncodePng(image, &png)) png.clear();
  return png;
}

bool SavePng(const Picture& picture, const std::string& path, std::string* error) {
  std::vector<unsigned char> png = EncodePng(picture);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!png.empty() && out)
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // The stream is checked after the write, so a failed open and a failed write both report that
  // the path cannot be written. When the encoding is empty, that message wins.
  if (png.empty() || !out) {
    if (error) *error = png.empty() ? "cannot encode the picture" : "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace t65::automation
