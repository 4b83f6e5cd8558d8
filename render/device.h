// The device record every callback works on, and the checks that guard it.
#pragma once
#include "settings/record.h"
#include "win/kernel.h"
#include "win/winddi.h"

namespace t65::render {

// State flags.
constexpr DWORD DocStarted = 1u << 0;
constexpr DWORD PageStarted = 1u << 1;
constexpr DWORD CarriedOver = 1u << 2;
constexpr DWORD BlankPage = 1u << 3;

// One work area: count items of itemSize bytes in one zero-filled block.
struct WorkBuffer {
  DWORD count;
  DWORD itemSize;
  BYTE* items;
};

enum WorkBufferId {
  LineBuffer,
  PanelLineSet,
  PanelStreams,
  DitherTables,
  PhotoDitherState,
  SeparationTable,
  PanelHistory,
  GreyTables,
  MagTrackText,
  CommandText,
  PassThroughStream,
  kWorkBufferCount
};

constexpr int kMaxPanels = 5;
constexpr int kFront = 0;
constexpr int kBack = 1;

// Pending kinds of a panel's line bookkeeping.
constexpr DWORD kPendingNone = 0;
constexpr DWORD kPendingBlank = 3;
constexpr DWORD kPendingData = 386;

struct LineState {
  LONG lineCounter;
  LONG leadingBlank[2][kMaxPanels];  // front, back
  BYTE* current[kMaxPanels];         // record the separation just filled
  BYTE* pending[kMaxPanels];         // record waiting to be written
  DWORD currentLength[kMaxPanels];   // 386 when the panel received this line
  DWORD pendingKind[kMaxPanels];
  DWORD blankRun[kMaxPanels];
};

// How the side being rendered is separated.
enum class SeparationMethod { Colour, DyeOnly, Resin, DyeBlack };

// What the ribbon does with the side being rendered, worked out when the page
// starts so that its lines need not ask the panel rules again.
struct HalftoneLine;

struct SidePlan {
  int side;        // kFront or kBack
  bool printable;  // false for a ribbon the renderer cannot print
  SeparationMethod method;
  LONG panels;                   // print panels of the side; -1 for an unknown ribbon
  LONG firstStream;              // stream of the side's first panel; -1 unknown
  bool dyeRibbon;                // the ribbon has dye panels
  bool colourRibbon;             // a side has more than one print panel
  bool resinOnly;                // no colour side, and the ribbon has resin
  bool offsetPanel[kMaxPanels];  // panel whose leading blank lines become an offset
  // The colour method's halftone for the near-black rule of the settings.
  bool (*colourHalftone)(const HalftoneLine& line, const BYTE* multilevel);
};

// The '~' text escape in progress, kept across DrvTextOut calls.
struct TextEscape {
  LONG active;
  LONG lineTop;  // background rectangle of the string that opened it
  LONG lineBottom;
  WCHAR command;  // 0 while the command letter is awaited
};

struct PrinterDevice {
  PrinterDevice* head;
  BYTE signature[4];
  HANDLE printer;
  HANDLE driverModule;
  HDEV engineDevice;
  settings::SettingsRecord settings;
  SIZEL cardSizePx;
  RECTL imageablePx;
  SIZEL physicalSizePx;
  RECTL printablePx;
  SIZEL printableSizeUm;
  HPALETTE palette;
  LPWSTR dataFile;
  HSURF surface;
  HSURF textMask;
  WorkBuffer buffers[kWorkBufferCount];
  LPWSTR documentName;
  DWORD flags;
  RECTL cardArea;
  LONG PageCounter;
  LineState line;
  SidePlan plan;
  TextEscape escape;
  PrinterDevice* tail;
};

constexpr BYTE kDeviceSignature[4] = {'P', 'M', 'E', 'O'};

// Valid: non-null, both self-references and the signature intact.
bool IsValidDevice(const PrinterDevice* dev);
// The device behind a surface handed to a callback, after checking the
// surface is a 32-bit plain bitmap with bits. Null with ERROR_INVALID_DATA.
PrinterDevice* DeviceOfSurface(SURFOBJ* pso);
// Null with ERROR_INVALID_DATA when the handle is not a valid device.
PrinterDevice* CheckDevice(DHPDEV dhpdev);

inline DEVMODEW& Dm(PrinterDevice* dev) { return dev->settings.dm; }
inline const DEVMODEW& Dm(const PrinterDevice* dev) { return dev->settings.dm; }
inline settings::PrivateDevmode& Priv(PrinterDevice* dev) { return dev->settings.priv; }
inline const settings::PrivateDevmode& Priv(const PrinterDevice* dev) { return dev->settings.priv; }

bool IsLandscape(const DEVMODEW& dm);
bool IsTwoSidedJob(const PrinterDevice* dev);
// A page rendered or sent while the counter is odd in a two-sided job.
bool IsBackPage(const PrinterDevice* dev);
bool DisablePrint(const PrinterDevice* dev);
bool BacksideOnly(const PrinterDevice* dev);
bool HasMagEncoder(const PrinterDevice* dev);
// Dot of the 768-dot line where the image's first pixel goes.
int HeadOffset(const PrinterDevice* dev);

// Releases everything the device holds, then the record itself.
void FreeDevice(PrinterDevice* dev);

}  // namespace t65::render
