// Driver side of the graphics engine: the structures a printer graphics
// driver receives, its callback table and the engine services it may call.
#pragma once
#include "win/devmode.h"
#include "win/types.h"
#include "win/wingdi.h"

// The D-prefixed handles are values the driver returns (DrvEnablePDEV yields a DHPDEV that the
// later PDEV and surface callbacks take back), while HDEV and HSURF come from the engine; SURFOBJ
// carries all four.
T65_DECLARE_HANDLE(HSURF);
T65_DECLARE_HANDLE(HDEV);
T65_DECLARE_HANDLE(DHPDEV);
T65_DECLARE_HANDLE(DHSURF);

typedef ULONG FLONG;
typedef ULONG MIX;
typedef ULONG ROP4;
typedef ULONG HGLYPH;
typedef LONG LDECI4;
// PFN declares no parameters, so an entry taken from a DRVFN must be cast back to its matching
// PFN_Drv type before it is called; calling through a mismatched signature is undefined behaviour.
typedef LONG_PTR (*PFN)();

// ---- Driver entry -----------------------------------------------------------
#define DDI_DRIVER_VERSION_NT4 0x00020000
// Together with the NT4 value, these are what a driver reports in DRVENABLEDATA.iDriverVersion.
#define DDI_DRIVER_VERSION_SP3 0x00020003
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DDI_DRIVER_VERSION_NT5_01 0x00030100

// A dwMode value for DrvQueryDriverInfo.
#define DRVQUERY_USERMODE 1

// Pairs an INDEX_ slot number in iFunc with the driver's function for that slot.
typedef struct _DRVFN {
  ULONG iFunc;
  PFN pfn;
} DRVFN, *PDRVFN;

typedef struct tagDRVENABLEDATA {
  ULONG iDriverVersion;
  // c is the number of DRVFN entries that pdrvfn points at; DrvEnableDriver fills this structure
  // in the pded buffer of cj bytes it is given.
  ULONG c;
  DRVFN* pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;

// The slot numbers are sparse (for example 5 is followed by 7), so a lookup must match iFunc by
// value or use an array bounded by INDEX_LAST rather than assume consecutive entries.
#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvAssertMode 5L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvPaint 17L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_LAST 89L

// ---- Device capabilities ----------------------------------------------------
typedef struct _CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
} CIECHROMA;

typedef struct _COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LDECI4 RedGamma;
  LDECI4 GreenGamma;
  LDECI4 BlueGamma;
  LDECI4 MagentaInCyanDye;
  LDECI4 YellowInCyanDye;
  LDECI4 CyanInMagentaDye;
  LDECI4 YellowInMagentaDye;
  LDECI4 CyanInYellowDye;
  LDECI4 MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;
// Seven CIECHROMA of three 4-byte fields make 84 bytes, and the nine dye and gamma fields add 36,
// giving 120; the assert fails if padding or a field change alters that layout.
static_assert(sizeof(COLORINFO) == 120);

typedef struct _GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;  // millimetres; a negative value means micrometres
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  // Takes a PRIMARY_ORDER_ value; the three halftone fields that follow take HT_PATSIZE_,
  // HT_FORMAT_ and HT_FLAG_ values respectively.
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
} GDIINFO, *PGDIINFO;

#define PRIMARY_ORDER_ABC 0
#define PRIMARY_ORDER_ACB 1
#define PRIMARY_ORDER_BAC 2
#define PRIMARY_ORDER_BCA 3
#define PRIMARY_ORDER_CBA 4
#define PRIMARY_ORDER_CAB 5

// Even codes give an NxN pattern with N = code/2*2 + 2, and each odd _M code is the variant of the
// size just below it; for example, 7 gives 3*2 + 2 = 8, so it is the 8x8 variant.
#define HT_PATSIZE_2x2 0
#define HT_PATSIZE_2x2_M 1
#define HT_PATSIZE_4x4 2
#define HT_PATSIZE_4x4_M 3
#define HT_PATSIZE_6x6 4
#define HT_PATSIZE_6x6_M 5
#define HT_PATSIZE_8x8 6
#define HT_PATSIZE_8x8_M 7
#define HT_PATSIZE_10x10 8
#define HT_PATSIZE_10x10_M 9
#define HT_PATSIZE_12x12 10
#define HT_PATSIZE_12x12_M 11
#define HT_PATSIZE_14x14 12
#define HT_PATSIZE_14x14_M 13
#define HT_PATSIZE_16x16 14
#define HT_PATSIZE_16x16_M 15

