#include "tools/t65/record_print.h"

#include <cstring>
#include <iomanip>
#include <sstream>
#include <type_traits>

#include "settings/fields.h"
#include "settings/panels.h"
#include "settings/record.h"
#include "t65/platform.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

using namespace t65::settings;

struct Bit {
  DWORD mask;
  const char* meaning;
};

std::string Hex(DWORD v, int width = 8) {
  std::ostringstream s;
  s << "0x" << std::uppercase << std::hex << std::setw(width) << std::setfill('0') << v;
  return s.str();
}

template <size_t N>
std::string Text(const WCHAR (&s)[N]) {
  size_t n = 0;
  while (n < N && s[n]) ++n;
  return "\"" + ToUtf8(std::u16string_view(s, n)) + "\"";
}

template <class T, size_t N>
std::string List(const T (&values)[N]) {
  std::string out;
  for (size_t i = 0; i < N; ++i) out += (i ? ", " : "") + std::to_string(values[i]);
  return out;
}

const char* Choice(LONG value, std::initializer_list<const char*> names, LONG first = 0) {
  LONG i = value - first;
  if (i < 0 || i >= static_cast<LONG>(names.size())) return "(not a listed value)";
  return names.begin()[i];
}

class Listing {
 public:
  explicit Listing(std::ostream& out) : out_(out) {}
  void Section(const char* title) { out_ << "\n" << title << "\n"; }
  void Field(const std::string& name, const std::string& value, const std::string& meaning = {}) {
    out_ << "  " << std::left << std::setw(34) << name << value;
    if (!meaning.empty()) out_ << "  (" << meaning << ")";
    out_ << "\n";
  }
  template <class T>
    requires std::is_arithmetic_v<T>
  void Field(const std::string& name, T value, const std::string& meaning = {}) {
    Field(name, std::to_string(value), meaning);
  }
  // A flag word: every listed bit with its state, then any other set bit.
  void Bits(const std::string& name, DWORD word, std::initializer_list<Bit> bits) {
    Field(name, Hex(word));
    DWORD listed = 0;
    for (const Bit& b : bits) {
      listed |= b.mask;
      if ((b.mask & (b.mask - 1)) == 0)
        out_ << "      [" << ((word & b.mask) ? 'x' : ' ') << "] " << std::left << std::setw(12) << BitNames(b.mask)
             << b.meaning << "\n";
      else  // a field of several bits: its value
        out_ << "      " << std::left << std::setw(16) << BitNames(b.mask) << b.meaning << ": " << Hex(word & b.mask)
             << "\n";
    }
    for (int i = 0; i < 32; ++i)
      if ((word & ~listed) & (1u << i)) out_ << "      [x] " << std::setw(12) << BitNames(1u << i) << "(carried unchanged)\n";
  }

 private:
  // "bit 4", or "bits 14..19" for a field.
  static std::string BitNames(DWORD mask) {
    int first = -1, last = -1;
    for (int i = 0; i < 32; ++i)
      if (mask & (1u << i)) {
        if (first < 0) first = i;
        last = i;
      }
    return first == last ? "bit " + std::to_string(first) : "bits " + std::to_string(first) + ".." + std::to_string(last);
  }
  std::ostream& out_;
};

std::string RibbonName(LONG ribbon) {
  static const char* const kNames[] = {
      "YMCKO - Full Color/Resin Black/Overlay", "YMCKO - Full Color - Half Panel",
      "YMCKOK - Full Color/2 Resin Black/Overlay", "K - Standard Resin", "K - Premium Resin", "Colored Resin",
      "Metallic Resin", "KO - Premium Resin/Overlay", "BO - Dye-Sub Black/Overlay"};
  if (ribbon >= 0 && ribbon <= 8) return kNames[ribbon];
  if (auto code = PrinterRibbonCode(ribbon)) return "installed ribbon, printer code " + std::to_string(*code);
  return ribbon == -3 || ribbon == -7 ? "internal" : "unknown ribbon";
}

