// t65 settings export | import: settings records as the XML documents that
// applications read and write through the driver's VSDKDriverInterface.
#include <cstring>
#include <iostream>
#include <vector>

#include "apps/common/driver_settings.h"
#include "apps/common/printers.h"
#include "settings/record.h"
#include "settings/settings.h"
#include "t65/platform.h"
#include "tools/t65/cli.h"
#include "tools/t65/verbs.h"
#include "win/kernel.h"
#include "win/msxml.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

// Help text for --help, usage errors and HelpOrMissingCommand.
constexpr char kUsage[] =
    "usage: t65 settings export [--printer P | --settings FILE] [-o FILE.xml]\n"
    "       t65 settings import FILE.xml [--printer P | --settings FILE]\n"
    "  The settings as the XML document applications exchange with the driver (VSDKDriverInterface):\n"
    "  export writes the document (to stdout without -o); import applies one.\n"
    "  Without --settings: the printer's default record, which import stores again.\n"
    "  --settings FILE  the settings record in FILE instead, which import writes back\n";

// Upper limit in bytes for the XML document that import reads.
constexpr size_t kMaxXmlFile = 1024 * 1024;

using SdkEntry = int (*)(LPCWSTR, BSTR*, ...);

// The text of a document file: UTF-16 with its byte order mark, or UTF-8.
std::u16string DocumentText(const std::vector<BYTE>& bytes) {
  // FF FE is taken as UTF-16LE; the rest is copied as 16-bit units, and an odd trailing byte is
  // dropped by the division.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
    return text;
  }
  // Anything else is UTF-8, with an EF BB BF byte order mark skipped if present.
  size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  return FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()) + skip, bytes.size() - skip));
}

// The name of the document's root element; false when the text does not
// parse.
bool RootName(const std::u16string& text, std::u16string* root) {
  // COM is set up and torn down around each call; a failed initialisation is reported the same way
  // as text that does not parse.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return false;
  bool parsed = false;
  IXMLDOMDocument* doc = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                 reinterpret_cast<void**>(&doc)))) {
    BSTR xml = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    IXMLDOMElement* element = nullptr;
    // loadXML returns S_OK only when the text parsed; a parse error gives S_FALSE, so both calls
    // must return exactly S_OK.
    if (doc->loadXML(xml, &loaded) == S_OK && doc->get_documentElement(&element) == S_OK) {
      BSTR name = nullptr;
      if (SUCCEEDED(element->get_nodeName(&name))) {
        *root = std::u16string(name, SysStringLen(name));
        parsed = true;
      }
      SysFreeString(name);
      element->Release();
    }
    SysFreeString(xml);
    doc->Release();
  }
  CoUninitialize();
  return parsed;
}

// The record a command works on: the file's, else the printer's stored
// default, else the driver's defaults for the printer.
bool ReadRecord(const Args& args, OpenedPrinter& printer, std::vector<BYTE>& record, std::string& error) {
  // With --settings the file's record is used as is; the printer's default is not consulted.
  const std::string file = args.Get("--settings");
  if (!file.empty()) {
    if (!ReadFileBytes(file, "settings record", kMaxRecordFile, record, error)) return false;
    // dmSize and dmDriverExtra lie before dmFields, so this is the least needed to read them
    // safely.
    if (record.size() < offsetof(DEVMODEW, dmFields)) {
      error = file + " is too short for a DEVMODEW";
      return false;
    }
    const auto* dm = reinterpret_cast<const DEVMODEW*>(record.data());
    // The declared public and private sizes must fit in the file; widening to size_t keeps the sum
    // from wrapping.
    if (size_t{dm->dmSize} + dm->dmDriverExtra > record.size()) {
      error = file + " holds fewer bytes than its dmSize + dmDriverExtra";
      return false;
    }
    return true;
  }
  record = StoredDefault(printer.get());
  if (!record.empty()) return true;
  // No stored default: a zeroed buffer of this driver's record size is filled by the driver via
  // DM_COPY; a negative result is failure.
  record.assign(settings::kRecordSize, 0);
  if (DocumentPropertiesW(nullptr, printer.get(), printer.name(), reinterpret_cast<PDEVMODEW>(record.data()), nullptr,
                          DM_COPY) < 0) {
    error = "DocumentPropertiesW " + ToUtf8(printer.name()) + ": " + ErrorText(GetLastError());
    return false;
  }
  return true;
}

// The printer's VSDKDriverInterface; holds the driver library while it lives.
class Sdk {
 public:
  // step_ is declared before module_, so it is already constructed when LoadConfigModule writes
  // the failing step into it.
  explicit Sdk(const std::u16string& printer) : module_(LoadConfigModule(printer, step_)) {
    if (module_) {
      entry_ = reinterpret_cast<SdkEntry>(reinterpret_cast<void*>(GetProcAddress(module_, "VSDKDriverInterface")));
      if (!entry_) step_ = "GetProcAddress VSDKDriverInterface";
    }
  }
  // The library is freed here, so entry() must not be called after the Sdk is destroyed.
  ~Sdk() {
    if (module_) FreeLibrary(module_);
  }
  SdkEntry entry() const { return entry_; }
  const std::string& step() const { return step_; }

 private:
  std::string step_;
  HMODULE module_;
  SdkEntry entry_ = nullptr;
};

