// Engine bitmaps, palettes and memory.
#include "platform/gdi/surface.h"

#include <cstdlib>
#include <cstring>

#include "platform/gdi/guard.h"
#include "platform/gdi/live_set.h"

namespace t65::gdi {

namespace {

// Holds every surface made by EngCreateBitmap, so an HSURF is checked before use. It is never
// destroyed, so it outlives static destructors.
LiveSet<Surface>& Live() {
  static auto* live = new LiveSet<Surface>;
  return *live;
}

struct Palette {
  ULONG mode;
};
LiveSet<Palette>& Palettes() {
  static auto* palettes = new LiveSet<Palette>;
  return *palettes;
}

}  // namespace

Surface* FromHandle(HSURF hsurf) {
  auto* s = reinterpret_cast<Surface*>(hsurf);
  return Live().Contains(s) ? s : nullptr;
}

Surface* FromObject(SURFOBJ* pso) {
  Surface* s = FromHandle(pso ? pso->hsurf : nullptr);
  // The SURFOBJ must be the very one embedded in its surface, not another object carrying the same
  // hsurf.
  return s && &s->so == pso ? s : nullptr;
}

ULONG MinimumStride(ULONG iFormat, LONG cx) {
  switch (iFormat) {
    case BMF_1BPP:
      // For example, cx = 10 needs 2 bytes at 1 bpp and 40 at 32 bpp. Other formats give 0, which
      // EngCreateBitmap rejects.
      return static_cast<ULONG>((cx + 7) / 8);
    case BMF_32BPP:
      return static_cast<ULONG>(cx) * 4;
    default:
      return 0;
  }
}

}  // namespace t65::gdi

using namespace t65::gdi;

HSURF EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  return Guarded<HSURF>(nullptr, [&]() -> HSURF {
    ULONG minimum = MinimumStride(iFormat, sizl.cx);
    // Rows are DWORD-aligned unless the caller gives the stride.
    ULONG stride = lWidth > 0 ? static_cast<ULONG>(lWidth) : (minimum + 3) & ~3u;
    if (sizl.cx <= 0 || sizl.cy <= 0 || !minimum || lWidth < 0 || stride < minimum ||
        static_cast<unsigned long long>(stride) * static_cast<ULONG>(sizl.cy) > 0x7FFFFFFFull) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto s = std::make_unique<Surface>();
    size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(sizl.cy);
    // Bits the caller supplies are used in place and stay the caller's; only bits allocated here
    // are owned.
    BYTE* bits = static_cast<BYTE*>(pvBits);
    if (!bits) {
      // Cleared even with BMF_NOZEROINIT: stale memory never reaches a card.
      s->owned.reset(new BYTE[bytes]());
      bits = s->owned.get();
    }
    SURFOBJ& so = s->so;
    so.hsurf = reinterpret_cast<HSURF>(s.get());
    so.sizlBitmap = sizl;
    so.cjBits = static_cast<ULONG>(bytes);
    so.pvBits = bits;
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM));
    if (fl & BMF_TOPDOWN) {
      so.pvScan0 = bits;
      so.lDelta = static_cast<LONG>(stride);
    } else {
      // A bottom-up bitmap starts at its last row and steps back by the stride.
      so.pvScan0 = bits + bytes - stride;
      so.lDelta = -static_cast<LONG>(stride);
    }
    Live().Add(s.get());
    return reinterpret_cast<HSURF>(s.release());
  });
}

BOOL EngDeleteSurface(HSURF hsurf) {
  auto* s = reinterpret_cast<Surface*>(hsurf);
  // Remove fails for an unknown or already deleted handle, so a second delete is refused instead
  // of freeing twice.
  if (!Live().Remove(s)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete s;
  return TRUE;
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    Surface* s = FromHandle(hsurf);
    DHPDEV dhpdev = nullptr;
    if (!s || !DriverDeviceOf(hdev, dhpdev)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    s->so.hdev = hdev;
    s->so.dhpdev = dhpdev;
    // The hooks are what PrinterDC::TextOut checks before handing text to the driver.
    s->hooks = flHooks;
    return TRUE;
  });
}

// Surfaces stay where they are; a lock only hands out the SURFOBJ.
SURFOBJ* EngLockSurface(HSURF hsurf) {
  Surface* s = FromHandle(hsurf);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &s->so;
}

VOID EngUnlockSurface(SURFOBJ*) {}

// Every surface is drawn as PAL_RGB; a palette only has to exist.
HPALETTE EngCreatePalette(ULONG iMode, ULONG, ULONG*, FLONG, FLONG, FLONG) {
  return Guarded<HPALETTE>(nullptr, [&]() -> HPALETTE {
    auto* p = new Palette{iMode};
    Palettes().Add(p);
    return reinterpret_cast<HPALETTE>(p);
  });
}

BOOL EngDeletePalette(HPALETTE hpal) {
  auto* p = reinterpret_cast<Palette*>(hpal);
  if (!Palettes().Remove(p)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete p;
  return TRUE;
}

PVOID EngAllocMem(ULONG Flags, ULONG MemSize, ULONG) {
  // A zero size is raised to 1 byte, so a successful call returns a pointer that EngFreeMem can
  // free.
  void* p = (Flags & FL_ZERO_MEMORY) ? std::calloc(1, MemSize ? MemSize : 1) : std::malloc(MemSize ? MemSize : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

VOID EngFreeMem(PVOID Mem) { std::free(Mem); }