std::string TrackWord(DWORD w) {
  auto pick = [&](DWORD group, int shift, std::initializer_list<const char*> names) -> std::string {
    DWORD bits = (w & group) >> shift;
    int i = 0;
    for (const char* n : names) {
      if (bits == (1u << i)) return n;
      ++i;
    }
    return "?";
  };
  std::string s = Hex(w) + "  density " + pick(0xF, 0, {"75 bpi", "128 bpi", "210 bpi", "custom"}) + ", LRC " +
                  pick(0x700, 8, {"none", "even", "odd"}) + ", " + pick(0x70000, 16, {"5", "7", "8"}) +
                  "-bit characters, parity " + pick(0x700000, 20, {"none", "even", "odd"}) + ", offset " +
                  pick(0x7000000, 24, {"NUL", "SPACE", "ZERO"});
  if (!IsValidTrackWord(w)) s += "  [not a valid track word]";
  return s;
}

std::string OverlayArea(DWORD v) {
  switch (v) {
    case kOverlayFullCard:
      return "Full Card";
    case kOverlayDefinedAreas:
      return "Defined Area(s)";
    case kOverlayUndefinedAreas:
      return "Undefined Area(s)";
    case kOverlayOmitSmartChip:
      return "Omit Smart Chip Area";
    case kOverlayOmitMagStripe:
      return "Omit Mag Stripe Area";
    case kOverlayOmitSignature:
      return "Omit Signature Area";
    default:
      return "none";
  }
}

std::string AreaUse(DWORD v) {
  if (v == kAreaForPrintAndOverlay) return "For Print and Overlay";
  if (v == kAreaForOverlayOnly) return "For Overlay Only";
  if (v == kAreaForPrintOnly) return "For Print Only (No Overlay)";
  return "none";
}

std::string KPanelUse(DWORD v) {
  if (v == kKPanelFullCard) return "full card";
  if (v == kKPanelDefinedAreas) return "defined areas";
  if (v == kKPanelUndefinedAreas) return "undefined areas";
  return v ? "(several set)" : "not set";
}

void PrintAreas(Listing& l, const char* name, const AreaRect (&areas)[5]) {
  for (int i = 0; i < 5; ++i) {
    const AreaRect& a = areas[i];
    std::string v = a.left || a.top || a.right || a.bottom
                        ? std::to_string(a.left) + ", " + std::to_string(a.top) + ", " + std::to_string(a.right) +
                              ", " + std::to_string(a.bottom)
                        : "unused";
    l.Field(std::string(name) + "[" + std::to_string(i + 1) + "]", v);
  }
}

std::string Level(SHORT stored, LONG resolved) {
  return stored == kRibbonDefault ? "255 (ribbon default: " + std::to_string(resolved) + ")" : std::to_string(stored);
}

void PrintPublic(Listing& l, const DEVMODEW& dm) {
  l.Section("Public fields (DEVMODEW)");
  l.Field("dmDeviceName", Text(dm.dmDeviceName));
  l.Field("dmSpecVersion", Hex(dm.dmSpecVersion, 4));
  l.Field("dmDriverVersion", Hex(dm.dmDriverVersion, 4));
  l.Field("dmSize", dm.dmSize);
  l.Field("dmDriverExtra", dm.dmDriverExtra);
  l.Bits("dmFields", dm.dmFields,
         {{DM_ORIENTATION, "DM_ORIENTATION"}, {DM_PAPERSIZE, "DM_PAPERSIZE"}, {DM_PAPERLENGTH, "DM_PAPERLENGTH"},
          {DM_PAPERWIDTH, "DM_PAPERWIDTH"}, {DM_SCALE, "DM_SCALE"}, {DM_COPIES, "DM_COPIES"},
          {DM_DEFAULTSOURCE, "DM_DEFAULTSOURCE"}, {DM_PRINTQUALITY, "DM_PRINTQUALITY"}, {DM_COLOR, "DM_COLOR"},
          {DM_DUPLEX, "DM_DUPLEX"}, {DM_YRESOLUTION, "DM_YRESOLUTION"}, {DM_TTOPTION, "DM_TTOPTION"},
          {DM_COLLATE, "DM_COLLATE"}, {DM_FORMNAME, "DM_FORMNAME"}, {DM_ICMMETHOD, "DM_ICMMETHOD"},
          {DM_ICMINTENT, "DM_ICMINTENT"}, {DM_DITHERTYPE, "DM_DITHERTYPE"}});
  l.Field("dmOrientation", dm.dmOrientation, Choice(dm.dmOrientation, {"portrait", "landscape"}, 1));
  l.Field("dmPaperSize", dm.dmPaperSize,
          dm.dmPaperSize > 256   ? "driver form " + std::to_string(dm.dmPaperSize - 257)
          : dm.dmPaperSize > 0 ? "spooler form " + std::to_string(dm.dmPaperSize - 1)
                                 : "none");
  l.Field("dmPaperLength", dm.dmPaperLength, "tenths of a millimetre");
  l.Field("dmPaperWidth", dm.dmPaperWidth, "tenths of a millimetre");
  l.Field("dmScale", dm.dmScale, "percent");
  l.Field("dmCopies", dm.dmCopies);
  l.Field("dmDefaultSource", dm.dmDefaultSource, dm.dmDefaultSource == 256 ? "Card Hopper" : "not a bin");
  l.Field("dmPrintQuality", dm.dmPrintQuality, "dpi");
  l.Field("dmColor", dm.dmColor, Choice(dm.dmColor, {"monochrome", "colour"}, 1));
  l.Field("dmDuplex", dm.dmDuplex, Choice(dm.dmDuplex, {"one side", "both sides", "both sides"}, 1));
  l.Field("dmYResolution", dm.dmYResolution, "dpi");
  l.Field("dmTTOption", dm.dmTTOption);
  l.Field("dmCollate", dm.dmCollate);
  l.Field("dmFormName", Text(dm.dmFormName));
  l.Field("dmICMMethod", dm.dmICMMethod, Choice(dm.dmICMMethod, {"none", "system colour management"}, 1));
  l.Field("dmICMIntent", dm.dmICMIntent);
}

