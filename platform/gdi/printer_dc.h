// Printer DCs: a user-mode graphics driver loaded for a printer and driven
// through its callbacks in the engine's order.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "win/winddiui.h"

namespace t65::gdi {

// One enabled driver device: what HDEV points to.
struct EngineDevice {
  DHPDEV dhpdev = nullptr;
  HSURF hsurf = nullptr;
  SURFOBJ* pso = nullptr;  // the surface, locked while the device lives
  GDIINFO gdi{};
  DEVINFO devinfo{};
};

class PrinterDC : public DC {
 public:
  // Null with the last error set when the printer or its driver cannot be brought up.
  static std::unique_ptr<PrinterDC> Create(LPCWSTR printerName, const DEVMODEW* pdm);
  ~PrinterDC() override;

  SURFOBJ* Target() override { return device_ ? device_->pso : nullptr; }
  const GDIINFO& Caps() const override;
  BOOL TextOut(STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque, BRUSHOBJ* pboFore,
               BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) override;

  // The DC has its handle: the configuration module hears CREATEDCPOST.
  void Created(HDC hdc);
  int StartDoc(const DOCINFOW& info);
  int StartPage();
  int EndPage();
  int EndDoc(bool abort);
  BOOL Reset(const DEVMODEW& dm);
  int Escape(int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);

 private:
  PrinterDC() = default;
  bool Load(LPCWSTR printerName, const DEVMODEW* pdm);
  template <class F>
  F Fn(ULONG index) const {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(index < fns_.size() ? fns_[index] : nullptr));
  }
  // DrvEnablePDEV and DrvCompletePDEV for a DEVMODE; null on failure.
  std::unique_ptr<EngineDevice> EnableDevice(DEVMODEW* pdm);
  bool EnableSurface(EngineDevice& device);
  void DisableDevice(std::unique_ptr<EngineDevice> device);
  // The printer's configuration module (pConfigFile) told of a document
  // event, as the engine tells it; DOCUMENTEVENT_UNSUPPORTED without one.
  void LoadConfigModule(LPCWSTR configFile);
  int DocumentEvent(int event, ULONG cbIn = 0, PVOID pvIn = nullptr);

  HANDLE printer_ = nullptr;
  HMODULE module_ = nullptr;
  HMODULE configModule_ = nullptr;
  PFN_DrvDocumentEvent documentEvent_ = nullptr;
  HDC hdc_ = nullptr;
  bool driverEnabled_ = false;
  std::u16string name_;
  std::u16string port_;
  std::array<PFN, INDEX_LAST + 1> fns_{};
  std::unique_ptr<EngineDevice> device_;
  bool inDoc_ = false;
  bool inPage_ = false;
  DWORD job_ = 0;
  std::u16string docName_;
};

}  // namespace t65::gdi
