// The toolbox's printer settings editor as the Calibrate page starts it:
// T65Tbo for the printer on the emulator, driven through its automation
// socket. A value edited in place and applied is what the printer then
// reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/toolbox/settings_editor_ids.h"
#include "t65/automation.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "win/winspool.h"

// Declared so Spawn can copy this process's environment, because posix_spawn takes the child's
// environment as an explicit array.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace ui = t65::automation;
using namespace std::chrono_literals;
using t65::test::BuildProgram;
using t65::test::ProgramProcesses;
using t65::test::Result;
using t65::test::RunProgram;
using t65::test::StopProcessIn;
using t65::test::WaitFor;
using Rows = std::vector<std::vector<std::string>>;

// Upper bound for every wait here: the emulator's socket appearing, the editor ending, the spooler
// and any toolboxes stopping.
constexpr auto kGenerous = 60s;
// The printer name that SetUp installs with `printer add T65`, in the UTF-16 form the spooler
// calls in Reported take.
constexpr char16_t kPrinter[] = u"T65";

// Starts args[0] by path (posix_spawn does no PATH search) with the current environment followed
// by `environment`; returns the child's pid, or 0 if the spawn failed, which callers assert
// against.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> envp, argv;
  // envp and argv point into env and copy, so neither vector may grow after this; both live until
  // the spawn returns.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : 0;
}

// Whether the child has ended; its exit status in *status.
bool Ended(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

class SettingsEditorEndToEnd : public ::testing::Test {
 protected:
  // Order matters: T65_HOME is set first so this process's spooler calls use the same home, and
  // the printer is added only once the emulator listens, so installation can reach it.
  void SetUp() override {
    ASSERT_FALSE(BuildProgram("t65").empty()) << "T65_BUILD_DIR is set by CTest";
    ASSERT_FALSE(home_.Path().empty());
    setenv("T65_HOME", home_.Path().c_str(), 1);
    // The emulator on the printer's port, with settings of its own.
    const fs::path socket = fs::path(home_.Path()) / "ports" / "t65emu.sock";
    fs::create_directories(socket.parent_path());
    emulator_ = Spawn({BuildProgram("t65-printer").string(), "--socket", socket.string(), "--state", "setting.1=2",
                       "--state", "setting.0=4", "--state", "default.0=4"},
                      {});
    ASSERT_NE(emulator_, 0);
    // The socket file exists once the emulator is listening; `printer add` before that could not
    // reach the printer.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, kGenerous));
    Result added = RunProgram(BuildProgram("t65"), home_.Path(), "printer add T65");
    ASSERT_EQ(added.status, 0) << added.out << added.err;
  }
  // A pid of 0 is skipped: either the spawn failed or the test already reaped the child, and a
  // second waitpid on it would fail.
  void TearDown() override {
    for (pid_t pid : {toolbox_, emulator_}) {
      if (!pid) continue;
      ::kill(pid, SIGTERM);
      EXPECT_EQ(waitpid(pid, nullptr, 0), pid);
    }
    EXPECT_TRUE(StopProcessIn(home_.Path() + "/spoold.lock", kGenerous));
    // Toolboxes the printer's installation started have ended too.
    EXPECT_TRUE(WaitFor([&] { return ProgramProcesses(Toolbox(), home_.Path()).empty(); }, kGenerous));
    unsetenv("T65_HOME");
  }

  // T65Tbo as the Calibrate page's "Settings" button starts it, answering
  // the automation.
  void StartEditor() {
    // T65_AUTOMATION=1 makes the editor answer Request calls addressed to its pid.
    toolbox_ = Spawn({Toolbox().string(), "-pT65", "-fCalibrateSettings"}, {"T65_AUTOMATION=1"});
    ASSERT_NE(toolbox_, 0);
  }
  static fs::path Toolbox() { return fs::path(std::getenv("T65_BUILD_DIR")) / "drivers" / "T65Tbo"; }
  // Reports a failure naming the command in fields[0] without stopping the test, and still returns
  // the result so callers can ASSERT on it.
  bool Act(const std::vector<std::string>& fields, Rows* rows = nullptr) {
    std::string error;
    bool ok = ui::Request(static_cast<DWORD>(toolbox_), fields, rows, &error);
    EXPECT_TRUE(ok) << fields[0] << ": " << error;
    return ok;
  }
  // The handle of a control of `window` with this id.
  std::string Control(const std::string& window, int id) {
    Rows rows;
    if (!Act({"inspect", window}, &rows)) return {};
    for (const auto& row : rows)
      if (row.size() >= 7 && row[0] == std::to_string(id)) return row[6];
    return {};
  }
  void Draw(const std::string& window, const std::string& name) {
    std::vector<unsigned char> png;
    std::string error;
    // The picture is always fetched, so a failure to draw fails the test; it is kept on disk only
    // when T65_PICTURES names a directory.
    ASSERT_TRUE(ui::RequestPicture(static_cast<DWORD>(toolbox_), ParseHandle(window), &png, &error)) << error;
    if (const char* dir = std::getenv("T65_PICTURES"))
      std::ofstream(fs::path(dir) / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  static HWND ParseHandle(const std::string& text) {
    // Handles travel as hexadecimal text; text that does not parse gives 0, a null handle.
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoull(text.c_str(), nullptr, 16)));
  }
  // What the printer reports now: the value the spooler keeps goes first.
  static std::string Reported() {
    std::u16string name = kPrinter, value = u"CurrentSettings";
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, &access)) return "(no printer)";
    // Removing the kept value first means the read below cannot return one left from before the
    // edit.
    DeletePrinterDataW(printer, value.data());
    std::vector<BYTE> buffer(4096);
    DWORD type = 0, needed = 0;
    DWORD status =
        GetPrinterDataW(printer, value.data(), &type, buffer.data(), static_cast<DWORD>(buffer.size()), &needed);
    ClosePrinter(printer);
    // A value over 4096 bytes, or any other failure, comes back as "(error N)" so the assertion
    // message shows the status.
    if (status != ERROR_SUCCESS) return "(error " + std::to_string(status) + ")";
    // Cut at the first NUL within the bytes returned, since the value is stored with its
    // terminator.
    return std::string(reinterpret_cast<char*>(buffer.data()), strnlen(reinterpret_cast<char*>(buffer.data()), needed));
  }

  t65::test::TempDir home_;
  pid_t emulator_ = 0;
  pid_t toolbox_ = 0;
};

