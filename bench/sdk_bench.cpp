// Settings as XML through VSDKDriverInterface, loaded from the printer's
// configuration library as an application loads it: the export and the
// import of the default record, each building and tearing down the hidden
// document pages.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/driver_settings.h"
#include "apps/common/install.h"
#include "settings/record.h"
#include "t65/spooler.h"
#include "win/kernel.h"
#include "win/objbase.h"
#include "win/winspool.h"

namespace {

using namespace t65;

// The one printer name is used to install the printer, to fetch its driver default, to load its
// configuration library and, through name_, in every call to the interface.
constexpr char16_t kPrinter[] = u"T65";
using Sdk = int (*)(LPCWSTR, BSTR*, ...);

// A spooler service in a temporary directory with a T65 printer, its
// default record and the driver's interface.
class SdkPrinter {
 public:
  // Each failed step returns early and leaves sdk_ null, so Ok() reports a failure anywhere in the
  // chain.
  SdkPrinter() {
    dir_ = (std::filesystem::temp_directory_path() / "t65-sdk-bench-XXXXXX").string();
    if (!mkdtemp(dir_.data())) return;
    service_ = std::make_unique<spooler::EmbeddedService>(dir_);
    std::string step;
    if (!service_->Ok() || !client::InstallPrinter(kPrinter, client::kDefaultPort, step)) return;
    std::vector<BYTE> record;
    // The default is copied into record_ only when it has exactly the size settings expects for a
    // record.
    if (!client::ConvertDevMode(kPrinter, nullptr, CDM_DRIVER_DEFAULT, record, step) ||
        record.size() != settings::kRecordSize)
      return;
    std::memcpy(&record_, record.data(), sizeof record_);
    module_ = client::LoadConfigModule(kPrinter, step);
    // The exported address is cast through void* to reach the function pointer type.
    if (module_) sdk_ = reinterpret_cast<Sdk>(reinterpret_cast<void*>(GetProcAddress(module_, "VSDKDriverInterface")));
  }
  // The library is freed before the service goes, and then the directory is removed; a removal
  // error is ignored.
  ~SdkPrinter() {
    if (module_) FreeLibrary(module_);
    service_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool Ok() const { return sdk_ != nullptr; }

  // A null result means the export failed, because the interface's return value is not checked; a
  // BSTR that is returned must be freed with SysFreeString.
  BSTR Export() {
    BSTR xml = nullptr;
    sdk_(u"DevmodeToXML", nullptr, name_.data(), &xml, &record_.dm);
    return xml;
  }
  void Import(BSTR xml, settings::SettingsRecord* record) {
    sdk_(u"XMLToDevmode", nullptr, name_.data(), xml, &record->dm);
  }
  const settings::SettingsRecord& Record() const { return record_; }

 private:
  std::string dir_;
  std::unique_ptr<spooler::EmbeddedService> service_;
  std::u16string name_ = kPrinter;
  settings::SettingsRecord record_{};
  HMODULE module_ = nullptr;
  Sdk sdk_ = nullptr;
};

// Setting up the service and the printer happens once, on first use, and both benchmarks share the
// result.
SdkPrinter& Printer() {
  static SdkPrinter printer;
  return printer;
}

void export_default_record(benchmark::State& state) {
  SdkPrinter& p = Printer();
  if (!p.Ok()) {
    state.SkipWithError("no printer");
    return;
  }
  for (auto _ : state) {
    BSTR xml = p.Export();
    if (!xml) {
      state.SkipWithError("export failed");
      return;
    }
    SysFreeString(xml);
  }
}
BENCHMARK(export_default_record)->Unit(benchmark::kMillisecond);

void import_default_record(benchmark::State& state) {
  SdkPrinter& p = Printer();
  // The export runs once, before the loop, so only the import is timed.
  BSTR xml = p.Ok() ? p.Export() : nullptr;
  if (!xml) {
    state.SkipWithError("no document");
    return;
  }
  for (auto _ : state) {
    // Each pass starts from a fresh copy of the default, so no import sees what an earlier one
    // wrote.
    settings::SettingsRecord record = p.Record();
    p.Import(xml, &record);
    benchmark::DoNotOptimize(record);
  }
  SysFreeString(xml);
}
BENCHMARK(import_default_record)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
