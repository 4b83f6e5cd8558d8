// Printer DCs: loading the driver, its device and surface, documents,
// pages, resets and escapes.
#include "platform/gdi/printer_dc.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/gdi/guard.h"
#include "platform/gdi/live_set.h"
#include "platform/gdi/surface.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::gdi {

namespace {

// Patterns the engine offers a driver to fill (the standard hatch count).
constexpr ULONG kPatterns = 6;

// Holds every enabled engine device, so that an HDEV handed back by a driver can be checked before
// it is turned into a pointer. It is allocated once and never destroyed, so it outlives static
// destructors.
LiveSet<EngineDevice>& Devices() {
  static auto* devices = new LiveSet<EngineDevice>;
  return *devices;
}

template <class F>
F Export(HMODULE module, const char* name) {
  // The address from GetProcAddress is cast to a plain function pointer first, then to the
  // callback type F. A missing export gives a null F.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Keeps the last error of a failure across the clean-up after it.
class KeepError {
 public:
  KeepError() : error_(GetLastError()) {}
  ~KeepError() { SetLastError(error_); }

 private:
  DWORD error_;
};

// PRINTER_INFO_2 / DRIVER_INFO_2 with their strings, after a size probe.
bool Query(HANDLE printer, bool driver, std::vector<BYTE>& buffer) {
  DWORD needed = 0;
  auto get = [&](LPBYTE p, DWORD size) {
    return driver ? GetPrinterDriverW(printer, nullptr, 2, p, size, &needed)
                  : GetPrinterW(printer, 2, p, size, &needed);
  };
  if (!get(nullptr, 0) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  buffer.assign(needed, 0);
  return get(buffer.data(), needed);
}

// The header up to dmFields is copied even from a record that claims to be
// smaller: the driver reads the sizes there from any record.
std::vector<BYTE> CopyDevmode(const DEVMODEW* dm) {
  if (!dm) return {};
  auto* p = reinterpret_cast<const BYTE*>(dm);
  // For example, a record with dmSize 0 and dmDriverExtra 0 still yields offsetof(DEVMODEW,
  // dmFields) bytes.
  return std::vector<BYTE>(p,
                           p + std::max<size_t>(offsetof(DEVMODEW, dmFields), size_t{dm->dmSize} + dm->dmDriverExtra));
}

}  // namespace

// EngAssociateSurface calls this to accept only HDEVs that this file enabled and that are still in
// the live set.
bool DriverDeviceOf(HDEV hdev, DHPDEV& dhpdev) {
  auto* device = reinterpret_cast<EngineDevice*>(hdev);
  if (!Devices().Contains(device)) return false;
  dhpdev = device->dhpdev;
  return true;
}

std::unique_ptr<PrinterDC> PrinterDC::Create(LPCWSTR printerName, const DEVMODEW* pdm) {
  std::unique_ptr<PrinterDC> dc(new PrinterDC);
  if (!dc->Load(printerName, pdm)) {
    // Keeps Load's error across the destructor, which calls back into the driver and the spooler.
    KeepError keep;
    dc.reset();
    return nullptr;
  }
  return dc;
}

// Follows the engine's order: open the printer, read its driver and printer records, then tell the
// configuration module CREATEDCPRE. Only after that does it load the driver and enable it, its
// device and its surface. An early return leaves the members already set for the destructor to
// undo.
bool PrinterDC::Load(LPCWSTR printerName, const DEVMODEW* pdm) {
  name_ = printerName;
  if (!OpenPrinterW(name_.data(), &printer_, nullptr)) {
    printer_ = nullptr;
    return false;
  }
  std::vector<BYTE> driverInfo, printerInfo;
  if (!Query(printer_, true, driverInfo) || !Query(printer_, false, printerInfo)) return false;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(driverInfo.data());
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(printerInfo.data());
  if (info->pPortName) port_ = info->pPortName;
  if (driver->pConfigFile) LoadConfigModule(driver->pConfigFile);
  {
    DOCEVENT_CREATEDCPRE pre{driver->pName, name_.data(), const_cast<PDEVMODEW>(pdm), FALSE};
    // The configuration module may veto the DC. A failure answer is reported as ERROR_CANCELLED.
    if (DocumentEvent(DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre) == DOCUMENTEVENT_FAILURE) {
      SetLastError(ERROR_CANCELLED);
      return false;
    }
  }
  module_ = driver->pDriverPath ? LoadLibraryW(driver->pDriverPath) : nullptr;
  if (!module_) {
    // When the path exists but LoadLibraryW fails, the loader's own error is kept.
    if (!driver->pDriverPath) SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  auto query = Export<PFN_DrvQueryDriverInfo>(module_, "DrvQueryDriverInfo");
  auto enable = Export<PFN_DrvEnableDriver>(module_, "DrvEnableDriver");
  if (!query || !enable) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return false;
  }
  // Only user-mode drivers run here.
  DWORD mode = 0, needed = 0;
  if (!query(DRVQUERY_USERMODE, &mode, sizeof mode, &needed)) return false;
  if (mode != 1) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  DRVENABLEDATA ded{};
  if (!enable(DDI_DRIVER_VERSION_NT5_01, sizeof ded, &ded)) return false;
  driverEnabled_ = true;
  // Entries are indexed by iFunc. Indices beyond the table are dropped, and a null pdrvfn gives an
  // empty table.
  for (ULONG i = 0; i < ded.c && ded.pdrvfn; ++i)
    if (ded.pdrvfn[i].iFunc < fns_.size()) fns_[ded.pdrvfn[i].iFunc] = ded.pdrvfn[i].pfn;
  for (ULONG required : {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV, INDEX_DrvEnableSurface,
                         INDEX_DrvDisableSurface})
    if (!fns_[required]) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return false;
    }
  // Without a DEVMODE of its own the application gets the printer's default.
  std::vector<BYTE> devmode = CopyDevmode(pdm ? pdm : info->pDevMode);
  auto device = EnableDevice(devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()));
  if (!device) return false;
  // device_ is not yet set, so the destructor would not reach this device; it is disabled here.
  if (!EnableSurface(*device)) {
    DisableDevice(std::move(device));
    return false;
  }
  device_ = std::move(device);
  return true;
}

