/*
 * Prints one card the way the t65 tool renders it. The settings record's raw bytes and a JSON
 * layout that names that file and wraps the given front go into a temporary directory. The built
 * t65 tool's render command runs there, and its output file is decoded with the emulator's card
 * job decoder. PrintedPanel then picks a panel out of the first card of such a decoded stream.
 */
#include "tests/ui/printed_card.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "stream_decoder.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace t65::test {

namespace fs = std::filesystem;

t65emu::DecodedStream PrintedCard(const settings::SettingsRecord& record, const std::string& front) {
  // Returned on every early exit: a missing temporary directory, an unbuilt tool or a failed
  // render. Its one "not printed" error lets callers tell it from a decoded stream.
  t65emu::DecodedStream failed;
  failed.errors.push_back({0, "not printed"});
  TempDir work;
  const fs::path tool = BuildProgram("t65");
  if (work.Path().empty() || tool.empty()) return failed;
  const fs::path file = fs::path(work.Path()) / "record.bin", layout = fs::path(work.Path()) / "card.json",
                 out = fs::path(work.Path()) / "card.prn";
  // The record is written as its in-memory bytes, exactly sizeof record long, for the tool to read
  // back from the path given in the layout.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
  std::ofstream(layout) << R"({"settings": {"record": ")" << file.string() << R"("}, "front": )" << front << "}";
  // Both paths are single-quoted so that a directory with spaces stays one argument to render.
  Result r = RunProgram(tool, work.Path(), "render '" + layout.string() + "' -o '" + out.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  if (r.status != 0) return failed;
  std::ifstream in(out, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  return t65emu::DecodeCardJobStream({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

const t65emu::Panel* PrintedPanel(const t65emu::DecodedStream& stream, int side, char code) {
  if (stream.cards.empty()) return nullptr;
  // Only the first card is searched. When a side holds several panels with the same code, the
  // earliest is returned.
  for (const t65emu::Panel& p : stream.cards[0].sides[side].panels)
    if (p.code == code) return &p;
  return nullptr;
}

}  // namespace t65::test