#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7

#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define HT_FLAG_ADDITIVE_PRIMS 0x00000004

// DrvEnablePDEV fills this structure through pdi, which is cjDevInfo bytes; flGraphicsCaps takes
// the GCAPS_ bits below, which are single bits combined with OR.
typedef struct _DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
} DEVINFO, *PDEVINFO;

#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ARBRUSHOPAQUE 0x00008000

// ---- Surfaces and bitmaps ---------------------------------------------------
#define BMF_1BPP 1L
// These are format numbers for SURFOBJ.iBitmapFormat and the iFormat argument of EngCreateBitmap,
// not bit flags.
#define BMF_4BPP 2L
#define BMF_8BPP 3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L

// EngCreateBitmap flags and SURFOBJ.fjBitmap
#define BMF_TOPDOWN 0x0001
// These flag values overlap the format numbers (BMF_TOPDOWN and BMF_1BPP are both 1), so each must
// go only into its own argument or field.
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008

// Values of SURFOBJ.iType.
#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

typedef struct _SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  PVOID pvBits;   // lowest address of the bits
  // From these three fields, a bottom-up surface 3 rows high with lDelta -16 has pvScan0 32 bytes
  // above pvBits, and row y starts at pvScan0 + y*lDelta.
  PVOID pvScan0;  // first (top) scan line
  LONG lDelta;    // bytes from one scan line to the next below; negative when bottom-up
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
} SURFOBJ;

// Bits for the flHooks argument of EngAssociateSurface, naming the drawing calls the driver
// handles itself.
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400

// Values for the iMode argument of EngCreatePalette; the flRed, flGreen and flBlue masks apply to
// the bitfields mode.
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008

// ---- Clipping ---------------------------------------------------------------
#define DC_TRIVIAL 0
// Values of CLIPOBJ.iDComplexity. With DC_TRIVIAL, drawing needs no clipping; with DC_RECT,
// rclBounds alone is the clip; with DC_COMPLEX, the rectangles must be enumerated through
// CLIPOBJ_cEnumStart and CLIPOBJ_bEnum.
#define DC_RECT 1
#define DC_COMPLEX 3

#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3

#define TC_RECTANGLES 0

// CT_ values go to the iType argument of CLIPOBJ_cEnumStart, and CD_ values go to its iDirection
// argument.
#define CT_RECTANGLES 0L

#define CD_RIGHTDOWN 0x00000000
#define CD_LEFTDOWN 0x00000001
#define CD_RIGHTUP 0x00000002
#define CD_LEFTUP 0x00000003
#define CD_ANY 0x00000004

typedef struct _CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
} CLIPOBJ;

// arcl is declared with one element, and the caller sizes the buffer it passes to CLIPOBJ_bEnum.
// Room for 8 rectangles takes 4 + 8*16 = 132 bytes, and c reports how many were filled.
typedef struct _ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
} ENUMRECTS;

// ---- Brushes ----------------------------------------------------------------
typedef struct _BRUSHOBJ {
  ULONG iSolidColor;  // device colour; 0xFFFFFFFF when the brush is not solid
  PVOID pvRbrush;
  FLONG flColorType;
} BRUSHOBJ;

// ---- Fonts and strings ------------------------------------------------------
#define FO_TYPE_RASTER 0x00000001
// Bits of FONTOBJ.flFontType.
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008

typedef struct _FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  PVOID pvConsumer;
  PVOID pvProducer;
} FONTOBJ;

// Glyph image: one byte-aligned row after the other, MSB-first, 1 = ink.
// ptlOrigin places the top-left of the image relative to the glyph origin.
typedef struct _GLYPHBITS {
  // Rows are (cx+7)/8 bytes wide, so a glyph 10 pixels wide uses 2 bytes per row. Pixel (x,y) is
  // set when aj[y*2 + x/8] & (0x80 >> x%8) is non-zero.
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[1];
} GLYPHBITS;

struct _PATHOBJ;
// The union has no tag, so the reader must know whether it asked for bitmaps or paths before
// touching a member.
typedef union _GLYPHDEF {
  GLYPHBITS* pgb;
  struct _PATHOBJ* ppo;
} GLYPHDEF;

