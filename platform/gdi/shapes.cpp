// Rounded rectangles and ellipses: filled with the brush, outlined with the pen.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/guard.h"
#include "platform/gdi/raster.h"

using namespace t65::gdi;

namespace {

// Row spans of a rectangle whose corners are quarter ellipses of cw x ch
// (right and bottom exclusive): for each row the first and last+1 column.
std::vector<std::pair<LONG, LONG>> Spans(const RECTL& r, LONG cw, LONG ch) {
  LONG w = r.right - r.left, h = r.bottom - r.top;
  cw = std::clamp<LONG>(cw, 0, w);
  ch = std::clamp<LONG>(ch, 0, h);
  // a and b are the corner radii. For example, a 4 x 4 ellipse (cw = ch = 4, a = b = 2) gets
  // insets 1, 0, 0, 1 on its four rows. On row 0, dy = 1.5, t = 0.4375, and lround(2 - 2 * 0.661)
  // = 1.
  double a = cw / 2.0, b = ch / 2.0;
  std::vector<std::pair<LONG, LONG>> spans(static_cast<size_t>(h));
  for (LONG y = 0; y < h; ++y) {
    LONG inset = 0;
    double cy = y + 0.5;
    // dy is the row centre's distance into the top or bottom corner band. Rows between the bands
    // are full width.
    double dy = cy < b ? b - cy : cy > h - b ? cy - (h - b) : 0;
    if (dy > 0 && b > 0) {
      double t = 1 - (dy * dy) / (b * b);
      inset = static_cast<LONG>(std::lround(a - a * std::sqrt(std::max(0.0, t))));
    }
    spans[static_cast<size_t>(y)] = {r.left + inset, r.right - inset};
  }
  return spans;
}

BOOL Shape(HDC hdc, int left, int top, int right, int bottom, int cw, int ch) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    DC* dc = DCFrom(hdc);
    POINT o{};
    SURFOBJ* so = dc ? dc->Canvas(&o) : nullptr;
    if (!so) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Corners given in either order are sorted. The canvas origin moves them to surface
    // coordinates.
    RECTL r{std::min(left, right) + o.x, std::min(top, bottom) + o.y, std::max(left, right) + o.x,
            std::max(top, bottom) + o.y};
    if (IsEmpty(r)) return TRUE;
    const GdiObject* brush = dc->Selected(ObjectType::Brush);
    const GdiObject* pen = dc->Selected(ObjectType::Pen);
    auto outer = Spans(r, cw, ch);
    LONG pw = pen->null ? 0 : pen->width;
    // The pen band is pw wide inside the outline. The inner area gets corners shrunk by 2 * pw so
    // that the band keeps its width around the curve.
    RECTL in{r.left + pw, r.top + pw, r.right - pw, r.bottom - pw};
    auto inner = IsEmpty(in) ? std::vector<std::pair<LONG, LONG>>{} : Spans(in, cw - 2 * pw, ch - 2 * pw);
    for (LONG y = r.top; y < r.bottom; ++y) {
      auto [l, rr] = outer[static_cast<size_t>(y - r.top)];
      bool hasInner = y >= in.top && y < in.bottom && !inner.empty();
      auto [il, ir] = hasInner ? inner[static_cast<size_t>(y - in.top)] : std::pair<LONG, LONG>{l, l};
      // The brush fills only the inner span. The pen fills what lies between the outer and inner
      // spans, or the whole row where there is no inner span.
      if (!brush->null && hasInner) FillSolid(*so, {il, y, ir, y + 1}, DeviceColor(brush->color));
      if (pw) {
        if (!hasInner) {
          FillSolid(*so, {l, y, rr, y + 1}, DeviceColor(pen->color));
        } else {
          FillSolid(*so, {l, y, il, y + 1}, DeviceColor(pen->color));
          FillSolid(*so, {ir, y, rr, y + 1}, DeviceColor(pen->color));
        }
      } else if (!brush->null && !hasInner) {
        FillSolid(*so, {l, y, rr, y + 1}, DeviceColor(brush->color));
      }
    }
    return TRUE;
  });
}

}  // namespace

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  return Shape(hdc, left, top, right, bottom, width, height);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  // Corner sizes equal to the full width and height make the quarter ellipses meet, so the shape
  // is an ellipse.
  return Shape(hdc, left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}
