/*
 * Runs a SocketServer on a Unix-domain socket file inside a temporary directory and talks to it
 * over real connections. The fixture opens client connections and reads replies under a long poll
 * time-out. The tests check that a job and queries can share the server on separate connections,
 * and that SendControlLines changes printer state from outside. They also check how Start treats a
 * file that already sits at the socket path. Stop removes the socket file, and connecting fails
 * after it.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "control_client.h"
#include "socket_server.h"
#include "tests/support/stream_builder.h"
#include "tests/support/temp_dir.h"

using namespace t65::test;
using namespace std::chrono_literals;

namespace {

class SocketServerTest : public testing::Test {
 protected:
  // Every test puts its socket file in this directory, so an empty path stops the test before any
  // server starts.
  void SetUp() override { ASSERT_FALSE(dir_.Path().empty()); }

  // Returns a connected stream socket to the server's file, or -1 when nothing is listening there.
  int Connect(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  // Reads until `want` bytes arrived; generous time-out, no timing asserted.
  std::string Read(int fd, std::size_t want) {
    std::string got;
    while (got.size() < want) {
      pollfd p{fd, POLLIN, 0};
      // Each wait lasts at most 10000 ms. A time-out, an error or a closed peer ends the loop and
      // returns what arrived, so a missing reply shows up as a wrong string instead of a hang.
      if (poll(&p, 1, 10000) <= 0) break;
      char buf[512];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }

  t65::test::TempDir dir_;
};

TEST_F(SocketServerTest, AnswersAndPrintsOverTheSocket) {
  t65emu::Printer printer;
  // Pictures of the printed card go to this directory and are checked after Stop.
  printer.SetPictureDir(dir_.Path());
  t65emu::SocketServer server(printer, dir_.Path() + "/port");
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;

  int query = Connect(server.Path());
  int job = Connect(server.Path());
  ASSERT_GE(query, 0);
  ASSERT_GE(job, 0);
  Bytes card = Preamble() + Block(Cmd("XZ")) + Ribbon(3, 127) +
               PanelBlock('3', "10,0,0", {LineRecord(LineOf({15, 8}, 10), 3)}) + Block(Cmd("j"));
  // The job arrives in two writes on its own connection, a query on the other.
  ASSERT_EQ(send(job, card.data(), 100, 0), 100);
  Bytes status = Cmd("Nr");
  ASSERT_EQ(send(query, status.data(), status.size(), 0), ssize_t(status.size()));
  std::string idle = "ERR:0,0,0,0,0,0,";
  // The query is answered while the job is only half sent, and the card count is still 0.
  EXPECT_EQ(Read(query, idle.size()), idle);
  ASSERT_EQ(send(job, card.data() + 100, card.size() - 100, 0), ssize_t(card.size() - 100));
  // The test waits for the card and then for idle, so the next status answer already counts the
  // card.
  ASSERT_TRUE(printer.WaitForCards(1, 10s));
  ASSERT_TRUE(printer.WaitIdle(10s));
  ASSERT_EQ(send(query, status.data(), status.size(), 0), ssize_t(status.size()));
  std::string printed = "ERR:0,0,0,0,0,1,";
  EXPECT_EQ(Read(query, printed.size()), printed);
  close(job);
  close(query);
  server.Stop();

  EXPECT_TRUE(printer.Errors().empty());
  // There is one picture for the panel and one for the whole side. The panel name adds the panel's
  // index and its code '3'.
  auto pictures = printer.Pictures();
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(std::filesystem::path(pictures[0]).filename(), "job1-card1-side1-panel0-3.png");
  EXPECT_EQ(std::filesystem::path(pictures[1]).filename(), "job1-card1-side1.png");
  // Stop removed the socket file.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "/port"));
}

// Another process raises and clears errors on a running printer.
TEST_F(SocketServerTest, ControlLinesFromAnotherConnection) {
  t65emu::Printer printer;
  t65emu::SocketServer server(printer, dir_.Path() + "/port");
  // Start also accepts a null error pointer.
  ASSERT_TRUE(server.Start(nullptr));
  std::vector<std::string> replies;
  std::string error;
  ASSERT_TRUE(
      t65emu::SendControlLines(server.Path(), {"raise ribbon-out", "set slow=5", "raise nonsense"}, &replies, &error))
      << error;
  // There is one reply per line, in order and without its newline, and a refused line still gets a
  // reply.
  EXPECT_EQ(replies, (std::vector<std::string>{"OK", "OK", "ERROR unknown printer error nonsense"}));
  // Raising "ribbon-out" sets the error to 24.
  EXPECT_EQ(printer.State().error, 24);
  EXPECT_EQ(printer.State().slowMs, 5);
  ASSERT_TRUE(t65emu::SendControlLines(server.Path(), {"clear"}, nullptr, &error)) << error;
  EXPECT_EQ(printer.State().error, 0);

  server.Stop();
  // After Stop the client cannot connect, and its error text says so.
  EXPECT_FALSE(t65emu::SendControlLines(server.Path(), {"clear"}, nullptr, &error));
  EXPECT_NE(error.find("connect"), std::string::npos) << error;
}

TEST_F(SocketServerTest, NeverReplacesAFileThatIsNotASocket) {
  // A regular file at the socket path must survive the failed Start.
  std::ofstream(dir_.Path() + "/port") << "keep";
  t65emu::Printer printer;
  t65emu::SocketServer server(printer, dir_.Path() + "/port");
  std::string error;
  EXPECT_FALSE(server.Start(&error));
  EXPECT_NE(error.find("not a socket"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() + "/port"));
}

TEST_F(SocketServerTest, ReplacesAStaleSocket) {
  t65emu::Printer printer;
  {
    // The first server is destroyed at the closing brace.
    t65emu::SocketServer first(printer, dir_.Path() + "/port");
    ASSERT_TRUE(first.Start(nullptr));
  }
  // Leave a socket file behind as a killed emulator would.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, (dir_.Path() + "/port").c_str());
  // Binding without listening leaves a socket file that nobody accepts on, and closing the
  // descriptor does not remove that file.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
  t65emu::SocketServer second(printer, dir_.Path() + "/port");
  std::string error;
  // Start must replace that stale socket file instead of failing on it.
  EXPECT_TRUE(second.Start(&error)) << error;
}

}  // namespace
