// The t65 program as a user runs it: exit statuses, messages and listings.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "settings/record.h"
#include "t65/spooler.h"
#include "tests/support/temp_dir.h"
#include "win/winspool.h"
#include "tests/support/processes.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

using t65::test::Result;
using t65::test::RunProgram;
using t65::test::Slurp;

// Each test gets its own state directory, the built t65 and, when asked, a spooler service working
// in that directory.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = t65::test::BuildProgram("t65");
    // Without the build directory there is no program to run, so the test stops here.
    ASSERT_FALSE(tool_.empty()) << "T65_BUILD_DIR is set by CTest";
    ASSERT_FALSE(dir_.Path().empty());
  }
  // Destroys the embedded spooler before the fixture's directory is removed.
  void TearDown() override { service_.reset(); }

  // Runs t65 with the spooler of this test's state directory.
  Result T65(const std::string& args) { return RunProgram(tool_, dir_.Path(), args); }
  // Writes bytes under the test directory, replacing any file of that name, and returns its path
  // for a command line.
  std::string File(const std::string& name, const std::string& bytes) {
    fs::path p = fs::path(dir_.Path()) / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  void StartSpooler() {
    // The service works in the same directory that RunProgram passes as T65_HOME, so the t65
    // commands reach it.
    service_ = std::make_unique<t65::spooler::EmbeddedService>(dir_.Path());
    ASSERT_TRUE(service_->Ok()) << service_->Error();
  }

  fs::path tool_;
  t65::test::TempDir dir_;
  std::unique_ptr<t65::spooler::EmbeddedService> service_;
};

