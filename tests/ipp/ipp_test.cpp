// Cards printed from IPP clients: t65-ipp serves the spooler service's T65
// printer, ipptool (and a CUPS of the test's own) print documents to it, and
// the emulator's pictures show what reached the printer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/picture.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

// environ is handed to posix_spawn, so children inherit T65_HOME set in SetUp.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using t65::test::BuildProgram;
using t65::test::Result;
using t65::test::Slurp;
using t65::test::WaitFor;

// Every wait in these tests, for a socket, a picture or a process end, gives up after a minute.
constexpr auto kGenerous = 60s;

// A program on PATH; empty when there is none.
fs::path OnPath(const std::string& name) {
  // An unset PATH falls back to /usr/bin:/bin. Each entry is tried in order, and /usr/sbin and
  // /sbin are tried last, outside PATH.
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // The loop runs while at <= size, so an entry after a trailing ':' is still tried. An entry with
  // no ':' after it ends at the end of the string.
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(at, end - at)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  for (const char* dir : {"/usr/sbin", "/sbin"})
    if (::access((fs::path(dir) / name).c_str(), X_OK) == 0) return fs::path(dir) / name;
  return {};
}

// A port of localhost that nothing listens on now.
int FreePort() {
  // Binding port 0 lets the kernel pick a free port, which getsockname reads back. The socket is
  // closed so the server can bind the port, and 0 comes back when bind or getsockname fails.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

// Answers is true only when a TCP connect to that loopback port succeeds.
bool Answers(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

bool SocketAnswers(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // At most sizeof sun_path − 1 bytes are copied, so the zeroed address stays terminated.
  path.copy(addr.sun_path, sizeof addr.sun_path - 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

// What ipptool showed of the last answer to a repeated request.
std::string LastAnswer(const std::string& out) {
  // The regex matches a line of four spaces, a non-space start, and a closing [nnnn], [PASS] or
  // [FAIL]. Output is returned from the last match; with no match, last stays 0 and the whole
  // output comes back.
  static const std::regex request(R"(\n    \S.*\[(?:\d{4}|PASS|FAIL)\]\n)");
  size_t last = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), request); it != std::sregex_iterator(); ++it)
    last = static_cast<size_t>(it->position());
  return out.substr(last);
}

// A program the test started, its output in a log; ended by Stop.
class Child {
 public:
  // argv holds pointers into args, which must outlive the call. stdin reads /dev/null, and stdout
  // appends to the log with stderr duplicated onto it. posix_spawn does not search PATH, so
  // args[0] must be a path.
  bool Start(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    bool ok = ::posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&files);
    if (!ok) pid_ = 0;
    return ok;
  }
  // A child reaped here gets pid_ 0, so later calls neither wait on nor signal a pid that may have
  // been reused.
  bool Running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = 0;
    return pid_ > 0;
  }
  // SIGTERM, then waits; true when it ended in time (or never ran).
  bool Stop() {
    // It returns false only when SIGTERM was not enough within kGenerous and SIGKILL plus a
    // blocking wait ended the child.
    if (!Running()) return true;
    ::kill(pid_, SIGTERM);
    if (WaitFor([&] { return !Running(); }, kGenerous)) return true;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
    pid_ = 0;
    return false;
  }
  // Stopping in the destructor ends children even when an ASSERT leaves SetUp or a test early.
  ~Child() { Stop(); }

 private:
  pid_t pid_ = 0;
  int status_ = 0;
};

// A PDF of pages 153 x 243 points (a card, portrait), each drawn by its
// content stream.
std::string Pdf(const std::vector<std::string>& pages) {
  // Object 1 is the catalog and object 2 the page tree. Page i is object 3 + 2i with its content
  // at 4 + 2i, so two pages give the kids "3 0 R 5 0 R".
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
  std::string kids;
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (size_t i = 0; i < pages.size(); ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 153 243] /Contents " + std::to_string(4 + 2 * i) +
                      " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(pages[i].size()) + " >>\nstream\n" + pages[i] + "\nendstream");
  }
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  // The Size is the object count + 1 because of the free entry for object 0.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    // Each xref entry is exactly 20 bytes (10 digits, space, 5 digits, space, 'n', space,
    // newline). The 21st byte holds snprintf's terminator.
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