typedef struct _GLYPHPOS {
  HGLYPH hg;
  // With pgb set, the image's top-left in device space is ptl + pgb->ptlOrigin; for example, ptl
  // (100,200) and ptlOrigin (1,-12) put it at (101,188).
  GLYPHDEF* pgdf;
  POINTL ptl;  // glyph origin on the baseline, in device coordinates
} GLYPHPOS, *PGLYPHPOS;

// Bits of STROBJ.flAccel.
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_GLYPHINDEX_TEXTOUT 0x00000100

typedef struct _STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;  // the text box
  GLYPHPOS* pgp;      // all glyphs when not null; else enumerate
  LPWSTR pwszOrg;     // the application's string; null for glyph-index output
} STROBJ;

// ---- Driver callbacks -------------------------------------------------------
#define ED_ABORTDOC 0x00000001

// Exports of a graphics driver, found by name.
extern "C" {
BOOL DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
// DrvEnableDriver hands back the callback table through pded; the engine version and the size cj
// of that structure come in.
BOOL DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
VOID DrvDisableDriver();
}

// These match the extern declarations, so an address looked up by name can be cast to the right
// signature.
typedef BOOL (*PFN_DrvQueryDriverInfo)(DWORD, PVOID, DWORD, PDWORD);
typedef BOOL (*PFN_DrvEnableDriver)(ULONG, ULONG, DRVENABLEDATA*);
typedef VOID (*PFN_DrvDisableDriver)();

// The driver writes a GDIINFO of cjCaps bytes through pdevcaps (typed as ULONG*) and a DEVINFO
// through pdi, then returns its own DHPDEV.
typedef DHPDEV (*PFN_DrvEnablePDEV)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                    ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                    LPWSTR pwszDeviceName, HANDLE hDriver);
typedef VOID (*PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
typedef VOID (*PFN_DrvDisablePDEV)(DHPDEV dhpdev);
// Returns the HSURF the engine draws on for this PDEV, for example one made with EngCreateBitmap
// and tied to hdev with EngAssociateSurface.
typedef HSURF (*PFN_DrvEnableSurface)(DHPDEV dhpdev);
typedef VOID (*PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef BOOL (*PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef BOOL (*PFN_DrvTextOut)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                               RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);
typedef ULONG (*PFN_DrvEscape)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
typedef BOOL (*PFN_DrvStartDoc)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
// fl holds ED_ABORTDOC when the job is ending without being completed.
typedef BOOL (*PFN_DrvEndDoc)(SURFOBJ* pso, FLONG fl);
typedef BOOL (*PFN_DrvStartPage)(SURFOBJ* pso);
typedef BOOL (*PFN_DrvSendPage)(SURFOBJ* pso);
typedef BOOL (*PFN_DrvStartBanding)(SURFOBJ* pso, POINTL* pptl);
typedef BOOL (*PFN_DrvNextBand)(SURFOBJ* pso, POINTL* pptl);

// ---- Engine services --------------------------------------------------------
HANDLE EngLoadModule(LPWSTR pwsz);
PVOID EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);
VOID EngFreeModule(HANDLE h);

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen, FLONG flBlue);
BOOL EngDeletePalette(HPALETTE hpal);

// lWidth is the stride in bytes; pvBits NULL lets the engine allocate the bits.
HSURF EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// flHooks takes HOOK_ bits; calls whose bits are not set stay with the engine.
BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
BOOL EngDeleteSurface(HSURF hsurf);
// Each successful EngLockSurface is paired with an EngUnlockSurface on the SURFOBJ it returned.
SURFOBJ* EngLockSurface(HSURF hsurf);
VOID EngUnlockSurface(SURFOBJ* pso);
BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// Takes the same arguments as PFN_DrvTextOut, so a driver's text callback can pass its call
// through to the engine's own rendering.
BOOL EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);

// FL_ZERO_MEMORY is the Flags bit that asks for cleared memory; blocks from EngAllocMem are
// released with EngFreeMem.
#define FL_ZERO_MEMORY 0x00000001
PVOID EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag);
VOID EngFreeMem(PVOID Mem);

// Returns the number of rectangles when known and bAll is set, else 0xFFFFFFFF.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Fills an ENUMRECTS of cj bytes; TRUE while more rectangles follow.
BOOL CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);

// Resets the enumeration so that the next STROBJ_bEnum starts again at the first glyph; this is
// needed when pgp is null.
VOID STROBJ_vEnumStart(STROBJ* pstro);
// Hands out the next run of glyphs (with their bits); TRUE while more follow.
BOOL STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
