// Starting and stopping the service; the socket, its connections and their
// threads.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "despooler.h"
#include "service.h"
#include "t65/platform.h"

namespace t65::spooler {

namespace {

// Owner and group may connect; the access checks decide what they may do.
// The group is the state directory's: a service that serves other users
// runs on a directory whose group is those allowed to print (mode 0710), so
// that they reach its socket and nothing else.
constexpr mode_t kSocketMode = 0660;
// Beside the store in the state directory: the channels that port names
// name, and the jobs' bytes.
constexpr const char* kPortDirectory = "ports";
constexpr const char* kSpoolDirectory = "spool";

std::u16string ComputerName() {
  WCHAR name[256];
  DWORD size = 256;
  return GetComputerNameW(name, &size) ? std::u16string(name, size) : std::u16string(u"localhost");
}

int Listen(const std::string& path, gid_t group, std::string& error) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    error = "socket path too long: " + path;
    return -1;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  // Only the holder of the lock gets here, so a socket file left behind is
  // from a service that died.
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), kSocketMode) != 0 ||
      ::listen(fd, 64) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  // A group this user is no member of cannot be given: the socket then
  // stays its user's and their own group's.
  [[maybe_unused]] int given = ::lchown(path.c_str(), static_cast<uid_t>(-1), group);
  return fd;
}

}  // namespace

ServicePtr StartService(const std::string& stateDir, ServiceOptions options, std::string& error) {
  try {
    // Nothing is written where another user could plant links or read it.
    for (const std::string& dir : {stateDir, stateDir + "/" + kPortDirectory, stateDir + "/" + kSpoolDirectory})
      if (!PrivateDirectory(dir, dir == stateDir, error)) {
        error = "refusing the state directory: " + error;
        return nullptr;
      }
    struct stat dirStat {};
    if (::stat(stateDir.c_str(), &dirStat) != 0) {
      error = "no state directory " + stateDir;
      return nullptr;
    }
    // One service per state directory: the lock is held for the service's
    // life and released by the system when its process dies.
    std::string lockPath = stateDir + "/" + wire::kLockName;
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
      error = "cannot open " + lockPath + ": " + std::strerror(errno);
      return nullptr;
    }
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
      error = "another spooler service is running on " + stateDir;
      ::close(lockFd);
      return nullptr;
    }
    // Whoever finds the directory locked can tell which process holds it.
    std::string pid = std::to_string(::getpid()) + "\n";
    bool pidWritten = ::ftruncate(lockFd, 0) == 0 && ::pwrite(lockFd, pid.data(), pid.size(), 0) > 0;
    (void)pidWritten;  // informative only
    // The store holds what printers answered, the stripe's contents among
    // them: its user's alone (SQLite gives its journals the file's mode).
    const std::string storePath = stateDir + "/" + wire::kStoreName;
    int storeFd = ::open(storePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (storeFd < 0 || ::fchmod(storeFd, 0600) != 0) {
      error = "cannot open " + storePath + ": " + std::strerror(errno);
      if (storeFd >= 0) ::close(storeFd);
      ::close(lockFd);
      return nullptr;
    }
    ::close(storeFd);
    auto store = Store::Open(storePath, error);
    int listenFd = store ? Listen(stateDir + "/" + wire::kSocketName, dirStat.st_gid, error) : -1;
    if (listenFd < 0) {
      ::close(lockFd);
      return nullptr;
    }
    std::vector<uid_t> admins = options.admins ? *options.admins : std::vector<uid_t>{0, dirStat.st_uid};
    return ServicePtr(new Service(stateDir, std::move(options), std::move(store), std::move(admins), lockFd, listenFd));
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

void ServiceDeleter::operator()(Service* service) const { delete service; }

Service::Service(const std::string& stateDir, ServiceOptions options, std::unique_ptr<Store> store,
                 std::vector<uid_t> admins, int lockFd, int listenFd)
    : options_(std::move(options)),
      store_(std::move(store)),
      admins_(std::move(admins)),
      lockFd_(lockFd),
      listenFd_(listenFd),
      machineName_(options_.machineName.value_or(ComputerName())),
      ports_(stateDir + "/" + kPortDirectory),
      jobs_(*store_, stateDir + "/" + kSpoolDirectory) {
  if (::pipe2(wakeFds_, O_CLOEXEC) != 0) wakeFds_[0] = wakeFds_[1] = -1;
  // Jobs accepted before a restart print again.
  for (PrinterId printer : jobs_.Load()) EnsureDespooler(printer);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

Service::~Service() {
  Stop();
  for (int fd : {wakeFds_[0], wakeFds_[1], listenFd_, lockFd_})
    if (fd >= 0) ::close(fd);
}

void Service::Stop() {
  if (stopping_.exchange(true)) return;
  jobs_.WakeAll();  // connections waiting for job changes answer
  // While connections are still served: monitors call back as jobs end.
  StopDespoolers();
  if (wakeFds_[1] >= 0) {
    char c = 0;
    while (::write(wakeFds_[1], &c, 1) < 0 && errno == EINTR) {
    }
  }
  if (acceptThread_.joinable()) acceptThread_.join();
  ReapConnections(true);
  ports_.CloseAll();
}

void Service::EnsureDespooler(PrinterId printer) {
  std::lock_guard guard(despoolersLock_);
  if (despoolersStopped_ || despoolers_.count(printer)) return;
  despoolers_[printer] = std::make_unique<Despooler>(printer, *store_, jobs_, ports_, options_);
}

void Service::StopDespooler(PrinterId printer) {
  std::unique_ptr<Despooler> despooler;
  {
    std::lock_guard guard(despoolersLock_);
    auto it = despoolers_.find(printer);
    if (it == despoolers_.end()) return;
    despooler = std::move(it->second);
    despoolers_.erase(it);
  }
  despooler.reset();  // waits for the thread, with no lock held
}

void Service::StopDespoolers() {
  std::map<PrinterId, std::unique_ptr<Despooler>> all;
  {
    std::lock_guard guard(despoolersLock_);
    despoolersStopped_ = true;
    all.swap(despoolers_);
  }
  for (auto& [printer, despooler] : all) despooler->RequestStop();
  all.clear();
}

bool Service::IsAdmin(uid_t uid) const { return std::find(admins_.begin(), admins_.end(), uid) != admins_.end(); }

void Service::AcceptLoop() {
  while (!stopping_) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    int n = ::poll(fds, wakeFds_[0] >= 0 ? 2 : 1, wakeFds_[0] >= 0 ? -1 : 200);
    if (n < 0 && errno != EINTR) break;
    if (stopping_ || n <= 0 || !(fds[0].revents & POLLIN)) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ReapConnections(false);
    std::lock_guard<std::mutex> guard(connectionsLock_);
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    Connection* raw = connection.get();
    connection->thread = std::thread([this, raw] { Serve(*raw); });
    connections_.push_back(std::move(connection));
  }
}

// Joins finished connection threads, or with `all` ends and joins every one.
void Service::ReapConnections(bool all) {
  std::vector<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard<std::mutex> guard(connectionsLock_);
    for (auto& c : connections_)
      if (all && !c->done) ::shutdown(c->fd, SHUT_RDWR);
    auto split = std::stable_partition(connections_.begin(), connections_.end(),
                                       [all](const auto& c) { return !all && !c->done; });
    std::move(split, connections_.end(), std::back_inserter(finished));
    connections_.erase(split, connections_.end());
  }
  for (auto& c : finished) {
    c->thread.join();
    ::close(c->fd);
  }
}

