// The whole printing path in one process: an application draws a card, the
// graphics engine and T65NTGR render it, the spooler service queues it, its
// job thread hands it to T65NTL, and the port takes it to a printer emulator
// that prints without delay.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/install.h"
#include "bench/artwork.h"
#include "socket_server.h"
#include "t65/spooler.h"
#include "win/kernel.h"
#include "win/wingdi.h"
#include "win/winspool.h"

namespace {

using namespace t65;
using Clock = std::chrono::steady_clock;

constexpr char16_t kPrinter[] = u"T65";

// A spooler service in a temporary directory with a T65 printer on the port
// of an emulator of this process.
class PrintPath {
 public:
  PrintPath() {
    dir_ = (std::filesystem::temp_directory_path() / "t65-path-bench-XXXXXX").string();
    if (!mkdtemp(dir_.data())) return;
    std::filesystem::create_directories(dir_ + "/ports");
    server_ = std::make_unique<t65emu::SocketServer>(emulator_, dir_ + "/ports/t65emu.sock");
    std::string error;
    if (!server_->Start(&error)) return;
    service_ = std::make_unique<spooler::EmbeddedService>(dir_);
    std::string step;
    if (!service_->Ok() || !client::InstallPrinter(kPrinter, client::kDefaultPort, step)) return;
    std::u16string name = kPrinter;
    if (!OpenPrinterW(name.data(), &printer_, nullptr)) return;
    change_ = FindFirstPrinterChangeNotification(printer_, PRINTER_CHANGE_JOB, 0, nullptr);
    ok_ = change_ != INVALID_HANDLE_VALUE;
  }
  ~PrintPath() {
    if (change_ != INVALID_HANDLE_VALUE) FindClosePrinterChangeNotification(change_);
    if (printer_) ClosePrinter(printer_);
    service_.reset();
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool Ok() const { return ok_; }
  t65emu::Printer& Emulator() { return emulator_; }

  // Until the printer's queue is empty; false after a minute.
  bool WaitForEmptyQueue() {
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    for (;;) {
      DWORD needed = 0, count = 0;
      EnumJobsW(printer_, 0, 1, 1, nullptr, 0, &needed, &count);
      if (needed == 0) return true;
      if (Clock::now() > deadline) return false;
      if (WaitForSingleObject(change_, 1000) == WAIT_OBJECT_0) {
        DWORD changed = 0;
        FindNextPrinterChangeNotification(change_, &changed, nullptr, nullptr);
      }
    }
  }

 private:
  std::string dir_;
  t65emu::Printer emulator_;
  std::unique_ptr<t65emu::SocketServer> server_;
  std::unique_ptr<spooler::EmbeddedService> service_;
  HANDLE printer_ = nullptr;
  HANDLE change_ = INVALID_HANDLE_VALUE;
  bool ok_ = false;
};

// One card as an application prints it: the artwork stretched over the page
// and a line of black text. False when a call failed.
bool PrintCard(const std::vector<std::uint32_t>& art, int width, int height) {
  HDC hdc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
  if (!hdc) return false;
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"bench";
  bool ok = StartDocW(hdc, &doc) > 0 && StartPage(hdc) > 0;
  if (ok) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = width;
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    StretchDIBits(hdc, 0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES), 0, 0, width, height, art.data(),
                  &bmi, DIB_RGB_COLORS, SRCCOPY);
    SetBkMode(hdc, TRANSPARENT);
    const std::u16string text = u"CARD HOLDER 0123456789";
    TextOutW(hdc, 40, 40, text.c_str(), static_cast<int>(text.size()));
    ok = EndPage(hdc) > 0 && EndDoc(hdc) > 0;
  }
  if (!ok) AbortDoc(hdc);
  DeleteDC(hdc);
  return ok;
}

// A one-sided card from the application's first call until its job has left
// the queue; `enddoc_to_last_byte_ms` is the time from the application's
// EndDoc until the printer has the whole card.
void print_card(benchmark::State& state) {
  static PrintPath path;
  if (!path.Ok()) return state.SkipWithError("no spooler with a T65 printer on an emulator");
  constexpr int kWidth = 1016, kHeight = 648;
  const auto art = bench::MakeArtwork(kWidth, kHeight, 1);
  double toLastByte = 0;
  size_t cards = path.Emulator().Cards().size();
  for (auto _ : state) {
    if (!PrintCard(art, kWidth, kHeight)) return state.SkipWithError("printing the card failed");
    const auto ended = Clock::now();
    if (!path.Emulator().WaitForCards(++cards, std::chrono::minutes(1)))
      return state.SkipWithError("the emulator did not get the card");
    toLastByte += std::chrono::duration<double, std::milli>(Clock::now() - ended).count();
    if (!path.WaitForEmptyQueue()) return state.SkipWithError("the job stayed in the queue");
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["enddoc_to_last_byte_ms"] = benchmark::Counter(toLastByte / state.iterations());
}
BENCHMARK(print_card)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
