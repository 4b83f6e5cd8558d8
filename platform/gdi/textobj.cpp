// STROBJ and CLIPOBJ enumeration, and EngTextOut.
#include "platform/gdi/textobj.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/guard.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/surface.h"

namespace t65::gdi {

namespace {

// Glyphs handed out per STROBJ_bEnum call.
constexpr size_t kGlyphBatch = 16;

std::mutex g_lock;
// The DDI object handed out -> the engine object that holds it.
std::map<const void*, void*>& Live() {
  static auto* live = new std::map<const void*, void*>;
  return *live;
}
void Register(const void* object, void* owner) {
  std::lock_guard guard(g_lock);
  Live()[object] = owner;
}
void Unregister(const void* object) {
  std::lock_guard guard(g_lock);
  Live().erase(object);
}
// Null for any pointer that was never registered or whose object is already destroyed. `From`
// therefore rejects a STROBJ or CLIPOBJ this engine does not hold.
void* OwnerOf(const void* object) {
  std::lock_guard guard(g_lock);
  auto it = Live().find(object);
  return it == Live().end() ? nullptr : it->second;
}

}  // namespace

// Each glyph gets a GLYPHDEF pointing at its image and a GLYPHPOS pointing at that GLYPHDEF. Both
// vectors are sized once, before any pointer is taken, so `&defs_[i]` stays valid. Example: start
// (100,50) plus glyph origin (7,-12) gives ptl (107,38).
StrObj::StrObj(TextRun run, POINTL start, std::u16string text, bool glyphIndex, const RECTL& box)
    : run_(std::move(run)), text_(std::move(text)) {
  defs_.resize(run_.glyphs.size());
  pos_.resize(run_.glyphs.size());
  for (size_t i = 0; i < run_.glyphs.size(); ++i) {
    defs_[i].pgb = run_.glyphs[i].image();
    pos_[i].hg = run_.glyphs[i].index;
    pos_[i].pgdf = &defs_[i];
    pos_[i].ptl = {start.x + run_.glyphs[i].origin.x, start.y + run_.glyphs[i].origin.y};
  }
  so_.cGlyphs = static_cast<ULONG>(pos_.size());
  so_.flAccel = SO_HORIZONTAL | (glyphIndex ? SO_GLYPHINDEX_TEXTOUT : 0);
  so_.rclBkGround = box;
  so_.pgp = nullptr;  // drivers enumerate
  so_.pwszOrg = text_.data();
  // The class cannot be copied, so the registered address of `so_` stays fixed until the
  // destructor removes it.
  Register(&so_, this);
}

StrObj::~StrObj() { Unregister(&so_); }

StrObj* StrObj::From(STROBJ* pstro) { return static_cast<StrObj*>(OwnerOf(pstro)); }

BOOL StrObj::Enum(ULONG* pc, PGLYPHPOS* ppgpos) {
  // `cursor_` never passes the glyph count, so the subtraction cannot wrap. Example: 40 glyphs
  // come back as batches of 16, 16 and 8. Once the glyphs are used up, the count is 0 and the
  // pointer is null.
  size_t n = std::min(kGlyphBatch, pos_.size() - cursor_);
  *pc = static_cast<ULONG>(n);
  *ppgpos = n ? pos_.data() + cursor_ : nullptr;
  cursor_ += n;
  // TRUE only while glyphs remain, so the last non-empty batch comes with FALSE.
  return cursor_ < pos_.size();
}

ClipObj::ClipObj(std::vector<RECTL> rects) : rects_(std::move(rects)) {
  if (rects_.empty()) {
    co_.iDComplexity = DC_TRIVIAL;
  } else {
    co_.rclBounds = rects_[0];
    for (const RECTL& r : rects_)
      co_.rclBounds = {std::min(co_.rclBounds.left, r.left), std::min(co_.rclBounds.top, r.top),
                       std::max(co_.rclBounds.right, r.right), std::max(co_.rclBounds.bottom, r.bottom)};
    // With a single rectangle, `rclBounds` equals that rectangle, and `ClipRects`' DC_RECT branch
    // relies on this.
    co_.iDComplexity = rects_.size() == 1 ? DC_RECT : DC_COMPLEX;
    co_.iFComplexity = rects_.size() == 1 ? FC_RECT : FC_COMPLEX;
  }
  co_.iMode = TC_RECTANGLES;
  Register(&co_, this);
}

ClipObj::~ClipObj() { Unregister(&co_); }

ClipObj* ClipObj::From(CLIPOBJ* pco) { return static_cast<ClipObj*>(OwnerOf(pco)); }

ULONG ClipObj::EnumStart(BOOL bAll) {
  cursor_ = 0;
  // Both branches rewind the cursor. 0xFFFFFFFF is returned when the caller did not ask for a
  // count.
  return bAll ? static_cast<ULONG>(rects_.size()) : 0xFFFFFFFF;
}

BOOL ClipObj::Enum(ULONG cj, ULONG* pul) {
  auto* er = reinterpret_cast<ENUMRECTS*>(pul);
  // The space after the `arcl` offset, in whole RECTLs. For example, if `arcl` starts at byte 4,
  // cj = 84 holds 5. A cj smaller than the header gives 0, and the count written is then 0.
  size_t room = cj >= offsetof(ENUMRECTS, arcl) ? (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL) : 0;
  size_t n = std::min(room, rects_.size() - cursor_);
  er->c = static_cast<ULONG>(n);
  if (n) std::memcpy(er->arcl, rects_.data() + cursor_, n * sizeof(RECTL));
  cursor_ += n;
  return cursor_ < rects_.size();
}

bool ClipRects(CLIPOBJ* pco, const SURFOBJ& so, std::vector<RECTL>& rects) {
  RECTL all = Bounds(so);
  rects.clear();
  if (!pco || pco->iDComplexity == DC_TRIVIAL) {
    rects.push_back(all);
  } else if (pco->iDComplexity == DC_RECT) {
    rects.push_back(Intersect(pco->rclBounds, all));
  } else if (ClipObj* c = ClipObj::From(pco); c && pco->iDComplexity == DC_COMPLEX) {
    struct {
      ULONG c;
      RECTL arcl[20];
    } batch;
    // Rewinding first means an earlier partial enumeration by a driver cannot make this one skip
    // rectangles.
    c->EnumStart(FALSE);
    for (BOOL more = TRUE; more;) {
      more = c->Enum(sizeof batch, reinterpret_cast<ULONG*>(&batch));
      for (ULONG i = 0; i < batch.c; ++i) rects.push_back(Intersect(batch.arcl[i], all));
    }
  } else {
    return false;
  }
  // Rectangles lying wholly outside the surface become empty and are dropped. The list may end up
  // empty, and callers then draw nothing.
  std::erase_if(rects, [](const RECTL& r) { return IsEmpty(r); });
  return true;
}

}  // namespace t65::gdi