void PrinterDC::LoadConfigModule(LPCWSTR configFile) {
  // Failing to load the module must not change the error Load reports later.
  KeepError keep;
  // A module that cannot be loaded or has no hook hears nothing, as on Windows.
  configModule_ = LoadLibraryW(configFile);
  if (configModule_) documentEvent_ = Export<PFN_DrvDocumentEvent>(configModule_, "DrvDocumentEvent");
}

int PrinterDC::DocumentEvent(int event, ULONG cbIn, PVOID pvIn) {
  if (!documentEvent_) return DOCUMENTEVENT_UNSUPPORTED;
  // The hook runs with the caller's last error restored afterwards. Before Created runs, hdc_ is
  // still null.
  KeepError keep;
  return documentEvent_(printer_, hdc_, event, cbIn, pvIn, 0, nullptr);
}

void PrinterDC::Created(HDC hdc) {
  hdc_ = hdc;
  PDEVMODEW dm = nullptr;
  // The event's input is a pointer to a DEVMODE pointer, here null.
  DocumentEvent(DOCUMENTEVENT_CREATEDCPOST, sizeof dm, &dm);
}

// Order matters. An open document is aborted and DELETEDC is sent first. The device is disabled
// before DrvDisableDriver, and the modules are freed after that. The printer handle closes last,
// because the document events use it.
PrinterDC::~PrinterDC() {
  if (inDoc_) EndDoc(true);
  if (hdc_) DocumentEvent(DOCUMENTEVENT_DELETEDC);
  DisableDevice(std::move(device_));
  if (driverEnabled_) {
    // DrvDisableDriver is called only when DrvEnableDriver succeeded.
    if (auto disable = Export<PFN_DrvDisableDriver>(module_, "DrvDisableDriver")) disable();
  }
  if (module_) FreeLibrary(module_);
  if (configModule_) FreeLibrary(configModule_);
  if (printer_) ClosePrinter(printer_);
}

