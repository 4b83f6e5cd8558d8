// Text output: the engine draws it on the device surface.
#include "render/callbacks.h"
#include "render/device.h"

namespace t65::render {

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  return Guarded<BOOL>(FALSE, [&]() -> BOOL {
    if (!DeviceOfSurface(pso)) return FALSE;
    return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  });
}

}  // namespace t65::render
