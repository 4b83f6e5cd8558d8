/*
 * Decides whether and when the overlay of each card side is sent, and sends it. Step kinds are
 * even for the front and odd for the back, exchanged for back-side-only jobs. Lamination settings,
 * a split ribbon and the ribbon's panels decide whether a step writes anything. WriteOverlayStep
 * writes a one-byte full-overlay block or a panel block from an overlay stream built once and
 * reused. WriteLaminationOverlayStep places the extra overlay steps and flips around lamination.
 */
#include "render/overlay.h"

#include "render/card_writer.h"
#include "render/job_output.h"
#include "render/overlay_panel.h"
#include "render/work_buffers.h"
#include "settings/fields.h"
#include "settings/panels.h"

namespace t65::render {

namespace st = t65::settings;

namespace {

constexpr BYTE kFullOverlayByte = 0x82;
constexpr int kOverlayPanel = 4;  // panel index of the overlay in the heat rule

bool Bit(DWORD word, int bit) { return (word >> bit) & 1; }
int Other(int side) { return side == kFront ? kBack : kFront; }

// The side a call is about: the front for even kinds, the back for odd ones,
// exchanged when only the back is printed.
int SideOf(const PrinterDevice* dev, int kind) {
  // With back-side-only printing, odd kinds refer to the front and even kinds to the back.
  const int side = (kind & 1) ? kBack : kFront;
  return BacksideOnly(dev) ? Other(side) : side;
}

bool OverlayWanted(const PrinterDevice* dev, int side) {
  return st::Get(Priv(dev), side == kBack ? st::DEVICE_OverlayBack : st::DEVICE_OverlayFront);
}
bool FullOverlay(const PrinterDevice* dev, int side) {
  return st::Get(Priv(dev), side == kBack ? st::OVERLAY_Back_FullOverlay : st::OVERLAY_Front_FullOverlay);
}
bool RibbonHasOverlay(const PrinterDevice* dev) {
  return st::PanelCount(Dm(dev), Priv(dev), st::kKindOverlay, st::kSideBoth, 0) > 0;
}
// Printed with back-side-only, the back uses the front's panels.
bool SideHasOverlayPanel(const PrinterDevice* dev, int side) {
  const int panels = side == kBack && !BacksideOnly(dev) ? st::kSideBack : st::kSideFront;
  return st::PanelCount(Dm(dev), Priv(dev), st::kKindOverlay, panels, 0) > 0;
}
bool TypeTwo(const PrinterDevice* dev) { return Priv(dev).LAMINATION_Type == 2; }

bool Laminated(const PrinterDevice* dev, int side) {
  const LONG laminate = Priv(dev).LAMINATION_Side;
  // The front is laminated for settings 1 or 3 unless only the back prints; the back for 2 or 3
  // when the back prints at all.
  if (side == kFront) return (laminate == 1 || laminate == 3) && !BacksideOnly(dev);
  return (laminate == 2 || laminate == 3) && (BacksideOnly(dev) || IsTwoSidedJob(dev));
}

// The laminate takes the overlay's place.
bool Covered(const PrinterDevice* dev, int side) {
  const LONG type = Priv(dev).LAMINATION_Type;
  // Only lamination types 0, 3, 4 and 5 cover the overlay, and never when a full overlay is asked
  // for.
  return Laminated(dev, side) && (type == 0 || type == 3 || type == 4 || type == 5) && !FullOverlay(dev, side);
}

bool ReplacesOverlay(const PrinterDevice* dev, int side) {
  if (!Laminated(dev, side)) return false;
  const LONG type = Priv(dev).LAMINATION_Type;
  // Types 1 and 2 replace the overlay whenever the ribbon has one; other types only when the side
  // asks for an overlay that is not covered and has a panel.
  if ((type == 1 || type == 2) && RibbonHasOverlay(dev)) return true;
  return (OverlayWanted(dev, side) || FullOverlay(dev, side)) && !Covered(dev, side) && SideHasOverlayPanel(dev, side);
}

// A split ribbon prints the front's overlay after the back's panels.
bool SplitOverlay(const PrinterDevice* dev) {
  const auto& p = Priv(dev);
  const bool front = st::Get(p, st::DEVICE_OverlayFront) || st::Get(p, st::OVERLAY_Front_FullOverlay);
  const bool back = st::Get(p, st::DEVICE_OverlayBack) || st::Get(p, st::OVERLAY_Back_FullOverlay);
  // This needs ribbon 0 or 1 with the split setting, a two-sided job, and an overlay asked for on
  // the front alone.
  return (p.DEVICE_Ribbon == 0 || p.DEVICE_Ribbon == 1) && st::Get(p, st::DEVICE_SplitRibbon) && IsTwoSidedJob(dev) &&
         front && !back;
}

// The overlay of the side printed first goes right after it.
bool FirstSideOverlayEarly(const PrinterDevice* dev) {
  const int first = SideOf(dev, 0);
  return IsTwoSidedJob(dev) && !SplitOverlay(dev) && Laminated(dev, first) && ReplacesOverlay(dev, first) &&
         TypeTwo(dev);
}

BOOL WriteFlip(PrinterDevice* dev) {
  // The flip is sent only when bit 0 of the capability mask is set; otherwise it is skipped and
  // still counts as success.
  return Bit(Priv(dev).DEVICE_CapabilityMask, 0) ? WriteCommandBlock(dev, 'F') : TRUE;
}

// The overlay stream of the front or the back slot; built once per card
// side and reused for further copies.
ChunkedStream* OverlayStream(PrinterDevice* dev, int slot, int side) {
  const auto& dm = Dm(dev);
  const auto& p = Priv(dev);
  const DWORD printAndExtra = st::kKindPrint | st::kKindExtra;
  // The front slot's stream follows the front's print and extra panels; the back slot's follows
  // every front panel and then the back's print and extra panels.
  LONG index = st::PanelCount(dm, p, printAndExtra, st::kSideFront, 0);
  if (slot == kBack)
    index =
        st::PanelCount(dm, p, st::kKindAll, st::kSideFront, 0) + st::PanelCount(dm, p, printAndExtra, st::kSideBack, 0);
  ChunkedStream* stream = PanelStream(dev, index);
  // An empty stream is built now, and later copies reuse its bytes; a failed build yields null,
  // which WriteOverlayStep turns into FALSE.
  if (stream && ChunkedStreamLength(stream) == 0 && !BuildOverlayPanel(dev, side, stream)) return nullptr;
  return stream;
}

}  // namespace

BOOL WriteOverlayStep(PrinterDevice* dev, int kind) {
  const int side = SideOf(dev, kind);
  // Nothing is written unless the side wants an overlay or a full overlay, or lamination replaces
  // it.
  if (!OverlayWanted(dev, side) && !FullOverlay(dev, side) && !ReplacesOverlay(dev, side)) return TRUE;
  if (!RibbonHasOverlay(dev)) return TRUE;
  // Kinds 0 and 1 write nothing for type-2 lamination or a split ribbon; those overlays come from
  // WriteLaminationOverlayStep as kinds 2 and 3.
  if (kind < 2 && ((Laminated(dev, side) && TypeTwo(dev)) || SplitOverlay(dev))) return TRUE;
  if (Covered(dev, side) || DisablePrint(dev)) return TRUE;
  const auto& p = Priv(dev);
  // With bit 19 of the capability mask, a full overlay is a single-byte block instead of panel
  // data.
  if (FullOverlay(dev, side) && Bit(p.DEVICE_CapabilityMask, 19)) {
    const BYTE full = kFullOverlayByte;
    return WriteBlock(dev, &full, 1);
  }
  ChunkedStream* stream = OverlayStream(dev, (kind & 1) ? kBack : kFront, side);
  if (!stream) return FALSE;
  const int heatSide = side == kBack ? st::kSideBack : st::kSideFront;
  // The horizontal calibration is negated and scaled by four for the block offset: a calibration
  // of 3 gives -12.
  return WritePanelBlock(dev, '4', st::PanelHeat(Dm(dev), p, heatSide, kOverlayPanel), 0 - p.CALIBRATE_Horizontal * 4,
                         0, stream);
}

BOOL WriteLaminationOverlayStep(PrinterDevice* dev, int k) {
  const int d = SideOf(dev, k);
  switch (k) {
    case 0:
      // Step 0 sends the first side's overlay right away when FirstSideOverlayEarly holds.
      return FirstSideOverlayEarly(dev) ? WriteOverlayStep(dev, 2) : TRUE;
    case 2:
      return Laminated(dev, d) && TypeTwo(dev) ? WriteOverlayStep(dev, 2) : TRUE;
    case 3: {
      const int o = Other(d);
      // Step 3 first sends this side's own type-2 lamination overlay.
      if (Laminated(dev, d) && TypeTwo(dev) && !WriteOverlayStep(dev, 3)) return FALSE;
      // When the other side's overlay went early or that side is not laminated, only a split
      // ribbon adds a flip and the deferred kind-2 overlay.
      if (FirstSideOverlayEarly(dev) || !Laminated(dev, o))
        return SplitOverlay(dev) ? WriteFlip(dev) && WriteOverlayStep(dev, 2) : TRUE;
      if (!WriteFlip(dev)) return FALSE;
      // A laminated other side always gets the flip. Its overlay follows for type 2, or, with a
      // split ribbon, when lamination replaces the overlay.
      if (SplitOverlay(dev) && ReplacesOverlay(dev, o) && !TypeTwo(dev) && !WriteOverlayStep(dev, 2)) return FALSE;
      return TypeTwo(dev) ? WriteOverlayStep(dev, 2) : TRUE;
    }
    default:
      return TRUE;
  }
}

}  // namespace t65::render