TEST_F(ToolTest, ShowRejectsWhatIsNotASettingsRecord) {
  std::string zeros(1344, '\0');
  std::string shortRecord(1343, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Each case fails a different check: size 0, a text file, one byte under the 1344 a record
  // needs, and the right size without the signature.
  const Case cases[] = {
      {"empty", "", "0 bytes, expected 1344"},
      {"text", "hello\n", "6 bytes, expected 1344"},
      {"one byte short", shortRecord, "1343 bytes"},
      {"right size, no signature", zeros, "no \"DMEO\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = T65("devmode show '" + File("bad.bin", c.bytes) + "'");
    // A refused input gives status 2, exactly one error line and nothing on stdout.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // A path that does not exist is reported as not openable, also with status 2.
  Result r = T65("devmode show '" + (fs::path(dir_.Path()) / "missing.bin").string() + "'");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot open"), std::string::npos);
}

TEST_F(ToolTest, UsageErrorsAndHelp) {
  // The status 2 cases are malformed command lines: no verb, an unknown verb, missing or extra
  // arguments, an unknown option, a missing required option; asking for help gives 0.
  const std::pair<const char*, int> cases[] = {
      {"", 2},
      {"frobnicate", 2},
      {"printer", 2},
      {"printer remove X", 2},
      {"printer add", 2},
      {"printer add A B", 2},
      {"printer add A --colour red", 2},
      {"devmode show", 2},
      {"devmode show --printer", 2},
      {"devmode default --printer X", 2},
      {"devmode merge --printer X -o out", 2},
      {"devmode show a b", 2},
      {"--help", 0},
      {"printer --help", 0},
      {"printer add --help", 0},
      {"devmode --help", 0},
      {"devmode show --help", 0},
  };
  for (auto [args, status] : cases) {
    Result r = T65(args);
    EXPECT_EQ(r.status, status) << args << "\n" << r.err;
    // Usage errors print the usage to stderr, while help prints it to stdout.
    if (status == 2) {
      EXPECT_NE(r.err.find("usage:"), std::string::npos) << args;
    } else {
      EXPECT_NE(r.out.find("usage:"), std::string::npos) << args;
    }
  }
}

TEST_F(ToolTest, ShowDefaultNeedsNoSetup) {
  // No spooler is started: the built-in default record must be shown without any printer.
  Result r = T65("devmode show --default");
  ASSERT_EQ(r.status, 0) << r.err;
  // The column spacing is part of the expected text, so a change to the listing's layout breaks
  // these matches.
  for (const char* text : {"dmPaperSize                       257", "dmFormName                        \"CR-80\"",
                           "DEVICE.Ribbon                     0  (YMCKO - Full Color/Resin Black/Overlay)",
                           "IMAGE.YellowBalance               255 (ribbon default: 32)",
                           "[x] bit 4       solid black text printed with resin (K)", "MAGENCODE.Track1",
                           "OVERLAY.Front.Areas[1]            unused"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

TEST_F(ToolTest, PrinterAndDevmodeVerbsAgainstASpooler) {
  StartSpooler();
  ASSERT_EQ(T65("printer add 'Desk Printer' --port FILE:desk.prn").status, 0);
  Result list = T65("printer list");
  ASSERT_EQ(list.status, 0) << list.err;
  // The listing is tab-separated: name, port, driver.
  EXPECT_NE(list.out.find("Desk Printer\tport FILE:desk.prn\tdriver T65 Card Printer"), std::string::npos) << list.out;
  // A second add of the same name fails with 1, the status for a refused request rather than a
  // usage error.
  EXPECT_EQ(T65("printer add 'Desk Printer'").status, 1);  // exists already

  const std::string defaults = (fs::path(dir_.Path()) / "default.bin").string();
  Result def = T65("devmode default --printer 'Desk Printer' -o '" + defaults + "'");
  ASSERT_EQ(def.status, 0) << def.err;
  std::string bytes = Slurp(defaults);
  // The written default is exactly one settings record, so it can be copied into a SettingsRecord.
  ASSERT_EQ(bytes.size(), t65::settings::kRecordSize);

  t65::settings::SettingsRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  record.dm.dmCopies = 9;
  // The show below expects dmCopies kept at 9 and the unknown source replaced by 256 (Card
  // Hopper).
  record.dm.dmDefaultSource = 257;  // not a bin of this printer
  const std::string in = File("in.bin", std::string(reinterpret_cast<char*>(&record), sizeof record));
  const std::string merged = (fs::path(dir_.Path()) / "merged.bin").string();
  Result merge = T65("devmode merge '" + in + "' --printer 'Desk Printer' -o '" + merged + "'");
  ASSERT_EQ(merge.status, 0) << merge.err;
  Result show = T65("devmode show '" + merged + "'");
  ASSERT_EQ(show.status, 0) << show.err;
  EXPECT_NE(show.out.find("dmCopies                          9"), std::string::npos);
  EXPECT_NE(show.out.find("dmDefaultSource                   256  (Card Hopper)"), std::string::npos);
  Result stored = T65("devmode show --default --printer 'Desk Printer'");
  EXPECT_EQ(stored.status, 0) << stored.err;
  // An unknown printer fails with 1; a three-byte input record is refused with 2.
  EXPECT_EQ(T65("devmode default --printer 'No Such' -o '" + merged + "'").status, 1);
  EXPECT_EQ(T65("devmode merge '" + File("short.bin", "abc") + "' --printer 'Desk Printer' -o '" + merged + "'").status,
            2);
}

// Names that could never work are refused when the printer is added, with
// the reason; nothing is installed.
TEST_F(ToolTest, PrinterAddRefusesNamesThatCannotWork) {
  StartSpooler();
  // The arguments are shell text: $(printf ...) puts a real newline or tab into the name; a bare
  // FILE:, a plain path, a T65EMU: name that climbs a directory and LPT1: are all refused as
  // ports.
  const std::pair<const char*, const char*> cases[] = {
      {"Desk --port FILE:", "no port can be opened by the name \"FILE:\""},
      {"Desk --port /tmp/card.prn", "no port can be opened"},
      {"Desk --port T65EMU:../spoold.sock", "no port can be opened"},
      {"Desk --port LPT1:", "no port can be opened"},
      {"\"$(printf 'Desk\\nTwo')\"", "is no valid printer name"},
      {"\"$(printf 'Desk\\tTwo')\"", "is no valid printer name"},
      {"'Desk,Two'", "is no valid printer name"},
  };
  for (auto [args, message] : cases) {
    SCOPED_TRACE(args);
    Result r = T65(std::string("printer add ") + args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  // An empty listing shows that no refused case installed a printer.
  EXPECT_EQ(T65("printer list").out, "");
}

// Track text the stripe cannot carry is refused before anything is drawn,
// naming the track and the character, instead of being cut or dropped.
TEST_F(ToolTest, TrackTextATrackCannotHoldIsRefused) {
  // Each case breaks one rule: a letter on track 2, whose characters run '0' to '?'; a lowercase
  // letter on track 1; a non-ASCII character, named by its code point; 136 characters on a track
  // that holds 135.
  const struct {
    std::string magnetic;
    const char* message;
  } cases[] = {
      {R"("2": "12A4")", "front magnetic track 2 cannot hold 'A': its characters are '0' to '?'"},
      {R"("1": "member")", "front magnetic track 1 cannot hold 'm': its characters are ' ' to '_'"},
      {R"("3": "12\u00e94")", "front magnetic track 3 cannot hold U+00E9"},
      {"\"1\": \"" + std::string(136, 'A') + "\"", "front magnetic track 1 holds 135 characters, the text has 136"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.magnetic);
    const std::string layout = File("card.json", R"({"front": {"magnetic": {)" + c.magnetic + "}}}");
    Result r = T65("render '" + layout + "' -o '" + dir_.Path() + "/card.bin'");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The refusal must come before any output file is made.
    EXPECT_FALSE(fs::exists(fs::path(dir_.Path()) / "card.bin"));
  }
}

// A printer that does not answer is no "ready" printer, whatever the last
// job's status poll left in the spooler.
TEST_F(ToolTest, StatusSaysWhenThePrinterDoesNotAnswer) {
  StartSpooler();
  // The port is the emulator's, and this test starts no emulator, so nothing answers.
  ASSERT_EQ(T65("printer add T65 --port T65EMU:").status, 0);
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"T65"), &printer, &admin));
  // The string "1" with its NUL, 2 bytes, is stored as PrinterError in the printer's data; the
  // status must still report no answer and exit with 1.
  char published[] = "1";
  EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"PrinterError"), REG_BINARY,
                            reinterpret_cast<LPBYTE>(published), sizeof published),
            DWORD{ERROR_SUCCESS});
  ClosePrinter(printer);

  Result r = T65("status");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("state     no answer"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("the printer does not answer"), std::string::npos) << r.err;
}

// Input that is no file of its kind, or more than its kind can need, is
// refused with the reason before it is read, whatever the verb.
TEST_F(ToolTest, InputIsCheckedBeforeItIsRead) {
  // A PNG header claiming 60000 x 60000 pixels, in 45 bytes.
  const std::string hugePng(
      "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\xea\x60\x00\x00\xea\x60\x08\x02\x00\x00\x00\x0f\xb0\xe2\x15"
      "\x00\x00\x00\x00IDAT\x00\x00\x00\x00",
      45);
  // picture.json names this file only by its bare name, huge.png.
  File("huge.png", hugePng);
  const std::string hugePicture = File("picture.json", R"({"front": {"background": "huge.png"}})");
  const std::string longText =
      File("text.json", R"({"front": {"texts": [{"x": 0, "y": 0, "text": ")" + std::string(1014, 'W') + "\"}]}}");
  // A valid document padded with spaces to just over 1048576 bytes, the layout limit.
  const std::string bigLayout = File("big.json", "{\"front\": {}}" + std::string(1024 * 1024, ' '));
  // 65537 bytes, one over the 65536 a record may have.
  const std::string bigRecord = File("big.bin", std::string(64 * 1024 + 1, '\0'));
  // The test directory itself, quoted for the shell.
  const std::string folder = "'" + dir_.Path() + "'";
  const struct {
    std::string program, args;
    const char* message;
  } cases[] = {
      {"t65", "render " + folder + " -o out.bin", "is a directory"},
      {"t65", "print " + folder, "is a directory"},
      {"t65", "devmode show " + folder, "is a directory"},
      {"t65", "devmode merge " + folder + " --printer P -o out.bin", "is a directory"},
      {"t65-printer", "--decode " + folder, "is a directory"},
      {"t65", "render /dev/zero -o out.bin", "is not a regular file"},
      {"t65", "devmode show /dev/zero", "is not a regular file"},
      {"t65-printer", "--decode /dev/zero", "is not a regular file"},
      {"t65", "render '" + bigLayout + "' -o out.bin", "more than the 1048576 a layout can need"},
      {"t65", "devmode show '" + bigRecord + "'", "more than the 65536 a settings record can need"},
      {"t65", "render '" + longText + "' -o out.bin", "text: is longer than a card can show"},
      {"t65", "print '" + hugePicture + "'", "60000 x 60000 pixels, more than the card can take"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args);
    // t65-printer is taken from the same bin directory as t65; every refusal must be status 2 with
    // its reason.
    Result r = RunProgram(tool_.parent_path() / c.program, dir_.Path(), c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace

namespace {

// Settings as XML: the printer's default and a record file, the round trip,
// and documents or records that cannot be taken, which change nothing.
TEST_F(ToolTest, SettingsExportAndImportAsXml) {
  StartSpooler();
  ASSERT_EQ(T65("printer add Desk --port FILE:desk.prn").status, 0);
  const fs::path dir = dir_.Path();
  const std::string a = (dir / "a.xml").string(), b = (dir / "b.xml").string();
  Result exported = T65("settings export --printer Desk -o '" + a + "'");
  ASSERT_EQ(exported.status, 0) << exported.err;
  // rfind at position 0 only tests that the export starts with the XML declaration, CRLF and the
  // PRINTER element naming the printer.
  EXPECT_EQ(Slurp(a).rfind("<?xml version='1.0'?>\r\n<PRINTER PrinterName=\"Desk\"", 0), 0u) << Slurp(a);
  Result imported = T65("settings import '" + a + "' --printer Desk");
  ASSERT_EQ(imported.status, 0) << imported.err;
  ASSERT_EQ(T65("settings export --printer Desk -o '" + b + "'").status, 0);
  // Importing an export and exporting again yields the same document byte for byte.
  EXPECT_EQ(Slurp(b), Slurp(a));

  // A record file: a changed value goes in, and a second round trip changes
  // neither the document nor a byte of the record.
  const std::string record = (dir / "record.bin").string();
  ASSERT_EQ(T65("devmode default --printer Desk -o '" + record + "'").status, 0);
  const std::string copies = File("copies.xml", "<PRINTER><CARD Copies=\"5\"/></PRINTER>");
  // With --settings the import changes the record file, not the printer's stored default.
  ASSERT_EQ(T65("settings import '" + copies + "' --printer Desk --settings '" + record + "'").status, 0);
  t65::settings::SettingsRecord r;
  std::memcpy(&r, Slurp(record).data(), sizeof r);
  EXPECT_EQ(r.dm.dmCopies, 5);
  ASSERT_EQ(T65("settings export --printer Desk --settings '" + record + "' -o '" + a + "'").status, 0);
  EXPECT_NE(Slurp(a).find("Copies=\"5\""), std::string::npos);
  const std::string before = Slurp(record);
  ASSERT_EQ(T65("settings import '" + a + "' --printer Desk --settings '" + record + "'").status, 0);
  ASSERT_EQ(T65("settings export --printer Desk --settings '" + record + "' -o '" + b + "'").status, 0);
  EXPECT_EQ(Slurp(b), Slurp(a));
  // Importing the record's own export leaves its bytes as they were.
  EXPECT_EQ(Slurp(record), before);

  // A public part alone, whose sizes say so.
  t65::settings::SettingsRecord publicOnly = r;
  // A record cut to its public part, whose dmDriverExtra of 0 agrees with that size, is still
  // refused as fewer than the 1344 bytes needed.
  publicOnly.dm.dmDriverExtra = 0;
  const std::string shortRecord =
      File("short.bin", std::string(reinterpret_cast<const char*>(&publicOnly), t65::settings::kPublicSize));
  struct Bad {
    std::string args;
    std::string message;
  };
  // Each bad input fails with 1 and says nothing was changed: malformed XML, a wrong root element,
  // the short record.
  for (const Bad& bad :
       std::vector<Bad>{{"'" + File("broken.xml", "<PRINTER><CARD></PRINTER>") + "'", "is not well-formed XML"},
                        {"'" + File("other.xml", "<SETTINGS/>") + "'", "the root element is <SETTINGS>, not <PRINTER>"},
                        {"'" + copies + "' --settings '" + shortRecord + "'", "fewer than the 1344"}}) {
    Result r = T65("settings import " + bad.args + " --printer Desk");
    EXPECT_EQ(r.status, 1) << bad.args;
    EXPECT_NE(r.err.find(bad.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
  }
  ASSERT_EQ(T65("settings export --printer Desk -o '" + b + "'").status, 0);
  // The record-file imports and the refused ones all left the printer's own default without
  // Copies="5".
  EXPECT_EQ(Slurp(b).find("Copies=\"5\""), std::string::npos);  // the default was left alone
  // A missing subverb and an extra argument are usage errors.
  EXPECT_EQ(T65("settings").status, 2);
  EXPECT_EQ(T65("settings export extra").status, 2);
}

}  // namespace
