// How long the driver takes to turn a drawn two-sided YMCKO card into the
// bytes it writes to the spooler, beside the least work any renderer does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/install.h"
#include "bench/artwork.h"
#include "render/callbacks.h"
#include "render/device.h"
#include "render/surface.h"
#include "settings/settings.h"
#include "t65/spooler.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace {

using namespace t65;

constexpr char16_t kPrinter[] = u"Bench Printer";
constexpr int kPrintPanels = 4;  // Y, M, C, K of a YMCKO ribbon; the overlay is not drawn

// A spooler in a temporary directory with one T65 printer, which keeps the
// jobs the driver writes in place of sending them to the printer's port.
class Spooler {
 public:
  Spooler() {
    dir_ = (std::filesystem::temp_directory_path() / "t65-bench-XXXXXX").string();
    if (!mkdtemp(dir_.data())) return;
    spooler::ServiceOptions options;
    options.jobSink = kept_.Sink();
    service_ = std::make_unique<spooler::EmbeddedService>(dir_, std::move(options));
    std::string step;
    if (!service_->Ok() || !client::InstallPrinter(kPrinter, client::kDefaultPort, step)) return;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = kPrinter;
    ok_ = OpenPrinterW(name.data(), &printer_, &access) && StartDoc();
  }
  ~Spooler() {
    if (printer_) {
      EndDocPrinter(printer_);
      ClosePrinter(printer_);
    }
    service_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool Ok() const { return ok_; }
  HANDLE Printer() const { return printer_; }

  // Ends the spooler's document with what the driver wrote since the last
  // call and starts the next; the size of the ended job, 0 when it is lost.
  size_t NextDocument() {
    if (!EndDocPrinter(printer_)) return 0;
    std::optional<std::vector<BYTE>> job = kept_.Next(std::chrono::seconds(60));
    return StartDoc() && job ? job->size() : 0;
  }

 private:
  bool StartDoc() {
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"bench"), nullptr, const_cast<LPWSTR>(u"RAW")};
    return StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)) != 0;
  }

  std::string dir_;
  spooler::KeptJobs kept_;
  std::unique_ptr<spooler::EmbeddedService> service_;
  HANDLE printer_ = nullptr;
  bool ok_ = false;
};

Spooler& TheSpooler() {
  static Spooler spooler;
  return spooler;
}

// The driver's device for a two-sided YMCKO CR-80 card, its surface locked
// as the engine hands it to the page callbacks.
class CardDevice {
 public:
  CardDevice(HANDLE printer, bool landscape) {
    settings::SettingsRecord r{};
    if (!settings::BuildDefaultRecord(printer, u"T65 Card Printer", &r.dm)) return;
    r.priv.DEVICE_Ribbon = 0;  // YMCKO
    r.dm.dmFields |= DM_DUPLEX | DM_ORIENTATION;
    r.dm.dmDuplex = DMDUP_VERTICAL;
    r.dm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    GDIINFO gdi{};
    DEVINFO info{};
    HSURF patterns[4] = {};
    pdev_ = render::DrvEnablePDEV(&r.dm, nullptr, 4, patterns, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof info,
                                  &info, nullptr, const_cast<LPWSTR>(u"T65 Card Printer"), printer);
    if (!pdev_) return;
    render::DrvCompletePDEV(pdev_, nullptr);
    surface_ = render::CreateDrawingSurface(reinterpret_cast<render::PrinterDevice*>(pdev_));
    if (!surface_) return;
    so_ = EngLockSurface(surface_);
    so_->dhpdev = pdev_;
    if (!render::DrvStartDoc(so_, const_cast<LPWSTR>(u"bench"), 1)) so_ = nullptr;
  }
  ~CardDevice() {
    if (so_) {
      render::DrvEndDoc(so_, 0);
      EngUnlockSurface(so_);
    }
    if (pdev_) {
      render::DrvDisableSurface(pdev_);
      render::DrvDisablePDEV(pdev_);
    }
  }
  SURFOBJ* Surface() const { return so_; }
  int Width() const { return so_->sizlBitmap.cx; }
  int Height() const { return so_->sizlBitmap.cy; }

  // What an application's drawing leaves on the page: the artwork, rows top first.
  void Draw(const std::vector<std::uint32_t>& art) const {
    auto* top = static_cast<BYTE*>(so_->pvScan0);
    for (int y = 0; y < Height(); ++y)
      std::memcpy(top + static_cast<LONG_PTR>(y) * so_->lDelta, art.data() + size_t(y) * Width(), Width() * 4u);
  }

 private:
  DHPDEV pdev_ = nullptr;
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// From the drawn pages to the last byte written: front and back walked,
// separated, halftoned, run-length coded and written with the overlay.
void render_card(benchmark::State& state) {
  Spooler& spooler = TheSpooler();
  if (!spooler.Ok()) return state.SkipWithError("no spooler with a T65 printer");
  CardDevice device(spooler.Printer(), state.range(0) != 0);
  if (!device.Surface()) return state.SkipWithError("the driver did not enable its device");
  const auto front = bench::MakeArtwork(device.Width(), device.Height(), 1);
  const auto back = bench::MakeArtwork(device.Width(), device.Height(), 2);
  size_t bytes = 0;
  for (auto _ : state) {
    for (const auto* side : {&front, &back}) {
      state.PauseTiming();
      if (!render::DrvStartPage(device.Surface())) return state.SkipWithError("DrvStartPage failed");
      device.Draw(*side);
      state.ResumeTiming();
      if (!render::DrvSendPage(device.Surface())) return state.SkipWithError("DrvSendPage failed");
    }
    state.PauseTiming();
    bytes = spooler.NextDocument();
    if (!bytes) return state.SkipWithError("the spooler did not take the card's job");
    state.ResumeTiming();
  }
  state.counters["card_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(render_card)->ArgName("landscape")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The floor: every pixel of both drawn sides read once, one byte per pixel
// written for each print panel.
void render_card_floor(benchmark::State& state) {
  const int width = 1011, height = 634;  // a landscape CR-80 page at 300 dpi
  const auto front = bench::MakeArtwork(width, height, 1);
  const auto back = bench::MakeArtwork(width, height, 2);
  std::vector<std::vector<BYTE>> panels(kPrintPanels, std::vector<BYTE>(front.size()));
  for (auto _ : state) {
    for (const auto* side : {&front, &back}) {
      const std::uint32_t* pixels = side->data();
      for (size_t i = 0; i < side->size(); ++i) {
        const std::uint32_t px = pixels[i];
        for (int p = 0; p < kPrintPanels; ++p) panels[p][i] = static_cast<BYTE>(~px >> (8 * p));
      }
      for (auto& panel : panels) benchmark::DoNotOptimize(panel.data());
      benchmark::ClobberMemory();
    }
  }
}
BENCHMARK(render_card_floor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
