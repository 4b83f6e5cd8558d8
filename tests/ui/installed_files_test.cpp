// What the installer puts beside the driver user interface: the help file it
// names (help pages for every topic the pages open) and the test prints, card
// job streams that the printer decodes as the test card.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "apps/common/install.h"
#include "stream_decoder.h"
#include "tests/ui/ui_fixture.h"
#include "ui/core/companions.h"

namespace t65::ui {
namespace {

namespace fs = std::filesystem;

class InstalledFilesTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    RestartService();
  }
};

TEST_F(InstalledFilesTest, TheDriverNamesItsHelpAndEveryTopicHasAPage) {
  std::string step;
  ASSERT_TRUE(client::InstallPrinter(u"Card Printer", client::kDefaultPort, step)) << step;
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Card Printer"), &printer, nullptr));
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed));
  ClosePrinter(printer);
  const std::u16string drivers = ToWindowsPath(DriversDirectory());
  EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_3W*>(buffer.data())->pHelpFile), drivers + u"\\T65NTUI.hlp");
  WCHAR help[MAX_PATH + 1];
  ASSERT_TRUE(FindDriverHelpFile(u"Card Printer", help));
  EXPECT_EQ(std::u16string(help), drivers + u"\\T65NTUI.chm");
  // The help map ids of the pages and of the UV-protection question.
  for (int topic : {20, 30, 40, 50, 51, 70, 80, 90, 100, 110, 120})
    EXPECT_TRUE(fs::exists(DriversDirectory() + "/T65NTUI.help/" + std::to_string(topic) + ".html")) << topic;
  EXPECT_TRUE(fs::exists(DriversDirectory() + "/T65NTUI.help/index.html"));
}

TEST(TestPrintFiles, AreOneCardForTheirRibbon) {
  const std::pair<const char*, int> prints[] = {{"T65Tst.prn", 7}, {"T65Ts2.prn", 8}};  // YMCKO, YMCKOK
  for (auto [file, ribbonCode] : prints) {
    SCOPED_TRACE(file);
    std::ifstream in(DriversDirectory() + "/" + file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    t65emu::DecodedStream stream = t65emu::DecodeCardJobStream(bytes);
    EXPECT_TRUE(stream.ok());
    ASSERT_EQ(stream.cards.size(), 1u);
    EXPECT_EQ(stream.cards[0].ribbonCode, ribbonCode);
    EXPECT_TRUE(stream.cards[0].cardEnd);
  }
}

}  // namespace
}  // namespace t65::ui
