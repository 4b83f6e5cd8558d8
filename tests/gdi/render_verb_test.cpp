// `t65 render`: layouts that are refused with one message, the two example
// layouts, and documents that drive the driver as applications do (many
// cards, resets between sides, pass-through escapes, glyph-index text),
// printed through the engine and the renderer and read back by the decoder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stream_decoder.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using t65::test::Result;
using t65::test::Slurp;

class RenderVerbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = t65::test::BuildProgram("t65");
    ASSERT_FALSE(tool_.empty()) << "T65_BUILD_DIR is set by CTest";
    ASSERT_FALSE(dir_.Path().empty());
  }

  Result Render(const std::string& layout, const std::string& out, const std::string& options = "") {
    return t65::test::RunProgram(tool_, dir_.Path(), "render '" + layout + "' -o '" + out + "' " + options);
  }

  // Renders a layout given as text and decodes what the driver wrote.
  t65emu::DecodedStream RenderAndDecode(const std::string& layout, Result* result = nullptr,
                                        const std::string& options = "") {
    const std::string out = dir_.Path() + "/card.bin";
    Result r = Render(Write("card.json", layout), out, options);
    EXPECT_EQ(r.status, 0) << r.err;
    if (result) *result = r;
    std::string bytes = Slurp(out);
    t65emu::DecodedStream stream = t65emu::DecodeCardJobStream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors[0].message);
    return stream;
  }

  std::string Write(const std::string& name, const std::string& text) {
    fs::path p = fs::path(dir_.Path()) / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path tool_;
  t65::test::TempDir dir_;
};

TEST_F(RenderVerbTest, BadLayoutsGetOneMessageNamingTheProblem) {
  Write("fake.png", "GIF89a, not a PNG");
  struct Case {
    const char* what;
    const char* layout;  // null: the file is missing
    const char* message;
  } cases[] = {
      {"missing file", nullptr, "cannot open layout"},
      {"bad JSON", "{\"front\": {", "is not valid JSON"},
      {"unknown key", "{\"front\": {}, \"fronts\": {}}", "layout: unknown key \"fronts\""},
      {"unknown key in a text", "{\"front\": {\"texts\": [{\"x\": 1, \"y\": 2, \"text\": \"a\", \"colour2\": 1}]}}",
       "front.texts[0]: unknown key \"colour2\""},
      {"image not a PNG", "{\"back\": {\"background\": \"fake.png\"}}", "is not a PNG file"},
      {"missing image", "{\"front\": {\"background\": \"none.png\"}}", "cannot open image"},
      {"bad colour",
       "{\"front\": {\"rectangles\": [{\"x\": 0, \"y\": 0, \"width\": 5, \"height\": 5, "
       "\"colour\": \"red\"}]}}",
       "front.rectangles[0].colour: must be written #RRGGBB"},
      {"bad setting", "{\"settings\": {\"orientation\": \"sideways\"}, \"front\": {}}", "settings.orientation"},
      {"no side", "{\"settings\": {}}", "neither \"front\" nor \"back\""},
      {"cards beside a front", "{\"cards\": [{\"front\": {}}], \"front\": {}}", "has \"cards\" beside"},
      {"no cards", "{\"cards\": []}", "cards: must be a list of one card or more"},
      {"card without a side", "{\"cards\": [{\"front\": {}}, {}]}", "cards[1]: has neither"},
      {"side settings", "{\"cards\": [{\"back\": {\"settings\": {\"ribbon\": 9}}}]}",
       "cards[0].back.settings.ribbon: must be a whole number from 0 to 8"},
      {"draw step of two kinds", "{\"front\": {\"draw\": [{\"passthrough\": \"a\", \"text\": {}}]}}",
       "front.draw[0]: must hold one of"},
      {"odd hex", "{\"front\": {\"draw\": [{\"passthrough\": {\"hex\": \"1B 5\"}}]}}",
       "front.draw[0].passthrough.hex: must be pairs of hexadecimal digits"},
      {"glyphs not a flag", "{\"front\": {\"texts\": [{\"x\": 1, \"y\": 2, \"text\": \"a\", \"glyphs\": 1}]}}",
       "front.texts[0].glyphs: must be true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string layout = c.layout ? Write("card.json", c.layout) : dir_.Path() + "/missing.json";
    Result r = Render(layout, dir_.Path() + "/out.bin");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir_.Path() + "/out.bin"));
  }
}

