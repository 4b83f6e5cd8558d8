/*
 * Tests the chunked byte stream. Data appended in pieces of any size is stored in fixed-payload
 * blocks. After a rewind it reads back as runs, and no run is longer than one block's payload.
 * Reset empties the stream but leaves it usable, Free clears its first-block pointer, and creation
 * fails with an error code when the name is longer than kStreamNameMax or the caller's structure
 * size is too small.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/chunked_stream.h"
#include "win/kernel.h"

using namespace t65::render;

namespace {

// Rewinds first so reading starts at the stream's beginning, joins every run until
// ChunkedStreamReadNext returns false, and reports the largest run length through longestRun.
std::vector<BYTE> ReadAll(ChunkedStream* s, DWORD* longestRun) {
  std::vector<BYTE> out;
  ChunkedStreamRewind(s);
  const BYTE* run;
  DWORD cb;
  *longestRun = 0;
  while (ChunkedStreamReadNext(s, &run, &cb)) {
    out.insert(out.end(), run, run + cb);
    *longestRun = std::max(*longestRun, cb);
  }
  return out;
}

TEST(ChunkedStream, AppendsAcrossBlocksAndReadsBackInRuns) {
  ChunkedStream s;
  ASSERT_TRUE(ChunkedStreamCreate(&s, sizeof s, u"", 0, nullptr));
  // Three full block payloads plus 10 bytes, so the last block is only partly filled.
  std::vector<BYTE> data(3 * kStreamBlockPayload + 10);
  // The i / 251 term keeps the pattern from repeating every 256 bytes, which makes a run read from
  // a shifted offset unlikely to match.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7 + i / 251);
  // Pieces that straddle block boundaries.
  size_t at = 0;
  // The pieces add up to 136000 bytes of uneven sizes; the zero-length piece must report 0 bytes
  // written and add nothing, which the length check below confirms.
  for (DWORD piece : {1000u, 65000u, 70000u, 0u}) {
    ASSERT_EQ(ChunkedStreamAppend(&s, data.data() + at, piece), piece);
    at += piece;
  }
  const DWORD rest = static_cast<DWORD>(data.size() - at);
  ASSERT_EQ(ChunkedStreamAppend(&s, data.data() + at, rest), rest);
  EXPECT_EQ(ChunkedStreamLength(&s), data.size());

  DWORD longest = 0;
  EXPECT_EQ(ReadAll(&s, &longest), data);
  // The longest run equals exactly one payload, so at least one block was read whole and no read
  // spans two blocks.
  EXPECT_EQ(longest, kStreamBlockPayload);

  // Reset keeps one block and starts over.
  ChunkedStreamReset(&s);
  EXPECT_EQ(ChunkedStreamLength(&s), 0u);
  EXPECT_TRUE(ReadAll(&s, &longest).empty());
  const BYTE tail[] = {1, 2, 3};
  ASSERT_EQ(ChunkedStreamAppend(&s, tail, 3), 3u);
  EXPECT_EQ(ReadAll(&s, &longest), std::vector<BYTE>(tail, tail + 3));
  ChunkedStreamFree(&s);
  EXPECT_EQ(s.first, nullptr);
}

TEST(ChunkedStream, CreateChecksNameAndTarget) {
  ChunkedStream s;
  std::u16string name(kStreamNameMax, u'n');
  ASSERT_TRUE(ChunkedStreamCreate(&s, sizeof s, name.c_str(), 7, nullptr));
  EXPECT_EQ(s.creator, 7);
  EXPECT_EQ(s.capacity, kStreamBlockPayload);
  ChunkedStreamFree(&s);

  name += u'n';
  SetLastError(0);
  EXPECT_FALSE(ChunkedStreamCreate(&s, sizeof s, name.c_str(), 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));

  DWORD needed = 0;
  SetLastError(0);
  EXPECT_FALSE(ChunkedStreamCreate(&s, sizeof s - 1, u"", 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, sizeof s);
}

}  // namespace
