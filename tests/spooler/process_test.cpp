// The service as its own program: started on demand by the client, one per
// state directory, and its store intact after kill -9.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "spooler_fixture.h"

namespace spooler_test {
namespace {

constexpr auto kGenerous = std::chrono::seconds(30);

class ServiceProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    t65::spooler::SetClientStateDirectory(dir_.Path(), true);
  }
  void TearDown() override {
    if (pid_t pid = ServicePid(); pid > 0 && ::kill(pid, SIGTERM) == 0) WaitUntilUnlocked();
    t65::spooler::SetClientStateDirectory({}, true);
  }

  std::string LockPath() const { return dir_.Path() + "/spoold.lock"; }
  // The service writes its process id into the lock file it holds.
  pid_t ServicePid() const { return t65::test::ProcessIdIn(LockPath()); }
  bool Locked() const { return t65::test::Locked(LockPath()); }
  void WaitUntilUnlocked() const {
    ASSERT_TRUE(WaitFor([&] { return !Locked(); }, kGenerous));
  }
  // Runs t65-spoold on the state directory and returns its exit status.
  int RunProgram() const {
    std::string program = T65_SPOOLD, flag = "--state-dir", dir = dir_.Path();
    char* argv[] = {program.data(), flag.data(), dir.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempDir dir_;
};

TEST_F(ServiceProcessTest, StartedOnDemandAndItsStoreSurvivesKill9) {
  ASSERT_TRUE(InstallFakeDriver()) << GetLastError();
  pid_t first = ServicePid();
  ASSERT_GT(first, 0);
  // The driver loaded into the service calls back into it.
  HANDLE h = AddFakePrinter(u"Card One");
  ASSERT_NE(h, nullptr) << GetLastError();
  BYTE value[] = {'4', '2', 0};
  ASSERT_EQ(SetPrinterDataW(h, W(u"CardCount"), REG_BINARY, value, sizeof value), DWORD{ERROR_SUCCESS});

  ASSERT_EQ(::kill(first, SIGKILL), 0);
  WaitUntilUnlocked();
  // The handle's connection is gone with the service.
  DWORD type = 0, needed = 0;
  BYTE read[8] = {};
  EXPECT_EQ(GetPrinterDataW(h, W(u"CardCount"), &type, read, sizeof read, &needed), DWORD{RPC_S_SERVER_UNAVAILABLE});
  ClosePrinter(h);

  h = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_NE(h, nullptr) << GetLastError();
  EXPECT_NE(ServicePid(), first);
  ASSERT_EQ(GetPrinterDataW(h, W(u"CardCount"), &type, read, sizeof read, &needed), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(needed, sizeof value);
  EXPECT_EQ(std::memcmp(read, value, sizeof value), 0);
  DWORD event = 0;
  EXPECT_EQ(GetDword(h, u"Initialized", event), DWORD{ERROR_SUCCESS});
  ClosePrinter(h);
}

TEST_F(ServiceProcessTest, AcceptedJobIsPrintedAfterKill9) {
  ASSERT_TRUE(InstallFakeDriver()) << GetLastError();
  HANDLE h = AddFakePrinter(u"Card One", kDriverName, u"FILE:out.prn");
  ASSERT_NE(h, nullptr) << GetLastError();
  std::vector<BYTE> bytes(3000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 7);
  DOC_INFO_1W doc{W(u"card"), nullptr, W(u"RAW")};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(job, 0u) << GetLastError();
  // Held back, so that the service dies after accepting it and before
  // printing it.
  ASSERT_TRUE(SetJobW(h, job, 0, nullptr, JOB_CONTROL_PAUSE)) << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written));
  ASSERT_TRUE(EndDocPrinter(h)) << GetLastError();
  // A document still being written when the service dies was never accepted.
  HANDLE other = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_NE(StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
  ASSERT_TRUE(WritePrinter(other, bytes.data(), 10, &written));

  ASSERT_EQ(::kill(ServicePid(), SIGKILL), 0);
  WaitUntilUnlocked();
  ClosePrinter(other);
  ClosePrinter(h);
  h = Open(u"Card One", PRINTER_ACCESS_USE);
  ASSERT_NE(h, nullptr) << GetLastError();
  std::vector<BYTE> buffer;
  auto jobs = Jobs(h, buffer);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].JobId, job);
  EXPECT_EQ(jobs[0].Status, DWORD{JOB_STATUS_PAUSED});
  ASSERT_TRUE(SetJobW(h, job, 0, nullptr, JOB_CONTROL_RESUME)) << GetLastError();
  ASSERT_TRUE(WaitForNoJobs(h));
  EXPECT_EQ(FileBytes(dir_.Path() + "/ports/out.prn"), bytes);
  ClosePrinter(h);
}

TEST_F(ServiceProcessTest, ASecondServiceOnTheSameDirectoryRefuses) {
  ASSERT_TRUE(InstallFakeDriver()) << GetLastError();
  pid_t running = ServicePid();
  EXPECT_EQ(RunProgram(), 1);
  t65::spooler::EmbeddedService embedded(dir_.Path());
  EXPECT_FALSE(embedded.Ok());
  EXPECT_NE(embedded.Error().find("another spooler service"), std::string::npos) << embedded.Error();
  // The refused ones took nothing from the running service.
  EXPECT_EQ(ServicePid(), running);
  EXPECT_TRUE(InstallFakeDriver()) << GetLastError();
}

TEST_F(ServiceProcessTest, NoServiceAndNoStartIsReportedAsUnavailable) {
  t65::spooler::SetClientStateDirectory(dir_.Path(), false);
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterW(W(u"Card One"), &h, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{RPC_S_SERVER_UNAVAILABLE});
  EXPECT_FALSE(InstallFakeDriver());
  EXPECT_EQ(GetLastError(), DWORD{RPC_S_SERVER_UNAVAILABLE});
}

}  // namespace
}  // namespace spooler_test