std::unique_ptr<EngineDevice> PrinterDC::EnableDevice(DEVMODEW* pdm) {
  auto device = std::make_unique<EngineDevice>();
  // The device is registered before DrvEnablePDEV, so the hdev the driver receives is already
  // recognised by DriverDeviceOf.
  Devices().Add(device.get());
  HSURF patterns[kPatterns]{};
  auto hdev = reinterpret_cast<HDEV>(device.get());
  // The pattern array is offered zeroed and is not read afterwards. The GDIINFO and DEVINFO are
  // filled by the driver in place, each with its size.
  device->dhpdev = Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(
      pdm, port_.empty() ? nullptr : port_.data(), kPatterns, patterns, sizeof device->gdi,
      reinterpret_cast<ULONG*>(&device->gdi), sizeof device->devinfo, &device->devinfo, hdev, name_.data(), printer_);
  if (!device->dhpdev) {
    KeepError keep;
    // The unique_ptr frees the device when it goes out of scope; only the registration needs
    // undoing.
    Devices().Remove(device.get());
    return nullptr;
  }
  // DrvCompletePDEV gives the driver the hdev for its new device.
  Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(device->dhpdev, hdev);
  return device;
}

bool PrinterDC::EnableSurface(EngineDevice& device) {
  device.hsurf = Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(device.dhpdev);
  if (!device.hsurf) return false;
  // The engine draws every page into the driver's surface: a whole-page 32 bpp bitmap.
  Surface* s = FromHandle(device.hsurf);
  // FromHandle accepts only surfaces made by EngCreateBitmap here. On failure, hsurf stays set, so
  // DisableDevice still calls DrvDisableSurface.
  if (!s || s->so.iBitmapFormat != BMF_32BPP || s->so.iType != STYPE_BITMAP) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  device.pso = EngLockSurface(device.hsurf);
  return true;
}

void PrinterDC::DisableDevice(std::unique_ptr<EngineDevice> device) {
  if (!device) return;
  KeepError keep;
  if (device->pso) EngUnlockSurface(device->pso);
  // DrvDisableSurface is called only when DrvEnableSurface returned a surface; DrvDisablePDEV is
  // always called.
  if (device->hsurf) Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(device->dhpdev);
  Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(device->dhpdev);
  Devices().Remove(device.get());
}

const GDIINFO& PrinterDC::Caps() const {
  // After a failed reset there is no device, and callers get an all-zero GDIINFO.
  static const GDIINFO none{};
  return device_ ? device_->gdi : none;
}

