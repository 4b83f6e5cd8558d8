// Automation from other processes: a Unix socket per process that asks for
// it, serving the automation calls to processes of the same user, and the
// client side of it.
#include <atomic>
#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/user/internal.h"
#include "t65/automation.h"
#include "t65/platform.h"

namespace t65::automation {
namespace {

// Serves the automation calls over a Unix stream socket named after the process id, and sends such
// calls to other processes. A request is one line of tab-separated fields, escaped by Escape and
// Unescape so that a field may hold tabs, newlines and backslashes. The answer is a line ok or
// error with a reason, then one line per result row, then a line holding only a dot. Listen binds
// the socket once and serves connections one at a time on a detached thread, where ServeConnection
// checks the peer's user and Serve dispatches on the first field. Request, RequestPicture and
// Processes are the client side and read the same framing back.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

std::string Unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash that ends the text is kept as it is. A backslash before t or n gives a tab or
    // newline, and before any other character gives that character, so two backslashes give one.
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char e = s[++i];
    out += e == 't' ? '\t' : e == 'n' ? '\n' : e;
  }
  return out;
}

// Always returns at least one field: an empty line gives one empty field, and a trailing tab adds
// an empty last field, so Serve can read f[0] unchecked. Unescaping happens after the split, which
// is why escaped tabs never split a field.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    fields.push_back(Unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + Escape(fields[i]);
  return line;
}

// Handles travel as lowercase hex without a prefix; ParseHandle reads them back in base 16.
std::string Handle(HWND h) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(h)));
  return buf;
}

bool ParseHandle(const std::string& s, HWND* h) {
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 16);
  // The whole text must be consumed, so an empty field or a trailing character is rejected: 1a2
  // parses, 1a2x does not.
  if (s.empty() || *end) return false;
  *h = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(v));
  return true;
}

bool ParseInt(const std::string& s, int* v) {
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) return false;
  *v = static_cast<int>(n);
  return true;
}