void PrintCard(Listing& l, const PrivateDevmode& p) {
  l.Section("CARD");
  l.Field("CARD.Size", p.CARD_Size, Choice(p.CARD_Size, {"CR-80", "CR-79"}));
  const CardForm& f = p.CARD_Form;
  l.Field("CARD.Form.Flags", f.Flags, f.Flags == FORM_PRINTER ? "printer form" : "");
  l.Field("CARD.Form.NameRef", f.NameRef);
  l.Field("CARD.Form.Name", Text(f.Name));
  l.Field("CARD.Form.Index", f.Index);
  l.Field("CARD.Form.Size", std::to_string(f.Size.cx) + " x " + std::to_string(f.Size.cy), "thousandths of a mm");
  auto area = [](const FormArea& a) {
    return std::to_string(a.left) + ", " + std::to_string(a.top) + ", " + std::to_string(a.right) + ", " +
           std::to_string(a.bottom);
  };
  l.Field("CARD.Form.ImageableArea", area(f.ImageableArea));
  l.Field("CARD.Form.Requested size",
          std::to_string(f.RequestedSize.cx) + " x " + std::to_string(f.RequestedSize.cy));
  l.Field("CARD.Form.Requested area", area(f.RequestedArea));
  l.Field("CARD.CustomWidth", p.CARD_CustomWidth, "thousandths of a mm");
  l.Field("CARD.CustomLength", p.CARD_CustomLength, "thousandths of a mm");
  l.Field("CARD.TypeTuning", List(p.CARD_TypeTuning));
  l.Field("CARD.Thickness", p.CARD_Thickness, "Thickness #" + std::to_string(p.CARD_Thickness));
  l.Field("CARD.Type", p.CARD_Type);
  l.Field("CARD.CustomTypeName1", Text(p.CARD_CustomTypeName1));
  l.Field("CARD.CustomTypeName2", Text(p.CARD_CustomTypeName2));
  l.Field("CARD.Surface", p.CARD_Surface, Choice(p.CARD_Surface, {"Glossy", "Matte"}));
}

