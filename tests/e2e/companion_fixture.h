// The end-to-end fixture of a companion program (T65Mon, T65Tbo): a state
// directory of the test's own, where `t65 print` starts the spooler, the
// emulator and the printer "T65"; the companion's processes there, and their
// windows driven through the automation socket.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "t65/automation.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace t65::test {

// A companion's window: the process that shows it and its handle.
struct CompanionWindow {
  DWORD process = 0;
  std::string handle;
};

class CompanionEndToEnd : public ::testing::Test {
 protected:
  static constexpr std::chrono::seconds kGenerous{60};

  explicit CompanionEndToEnd(const char* program) : name_(program) {}

  void SetUp() override {
    ASSERT_FALSE(BuildProgram("t65").empty()) << "T65_BUILD_DIR is set by CTest";
    ASSERT_FALSE(home_.Path().empty());
    program_ = std::filesystem::path(std::getenv("T65_BUILD_DIR")) / "drivers" / name_;
    ASSERT_TRUE(std::filesystem::exists(program_));
    // This process finds the companions' automation sockets in the same place.
    setenv("T65_HOME", home_.Path().c_str(), 1);
    card_ = std::string(T65_EXAMPLES) + "/card-front.json";
  }
  // Ends the emulator and the spooler that the test's prints started.
  void TearDown() override {
    EXPECT_TRUE(StopProcessIn(home_.Path() + "/emulator/t65-printer.pid", kGenerous));
    EXPECT_TRUE(StopProcessIn(home_.Path() + "/spoold.lock", kGenerous));
    unsetenv("T65_HOME");
  }

  Result T65(const std::string& args) { return RunProgram(BuildProgram("t65"), home_.Path(), args); }
  Result Emulator(const std::string& args) {
    return RunProgram(BuildProgram("t65-printer"), home_.Path(),
                      "--socket '" + home_.Path() + "/ports/t65emu.sock' " + args);
  }
  // The companion's processes of this state directory.
  std::vector<pid_t> Companions() const { return ProgramProcesses(program_, home_.Path()); }

  // A window with this title, in any of the companion's processes.
  bool FindWindow(const std::string& title, CompanionWindow& found, std::chrono::milliseconds limit = kGenerous) const {
    return WaitFor(
        [&] {
          for (pid_t pid : Companions()) {
            std::vector<std::vector<std::string>> rows;
            if (!automation::Request(static_cast<DWORD>(pid), {"windows"}, &rows)) continue;
            for (const auto& row : rows)
              if (row.size() >= 2 && row[1] == title) {
                found = {static_cast<DWORD>(pid), row[0]};
                return true;
              }
          }
          return false;
        },
        limit);
  }
  static bool Click(const CompanionWindow& w, int id) {
    return automation::Request(w.process, {"click", w.handle, std::to_string(id)}, nullptr);
  }
  // What the automation answers of control `id` ("text", "check", ...).
  static std::string Query(const CompanionWindow& w, const char* what, int id) {
    std::vector<std::vector<std::string>> rows;
    if (!automation::Request(w.process, {what, w.handle, std::to_string(id)}, &rows) || rows.empty() || rows[0].empty())
      return {};
    return rows[0][0];
  }

  TempDir home_;
  std::filesystem::path program_;
  std::string card_;

 private:
  const char* name_;
};

}  // namespace t65::test