using Rows = std::vector<std::vector<std::string>>;

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each group of three bytes becomes four characters, and a short last group is padded. Two bytes
// give three characters and one '=', one byte gives two characters and '=='.
std::string ToBase64(const std::vector<unsigned char>& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v =
        bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kBase64[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

bool FromBase64(const std::string& text, std::vector<unsigned char>* out) {
  unsigned v = 0;
  int bits = 0;
  for (char c : text) {
    // Decoding stops at the first '='. Each character adds six bits and a byte is emitted whenever
    // eight are pending: four characters give three bytes, three give two with two bits dropped.
    if (c == '=') break;
    const char* p = std::strchr(kBase64, c);
    // strchr finds the alphabet's own terminator when c is NUL, so the second test is what rejects
    // a NUL character.
    if (!p || !c) return false;
    v = (v << 6) | static_cast<unsigned>(p - kBase64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out->push_back(static_cast<unsigned char>(v >> bits));
    }
  }
  return true;
}

// Runs one request; returns an error text, empty on success.
std::string Serve(const std::vector<std::string>& f, Rows* rows) {
  const std::string& cmd = f[0];
  // Commands are told apart by name and field count. A known name with the wrong count falls
  // through and ends as bad request or no such window.
  if (cmd == "windows" && f.size() == 1) {
    for (HWND h : user::TopLevelWindows()) {
      // Only visible top-level windows are listed, each as handle, caption in UTF-8, and 1 or 0
      // for a message box.
      if (!IsWindowVisible(h)) continue;
      WindowInfo info = Inspect(h);
      rows->push_back({Handle(h), ToUtf8(info.caption), info.messageBox ? "1" : "0"});
    }
    return {};
  }
  if (cmd == "log" && f.size() == 1) {
    for (const LogEntry& e : Log()) rows->push_back({Describe(e)});
    return {};
  }
  if (cmd == "wait" && f.size() == 3) {
    int ms;
    // A negative time-out is rejected before the cast to DWORD.
    if (!ParseInt(f[2], &ms) || ms < 0) return "bad time-out";
    HWND h = WaitForWindow(FromUtf8(f[1]), static_cast<DWORD>(ms));
    if (!h) return "no such window";
    rows->push_back({Handle(h)});
    return {};
  }
  HWND h;
  // Every command from here on names a window in f[1]. An unparsable handle, or one that is no
  // longer a window, ends here before the command name is checked.
  if (f.size() < 2 || !ParseHandle(f[1], &h) || !IsWindow(h)) return "no such window";
  if (cmd == "inspect" && f.size() == 2) {
    for (const ControlInfo& c : Inspect(h).controls)
      rows->push_back({std::to_string(c.id), ToUtf8(c.className), ToUtf8(c.text), c.visible ? "1" : "0",
                       c.enabled ? "1" : "0", std::to_string(c.check), Handle(c.hwnd)});
    return {};
  }
  if (cmd == "close" && f.size() == 2) return Close(h) ? "" : "cannot close";
  if (cmd == "draw" && f.size() == 2) {
    Picture picture;
    if (!Draw(h, &picture)) return "cannot draw the window";
    // The picture goes back as one row of width, height and the PNG in base64, which is the shape
    // RequestPicture checks for.
    rows->push_back({std::to_string(picture.width), std::to_string(picture.height), ToBase64(EncodePng(picture))});
    return {};
  }
  if (cmd == "page" && f.size() == 2) {
    int index;
    HWND page = CurrentPage(h, &index);
    if (!page) return "not a property sheet";
    rows->push_back({std::to_string(index), Handle(page)});
    return {};
  }
  if (cmd == "press" || cmd == "move" || cmd == "release" || cmd == "wheel") {
    int x, y, delta = 0;
    // wheel takes x, y and a delta; the other pointer commands take x and y only, and delta stays
    // 0 for them.
    if (f.size() != (cmd == "wheel" ? 5u : 4u) || !ParseInt(f[2], &x) || !ParseInt(f[3], &y) ||
        (cmd == "wheel" && !ParseInt(f[4], &delta)))
      return "bad request";
    bool ok = cmd == "press"     ? Press(h, x, y)
              : cmd == "move"    ? MoveTo(h, x, y)
              : cmd == "release" ? Release(h, x, y)
                                 : Wheel(h, x, y, delta);
    return ok ? "" : "the window cannot take the pointer";
  }
  int id;
  // The remaining commands name a control by integer id in f[2].
  if (f.size() < 3 || !ParseInt(f[2], &id)) return "bad request";
  std::vector<int> n;
  // n gathers the integers after the id and stops at the first field that is not one, so for type
  // and choose the text may or may not land in n. The size checks below decide what each command
  // accepts: slide h 5 10 20 gives n {10, 20}.
  for (size_t i = 3; i < f.size(); ++i) {
    int v;
    if (!ParseInt(f[i], &v)) break;
    n.push_back(v);
  }
  bool ok = false;
  if (cmd == "click" && f.size() == 3)
    ok = Click(h, id);
  else if (cmd == "focus" && f.size() == 3)
    ok = Focus(h, id);
  else if (cmd == "type" && f.size() == 4)
    ok = Type(h, id, FromUtf8(f[3]));
  else if (cmd == "choose" && f.size() == 4)
    ok = Choose(h, id, FromUtf8(f[3]));
  else if (cmd == "spin" && f.size() == 4 && n.size() == 1)
    ok = Spin(h, id, n[0]);
  else if (cmd == "slide" && f.size() == 5 && n.size() == 2)
    ok = Slide(h, id, n[0], n[1]);
  else if (cmd == "place" && (f.size() == 3 || (f.size() == 4 && n.size() == 1))) {
    RECT r{};
    // place takes an optional position and passes -1 without one. On success the filled rectangle
    // is returned as left, top, right, bottom.
    ok = Place(h, id, n.empty() ? -1 : n[0], &r);
    if (ok)
      rows->push_back(
          {std::to_string(r.left), std::to_string(r.top), std::to_string(r.right), std::to_string(r.bottom)});
  } else if (cmd == "tab" && f.size() == 4 && n.size() == 1)
    ok = ChooseTab(h, id, n[0]);
  else if (cmd == "cell" && f.size() == 5 && n.size() == 2)
    ok = ClickCell(h, id, n[0], n[1]);
  else if (cmd == "text" && f.size() == 3) {
    // text and check always succeed once the window exists; their value is the row.
    rows->push_back({ToUtf8(Text(h, id))});
    ok = true;
  } else if (cmd == "check" && f.size() == 3) {
    rows->push_back({std::to_string(CheckState(h, id))});
    ok = true;
  } else {
    return "bad request";
  }
  return ok ? "" : "the control cannot be used";
}

// A peer that has gone (a program that ended while it was asked, a client
// that gave up) is a failed write, not a SIGPIPE that ends this process.
bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
    // An interrupted send is retried. A zero return counts as failure, so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads one line (without its end); false at the end of the stream.
bool ReadLine(int fd, std::string* buffer, std::string* line) {
  for (;;) {
    size_t nl = buffer->find('\n');
    if (nl != std::string::npos) {
      *line = buffer->substr(0, nl);
      buffer->erase(0, nl + 1);
      return true;
    }
    // Over 1 MiB buffered without a newline ends the stream, which caps what a peer can make this
    // side hold.
    if (buffer->size() > (1u << 20)) return false;
    char chunk[4096];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    // End of stream and read errors both return false, and any bytes after the last newline are
    // dropped.
    if (n <= 0) return false;
    buffer->append(chunk, static_cast<size_t>(n));
  }
}

// Held while a request is answered, so that a process ending because of
// the request (a click on OK) first sends its answer.
std::timed_mutex g_answering;

void ServeConnection(int fd) {
  // Only processes of our own user may act on our windows.
  ucred cred{};
  socklen_t len = sizeof cred;
  // SO_PEERCRED gives the uid of the connecting process. If the query fails or the uid differs,
  // the connection is closed without an answer.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) return;
  std::string buffer, line;
  while (ReadLine(fd, &buffer, &line)) {
    // The lock is taken only after a line has arrived, so waiting for input does not hold it. It
    // is released after the answer is written.
    std::lock_guard answering(g_answering);
    std::vector<std::string> fields = Split(line);
    Rows rows;
    std::string error;
    try {
      error = Serve(fields, &rows);
    } catch (...) {
      error = "failed";
    }
    std::string answer = error.empty() ? "ok\n" : "error " + error + "\n";
    for (auto& row : rows) answer += Join(row) + "\n";
    // The dot line ends the rows; a failed write ends the connection.
    if (!WriteAll(fd, answer + ".\n")) return;
  }
}

std::string g_socketPath;
// Set by Listen's one-time body and read by Listening from any thread, hence atomic.
std::atomic<bool> g_listening = false;

void RemoveSocket() {
  if (!g_socketPath.empty()) ::unlink(g_socketPath.c_str());
  // Waits up to 5 seconds for a request being answered before exit continues. The lock is released
  // at once, because only the wait matters.
  if (g_answering.try_lock_for(std::chrono::seconds(5))) g_answering.unlock();
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  // The path and its terminating NUL must fit in sun_path, so a path exactly sizeof sun_path
  // characters long is refused.
  if (path.size() >= sizeof addr->sun_path) return false;
  *addr = sockaddr_un{};
  addr->sun_family = AF_UNIX;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

// One socket per process id in the windows directory under StateDirectory: pid 1234 uses
// windows/1234.sock.
std::string SocketPath(DWORD processId) { return StateDirectory() + "/windows/" + std::to_string(processId) + ".sock"; }

std::vector<DWORD> Processes() {
  std::vector<DWORD> out;
  std::string dir = StateDirectory() + "/windows";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // At least one character must come before .sock.
    if (name.size() < 6 || name.substr(name.size() - 5) != ".sock") continue;
    char* end = nullptr;
    unsigned long pid = std::strtoul(name.c_str(), &end, 10);
    std::vector<std::vector<std::string>> rows;
    // Only a number followed by .sock counts, and only if that process answers a windows request,
    // so a socket left by an ended process is skipped. abc.sock parses as 0 with end still at abc,
    // and is dropped.
    if (std::string(end) == ".sock" && Request(static_cast<DWORD>(pid), {"windows"}, &rows))
      out.push_back(static_cast<DWORD>(pid));
  }
  ::closedir(d);
  return out;
}

bool Request(DWORD processId, const std::vector<std::string>& fields, std::vector<std::vector<std::string>>* rows,
             std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  sockaddr_un addr;
  if (fields.empty() || !FillAddress(SocketPath(processId), &addr)) return fail("bad request");
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail("no socket");
  bool ok = false;
  std::string why = "no answer";
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && WriteAll(fd, Join(fields) + "\n")) {
    std::string buffer, line;
    if (ReadLine(fd, &buffer, &line)) {
      ok = line == "ok";
      // A first line of ok means success. error followed by a space gives the reason after it, and
      // any other first line is reported whole.
      why = ok ? "" : (line.rfind("error ", 0) == 0 ? line.substr(6) : line);
      // Rows are read until the dot line or the end of the stream, and are collected on failure
      // too.
      while (ReadLine(fd, &buffer, &line) && line != ".")
        if (rows) rows->push_back(Split(line));
    }
  } else {
    // A failed connect and a failed write of the request both land here.
    why = "cannot reach process " + std::to_string(processId);
  }
  ::close(fd);
  // fail returns false, so the result is true on ok, and otherwise false with the reason stored.
  return ok || fail(why);
}

bool RequestPicture(DWORD processId, HWND window, std::vector<unsigned char>* png, std::string* error) {
  Rows rows;
  if (!Request(processId, {"draw", Handle(window)}, &rows, error)) return false;
  png->clear();
  // png was cleared first, so decoding appends to nothing. Only exactly one row of three fields,
  // whose third decodes to at least one byte, counts as a picture.
  if (rows.size() != 1 || rows[0].size() != 3 || !FromBase64(rows[0][2], png) || png->empty()) {
    if (error) *error = "malformed picture";
    return false;
  }
  return true;
}

bool Listen() {
  // call_once makes later calls return the first attempt's result without retrying, so a failure
  // is final for the process.
  static std::once_flag once;
  static bool listening = false;
  std::call_once(once, [] {
    std::string dir = StateDirectory() + "/windows";
    ::mkdir(dir.c_str(), 0700);
    std::string path = SocketPath(GetCurrentProcessId());
    sockaddr_un addr;
    if (!FillAddress(path, &addr)) return;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    ::unlink(path.c_str());  // left by an earlier process with our id
    // chmod 0600 lets only the owner connect, on top of the uid check in ServeConnection. A
    // backlog of 4 queues clients while one is being served.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 4) != 0) {
      ::close(fd);
      return;
    }
    g_socketPath = path;
    // The socket file is removed at normal exit, after a request in progress has been given time
    // to answer.
    std::atexit(RemoveSocket);
    std::thread([fd] {
      for (;;) {
        // Connections are served one after another on this thread. An interrupted or aborted
        // accept is retried, and any other error ends the thread.
        int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          return;
        }
        ServeConnection(client);
        ::close(client);
      }
    }).detach();
    listening = true;
    g_listening = true;
  });
  return listening;
}

bool Listening() { return g_listening; }

bool ListenIfAsked() {
  const char* asked = std::getenv("T65_AUTOMATION");
  // A listen is attempted only when T65_AUTOMATION is set to something other than empty or 0.
  // Otherwise nothing was asked, and the result is true.
  return !asked || !*asked || std::strcmp(asked, "0") == 0 || Listen();
}

}  // namespace t65::automation