using namespace t65::gdi;

ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG, ULONG, ULONG) {
  ClipObj* c = ClipObj::From(pco);
  // An unregistered CLIPOBJ gets the same "not counted" answer as bAll = FALSE.
  return c ? c->EnumStart(bAll) : 0xFFFFFFFF;
}

BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul) {
  ClipObj* c = ClipObj::From(pco);
  // A buffer smaller than one ULONG cannot even hold the count.
  if (!c || !pul || cj < sizeof(ULONG)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return c->Enum(cj, pul);
}

VOID STROBJ_vEnumStart(STROBJ* pstro) {
  if (StrObj* s = StrObj::From(pstro)) s->EnumStart();
}

BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos) {
  StrObj* s = StrObj::From(pstro);
  if (!s || !pc || !ppgpos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return s->Enum(pc, ppgpos);
}

BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ*, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL*, MIX mix) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    StrObj* str = StrObj::From(pstro);
    std::vector<RECTL> clip;
    if (!FromObject(pso) || !str || !pboFore || (prclOpaque && !pboOpaque) || !ClipRects(pco, *pso, clip)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Solid brushes only; the foreground mix is copy or merge (OR).
    BYTE fore = static_cast<BYTE>(mix & 0xFF);
    // An iSolidColor of 0xFFFFFFFF marks a brush that is not solid. The low byte of mix is the
    // foreground ROP2.
    if (pboFore->iSolidColor == 0xFFFFFFFF || (prclOpaque && pboOpaque->iSolidColor == 0xFFFFFFFF) ||
        (fore != R2_COPYPEN && fore != R2_MERGEPEN)) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    Mix foreMix = fore == R2_COPYPEN ? Mix::Copy : Mix::Merge;
    // Per clip rectangle, the background is filled first, then glyphs are drawn over it, then the
    // extra rectangles. Glyphs are enumerated again for each rectangle, so a glyph straddling two
    // rectangles is drawn as two clipped halves.
    for (const RECTL& c : clip) {
      if (prclOpaque) FillSolid(*pso, Intersect(*prclOpaque, c), pboOpaque->iSolidColor);
      str->EnumStart();
      ULONG n = 0;
      PGLYPHPOS gp = nullptr;
      for (BOOL more = TRUE; more;) {
        more = str->Enum(&n, &gp);
        for (ULONG i = 0; i < n; ++i) {
          const GLYPHBITS* gb = gp[i].pgdf->pgb;
          // Glyph bitmaps are one bit per pixel with rows padded to whole bytes. Example: cx = 10
          // gives a stride of 2.
          DrawMask(*pso, gp[i].ptl.x + gb->ptlOrigin.x, gp[i].ptl.y + gb->ptlOrigin.y, gb->aj, gb->sizlBitmap.cx,
                   gb->sizlBitmap.cy, (gb->sizlBitmap.cx + 7) / 8, pboFore->iSolidColor, foreMix, c);
        }
      }
      // `prclExtra` is an array ended by a rectangle whose four fields are all zero.
      for (RECTL* r = prclExtra; r && (r->left | r->top | r->right | r->bottom); ++r)
        FillSolid(*pso, Intersect(*r, c), pboFore->iSolidColor, foreMix);
    }
    // Rewinds the STROBJ so anyone enumerating it afterwards starts again at the first glyph.
    str->EnumStart();
    return TRUE;
  });
}