void Service::Serve(Connection& connection) {
  Session session;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(connection.fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) {
    session.uid = peer.uid;
    session.admin = IsAdmin(peer.uid);
  }  // else: an ordinary user with no name, which is all an unknown peer gets
  try {
    std::vector<BYTE> request;
    for (;;) {
      wire::FrameResult result = wire::ReadFrame(connection.fd, request);
      if (result == wire::FrameResult::TooLarge) {
        // The rest of the stream cannot be framed any more: answer and hang up.
        wire::WriteFrame(connection.fd, wire::Writer(ERROR_INVALID_PARAMETER).Body());
        break;
      }
      if (result != wire::FrameResult::Ok || !wire::WriteFrame(connection.fd, Dispatch(session, request))) break;
    }
  } catch (...) {
    // No memory for a request: this connection ends, the service goes on.
  }
  EndSession(session);
  // The peer sees the end now; the descriptor is closed when the thread is
  // joined, so that no other connection can reuse its number meanwhile.
  ::shutdown(connection.fd, SHUT_RDWR);
  connection.done = true;
}

EmbeddedService::EmbeddedService(const std::string& stateDir, ServiceOptions options) : stateDir_(stateDir) {
  // Before it starts: its job threads may call back at once. When it cannot
  // start, calls still go to that directory, never to another one.
  SetClientStateDirectory(stateDir, false);
  service_ = StartService(stateDir, std::move(options), error_);
}

EmbeddedService::~EmbeddedService() {
  if (service_) SetClientStateDirectory({}, true);
  service_.reset();
}

}  // namespace t65::spooler