int Export(const Args& args, OpenedPrinter& printer) {
  std::vector<BYTE> record;
  std::string error;
  if (!ReadRecord(args, printer, record, error)) return UsageError(error, kUsage);
  Sdk sdk(printer.name());
  if (!sdk.entry()) return Failure(sdk.step());
  BSTR xml = nullptr;
  // The entry's return value is ignored; success is judged only by whether the driver produced a
  // string.
  sdk.entry()(u"DevmodeToXML", nullptr, printer.name(), &xml, record.data());
  if (!xml) {
    std::cerr << "t65: the driver could not write the settings of " << ToUtf8(printer.name()) << " as XML\n";
    return kExitFailed;
  }
  // Converted to UTF-8 before the BSTR is freed.
  const std::string text = ToUtf8(std::u16string_view(xml, SysStringLen(xml)));
  SysFreeString(xml);
  const std::string out = args.Get("-o");
  if (out.empty()) {
    std::cout << text;
    return kExitOk;
  }
  if (!WriteFileBytes(out, text.data(), text.size(), error)) return Failure(error, ERROR_WRITE_FAULT);
  std::cout << "wrote " << out << "\n";
  return kExitOk;
}

int Import(const Args& args, OpenedPrinter& printer) {
  // positional[0] is "import" itself, so exactly one file must follow it.
  if (args.positional.size() != 2) return UsageError("import takes one document file", kUsage);
  const std::string path = args.positional[1];
  std::vector<BYTE> bytes;
  std::string error;
  if (!ReadFileBytes(path, "XML document", kMaxXmlFile, bytes, error)) return UsageError(error, kUsage);
  const std::u16string text = DocumentText(bytes);
  std::u16string root;
  // The document is checked for well-formedness and a <PRINTER> root before the record is read, so
  // a bad file changes nothing.
  if (!RootName(text, &root)) {
    std::cerr << "t65: " << path << " is not well-formed XML; nothing was changed\n";
    return kExitFailed;
  }
  if (root != u"PRINTER") {
    std::cerr << "t65: " << path << ": the root element is <" << ToUtf8(root)
              << ">, not <PRINTER>; nothing was changed\n";
    return kExitFailed;
  }
  std::vector<BYTE> record;
  if (!ReadRecord(args, printer, record, error)) return UsageError(error, kUsage);
  const auto* dm = reinterpret_cast<const DEVMODEW*>(record.data());
  // The declared sizes must reach kRecordSize before the driver writes into the record below; a
  // shorter record is refused.
  if (size_t{dm->dmSize} + dm->dmDriverExtra < settings::kRecordSize) {
    std::cerr << "t65: the settings record holds " << dm->dmSize + dm->dmDriverExtra << " bytes, fewer than the "
              << settings::kRecordSize << " of this driver's records; nothing was changed\n";
    return kExitFailed;
  }
  Sdk sdk(printer.name());
  if (!sdk.entry()) return Failure(sdk.step());
  BSTR xml = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // The driver updates `record` in place; its return value is not checked.
  sdk.entry()(u"XMLToDevmode", nullptr, printer.name(), xml, record.data());
  SysFreeString(xml);

  const std::string file = args.Get("--settings");
  if (!file.empty()) {
    // The whole record, including any bytes past kRecordSize from the file, is written back to the
    // same file.
    if (!WriteFileBytes(file, record.data(), record.size(), error)) return Failure(error, ERROR_WRITE_FAULT);
    std::cout << "wrote " << file << "\n";
    return kExitOk;
  }
  // A second handle with full access is opened only for storing; `dm` points into `record`, which
  // now holds the imported settings.
  OpenedPrinter admin(printer.name(), PRINTER_ALL_ACCESS);
  if (!admin) return Failure("OpenPrinterW " + ToUtf8(printer.name()) + " to administer it");
  if (!settings::StorePrinterDefault(admin.get(), dm)) return Failure("storing the printer's default record");
  std::cout << "stored as the default of " << ToUtf8(printer.name()) << "\n";
  return kExitOk;
}

}  // namespace

int SettingsVerb(int argc, char** argv) {
  // Returns early when help was asked for or no command was given.
  if (auto status = HelpOrMissingCommand(argc, argv, "settings", kUsage)) return *status;
  Args args;
  std::string error;
  if (!ParseArgs(argc, argv, 2, {{"--printer", true}, {"--settings", true}, {"-o", true}, {"--help", false}}, args,
                 error))
    return UsageError(error, kUsage);
  if (args.Has("--help")) return Help(kUsage);
  const std::string command = args.positional.empty() ? std::string() : args.positional[0];
  if (command != "export" && command != "import") return UsageError("unknown command '" + command + "'", kUsage);
  // export takes no positional argument after the command; import's file count is checked in
  // Import.
  if (command == "export" && args.positional.size() != 1) return UsageError("export takes no file", kUsage);
  if (command == "import" && args.Has("-o")) return UsageError("import writes no document", kUsage);
  PrinterEntry entry;
  if (!ChoosePrinter(args.Get("--printer"), entry, error)) {
    std::cerr << "t65: " << error << "\n";
    return kExitFailed;
  }
  // Opened with default access, which suffices for reading; Import opens its own administrative
  // handle to store.
  OpenedPrinter printer(entry.name);
  if (!printer) return Failure("OpenPrinterW " + ToUtf8(entry.name));
  return command == "export" ? Export(args, printer) : Import(args, printer);
}

}  // namespace t65::tool