using t65::test::Picture;
using t65::test::ReadPicture;

// The share of a picture's pixels that pass `test`, in percent.
template <class F>
unsigned Percent(const Picture& p, F test) {
  // The pixel count is divided by the number of pixels in integer arithmetic, which rounds down. A
  // picture with no pixels gives 0.
  size_t n = 0;
  for (size_t i = 0; i < p.rgb.size(); i += 3) n += test(p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]);
  return p.rgb.empty() ? 0 : static_cast<unsigned>(n * 100 / (p.rgb.size() / 3));
}
bool Red(png_byte r, png_byte g, png_byte b) { return r > 150 && g < 90 && b < 90; }
bool Dark(png_byte r, png_byte g, png_byte b) { return r < 96 && g < 96 && b < 96; }

class IppPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    // T65_HOME is set before any child starts, so the emulator, t65-ipp and the spooler they reach
    // all keep their files in this temporary home.
    ASSERT_FALSE(BuildProgram("t65-ipp").empty()) << "T65_BUILD_DIR is set by CTest";
    ipptool_ = OnPath("ipptool");
    if (ipptool_.empty()) GTEST_SKIP() << "ipptool is not installed (cups-ipp-utils; scripts/bootstrap installs it)";
    ASSERT_FALSE(home_.Path().empty());
    ::setenv("T65_HOME", home_.Path().c_str(), 1);
    ASSERT_EQ(::mkdir((home_.Path() + "/ports").c_str(), 0700), 0);
    // The emulator must accept on its socket before t65-ipp starts.
    ASSERT_TRUE(emulator_.Start({BuildProgram("t65-printer"), "--socket", EmulatorSocket(), "--out", Pictures()},
                                home_.Path() + "/emulator.log"));
    ASSERT_TRUE(WaitFor([&] { return SocketAnswers(EmulatorSocket()); }, kGenerous))
        << Slurp(home_.Path() + "/emulator.log");
    port_ = FreePort();
    ASSERT_NE(port_, 0);
    ASSERT_TRUE(ipp_.Start({BuildProgram("t65-ipp"), "--port", std::to_string(port_), "--add", "T65"},
                           home_.Path() + "/ipp.log"));
    // The wait also ends when t65-ipp exits. The following Running check tells a listening server
    // from one that quit, and shows its log.
    ASSERT_TRUE(WaitFor([&] { return Answers(port_) || !ipp_.Running(); }, kGenerous));
    ASSERT_TRUE(ipp_.Running()) << Slurp(home_.Path() + "/ipp.log");
  }
  void TearDown() override {
    // cupsd_ only runs in the CUPS test. Stop on a child that never started returns true.
    EXPECT_TRUE(cupsd_.Stop()) << "cupsd did not end on SIGTERM";
    // Every process the test caused: the printer application, the emulator
    // and the spooler service that the printer application's first call started.
    EXPECT_TRUE(ipp_.Stop()) << "t65-ipp did not end on SIGTERM";
    EXPECT_TRUE(emulator_.Stop()) << "the emulator did not end on SIGTERM";
    // The spooler service is not a Child, so it is found and stopped through its lock file.
    EXPECT_TRUE(t65::test::StopProcessIn(home_.Path() + "/spoold.lock", kGenerous));
    ::unsetenv("T65_HOME");
  }

  std::string EmulatorSocket() const { return home_.Path() + "/ports/t65emu.sock"; }
  std::string Pictures() const { return home_.Path() + "/emulator"; }
  std::string Uri() const { return "ipp://localhost:" + std::to_string(port_) + "/ipp/print/T65"; }

  // The card sides the emulator has printed, in order.
  std::vector<fs::path> Previews() const {
    // Job, card and side numbers are compared as integers, so job2 sorts before job10. A missing
    // pictures directory leaves the list empty through the error code.
    static const std::regex preview(R"(job(\d+)-card(\d+)-side(\d)\.png)");
    std::vector<std::pair<std::vector<int>, fs::path>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Pictures(), ec)) {
      std::smatch m;
      const std::string name = e.path().filename().string();
      if (std::regex_match(name, m, preview))
        found.push_back({{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])}, e.path()});
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> paths;
    for (auto& f : found) paths.push_back(f.second);
    return paths;
  }

  // The previews once there are `n` of them, each written whole (the
  // emulator writes a card's pictures while the job ends); fewer after a minute.
  std::vector<fs::path> Sides(size_t n) {
    // The poll passes only when there are at least n previews and every one reads as a whole
    // picture. After the timeout, whatever is there is returned, so callers compare the count.
    std::vector<fs::path> sides;
    WaitFor(
        [&] {
          sides = Previews();
          Picture p;
          return sides.size() >= n &&
                 std::all_of(sides.begin(), sides.end(), [&](auto& s) { return ReadPicture(s, p); });
        },
        kGenerous);
    return sides;
  }

  Result Ipptool(const std::string& test, const std::string& vars) {
    return t65::test::RunProgram(ipptool_, home_.Path(),
                                 "-tv " + vars + " '" + Uri() + "' '" + T65_IPP_TESTS + "/" + test + "'");
  }
  // Sends a document; the job id, 0 when the printer refused it.
  int Print(const std::string& file, const std::string& type, const std::string& options = "") {
    // The options come after the defaults. Where a name repeats, as sides does in the first test,
    // the later value is the one the job gets.
    Result r = Ipptool("print.test",
                       "-d copies=1 -d sides=one-sided -d media=custom_cr80_54.02x85.94mm "
                       "-d orientation=3 " +
                           options + " -d filetype=" + type + " -f '" + file + "'");
    std::smatch m;
    // A failed ipptool run or output without a job-id records a failure and returns 0.
    if (r.status != 0 || !std::regex_search(r.out, m, std::regex(R"(job-id \(integer\) = (\d+))"))) {
      ADD_FAILURE() << r.out << r.err;
      return 0;
    }
    return std::stoi(m[1]);
  }
  // How the job ended: "completed", "aborted", "canceled" with its reasons.
  std::string JobEnd(int job) {
    // The state and first reason come from the final answer to job-ends.test, for example
    // "completed job-completed-successfully". Either part is missing from the result when the
    // answer lacks it.
    const std::string out = LastAnswer(Ipptool("job-ends.test", "-d job-id=" + std::to_string(job)).out);
    std::smatch m;
    std::string how;
    if (std::regex_search(out, m, std::regex(R"(job-state \(enum\) = (\S+))"))) how = m[1];
    if (std::regex_search(out, m, std::regex(R"(job-state-reasons \(\S+\) = (\S+))"))) how += " " + m[1].str();
    return how;
  }
  // Waits until the printer shows the reason; `shown` the last attributes it showed.
  bool PrinterReason(const std::string& reason, std::string* shown = nullptr) {
    // The answer is ipptool's exit status for printer-reason.test with that reason. shown keeps
    // the final answer for failure messages.
    Result r = Ipptool("printer-reason.test", "-d reason=" + reason);
    if (shown) *shown = LastAnswer(r.out);
    return r.status == 0;
  }
  Result Emulator(const std::string& args) {
    return t65::test::RunProgram(BuildProgram("t65-printer"), home_.Path(),
                                 "--socket '" + EmulatorSocket() + "' " + args);
  }
  // Output of `t65 jobs`. An empty result means the spooler holds no job.
  Result SpoolerJobs() { return t65::test::RunProgram(BuildProgram("t65"), home_.Path(), "jobs"); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = home_.Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  t65::test::TempDir home_;
  fs::path ipptool_;
  Child emulator_, ipp_, cupsd_;
  int port_ = 0;
};