// The examples as complete card streams, whose bytes stay the same through
// changes that only make the renderer faster (their size and 64-bit FNV-1a
// digest).
TEST_F(RenderVerbTest, ExamplesPrintAsCompleteCardStreams) {
  struct Case {
    const char* layout;
    size_t cards;
    size_t sides;
    size_t size;
    std::uint64_t digest;
  } cases[] = {{"card-front.json", 1, 1, 1615764, 0x6436d0f177ff78c1},
               {"card-two-sided.json", 2, 2, 6612372, 0xca3a6f9ec24c7db1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    std::string out = dir_.Path() + "/card.bin";
    Result r = Render(std::string(T65_EXAMPLES_DIR) + "/" + c.layout, out);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint64_t digest = 0xcbf29ce484222325;
    for (std::uint8_t b : bytes) digest = (digest ^ b) * 0x100000001b3;
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(digest, c.digest);
    t65emu::DecodedStream stream = t65emu::DecodeCardJobStream(bytes);
    EXPECT_TRUE(stream.ok()) << (stream.errors.empty() ? "" : stream.errors[0].message);
    ASSERT_EQ(stream.cards.size(), c.cards);
    for (const t65emu::Card& card : stream.cards) {
      EXPECT_TRUE(card.cardEnd);
      EXPECT_FALSE(card.sides[0].panels.empty());
      EXPECT_EQ(card.sides[1].panels.empty(), c.sides == 1);
    }
  }
}

// Five cards two-sided: the second has no back (an empty page keeps the
// third card's sides together), the fourth only a back (after an empty
// front), and the last no back, which the driver prints blank at the end of
// the document. Fronts of a two-sided job write nothing; each back writes
// its card.
TEST_F(RenderVerbTest, CardsOfATwoSidedDocumentPairUpPageByPage) {
  const std::string red = R"({"rectangles": [{"x": 0, "y": 0, "width": 40, "height": 40, "colour": "#FF0000"}]})";
  const std::string black = R"({"texts": [{"x": 10, "y": 10, "size": 20, "text": "K"}]})";
  Result r;
  t65emu::DecodedStream s = RenderAndDecode(R"({"settings": {"duplex": true}, "cards": [)"
                                            R"({"front": )" +
                                                red + R"(, "back": )" + black +
                                                "}, "
                                                R"({"front": )" +
                                                red +
                                                "}, "
                                                R"({"front": )" +
                                                red + R"(, "back": )" + black +
                                                "}, "
                                                R"({"back": )" +
                                                black +
                                                "}, "
                                                R"({"front": )" +
                                                red + "}]}",
                                            &r, "--verbose");
  ASSERT_EQ(s.cards.size(), 5u);
  const bool front[] = {true, true, true, false, true}, back[] = {true, false, true, true, false};
  for (size_t c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    const t65emu::Card& card = s.cards[c];
    EXPECT_TRUE(card.cardEnd);
    EXPECT_EQ(card.flips, 1);
    auto has = [&](int side, char code) {
      for (const auto& p : card.sides[side].panels)
        if (p.code == code) return true;
      return false;
    };
    EXPECT_EQ(has(0, '0'), front[c]) << "yellow on the front";
    EXPECT_EQ(has(1, '3'), back[c]) << "resin on the back";
    EXPECT_FALSE(has(1, '0'));
  }
  // Nine pages; the bytes after each: nothing after a front, a card after a back.
  std::vector<size_t> bytes;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (auto at = line.find(": the driver has written "); at != std::string::npos)
      bytes.push_back(std::stoul(line.substr(at + 25)));
  ASSERT_EQ(bytes.size(), 9u) << r.out;
  EXPECT_NE(r.out.find("page 4: card 2 back (empty)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("page 7: card 4 front (empty)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("page 9: card 5 front:"), std::string::npos) << r.out;
  EXPECT_EQ(bytes[0], 0u);
  for (size_t page = 1; page < 9; ++page) {
    if (page % 2)
      EXPECT_GT(bytes[page], bytes[page - 1]) << "back page " << page + 1;
    else
      EXPECT_EQ(bytes[page], bytes[page - 1]) << "front page " << page + 1;
  }
  // The last card is written at the end of the document.
  const size_t total = Slurp(dir_.Path() + "/card.bin").size();
  EXPECT_GT(total, bytes[8]);
  EXPECT_NE(r.out.find("(" + std::to_string(total) + " bytes)"), std::string::npos) << r.out;
}

// Settings given to a back reset the device between the sides: the card
// goes over to the new device, which prints it with its copies but keeps the
// card's ribbon; the front's dye and the back's resin stay one card.
TEST_F(RenderVerbTest, ABackWithSettingsOfItsOwnContinuesTheCard) {
  Result r;
  t65emu::DecodedStream s = RenderAndDecode(
      R"({"settings": {"duplex": true, "ribbon": 0}, "cards": [{)"
      R"("front": {"rectangles": [{"x": 0, "y": 0, "width": 40, "height": 40, "colour": "#FF0000"}],)"
      R"(          "magnetic": {"1": "FRONT"}},)"
      R"("back": {"settings": {"copies": 2, "ribbon": 3}, "texts": [{"x": 10, "y": 10, "size": 20, "text": "K"}]}}]})",
      &r, "--verbose");
  EXPECT_NE(r.out.find("ResetDCW before card 1 back"), std::string::npos) << r.out;
  ASSERT_EQ(s.cards.size(), 2u) << "the back's two copies";
  for (const t65emu::Card& card : s.cards) {
    EXPECT_EQ(card.ribbonCode, 7) << "YMCKO stays";
    ASSERT_FALSE(card.sides[0].panels.empty());
    EXPECT_EQ(card.sides[0].panels[0].code, '0');
    ASSERT_FALSE(card.sides[1].panels.empty());
    EXPECT_EQ(card.sides[1].panels[0].code, '3');
    ASSERT_EQ(card.tracks.size(), 1u);
    EXPECT_EQ(card.tracks[0].text, "FRONT");
  }
}

// Pass-through escapes take effect where they stand among the texts: one
// replaces the track that text escapes append to. Bytes of the application's
// own go to the printer as the card's magnetic block in place of the tracks;
// a hopper choice is taken and dropped.
TEST_F(RenderVerbTest, PassThroughEscapesActInDrawingOrder) {
  struct Case {
    const char* what;
    const char* draw;
    std::vector<std::string> tracks;  // read back, in order
  } cases[] = {
      {"text, then a replacing escape",
       R"([{"text": {"x": 0, "y": 0, "text": "~1ABC"}}, {"passthrough": "~1XYZ"}])",
       {"XYZ"}},
      {"an escape, then text appended",
       R"([{"passthrough": "~1XYZ"}, {"text": {"x": 0, "y": 0, "text": "~1ABC"}}])",
       {"XYZABC"}},
      {"hopper choice", R"([{"passthrough": {"hex": "1B 55 31 48"}}, {"passthrough": "~2123"}])", {"123"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t65emu::DecodedStream s = RenderAndDecode(std::string(R"({"front": {"draw": )") + c.draw + "}}");
    ASSERT_EQ(s.cards.size(), 1u);
    std::vector<std::string> tracks;
    for (const auto& t : s.cards[0].tracks) tracks.push_back(t.text.value_or("?"));
    EXPECT_EQ(tracks, c.tracks);
  }
  // ESC NUL STX 'm' '3', 75 bpi, two bytes: the application's own block.
  Result r;
  t65emu::DecodedStream s = RenderAndDecode(
      R"({"front": {"draw": [{"passthrough": {"hex": "1B0002 6D 33 4B 02 AA55"}}], "magnetic": {"1": "IGNORED"}}})", &r,
      "--verbose");
  EXPECT_NE(r.out.find("PASSTHROUGH of 9 bytes: the driver answered 11"), std::string::npos) << r.out;
  ASSERT_EQ(s.cards.size(), 1u);
  ASSERT_EQ(s.cards[0].tracks.size(), 1u);
  EXPECT_EQ(s.cards[0].tracks[0].track, '3');
  EXPECT_EQ(s.cards[0].tracks[0].density, 75);
  EXPECT_EQ(s.cards[0].tracks[0].data, (std::vector<std::uint8_t>{0xAA, 0x55}));
}

// Text handed over as glyph indices prints as the same text given as
// characters: black on the resin panel, and '~' escapes read as such.
TEST_F(RenderVerbTest, GlyphIndexTextPrintsAsItsCharacters) {
  auto side = [](bool glyphs) {
    std::string g = glyphs ? "true" : "false";
    return R"({"texts": [{"x": 20, "y": 20, "size": 16, "glyphs": )" + g +
           R"(, "text": "Glyphs 0123"},)"
           R"(           {"x": 0, "y": 0, "glyphs": )" +
           g + R"(, "text": "~1GLYPH1"}]})";
  };
  t65emu::DecodedStream s =
      RenderAndDecode(R"({"cards": [{"front": )" + side(false) + R"(}, {"front": )" + side(true) + "}]}");
  ASSERT_EQ(s.cards.size(), 2u);
  const t65emu::Panel* k[2] = {};
  for (int c = 0; c < 2; ++c) {
    for (const auto& p : s.cards[c].sides[0].panels)
      if (p.code == '3') k[c] = &p;
    ASSERT_EQ(s.cards[c].tracks.size(), 1u) << c;
    EXPECT_EQ(s.cards[c].tracks[0].text, "GLYPH1") << c;
  }
  ASSERT_NE(k[0], nullptr);
  ASSERT_NE(k[1], nullptr);
  EXPECT_EQ(k[1]->lines, k[0]->lines);
  EXPECT_EQ(s.cards[1].commands, s.cards[0].commands);
}

}  // namespace
