// The plan of the side being rendered: side, print panels, separation method.
#include "render/side_plan.h"

#include "render/halftone.h"
#include "settings/fields.h"
#include "settings/panels.h"

namespace t65::render {

namespace st = t65::settings;

namespace {

// What the ribbon does with the side being rendered; false for a ribbon the
// renderer cannot print.
bool ChooseMethod(const PrinterDevice* dev, SeparationMethod* method) {
  const LONG ribbon = Priv(dev).DEVICE_Ribbon;
  const bool split = st::Get(Priv(dev), st::DEVICE_SplitRibbon);
  switch (ribbon) {
    case 0:
    case 1:
      // A split ribbon puts the dyes on the front and the resin on the back;
      // the pages of a one-sided job are all fronts.
      *method = !split            ? SeparationMethod::Colour
                : IsBackPage(dev) ? SeparationMethod::Resin
                                  : SeparationMethod::DyeOnly;
      return true;
    case 2:
      *method = split && IsBackPage(dev) ? SeparationMethod::Resin : SeparationMethod::Colour;
      return true;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
      *method = SeparationMethod::Resin;
      return true;
    case 8:
      *method = SeparationMethod::DyeBlack;
      return true;
    default:
      return false;
  }
}

}  // namespace

void PlanSide(PrinterDevice* dev) {
  const auto& dm = Dm(dev);
  const auto& p = Priv(dev);
  SidePlan& plan = dev->plan;
  plan = {};
  plan.side = IsBackPage(dev) ? kBack : kFront;
  const int side = plan.side == kBack ? st::kSideBack : st::kSideFront;
  plan.printable = ChooseMethod(dev, &plan.method);
  plan.panels = st::PanelCount(dm, p, st::kKindPrint, side, 0);
  plan.firstStream = plan.side == kBack ? st::PanelCount(dm, p, st::kKindAll, st::kSideFront, 0) : 0;
  plan.dyeRibbon = st::PanelCount(dm, p, st::kKindDye, st::kSideBoth, 0) > 0;
  plan.colourRibbon = st::ColourSide(dm, p, st::kSideBoth);
  plan.resinOnly = !plan.colourRibbon && st::PanelCount(dm, p, st::kKindResin, st::kSideBoth, 0) > 0;
  for (int panel = 0; panel < kMaxPanels; ++panel)
    plan.offsetPanel[panel] = plan.resinOnly || st::IsHalfLengthPanel(p, side, panel);
  plan.colourHalftone =
      ColourHalftoneFor({st::Get(p, st::DEVICE_ResinBlackPixels), st::Get(p, st::DEVICE_RemoveDyeUnderBlack)});
}

}  // namespace t65::render