// Both strings are PDF content streams: rg sets the fill colour, re adds a rectangle and f fills
// it. On a 153 × 243 page, the 113 × 100 square covers about 30%, and the 153 × 40 band about 16%.
const std::string kRedSquare = "1 0 0 rg 20 20 113 100 re f";
const std::string kBlackBand = "0 0 0 rg 0 100 153 40 re f";

TEST_F(IppPrinting, PdfPagesAndPicturesPrintAsCards) {
  // Two pages, two-sided: one card, page 1 its front and page 2 its back.
  const std::string pdf = Write("two.pdf", Pdf({kRedSquare, kBlackBand}));
  int job = Print(pdf, "application/pdf", "-d sides=two-sided-long-edge");
  ASSERT_NE(job, 0);
  EXPECT_EQ(JobEnd(job), "completed job-completed-successfully");
  std::vector<fs::path> sides = Sides(2);
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_NE(sides[0].filename().string().find("card1-side1"), std::string::npos);
  EXPECT_NE(sides[1].filename().string().find("card1-side2"), std::string::npos);
  Picture front, back;
  ASSERT_TRUE(ReadPicture(sides[0], front));
  ASSERT_TRUE(ReadPicture(sides[1], back));
  // The red square is about a third of the front; the black band a sixth of the back.
  EXPECT_GT(Percent(front, Red), 20u);
  EXPECT_EQ(Percent(front, Dark), 0u);
  EXPECT_GT(Percent(back, Dark), 10u);
  EXPECT_EQ(Percent(back, Red), 0u);

  // One-sided, two copies: each page a card of its own, twice.
  job = Print(pdf, "application/pdf", "-d copies=2");
  ASSERT_NE(job, 0);
  EXPECT_EQ(JobEnd(job), "completed job-completed-successfully");
  EXPECT_EQ(Sides(2 + 4).size(), 2u + 4u);

  // A picture on CR-79 cards, landscape, twice.
  job = Print(std::string(T65_EXAMPLES) + "/gradient.png", "image/png",
              "-d media=custom_cr79_52.4x84.15mm -d orientation=4 -d copies=2");
  ASSERT_NE(job, 0);
  EXPECT_EQ(JobEnd(job), "completed job-completed-successfully");
  EXPECT_EQ(Sides(2 + 4 + 2).size(), 2u + 4u + 2u);
  // After three completed jobs nothing is left in the spooler.
  EXPECT_EQ(SpoolerJobs().out, "");
}