TEST_F(SettingsEditorEndToEnd, AValueEditedInPlaceIsWhatThePrinterThenReports) {
  StartEditor();
  Rows rows;
  ASSERT_TRUE(WaitFor(
      [&] {
        rows.clear();
        return ui::Request(static_cast<DWORD>(toolbox_), {"wait", "T65 - Calibration Utility", "1000"}, &rows);
      },
      kGenerous));
  const std::string dialog = rows.at(0).at(0);
  const std::string list = Control(dialog, IDC_SETTINGS_LIST);
  ASSERT_FALSE(list.empty());

  // "Print Top of Form" (row 1): typed, then the wheel ends the edit.
  ASSERT_TRUE(Act({"cell", dialog, std::to_string(IDC_SETTINGS_LIST), "1", "2"}));
  // The in-place edit is a child of the list, so it is addressed through the list's handle, not
  // the dialog's.
  ASSERT_TRUE(Act({"type", list, std::to_string(IDC_INPLACE_EDIT), "-10"}));
  // A wheel turn of one notch down at client point 40,60 of the dialog; the editor must commit the
  // typed value before scrolling.
  ASSERT_TRUE(Act({"wheel", dialog, "40", "60", "-120"}));
  EXPECT_TRUE(Control(list, IDC_INPLACE_EDIT).empty()) << "the wheel ended the edit";
  // "Flipper Home Offset" (row 11): typed, then a click on another row.
  ASSERT_TRUE(Act({"cell", dialog, std::to_string(IDC_SETTINGS_LIST), "11", "2"}));
  ASSERT_TRUE(Act({"type", list, std::to_string(IDC_INPLACE_EDIT), "3"}));
  // Drawn while row 11's edit is still open, so the picture shows the in-place editor.
  Draw(dialog, "toolbox-settings-editor.png");
  // Clicking another cell commits row 11's edit before Apply is clicked.
  ASSERT_TRUE(Act({"cell", dialog, std::to_string(IDC_SETTINGS_LIST), "0", "0"}));
  ASSERT_TRUE(Act({"click", dialog, std::to_string(IDC_APPLY_SETTINGS)}));

  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return Ended(toolbox_, &status); }, kGenerous));
  // Already reaped by Ended, so TearDown must not signal or wait for it again.
  toolbox_ = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string reported = Reported();
  // The first number after each '=' is what was typed in the editor; Image Darkness keeps the 4
  // the emulator started with.
  EXPECT_NE(reported.find("Image Darkness=4,-128,127,1;Print Top of Form=-10,-128,127,1;"), std::string::npos)
      << reported;
  EXPECT_NE(reported.find("Flipper Home Offset=3,-5,5,1;"), std::string::npos) << reported;
}

}  // namespace
