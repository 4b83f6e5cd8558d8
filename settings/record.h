// The settings record: the public DEVMODEW followed by the driver's private
// block. The record is stored by the spooler and exchanged with applications
// and older driver versions, so every offset below is a file format.
//
// Private fields are named after their XML path with '.' written as '_'
// (DEVICE.Ribbon -> DEVICE_Ribbon); sub-records keep their inner names
// (CARD.Form.Name -> CARD_Form.Name).
#pragma once
#include <cstddef>

#include "win/devmode.h"
#include "win/types.h"

namespace t65::settings {

constexpr WORD kDriverVersion = 0x0153;
constexpr WORD kPublicSize = 220;
constexpr WORD kPrivateSize = 1124;
constexpr DWORD kRecordSize = kPublicSize + kPrivateSize;
constexpr BYTE kSignature[4] = {'D', 'M', 'E', 'O'};

// Card size, thousandths of a millimetre.
struct FormSize {
  LONG cx;
  LONG cy;
};
struct FormArea {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// Snapshot of the form that validation settled on.
struct CardForm {
  DWORD Flags;
  DWORD NameRef;  // never dereferenced; written as 0
  WCHAR Name[32];
  DWORD Index;
  FormSize Size;
  FormArea ImageableArea;
  FormSize RequestedSize;
  FormArea RequestedArea;
};
static_assert(sizeof(CardForm) == 124);

// Area rectangle in printer dots at 300 dpi; four zeros = unused.
struct AreaRect {
  DWORD left;
  DWORD top;
  DWORD right;
  DWORD bottom;
};
static_assert(sizeof(AreaRect) == 16);

struct PrivateDevmode {
  BYTE Signature[4];
  DWORD DEVICE_FeatureMask;
  DWORD DEVICE_OptionFlags;
  DWORD CARD_Size;
  CardForm CARD_Form;
  LONG DEVICE_Ribbon;
  LONG DEVICE_Resolution;
  SHORT IMAGE_IntensityYMC;
  BYTE gap150[2];
  LONG LAMINATION_Side;
  LONG LAMINATION_Type;
  WORD LAMINATION_DwellTime1;
  WORD LAMINATION_DwellTime2;
  WORD LAMINATION_TransferTemp1;
  WORD LAMINATION_TransferTemp2;
  DWORD MAGENCODE_Track1;
  DWORD MAGENCODE_Track2;
  DWORD MAGENCODE_Track3;
  LONG DEVICE_ColorMatch;
  SHORT IMAGE_ToneTable[12];
  SHORT IMAGE_Contrast;
  SHORT IMAGE_Gamma;
  SHORT IMAGE_YellowBalance;
  SHORT IMAGE_MagentaBalance;
  SHORT IMAGE_CyanBalance;
  SHORT IMAGE_SpareLevel;
  LONG DEVICE_Dither;
  LONG CALIBRATE_Vertical;
  LONG CALIBRATE_Horizontal;
  LONG DEVICE_ExtraOption3;
  DWORD DEVICE_CapabilityMask;
  DWORD DEVICE_PrintFlags;
  LONG IMAGE_KPanelHeatFront_0_3[4];  // heat classes 0..3, see KPanelHeatFront()
  LONG MAGENCODE_Mode;
  DWORD MAGENCODE_Reserved[4];
  DWORD DEVICE_ExtraOption1;
  DWORD DEVICE_ExtraOption2;
  WORD LAMINATION_DwellTime3;
  WORD LAMINATION_TransferTemp3;
  DWORD reserved292[3];
  DWORD DEVICE_StateFlags;
  DWORD DEVICE_JobFlags;
  DWORD CARD_CustomWidth;
  DWORD CARD_CustomLength;
  DWORD MAGENCODE_Retries;
  LONG LAMINATION_Vertical;
  LONG LAMINATION_Horizontal;
  DWORD CARD_TypeTuning[9];
  AreaRect OVERLAY_Front_Areas[5];
  AreaRect OVERLAY_Back_Areas[5];
  AreaRect KPANEL_Front_Areas[5];
  AreaRect KPANEL_Back_Areas[5];
  DWORD CARD_Thickness;
  LONG CARD_Type;
  LONG IMAGE_KPanelHeatFront_4_7[4];  // heat classes 4..7
  WCHAR CARD_CustomTypeName1[64];
  WCHAR CARD_CustomTypeName2[64];
  DWORD CARD_Surface;
  DWORD DEVICE_InternalFlags;
  DWORD DEVICE_ExtFlags;
  LONG DEVICE_Film;
  LONG IMAGE_KPanelHeatBack[8];
  DWORD DEVICE_ExtraOption4;
  LONG IMAGE_OverlayHeat;
  SHORT IMAGE_ExtraLevel;
  WORD MAGENCODE_TrackDensity[3];
  SHORT reserved1032;
  BYTE gap1034[2];
  LONG LAMINATION_Type2;
  WORD LAMINATION_DwellTime4;
  WORD LAMINATION_TransferTemp4;
  BYTE reserved1044[56];
  COLORADJUSTMENT IMAGE_ColorAdjustment;
};

#define T65_AT(field, off) static_assert(offsetof(PrivateDevmode, field) == (off), #field)
T65_AT(Signature, 0);
T65_AT(DEVICE_FeatureMask, 4);
T65_AT(DEVICE_OptionFlags, 8);
T65_AT(CARD_Size, 12);
T65_AT(CARD_Form, 16);
T65_AT(CARD_Form.Flags, 16);
T65_AT(CARD_Form.NameRef, 20);
T65_AT(CARD_Form.Name, 24);
T65_AT(CARD_Form.Index, 88);
T65_AT(CARD_Form.Size, 92);
T65_AT(CARD_Form.ImageableArea, 100);
T65_AT(CARD_Form.RequestedSize, 116);
T65_AT(CARD_Form.RequestedArea, 124);
T65_AT(DEVICE_Ribbon, 140);
T65_AT(DEVICE_Resolution, 144);
T65_AT(IMAGE_IntensityYMC, 148);
T65_AT(gap150, 150);
T65_AT(LAMINATION_Side, 152);
T65_AT(LAMINATION_Type, 156);
T65_AT(LAMINATION_DwellTime1, 160);
T65_AT(LAMINATION_DwellTime2, 162);
T65_AT(LAMINATION_TransferTemp1, 164);
T65_AT(LAMINATION_TransferTemp2, 166);
T65_AT(MAGENCODE_Track1, 168);
T65_AT(MAGENCODE_Track2, 172);
T65_AT(MAGENCODE_Track3, 176);
T65_AT(DEVICE_ColorMatch, 180);
T65_AT(IMAGE_ToneTable, 184);
T65_AT(IMAGE_Contrast, 208);
T65_AT(IMAGE_Gamma, 210);
T65_AT(IMAGE_YellowBalance, 212);
T65_AT(IMAGE_MagentaBalance, 214);
T65_AT(IMAGE_CyanBalance, 216);
T65_AT(IMAGE_SpareLevel, 218);
T65_AT(DEVICE_Dither, 220);
T65_AT(CALIBRATE_Vertical, 224);
T65_AT(CALIBRATE_Horizontal, 228);
T65_AT(DEVICE_ExtraOption3, 232);
T65_AT(DEVICE_CapabilityMask, 236);
T65_AT(DEVICE_PrintFlags, 240);
T65_AT(IMAGE_KPanelHeatFront_0_3, 244);
T65_AT(MAGENCODE_Mode, 260);
T65_AT(MAGENCODE_Reserved, 264);
T65_AT(DEVICE_ExtraOption1, 280);
T65_AT(DEVICE_ExtraOption2, 284);
T65_AT(LAMINATION_DwellTime3, 288);
T65_AT(LAMINATION_TransferTemp3, 290);
T65_AT(reserved292, 292);
T65_AT(DEVICE_StateFlags, 304);
T65_AT(DEVICE_JobFlags, 308);
T65_AT(CARD_CustomWidth, 312);
T65_AT(CARD_CustomLength, 316);
T65_AT(MAGENCODE_Retries, 320);
T65_AT(LAMINATION_Vertical, 324);
T65_AT(LAMINATION_Horizontal, 328);
T65_AT(CARD_TypeTuning, 332);
T65_AT(OVERLAY_Front_Areas, 368);
T65_AT(OVERLAY_Back_Areas, 448);
T65_AT(KPANEL_Front_Areas, 528);
T65_AT(KPANEL_Back_Areas, 608);
T65_AT(CARD_Thickness, 688);
T65_AT(CARD_Type, 692);
T65_AT(IMAGE_KPanelHeatFront_4_7, 696);
T65_AT(CARD_CustomTypeName1, 712);
T65_AT(CARD_CustomTypeName2, 840);
T65_AT(CARD_Surface, 968);
T65_AT(DEVICE_InternalFlags, 972);
T65_AT(DEVICE_ExtFlags, 976);
T65_AT(DEVICE_Film, 980);
T65_AT(IMAGE_KPanelHeatBack, 984);
T65_AT(DEVICE_ExtraOption4, 1016);
T65_AT(IMAGE_OverlayHeat, 1020);
T65_AT(IMAGE_ExtraLevel, 1024);
T65_AT(MAGENCODE_TrackDensity, 1026);
T65_AT(reserved1032, 1032);
T65_AT(gap1034, 1034);
T65_AT(LAMINATION_Type2, 1036);
T65_AT(LAMINATION_DwellTime4, 1040);
T65_AT(LAMINATION_TransferTemp4, 1042);
T65_AT(reserved1044, 1044);
T65_AT(IMAGE_ColorAdjustment, 1100);
#undef T65_AT
static_assert(sizeof(PrivateDevmode) == kPrivateSize);
static_assert(alignof(PrivateDevmode) == 4);

struct SettingsRecord {
  DEVMODEW dm;
  PrivateDevmode priv;
};
static_assert(offsetof(SettingsRecord, priv) == kPublicSize);
static_assert(sizeof(SettingsRecord) == kRecordSize);

// The private block of a record, located through the record's own dmSize.
// Null when the record is too short for a signature or the signature is not
// ours. Only for records this driver built (aligned, full size); a caller's
// record is read through CopyCallerRecord instead.
PrivateDevmode* PrivateOf(DEVMODEW* dm);
const PrivateDevmode* PrivateOf(const DEVMODEW* dm);

// Copies what a caller's record holds into zero-filled full-size parts,
// reading no byte beyond dmSize + dmDriverExtra. `privBytes` receives how
// many private bytes the caller supplied (0..1124).
void CopyCallerRecord(const DEVMODEW* src, DEVMODEW* pub, PrivateDevmode* priv, DWORD* privBytes);

// Heat arrays indexed by heat class 0..7.
LONG& KPanelHeatFront(PrivateDevmode& p, int i);
LONG KPanelHeatFront(const PrivateDevmode& p, int i);

}  // namespace t65::settings