TEST_F(IppPrinting, RibbonOutShowsInTheStateAndTheJobFinishesOnceCleared) {
  std::string shown;
  ASSERT_TRUE(PrinterReason("none", &shown)) << shown;
  EXPECT_NE(shown.find("marker-levels (integer) = "), std::string::npos) << shown;

  // While the emulator reports ribbon-out, the job waits and the printer shows
  // marker-supply-empty. No preview may appear until --clear.
  ASSERT_EQ(Emulator("--raise ribbon-out").status, 0);
  const int job = Print(std::string(T65_EXAMPLES) + "/gradient.png", "image/png");
  ASSERT_NE(job, 0);
  EXPECT_TRUE(PrinterReason("marker-supply-empty", &shown)) << shown;
  EXPECT_TRUE(Previews().empty());

  ASSERT_EQ(Emulator("--clear").status, 0);
  EXPECT_EQ(JobEnd(job), "completed job-completed-successfully");
  EXPECT_TRUE(PrinterReason("none", &shown)) << shown;
  EXPECT_EQ(Sides(1).size(), 1u);
}

TEST_F(IppPrinting, CancelReachesTheSpoolersJob) {
  ASSERT_EQ(Emulator("--raise ribbon-out").status, 0);
  const int job = Print(std::string(T65_EXAMPLES) + "/gradient.png", "image/png");
  ASSERT_NE(job, 0);
  ASSERT_TRUE(PrinterReason("marker-supply-empty"));
  // The cancel is sent only once the spooler lists the job on the T65 printer, so it has to reach
  // a spooler job that exists.
  ASSERT_TRUE(WaitFor([&] { return SpoolerJobs().out.find("\tT65\t") != std::string::npos; }, kGenerous));

  EXPECT_EQ(Ipptool("cancel.test", "-d job-id=" + std::to_string(job)).status, 0);
  // Only the state is compared, since the reasons after "canceled" are not fixed here.
  EXPECT_EQ(JobEnd(job).substr(0, 8), "canceled");
  EXPECT_TRUE(WaitFor([&] { return SpoolerJobs().out.empty(); }, kGenerous)) << SpoolerJobs().out;
  ASSERT_EQ(Emulator("--clear").status, 0);
  EXPECT_TRUE(PrinterReason("none"));
  EXPECT_TRUE(Previews().empty());
}

