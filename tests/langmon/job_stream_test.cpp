// The job record over card job streams built from the format: every byte goes
// out once, in order, however the spooler cuts its buffers and however much
// the port takes at a time; other traffic may go only where no block is open
// and an even number of panels followed the card's start.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "print_job.h"
#include "print_monitor.h"
#include "card_streams.h"

namespace langmon_test {
namespace {

using t65::test::Block;
using t65::test::Bytes;
using t65::test::Cmd;
using t65::test::Str;

struct Outcome {
  Bytes out;
  std::vector<size_t> quiet;  // offsets in out where the stream was quiet
  bool stalled = false;
  DWORD cardsSent = 0;
};

// Card ends whose block went out whole.
DWORD CardEndsIn(const Bytes& out) {
  const Bytes end = Block(Cmd("j"));
  DWORD n = 0;
  for (auto at = out.begin(); (at = std::search(at, out.end(), end.begin(), end.end())) != out.end(); at += end.size())
    ++n;
  return n;
}

// Plays the spooler and the port: hands the stream over in `chunk`-byte
// buffers, sends every staged unit in writes of at most `writeLimit` bytes,
// and advances by what the record reports taken; the job's end flushes.
Outcome Drive(const Bytes& stream, size_t chunk, DWORD writeLimit = 0) {
  CPrintMonitorCard cache;
  EXPECT_TRUE(cache.ResetJob());
  CDataPrintJob* job = cache.JobRecord();
  Outcome run;
  if (!job) return run;
  auto send = [&] {
    DWORD count = 0;
    const size_t before = run.out.size();
    while (const BYTE* unit = job->Command(&count)) {
      DWORD n = writeLimit ? std::min(count, writeLimit) : count;
      run.out.insert(run.out.end(), unit, unit + n);
      job->Sent(n);
      // A card counts as sent only once its end is out.
      EXPECT_LE(job->CardsSent(), CardEndsIn(run.out));
      if (job->Pending()) {
        EXPECT_FALSE(cache.AtQuietPoint()) << "part of a unit is still to go";
      }
    }
    if (run.out.size() > before && cache.AtQuietPoint()) run.quiet.push_back(run.out.size());
  };
  size_t offset = 0;
  for (int idle = 0; offset < stream.size() && idle < 4;) {
    size_t n = std::min(chunk, stream.size() - offset);
    cache.FeedJobData(stream.data() + offset, static_cast<DWORD>(n));
    send();
    DWORD taken = job->TakeConsumed();
    offset += taken;
    idle = taken ? 0 : idle + 1;
  }
  run.stalled = offset < stream.size();
  job->Flush();
  send();
  run.cardsSent = job->CardsSent();
  return run;
}

TEST(JobStreamTest, EveryCuttingSendsEachByteOnceAndQueriesOnlyBetweenPanelPairs) {
  const CardStream s = Cards(2, true);
  const struct {
    size_t chunk;
    DWORD writeLimit;
  } cases[] = {{1, 0},   {5, 0},     {7, 3},    {9, 0},       {11, 0},   {13, 0},
               {100, 0}, {477, 200}, {1024, 0}, {4096, 1000}, {65536, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "chunk " << c.chunk << ", writes of " << c.writeLimit);
    Outcome run = Drive(s.bytes, c.chunk, c.writeLimit);
    EXPECT_FALSE(run.stalled);
    EXPECT_TRUE(run.out == s.bytes);
    EXPECT_EQ(run.cardsSent, 2u);
    for (size_t at : run.quiet) EXPECT_TRUE(s.quiet.count(at)) << "quiet at " << at;
    if (c.chunk >= s.bytes.size()) {
      // Whole buffers: every unit ends at a block's end, so every quiet point is seen.
      EXPECT_EQ(std::set<size_t>(run.quiet.begin(), run.quiet.end()), s.quiet);
    }
  }
}

TEST(JobStreamTest, StreamWithoutBlocksGoesInSpoolerBuffersAndIsAlwaysQuiet) {
  const Bytes raw = Cmd("TE3,7T\r") + Cmd("TF2,1T\r") + Cmd("e");
  CPrintMonitorCard cache;
  ASSERT_TRUE(cache.ResetJob());
  CDataPrintJob* job = cache.JobRecord();
  ASSERT_NE(job, nullptr);
  cache.FeedJobData(raw.data(), 10);
  DWORD count = 0;
  EXPECT_NE(job->Command(&count), nullptr);
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(job->Framing(), JOB_FRAMING_NONE);
  Outcome run = Drive(raw, 6);
  EXPECT_TRUE(run.out == raw);
  EXPECT_EQ(run.quiet, (std::vector<size_t>{6, 12, 18, 24}));
}

// The scanner's place in the stream after each kind of command.
TEST(JobStreamTest, ScannerFollowsTheCardsCommands) {
  CDataPrintJobCard job;
  job.Prepare(nullptr);
  const Bytes start = Block(Cmd("XZ"));
  EXPECT_EQ(job.CutUnit(start.data(), static_cast<DWORD>(start.size())), start.size());
  EXPECT_TRUE(job.CardStartSeen());
  // After 'J' the scan stops; its two arguments go with the next unit.
  const Bytes ribbon = t65::test::Ribbon(7, 38);
  EXPECT_EQ(job.CutUnit(ribbon.data(), static_cast<DWORD>(ribbon.size())), 12u);
  EXPECT_EQ(job.State(), SCAN_AFTER_RIBBON);
  EXPECT_EQ(job.CutUnit(ribbon.data() + 12, 2), 2u);
  EXPECT_TRUE(job.AtBlockBoundary());
  // A panel header met before its first line-record marker arrived is not
  // counted until it is taken, and then once.
  const Bytes panel = Panel('0', 2);
  EXPECT_EQ(job.CutUnit(panel.data(), 14), 8u);  // the block header alone
  EXPECT_EQ(job.CutUnit(panel.data() + 8, 6), 0u);
  EXPECT_EQ(job.PanelHeaders(), 0u);
  const DWORD header = 4 + 9;  // ESC NUL STX 'C' and "0,10,0,0;"
  EXPECT_EQ(job.CutUnit(panel.data() + 8, 100), header + 2);
  EXPECT_EQ(job.PanelHeaders(), 1u);
  EXPECT_EQ(job.State(), SCAN_LINE_RECORD);
  EXPECT_EQ(job.CutUnit(panel.data() + 8 + header + 2, 473), 0u);  // a line record goes whole
  EXPECT_EQ(job.CutUnit(panel.data() + 8 + header + 2, 476), 476u);
  EXPECT_EQ(job.State(), SCAN_LINE_RECORD);
  const size_t rest = panel.size() - (8 + header + 2 + 476);
  EXPECT_EQ(job.CutUnit(panel.data() + panel.size() - rest, static_cast<DWORD>(rest)), rest);
  EXPECT_EQ(job.State(), SCAN_COMMANDS);  // the panel end
  EXPECT_TRUE(job.AtBlockBoundary());
  const Bytes end = Block(Cmd("j"));
  EXPECT_EQ(job.CutUnit(end.data(), static_cast<DWORD>(end.size())), end.size());
  EXPECT_EQ(job.State(), SCAN_AFTER_CARD_END);
  EXPECT_EQ(job.PanelHeaders(), 0u);
  EXPECT_TRUE(job.CardDataSeen());
}

// Damaged blocks: whatever no command can complete still goes out, in order,
// and the scan finds its place again at the next command.
TEST(JobStreamTest, DamagedBlocksLoseNoBytes) {
  const Bytes header = Cmd("C") + Str("0,0,0,0;");
  const Bytes after = Block(Cmd("j"));
  const struct {
    const char* name;
    Bytes damaged;
  } cases[] = {
      {"panel without line records over more than the hold buffer", Block(header + Bytes(3000, 0x11) + Cmd("c"))},
      {"line record cut short at its block's end", Block(header + Bytes{0x8F, 0} + Bytes(100, 0x22) + Cmd("c"))},
      {"card start cut at its block's end", Block(Cmd("X"))},
      {"magnetic track longer than its block", Block(Cmd("m") + Bytes{'1', 1, 200} + Bytes(10, 'A'))},
  };
  for (const auto& c : cases) {
    const Bytes stream = t65::test::Preamble() + c.damaged + after;
    for (size_t chunk : {1, 9, 700, 1024, 1500, 65536}) {
      SCOPED_TRACE(testing::Message() << c.name << ", chunk " << chunk);
      Outcome run = Drive(stream, chunk);
      EXPECT_FALSE(run.stalled);
      EXPECT_TRUE(run.out == stream);
      ASSERT_FALSE(run.quiet.empty());
      EXPECT_EQ(run.quiet.back(), stream.size());  // the card end was found
    }
  }
}

// A header whose length runs past the end of the job: the job's end sends
// the held tail.
TEST(JobStreamTest, BlockLongerThanTheJobEndsWithItsHeldBytesSent) {
  Bytes stream = t65::test::Preamble() + Bytes{0x1B, '_', '0', '0', 0x7F, 0, 0, 0} + Cmd("C") + Str("0,0,0,0;") +
                 Bytes{0x8F, 0} + Bytes(300, 0x33);
  for (size_t chunk : {1, 64, 65536}) {
    SCOPED_TRACE(chunk);
    Outcome run = Drive(stream, chunk);
    EXPECT_FALSE(run.stalled);
    EXPECT_TRUE(run.out == stream);
  }
}

}  // namespace
}  // namespace langmon_test