void PrintDevice(Listing& l, const DEVMODEW& dm, const PrivateDevmode& p) {
  l.Section("DEVICE");
  l.Field("DEVICE.Ribbon", p.DEVICE_Ribbon, RibbonName(p.DEVICE_Ribbon));
  l.Field("DEVICE.Resolution", p.DEVICE_Resolution, "Normal");
  l.Field("DEVICE.ColorMatch", p.DEVICE_ColorMatch,
          Choice(p.DEVICE_ColorMatch, {"None", "Algebraic", "Monitor", "System Color Management"}));
  l.Field("DEVICE.Dither", p.DEVICE_Dither, Choice(p.DEVICE_Dither, {"Optimized for Graphics", "Optimized for Photos"}));
  l.Field("DEVICE.Film", p.DEVICE_Film, p.DEVICE_Film == 0 ? "Clear" : "");
  l.Field("DEVICE.ExtraOption1", p.DEVICE_ExtraOption1);
  l.Field("DEVICE.ExtraOption2", p.DEVICE_ExtraOption2);
  l.Field("DEVICE.ExtraOption3", p.DEVICE_ExtraOption3);
  l.Field("DEVICE.ExtraOption4", p.DEVICE_ExtraOption4);
  l.Bits("DEVICE.FeatureMask", p.DEVICE_FeatureMask,
         {{1u << 9, "dot-order mirroring available"}, {1u << 15, "magnetic encoding available"}});
  l.Bits("DEVICE.CapabilityMask", p.DEVICE_CapabilityMask,
         {{1u << 0, "two-sided printing"}, {1u << 4, "shift-left option"}, {1u << 5, "extra 'Q' magnetic command"},
          {1u << 12, "application pass-through"}, {1u << 13, "alternate form sizes (with bit 14)"},
          {1u << 14, "alternate form sizes (with bit 13)"}, {1u << 17, "second magnetic option command"},
          {1u << 31, "custom card sizes"}});
  l.Bits("DEVICE.OptionFlags", p.DEVICE_OptionFlags,
         {{1u << 4, "solid black text printed with resin (K)"}, {1u << 5, "kept by the user interface"},
          {1u << 6, "near-black pixels printed with resin"}, {1u << 7, "dye removed under those pixels"},
          {1u << 8, "RotateFront: front image turned 180 degrees"}, {1u << 9, "mirror the dot order"},
          {1u << 10, "overlay panel on the front"}, {1u << 29, "overlay panel on the back"},
          {1u << 30, "RotateBack: back image turned 180 degrees"}});
  l.Bits("DEVICE.PrintFlags", p.DEVICE_PrintFlags,
         {{1u << 1, "BacksideOnly"}, {1u << 2, "SplitRibbon"}, {1u << 4, "magnetic ShiftLeft"},
          {1u << 5, "extra 'Q' magnetic command"}, {1u << 6, "DisablePrint (encode only)"},
          {1u << 7, "low-coercivity stripe"}, {1u << 12, "application pass-through data"},
          {1u << 14, "alternate form sizes"}, {1u << 16, "BufferSingleCard"},
          {1u << 17, "second magnetic option command"}, {1u << 19, "front overlay covered completely"},
          {1u << 20, "back overlay covered completely"}, {1u << 29, "kept by the user interface"}});
  l.Bits("DEVICE.JobFlags", p.DEVICE_JobFlags,
         {{1u << 0, "units: millimetres (clear: inches)"}, {kKPanelFullCard, "front K panel: full card"},
          {kKPanelDefinedAreas, "front K panel: defined areas"}, {kKPanelUndefinedAreas, "front K panel: undefined areas"},
          {kKPanelFullCard << 3, "back K panel: full card"}, {kKPanelDefinedAreas << 3, "back K panel: defined areas"},
          {kKPanelUndefinedAreas << 3, "back K panel: undefined areas"}, {1u << 8, "front: Print K Only"},
          {1u << 9, "back: Print K Only"}, {1u << 10, "magnetic eject: manual"},
          {0x3Fu << 14, "front overlay print area"}, {1u << 20, "front area used for print"},
          {1u << 21, "front area used for overlay"}, {0x3Fu << 22, "back overlay print area"},
          {1u << 28, "back area used for print"}, {1u << 29, "back area used for overlay"},
          {1u << 31, "LinkCardToJob"}});
  l.Field("  front overlay print area", OverlayArea(Field(p, OVERLAY_Front_PrintArea)));
  l.Field("  front area use", AreaUse(Field(p, OVERLAY_Front_PrintAreaType)));
  l.Field("  back overlay print area", OverlayArea(Field(p, OVERLAY_Back_PrintArea) >> 8));
  l.Field("  back area use", AreaUse(Field(p, OVERLAY_Back_PrintAreaType) >> 8));
  l.Field("  front K panel", KPanelUse(Field(p, KPANEL_Front_AllBlack)));
  l.Field("  back K panel", KPanelUse(Field(p, KPANEL_Back_AllBlack) >> 3));
  l.Bits("DEVICE.ExtFlags", p.DEVICE_ExtFlags,
         {{1u << 0, "device option check box absent"}, {1u << 3, "BackOnFront"},
          {1u << 5, "front visual security: first type"}, {1u << 4, "front visual security: second type"},
          {1u << 6, "visual security position 1"}, {1u << 7, "visual security position 2"},
          {1u << 8, "visual security position 3"}, {1u << 9, "visual security position 4"},
          {1u << 10, "MLE support"}, {1u << 12, "third coercivity choice"}, {1u << 13, "NoCardEject"},
          {1u << 14, "EjectFrontSideUp"}, {1u << 15, "ribbon follows the installed ribbon"}});
  l.Bits("DEVICE.StateFlags", p.DEVICE_StateFlags,
         {{1u << 1, "other printer command dialect"}, {1u << 11, "no common option tree"},
          {1u << 12, "driver's own pages"}});
  l.Bits("DEVICE.InternalFlags", p.DEVICE_InternalFlags,
         {{1u << 3, "back image on the front allowed"}, {1u << 11, "four-byte flip command"}});
  l.Field("  two-sided job", IsTwoSided(dm, p) ? "yes" : "no");
  l.Field("  panels front / back", std::to_string(PanelCount(dm, p, kKindAll, kSideFront, 0)) + " / " +
                                       std::to_string(PanelCount(dm, p, kKindAll, kSideBack, 0)));
}

