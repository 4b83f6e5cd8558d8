/*
 * Draws black text into the resin byte of the 32bpp drawing surface. The glyphs are first rendered
 * into a 1-bit mask, and the top byte of each marked pixel is then set. CaptureResinText locks the
 * mask and handles one DrvTextOut call in three steps: it copies the opaque rectangle's solid
 * colour, marks the glyph pixels, and then ORs resin over the underline and strike-out bars. Every
 * step goes through ForEachClipped, which splits the target by the clip object and clamps it to
 * the smaller of the two surfaces. CreateTextMask needs cardArea already settled, and
 * ResinTextCaptureOn decides capture page by page.
 */
#include "render/text_capture.h"

#include <algorithm>

#include "settings/fields.h"
#include "settings/panels.h"

namespace t65::render {

namespace st = t65::settings;

namespace {

// The iSolidColor value the engine uses for a brush that is not a solid colour.
constexpr ULONG kNotSolid = 0xFFFFFFFF;
// Sets only byte 3 of a pixel; when ORed in, the colour bytes below it are kept.
constexpr DWORD kResin = 0xFF000000;
constexpr ULONG kClipBatch = 20;

// Sides with more than three print panels carry a resin panel beside the dyes.
constexpr LONG kColourSidePanels = 3;

// Laid out as a count followed by rectangles, the layout CLIPOBJ_bEnum fills for CT_RECTANGLES;
// its size tells the engine how many rectangles fit.
struct ClipBatch {
  ULONG c;
  RECTL arcl[kClipBatch];
};

// The result can be empty or inverted (left >= right) when the rectangles do not overlap; visit
// drops such parts.
RECTL Intersect(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Calls `fn` with every part of `target` the clip lets through, cut to
// `limit` (the surfaces written). FALSE with ERROR_INVALID_DATA for a clip
// this driver does not know.
template <typename F>
BOOL ForEachClipped(CLIPOBJ* pco, const RECTL& target, const RECTL& limit, F fn) {
  auto visit = [&](const RECTL& r) {
    RECTL part = Intersect(r, limit);
    if (part.left < part.right && part.top < part.bottom) fn(part);
  };
  // A null clip object is treated as no clipping.
  const BYTE complexity = pco ? pco->iDComplexity : DC_TRIVIAL;
  if (complexity == DC_TRIVIAL) {
    visit(target);
  } else if (complexity == DC_RECT) {
    visit(Intersect(target, pco->rclBounds));
  } else if (complexity == DC_COMPLEX) {
    // CD_ANY leaves the rectangle order to the engine; the order does not matter for copies and
    // ORs.
    CLIPOBJ_cEnumStart(pco, FALSE, CT_RECTANGLES, CD_ANY, 0);
    for (BOOL more = TRUE; more;) {
      ClipBatch batch{};
      more = CLIPOBJ_bEnum(pco, sizeof batch, reinterpret_cast<ULONG*>(&batch));
      // The min guards against a count larger than the batch holds.
      for (ULONG i = 0; i < std::min(batch.c, kClipBatch); ++i) visit(Intersect(target, batch.arcl[i]));
    }
  } else {
    // Any other complexity makes the caller fall back to EngTextOut.
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  return TRUE;
}

DWORD* Pixel(SURFOBJ* pso, LONG x, LONG y) {
  // lDelta can be negative for a bottom-up bitmap, so the product is taken signed and at pointer
  // width.
  return reinterpret_cast<DWORD*>(static_cast<BYTE*>(pso->pvScan0) + static_cast<LONG_PTR>(y) * pso->lDelta) + x;
}

bool MaskBit(SURFOBJ* mask, LONG x, LONG y) {
  const BYTE* row = static_cast<BYTE*>(mask->pvScan0) + static_cast<LONG_PTR>(y) * mask->lDelta;
  // Bits run from the most significant end: x = 10 reads byte 1 with mask 0x20.
  return row[x >> 3] & (0x80 >> (x & 7));
}

// Solid fills on the drawing surface: copy or merge (OR) of a value.
BOOL FillClipped(SURFOBJ* pso, CLIPOBJ* pco, const RECTL& target, const RECTL& limit, ULONG value, bool merge) {
  // A patterned brush cannot be written as one value; failing here lets the engine draw the whole
  // call.
  if (value == kNotSolid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return ForEachClipped(pco, target, limit, [&](const RECTL& r) {
    for (LONG y = r.top; y < r.bottom; ++y)
      for (DWORD *p = Pixel(pso, r.left, y), *end = p + (r.right - r.left); p < end; ++p)
        *p = merge ? *p | value : value;
  });
}

BOOL MarkText(SURFOBJ* pso, SURFOBJ* mask, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, const RECTL& limit) {
  RECTL box = pstro->rclBkGround;
  // An empty background box means there is nothing to mark, which still counts as success.
  if (box.left >= box.right || box.top >= box.bottom) return TRUE;
  BRUSHOBJ ink{1, nullptr, 0}, paper{0, nullptr, 0};
  POINTL origin{0, 0};
  // Ink index 1 over paper index 0, copied across the whole box, so each mask bit in the box is
  // set for glyph pixels and cleared for the rest. No clip is applied to the mask; the clip
  // applies only when reading it back.
  if (!EngTextOut(mask, pstro, pfo, nullptr, nullptr, &box, &ink, &paper, &origin, R2_COPYPEN | R2_COPYPEN << 8))
    return FALSE;
  return ForEachClipped(pco, box, limit, [&](const RECTL& r) {
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        if (MaskBit(mask, x, y)) *Pixel(pso, x, y) |= kResin;
  });
}

}  // namespace

bool ResinTextCaptureOn(const PrinterDevice* dev) {
  const auto& p = Priv(dev);
  // More than three print panels on the rendered side means a resin panel is present.
  return st::Get(p, st::DEVICE_ResinText) &&
         st::PanelCount(Dm(dev), p, st::kKindPrint, st::kSideRendered, dev->PageCounter) > kColourSidePanels;
}

void CreateTextMask(PrinterDevice* dev) {
  const auto& p = Priv(dev);
  const LONG front = st::PanelCount(Dm(dev), p, st::kKindPrint, st::kSideFront, 0);
  const LONG back = st::PanelCount(Dm(dev), p, st::kKindPrint, st::kSideBack, 0);
  // The mask is made once per surface and sized for whichever side needs it. Without the setting
  // or a resin-bearing side, no mask is made and capture later fails over to the engine.
  if (dev->textMask || !st::Get(p, st::DEVICE_ResinText) || std::max(front, back) <= kColourSidePanels) return;
  const RECTL& area = dev->cardArea;
  // A row stride of 0 lets the engine choose the stride of the 1-bit rows.
  dev->textMask = EngCreateBitmap({area.right - area.left, area.bottom - area.top}, 0, BMF_1BPP,
                                  BMF_NOZEROINIT | BMF_USERMEM, nullptr);
}

BOOL CaptureResinText(PrinterDevice* dev, SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                      RECTL* prclOpaque, BRUSHOBJ* pboOpaque) {
  // A missing mask fails the call, so the text is drawn by the engine instead.
  SURFOBJ* mask = dev->textMask ? EngLockSurface(dev->textMask) : nullptr;
  if (!mask) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // Never past either surface; coordinates below 0 are raised to 0.
  const RECTL limit{0, 0, std::min(pso->sizlBitmap.cx, mask->sizlBitmap.cx),
                    std::min(pso->sizlBitmap.cy, mask->sizlBitmap.cy)};
  BOOL ok = TRUE;
  // The opaque rectangle is copied first so the marked text and bars stay on top of it. A
  // non-solid opaque brush fails the whole call.
  if (prclOpaque) ok = FillClipped(pso, pco, *prclOpaque, limit, pboOpaque ? pboOpaque->iSolidColor : kNotSolid, false);
  if (ok) ok = MarkText(pso, mask, pstro, pfo, pco, limit);
  // The bar list ends at an all-zero rectangle; ORing the four fields is zero only then. Merging
  // keeps the colour under the bars.
  for (RECTL* bar = prclExtra; ok && bar && (bar->left | bar->top | bar->right | bar->bottom); ++bar)
    ok = FillClipped(pso, pco, *bar, limit, kResin, true);
  // The mask is unlocked on every path once the lock has succeeded.
  EngUnlockSurface(mask);
  return ok;
}

}  // namespace t65::render
