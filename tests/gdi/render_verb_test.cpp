// `t65 render`: layouts that are refused with one message, and the two
// example layouts printed through the engine and the renderer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stream_decoder.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;
  std::string err;
};

class RenderVerbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("T65_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "T65_BUILD_DIR is set by CTest";
    tool_ = fs::path(build) / "bin" / "t65";
    dir_ = (fs::temp_directory_path() / "t65-render-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Result Render(const std::string& layout, const std::string& out) {
    fs::path err = fs::path(dir_) / "stderr";
    std::string command = "T65_HOME='" + dir_ + "' '" + tool_.string() + "' render '" + layout + "' -o '" + out +
                          "' >/dev/null 2>'" + err.string() + "'";
    int raw = std::system(command.c_str());
    std::ifstream in(err);
    std::ostringstream s;
    s << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, s.str()};
  }

  std::string Write(const std::string& name, const std::string& text) {
    fs::path p = fs::path(dir_) / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  fs::path tool_;
  std::string dir_;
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
      {"bad colour", "{\"front\": {\"rectangles\": [{\"x\": 0, \"y\": 0, \"width\": 5, \"height\": 5, "
                     "\"colour\": \"red\"}]}}",
       "front.rectangles[0].colour: must be written #RRGGBB"},
      {"bad setting", "{\"settings\": {\"orientation\": \"sideways\"}, \"front\": {}}", "settings.orientation"},
      {"no side", "{\"settings\": {}}", "neither \"front\" nor \"back\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string layout = c.layout ? Write("card.json", c.layout) : dir_ + "/missing.json";
    Result r = Render(layout, dir_ + "/out.bin");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir_ + "/out.bin"));
  }
}

TEST_F(RenderVerbTest, ExamplesPrintAsCompleteCardStreams) {
  struct Case {
    const char* layout;
    size_t cards;
    size_t sides;
  } cases[] = {{"card-front.json", 1, 1}, {"card-two-sided.json", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    std::string out = dir_ + "/card.bin";
    Result r = Render(std::string(T65_EXAMPLES_DIR) + "/" + c.layout, out);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(out, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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

}  // namespace