BOOL PrinterDC::TextOut(STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                        BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
  Surface* s = FromObject(Target());
  auto hooked = Fn<PFN_DrvTextOut>(INDEX_DrvTextOut);
  // The driver draws text only when its surface hooked HOOK_TEXTOUT through EngAssociateSurface
  // and it exported DrvTextOut. Otherwise the generic DC code renders the text.
  if (s && (s->hooks & HOOK_TEXTOUT) && hooked)
    return hooked(Target(), pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
  return DC::TextOut(pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

int PrinterDC::StartDoc(const DOCINFOW& info) {
  if (inDoc_ || !device_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  {
    const DOCINFOW* pre = &info;
    // The event's input is a pointer to the DOCINFOW pointer.
    if (DocumentEvent(DOCUMENTEVENT_STARTDOCPRE, sizeof pre, &pre) == DOCUMENTEVENT_FAILURE) {
      SetLastError(ERROR_CANCELLED);
      return SP_ERROR;
    }
  }
  docName_ = info.lpszDocName ? info.lpszDocName : u"";
  // The spool job is always RAW. An empty output name goes to the spooler as null.
  std::u16string output = info.lpszOutput ? info.lpszOutput : u"", datatype = u"RAW";
  DOC_INFO_1W doc{docName_.data(), output.empty() ? nullptr : output.data(), datatype.data()};
  DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  if (!job) return SP_ERROR;
  auto start = Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  // A driver without DrvStartDoc is taken as agreeing. If the driver refuses, the spool job is
  // aborted while the driver's error is kept.
  if (start && !start(device_->pso, docName_.data(), job)) {
    KeepError keep;
    AbortPrinter(printer_);
    return SP_ERROR;
  }
  inDoc_ = true;
  job_ = job;
  LONG jobId = static_cast<LONG>(job);
  DocumentEvent(DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId);
  // The spooler's job id is returned as the StartDoc result.
  return static_cast<int>(job);
}

int PrinterDC::StartPage() {
  if (!inDoc_ || inPage_ || !device_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The STARTPAGE event's answer is not checked. If the spooler or driver then fails, inPage_
  // stays false.
  DocumentEvent(DOCUMENTEVENT_STARTPAGE);
  if (!StartPagePrinter(printer_)) return SP_ERROR;
  auto start = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
  if (start && !start(device_->pso)) return SP_ERROR;
  inPage_ = true;
  return 1;
}

int PrinterDC::EndPage() {
  if (!inPage_ || !device_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  DocumentEvent(DOCUMENTEVENT_ENDPAGE);
  // A page the driver could not send stays open; the caller may try again.
  auto send = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
  if (send && !send(device_->pso)) return SP_ERROR;
  // Once the driver has sent the page, the page counts as closed even if EndPagePrinter fails.
  inPage_ = false;
  return EndPagePrinter(printer_) ? 1 : SP_ERROR;
}

int PrinterDC::EndDoc(bool abort) {
  if (!inDoc_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  bool ok = true;
  DWORD error = 0;
  // Records only the first failure's error. For example, when EndPage fails and then EndDocPrinter
  // fails too, the EndPage error is what the caller sees.
  auto fail = [&] {
    if (ok) error = GetLastError();
    ok = false;
  };
  DocumentEvent(abort ? DOCUMENTEVENT_ABORTDOC : DOCUMENTEVENT_ENDDOCPRE);
  // An abort drops an open page instead of sending it.
  if (inPage_ && !abort && EndPage() == SP_ERROR) fail();
  inPage_ = false;
  // After a failed reset there is no device left; the spooler's job still ends.
  auto end = Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc);
  if (device_ && end && !end(device_->pso, abort ? ED_ABORTDOC : 0)) fail();
  if (!(abort ? AbortPrinter(printer_) : EndDocPrinter(printer_))) fail();
  inDoc_ = false;
  job_ = 0;
  if (!abort) DocumentEvent(DOCUMENTEVENT_ENDDOCPOST);
  if (!ok) SetLastError(error);
  return ok ? 1 : SP_ERROR;
}

BOOL PrinterDC::Reset(const DEVMODEW& dm) {
  // Resets come between pages; a page in progress would be lost.
  if (inPage_ || !device_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  PDEVMODEW requested = const_cast<PDEVMODEW>(&dm);
  DocumentEvent(DOCUMENTEVENT_RESETDCPRE, sizeof requested, &requested);
  std::vector<BYTE> devmode = CopyDevmode(&dm);
  // The new device is enabled while the old one still lives, so DrvResetPDEV can copy state
  // between them.
  auto next = EnableDevice(reinterpret_cast<DEVMODEW*>(devmode.data()));
  if (!next) return FALSE;
  // The driver hands the old device's state over (and ends its document) here.
  auto reset = Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
  if (reset && !reset(device_->dhpdev, next->dhpdev)) {
    // When the driver refuses, the new device is disabled and the old one stays in use.
    DisableDevice(std::move(next));
    return FALSE;
  }
  DisableDevice(std::move(device_));
  // From here on, the old device is already gone. A surface failure leaves device_ empty, and
  // later page calls fail with ERROR_INVALID_PARAMETER.
  if (!EnableSurface(*next)) {
    DisableDevice(std::move(next));
    return FALSE;
  }
  device_ = std::move(next);
  DocumentEvent(DOCUMENTEVENT_RESETDCPOST, sizeof requested, &requested);
  // The same job goes on with the new device: no new spooler job, no DrvEndDoc.
  auto start = Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
  if (inDoc_ && start && !start(device_->pso, docName_.data(), job_)) return FALSE;
  return TRUE;
}

int PrinterDC::Escape(int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  // Negative sizes are refused before they are cast to ULONG.
  if (cjInput < 0 || cjOutput < 0 || !device_) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto escape = Fn<PFN_DrvEscape>(INDEX_DrvEscape);
  // A driver without DrvEscape answers 0 to every escape.
  if (!escape) return 0;
  // Handed to the driver as they are; the engine answers no escape itself.
  ULONG result = escape(device_->pso, static_cast<ULONG>(iEscape), static_cast<ULONG>(cjInput),
                        const_cast<LPSTR>(lpInData), static_cast<ULONG>(cjOutput), lpOutData);
  return static_cast<int>(result);
}

}  // namespace t65::gdi

using namespace t65::gdi;

namespace {

PrinterDC* PrinterFrom(HDC hdc) {
  // DCs of other kinds fail the dynamic_cast and are reported as invalid handles.
  auto* dc = dynamic_cast<PrinterDC*>(DCFrom(hdc));
  if (!dc) SetLastError(ERROR_INVALID_HANDLE);
  return dc;
}

}  // namespace

// Only the device (printer) name is used; the driver and output arguments are ignored.
HDC CreateDCW(LPCWSTR, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
  return Guarded<HDC>(nullptr, [&]() -> HDC {
    if (!pwszDevice || !*pwszDevice) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    auto dc = PrinterDC::Create(pwszDevice, pdm);
    if (!dc) return nullptr;
    PrinterDC* created = dc.get();
    HDC hdc = AddDC(std::move(dc));
    // Created runs only after AddDC has produced a handle, so the CREATEDCPOST hook gets the real
    // HDC.
    if (hdc) created->Created(hdc);
    return hdc;
  });
}

HDC ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  return Guarded<HDC>(nullptr, [&]() -> HDC {
    PrinterDC* dc = PrinterFrom(hdc);
    if (!dc) return nullptr;
    if (!lpdm) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // On success the same handle is returned, now drawing through the new device.
    return dc->Reset(*lpdm) ? hdc : nullptr;
  });
}

int StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  return Guarded<int>(SP_ERROR, [&]() -> int {
    PrinterDC* dc = PrinterFrom(hdc);
    if (!dc) return SP_ERROR;
    if (!lpdi) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return SP_ERROR;
    }
    return dc->StartDoc(*lpdi);
  });
}

int StartPage(HDC hdc) {
  return Guarded<int>(SP_ERROR, [&] {
    PrinterDC* dc = PrinterFrom(hdc);
    return dc ? dc->StartPage() : SP_ERROR;
  });
}

int EndPage(HDC hdc) {
  return Guarded<int>(SP_ERROR, [&] {
    PrinterDC* dc = PrinterFrom(hdc);
    return dc ? dc->EndPage() : SP_ERROR;
  });
}

int EndDoc(HDC hdc) {
  return Guarded<int>(SP_ERROR, [&] {
    PrinterDC* dc = PrinterFrom(hdc);
    // EndDoc and AbortDoc both reach PrinterDC::EndDoc and differ only in the abort flag.
    return dc ? dc->EndDoc(false) : SP_ERROR;
  });
}

int AbortDoc(HDC hdc) {
  return Guarded<int>(SP_ERROR, [&] {
    PrinterDC* dc = PrinterFrom(hdc);
    return dc ? dc->EndDoc(true) : SP_ERROR;
  });
}

int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  return Guarded<int>(-1, [&] {
    PrinterDC* dc = PrinterFrom(hdc);
    return dc ? dc->Escape(iEscape, cjInput, lpInData, cjOutput, lpOutData) : -1;
  });
}
