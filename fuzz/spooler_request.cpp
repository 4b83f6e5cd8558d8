// Fuzz entry: one request from a client of the spooler service, over its
// socket as any client sends it, from a user who is no administrator of the
// service. The client first opens the printer with the access the first
// byte chooses; the rest of the input is the request's body. After it, the
// service's printers must be as they were, and nothing may have appeared
// beside the state directory.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/common/install.h"
#include "fuzz/driver_files.h"
#include "fuzz/leaks_at_exit.h"
#include "fuzz/temp_files.h"
#include "t65/spooler.h"
#include "win/winspool.h"
#include "t65/spooler_wire.h"

namespace {

namespace wire = t65::spooler::wire;
constexpr char16_t kPrinter[] = u"Card Printer";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "spooler_request: %s\n", what);
  std::abort();
}

class ServiceSetup {
 public:
  ServiceSetup() {
    t65fuzz::KeepDriverFilesLoaded();
    {
      // Installed by an administrator, then served to ordinary users alone.
      t65::spooler::EmbeddedService admin(state_);
      std::string step;
      if (!admin.Ok() || !t65::client::InstallPrinter(kPrinter, t65::client::kDefaultPort, step))
        Fail("cannot install the printer");
    }
    t65::spooler::ServiceOptions options;
    options.admins.emplace();
    options.queryPort = [](const std::u16string&, const std::u16string&, const std::u16string&,
                           std::vector<BYTE>&) -> DWORD { return ERROR_FILE_NOT_FOUND; };
    options.jobSink = [](const std::u16string&, const std::u16string&, const std::vector<BYTE>&) {};
    std::string error;
    service_ = t65::spooler::StartService(state_, std::move(options), error);
    if (!service_) Fail(error.c_str());
    printers_ = Printers();
  }

  int Connect() const {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = state_ + "/" + wire::kSocketName;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Fail("cannot connect");
    return fd;
  }

  static std::vector<BYTE> Exchange(int fd, const std::vector<BYTE>& request) {
    std::vector<BYTE> reply;
    if (!wire::WriteFrame(fd, request) || wire::ReadFrame(fd, reply) != wire::FrameResult::Ok)
      Fail("the service did not answer");
    return reply;
  }

  std::vector<BYTE> Printers() const {
    int fd = Connect();
    std::vector<BYTE> reply =
        Exchange(fd, wire::Writer(wire::Request::EnumPrinters).U32(PRINTER_ENUM_LOCAL).U32(5).Body());
    ::close(fd);
    return reply;
  }

  void Check() const {
    if (Printers() != printers_) Fail("a client that is no administrator changed the printers");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(parent_.Path())) ++entries;
    if (entries != 1) Fail("something was written beside the state directory");
  }

 private:
  t65fuzz::TempDirectory parent_;
  const std::string state_ = parent_.Path() + "/state";
  t65::spooler::ServicePtr service_;
  std::vector<BYTE> printers_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  t65fuzz::LeaksAtExitOnly(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ServiceSetup setup;
  if (size < 1) return 0;
  static constexpr DWORD kAccess[] = {0, PRINTER_ACCESS_USE, PRINTER_ACCESS_ADMINISTER, PRINTER_ALL_ACCESS};
  int fd = setup.Connect();
  ServiceSetup::Exchange(fd, wire::Writer(wire::Request::OpenPrinter).Str(kPrinter).U32(kAccess[data[0] % 4]).Body());
  ServiceSetup::Exchange(fd, std::vector<BYTE>(data + 1, data + size));
  ::close(fd);
  setup.Check();
  return 0;
}
