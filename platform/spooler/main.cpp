// t65-spoold: the spooler service of a state directory.
//
//   t65-spoold [--state-dir DIR] [--admins UID,UID,...]
//
// Runs until SIGTERM or SIGINT. Exits with 1 when it cannot start, among
// others when another service already serves the directory.
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "t65/platform.h"
#include "t65/spooler.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: t65-spoold [--state-dir DIR] [--admins UID,UID,...]\n");
  return 2;
}

bool ParseUids(const std::string& list, std::vector<uid_t>& uids) {
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item.empty()) continue;
    char* end = nullptr;
    unsigned long uid = std::strtoul(item.c_str(), &end, 10);
    if (*end != '\0') return false;
    uids.push_back(static_cast<uid_t>(uid));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string stateDir;
  t65::spooler::ServiceOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--state-dir" && i + 1 < argc) {
      stateDir = argv[++i];
    } else if (arg == "--admins" && i + 1 < argc) {
      options.admins.emplace();
      if (!ParseUids(argv[++i], *options.admins)) return Usage();
    } else {
      return Usage();
    }
  }
  if (stateDir.empty()) stateDir = t65::StateDirectory();
  // Everything the service makes is its user's alone; the socket is opened
  // up to the state directory's group on purpose.
  ::umask(077);

  // Every thread inherits the blocked signals; the main thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Code loaded into the service (drivers, monitors) reaches it through the
  // client like any other caller, from the start: jobs kept from the last
  // run begin to print at once.
  t65::spooler::SetClientStateDirectory(stateDir, false);
  std::string error;
  auto service = t65::spooler::StartService(stateDir, std::move(options), error);
  if (!service) {
    std::fprintf(stderr, "t65-spoold: %s\n", error.c_str());
    return 1;
  }
  int received = 0;
  sigwait(&stopSignals, &received);
  service.reset();
  return 0;
}