void PrintImage(Listing& l, const PrivateDevmode& p) {
  l.Section("IMAGE");
  l.Field("IMAGE.IntensityYMC", p.IMAGE_IntensityYMC);
  l.Field("IMAGE.ToneTable", List(p.IMAGE_ToneTable), "511 = built-in value");
  l.Field("IMAGE.Contrast", Level(p.IMAGE_Contrast, ResolvedContrast(p)));
  l.Field("IMAGE.Gamma", Level(p.IMAGE_Gamma, ResolvedGamma(p)));
  l.Field("IMAGE.YellowBalance", Level(p.IMAGE_YellowBalance, ResolvedYellowBalance(p)));
  l.Field("IMAGE.MagentaBalance", Level(p.IMAGE_MagentaBalance, ResolvedMagentaBalance(p)));
  l.Field("IMAGE.CyanBalance", Level(p.IMAGE_CyanBalance, ResolvedCyanBalance(p)));
  l.Field("IMAGE.SpareLevel", p.IMAGE_SpareLevel);
  LONG front[8];
  for (int i = 0; i < 8; ++i) front[i] = KPanelHeatFront(p, i);
  auto heatClass = HeatClass(p.DEVICE_Ribbon);
  std::string current = heatClass ? "heat class " + std::to_string(*heatClass) : "ribbon has no heat class";
  l.Field("IMAGE.KPanelHeatFront", List(front), current + ": " + std::to_string(CurrentKPanelHeat(p, kSideFront)));
  l.Field("IMAGE.KPanelHeatBack", List(p.IMAGE_KPanelHeatBack),
          current + ": " + std::to_string(CurrentKPanelHeat(p, kSideBack)));
  l.Field("IMAGE.OverlayHeat", p.IMAGE_OverlayHeat);
  l.Field("IMAGE.ExtraLevel", p.IMAGE_ExtraLevel);
  const COLORADJUSTMENT& c = p.IMAGE_ColorAdjustment;
  std::ostringstream ca;
  ca << "size " << c.caSize << ", flags " << c.caFlags << ", illuminant " << c.caIlluminantIndex << ", gamma "
     << c.caRedGamma << "/" << c.caGreenGamma << "/" << c.caBlueGamma << ", black " << c.caReferenceBlack
     << ", white " << c.caReferenceWhite << ", contrast " << c.caContrast << ", brightness " << c.caBrightness
     << ", colourfulness " << c.caColorfulness << ", red-green tint " << c.caRedGreenTint;
  l.Field("IMAGE.ColorAdjustment", ca.str());
}

