// Text output, the one drawing call the driver hooks: escapes are taken in,
// black text goes to the resin panel, everything else the engine draws.
#include "render/callbacks.h"
#include "render/device.h"
#include "render/text_capture.h"
#include "render/text_escapes.h"

namespace t65::render {

namespace {

constexpr ULONG kBlack = 0;

BOOL TextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
             BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  PrinterDevice* dev = DeviceOfSurface(pso);
  if (!dev) return FALSE;
  if (!pstro) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LONG consumed = 0;
  if (!ParseTextEscapes(dev, pstro, &consumed)) return FALSE;
  if (consumed > 0) return TRUE;
  if (pboFore && pboFore->iSolidColor == kBlack && ResinTextCaptureOn(dev) &&
      CaptureResinText(dev, pso, pstro, pfo, pco, prclExtra, prclOpaque, pboOpaque))
    return TRUE;
  return EngTextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

}  // namespace

BOOL DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  return Guarded<BOOL>(
      FALSE, [&] { return TextOut(pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix); });
}

}  // namespace t65::render