TEST_F(IppPrinting, BadDocumentsAreRefusedAndNothingReachesThePrinter) {
  const std::string png = Slurp(std::string(T65_EXAMPLES) + "/gradient.png");
  // The 501-page PDF is built from the red square repeated.
  std::vector<std::string> many(501, kRedSquare);
  struct Case {
    const char* what;
    std::string bytes, type;
  } cases[] = {
      {"random bytes called PNG", std::string(3000, '\x5a'), "image/png"},
      {"a PNG cut short", png.substr(0, png.size() / 2), "image/png"},
      {"random bytes called PDF", std::string(3000, '\x5a'), "application/pdf"},
      {"a PDF of more pages than a job may have", Pdf(many), "application/pdf"},
      {"random bytes called JPEG", std::string(3000, '\x5a'), "image/jpeg"},
  };
  for (const Case& c : cases) {
    // Each document is accepted with a job id and then aborted with document-format-error.
    // Afterwards no job reaches the spooler and no picture is printed.
    const int job = Print(Write("bad", c.bytes), c.type);
    ASSERT_NE(job, 0) << c.what;
    EXPECT_EQ(JobEnd(job), "aborted document-format-error") << c.what;
  }
  EXPECT_EQ(SpoolerJobs().out, "");
  EXPECT_TRUE(Previews().empty());
}

// A CUPS of the test's own, on a port of its own and with every file in a
// temporary directory, adds the printer as an IPP Everywhere queue and prints
// a PDF to it.
TEST_F(IppPrinting, CupsPrintsToItAsAnIppEverywhereQueue) {
  const fs::path cupsd = OnPath("cupsd"), lpadmin = OnPath("lpadmin"), lp = OnPath("lp");
  if (cupsd.empty() || lpadmin.empty() || lp.empty()) GTEST_SKIP() << "CUPS is not installed (cups)";
  // Its filters run as another user, who must reach the directory.
  t65::test::TempDir dir;
  const std::string root = dir.Path();
  // The root is opened to other users, and tmp is made world-writable with the sticky bit. chmod
  // repeats the mkdir mode because the umask can mask it.
  ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
  for (const char* sub : {"spool", "cache", "state"}) ASSERT_EQ(::mkdir((root + "/" + sub).c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((root + "/tmp").c_str(), 01777), 0);
  ASSERT_EQ(::chmod((root + "/tmp").c_str(), 01777), 0);
  const int port = FreePort();
  std::ofstream(root + "/cupsd.conf") << "Listen localhost:" << port << "\n"
                                      << "LogLevel warn\nBrowsing No\nDefaultAuthType None\nWebInterface No\n"
                                      << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                      << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                      << "</Policy>\n";
  // Every CUPS file lives under root. ErrorLog stderr sends errors into the Child's log.
  std::ofstream(root + "/cups-files.conf") << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\n"
                                           << "CacheDir " << root << "/cache\nStateDir " << root << "/state\n"
                                           << "TempDir " << root << "/tmp\nPrintcap " << root << "/printcap\n"
                                           << "ErrorLog stderr\nAccessLog " << root << "/access_log\n"
                                           << "PageLog " << root << "/page_log\n";
  const std::string log = home_.Path() + "/cupsd.log";
  // With -f, cupsd stays in the foreground, so the Child's pid is cupsd itself and Stop ends it.
  ASSERT_TRUE(cupsd_.Start({cupsd, "-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"}, log));
  ASSERT_TRUE(WaitFor([&] { return Answers(port) || !cupsd_.Running(); }, kGenerous));
  ASSERT_TRUE(cupsd_.Running()) << Slurp(log);

  const std::string server = "-h localhost:" + std::to_string(port);
  // -E enables the queue, and -m everywhere has CUPS build it from what the printer at Uri()
  // reports over IPP.
  Result added = t65::test::RunProgram(lpadmin, home_.Path(), server + " -p T65 -E -v '" + Uri() + "' -m everywhere");
  ASSERT_EQ(added.status, 0) << added.out << added.err << Slurp(log);
  const std::string pdf = Write("card.pdf", Pdf({kRedSquare}));
  Result printed = t65::test::RunProgram(lp, home_.Path(), server + " -d T65 '" + pdf + "'");
  ASSERT_EQ(printed.status, 0) << printed.out << printed.err;
  // CUPS's job is the printer application's first.
  EXPECT_EQ(JobEnd(1), "completed job-completed-successfully") << Slurp(log);
  std::vector<fs::path> sides = Sides(1);
  ASSERT_EQ(sides.size(), 1u);
  Picture front;
  ASSERT_TRUE(ReadPicture(sides[0], front));
  EXPECT_GT(Percent(front, Red), 20u);
}

}  // namespace
