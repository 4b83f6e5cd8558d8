// Stands in for a companion program: writes its process id and the arguments
// it received, one per line, to the pipe named by T65_PROBE_PIPE, and exits.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* pipe = std::getenv("T65_PROBE_PIPE");
  if (!pipe) return 2;
  std::string report = std::to_string(::getpid()) + "\n";
  for (int i = 1; i < argc; ++i) report += std::string(argv[i]) + "\n";
  int fd = ::open(pipe, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 1;
  bool ok = ::write(fd, report.data(), report.size()) == static_cast<ssize_t>(report.size());
  ::close(fd);
  return ok ? 0 : 1;
}