void PrintOthers(Listing& l, const PrivateDevmode& p) {
  l.Section("LAMINATION");
  l.Field("LAMINATION.Side", p.LAMINATION_Side,
          Choice(p.LAMINATION_Side, {"No Lamination", "Laminate Front Side", "Laminate Back Side", "Laminate Both Sides"}));
  l.Field("LAMINATION.Type", p.LAMINATION_Type, "group " + std::to_string(LaminationGroup(p.LAMINATION_Type)));
  l.Field("LAMINATION.Type2", p.LAMINATION_Type2);
  const WORD dwell[] = {p.LAMINATION_DwellTime1, p.LAMINATION_DwellTime2, p.LAMINATION_DwellTime3,
                        p.LAMINATION_DwellTime4};
  const WORD temp[] = {p.LAMINATION_TransferTemp1, p.LAMINATION_TransferTemp2, p.LAMINATION_TransferTemp3,
                       p.LAMINATION_TransferTemp4};
  for (int g = 0; g < 4; ++g) {
    l.Field("LAMINATION.DwellTime" + std::to_string(g + 1), dwell[g]);
    l.Field("LAMINATION.TransferTemp" + std::to_string(g + 1), temp[g]);
  }
  l.Field("LAMINATION.Vertical", p.LAMINATION_Vertical);
  l.Field("LAMINATION.Horizontal", p.LAMINATION_Horizontal);

  l.Section("MAGENCODE");
  l.Field("MAGENCODE.Track1", TrackWord(p.MAGENCODE_Track1));
  l.Field("MAGENCODE.Track2", TrackWord(p.MAGENCODE_Track2));
  l.Field("MAGENCODE.Track3", TrackWord(p.MAGENCODE_Track3));
  l.Field("MAGENCODE.TrackDensity", List(p.MAGENCODE_TrackDensity), "bits per inch");
  l.Field("MAGENCODE.Mode", p.MAGENCODE_Mode, Choice(p.MAGENCODE_Mode, {"ISO Encoding", "JIS II Encoding"}));
  l.Field("MAGENCODE.Retries", p.MAGENCODE_Retries);
  l.Field("MAGENCODE.Reserved", List(p.MAGENCODE_Reserved));

  l.Section("CALIBRATE");
  l.Field("CALIBRATE.Vertical", p.CALIBRATE_Vertical);
  l.Field("CALIBRATE.Horizontal", p.CALIBRATE_Horizontal);

  l.Section("Areas (printer dots: left, top, right, bottom)");
  PrintAreas(l, "OVERLAY.Front.Areas", p.OVERLAY_Front_Areas);
  PrintAreas(l, "OVERLAY.Back.Areas", p.OVERLAY_Back_Areas);
  PrintAreas(l, "KPANEL.Front.Areas", p.KPANEL_Front_Areas);
  PrintAreas(l, "KPANEL.Back.Areas", p.KPANEL_Back_Areas);
}

}  // namespace

bool IsSettingsRecord(const std::vector<BYTE>& bytes, std::string& error) {
  if (bytes.size() != kRecordSize) {
    error = "not a T65 settings record: " + std::to_string(bytes.size()) + " bytes, expected " +
            std::to_string(kRecordSize);
    return false;
  }
  SettingsRecord r;
  std::memcpy(&r, bytes.data(), sizeof r);
  if (r.dm.dmSize != kPublicSize || r.dm.dmDriverExtra != kPrivateSize ||
      std::memcmp(r.priv.Signature, kSignature, sizeof kSignature) != 0) {
    error = "not a T65 settings record: no \"DMEO\" private block after a 220-byte DEVMODEW";
    return false;
  }
  return true;
}

void PrintRecord(const std::vector<BYTE>& bytes, std::ostream& out) {
  SettingsRecord r;
  std::memcpy(&r, bytes.data(), sizeof r);
  Listing l(out);
  out << "T65 settings record, " << bytes.size() << " bytes\n";
  PrintPublic(l, r.dm);
  l.Section("Private block");
  l.Field("Signature", "\"DMEO\"");
  PrintCard(l, r.priv);
  PrintDevice(l, r.dm, r.priv);
  PrintImage(l, r.priv);
  PrintOthers(l, r.priv);
}

}  // namespace t65::tool
