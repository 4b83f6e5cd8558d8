// Printer DCs over the recording driver: the order of the driver's callbacks
// and the spooler's document calls, resets, escapes, text routing, drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/jobcapture.h"
#include "t65/platform.h"
#include "t65/spooler.h"
#include "tests/gdi/fake_driver.h"
#include "tests/support/temp_dir.h"
#include "win/kernel.h"
#include "win/wingdi.h"
#include "win/winspool.h"

namespace {

using Calls = std::vector<std::string>;
// The one printer every PrinterDCTest case opens through Create(); SetUp adds it with the
// recording driver as both driver and configuration module.
constexpr char16_t kPrinter[] = u"Engine Test Printer";

// Only the size and name are set; every other DOCINFOW field stays zero.
DOCINFOW Doc(LPCWSTR name) {
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = name;
  return doc;
}

// Each test gets its own spooler in a fresh temporary directory, the driver installed again, the
// driver's controls reset and an empty job capture, so no state or job number carries over between
// tests.
class PrinterDCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    service_ = std::make_unique<t65::spooler::EmbeddedService>(dir_.Path());
    ASSERT_TRUE(service_->Ok()) << service_->Error();
    std::u16string path = t65::ToWindowsPath(T65_FAKE_GDI_DRIVER);
    // The configuration file passed here is the driver file itself; DocumentEventTest passes the
    // recording configuration module instead.
    AddDriverAndPrinters(u"Engine Test Driver", path, {kPrinter});
    // Loading the driver library here gives the test the same controls the engine's driver sees,
    // so a test can set failure counts before a call and read what the driver recorded after it.
    // The module is never freed, so controls_ stays valid for the whole test.
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    // GetProcAddress gives a generic function pointer; the detour through void (*)() keeps the
    // cast between function pointer types.
    controls_ = reinterpret_cast<gdi_test::PFN_FakeControls>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "FakeControls")))();
    *controls_ = {};
    ASSERT_TRUE(t65::test::jobcapture::Start());
    // Discards whatever was recorded before capture started, so the first Take() holds only the
    // test's own calls.
    t65::test::jobcapture::Reset();
  }

  void TearDown() override {
    // Capture stops before the spooler service is destroyed.
    t65::test::jobcapture::Stop();
    service_.reset();
  }

  // A driver of the recording driver file and a configuration module, and
  // printers that use it.
  void AddDriverAndPrinters(std::u16string driverName, std::u16string configFile,
                            std::initializer_list<const char16_t*> printers) {
    // The driver and data file are always the recording driver; only the configuration module and
    // the names differ between calls.
    std::u16string path = t65::ToWindowsPath(T65_FAKE_GDI_DRIVER);
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = driverName.data();
    driver.pDriverPath = driver.pDataFile = path.data();
    driver.pConfigFile = configFile.data();
    // ASSERT only leaves this helper, so a caller must check HasFatalFailure itself, as
    // DocumentEventTest::SetUp does.
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
    for (const char16_t* printer : printers) {
      // The info structures take non-const pointers, so the names are copied into local strings
      // that outlive the AddPrinterW call.
      std::u16string name = printer, port = u"FILE:";
      PRINTER_INFO_2W info{};
      info.pPrinterName = name.data();
      info.pPortName = port.data();
      info.pDriverName = driverName.data();
      HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
      ASSERT_NE(h, nullptr) << GetLastError();
      // The handle only proves the printer was added; it is closed at once.
      ClosePrinter(h);
    }
  }

  // A null DEVMODE leaves the driver with the printer's stored default, as
  // WithoutADevmodeTheDriverGetsThePrintersDefault checks.
  HDC Create(const DEVMODEW* dm = nullptr) { return CreateDCW(nullptr, kPrinter, nullptr, dm); }

  // dmOrientation is always written, but only marked valid in dmFields when landscape is asked
  // for.
  static DEVMODEW Devmode(SHORT copies, bool landscape = false) {
    DEVMODEW dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_COPIES | (landscape ? DM_ORIENTATION : 0);
    dm.dmCopies = copies;
    dm.dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    return dm;
  }

  // The engine's and the driver's calls since the last look.
  static Calls Take() {
    // Reading then resetting makes each Take() return only the calls made since the previous one.
    Calls calls = t65::test::jobcapture::Calls();
    t65::test::jobcapture::Reset();
    return calls;
  }

  // Declared before service_, so the directory outlives the service even if TearDown never runs.
  t65::test::TempDir dir_;
  std::unique_ptr<t65::spooler::EmbeddedService> service_;
  gdi_test::Controls* controls_ = nullptr;
};

// With a fresh spooler the first job is number 1, hence "DrvStartDoc 1". The page's WritePrinter
// follows DrvSendPage, and the driver is disabled only at DeleteDC.
TEST_F(PrinterDCTest, ADocumentCallsTheDriverAndTheSpoolerInTheEnginesOrder) {
  HDC hdc = Create();
  ASSERT_NE(hdc, nullptr) << GetLastError();
  DOCINFOW doc = Doc(u"Card");
  EXPECT_GT(StartDocW(hdc, &doc), 0);
  EXPECT_GT(StartPage(hdc), 0);
  EXPECT_GT(EndPage(hdc), 0);
  EXPECT_GT(EndDoc(hdc), 0);
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_EQ(Take(),
            (Calls{"DrvEnableDriver", "DrvEnablePDEV", "DrvCompletePDEV", "DrvEnableSurface", "StartDocPrinter",
                   "DrvStartDoc 1", "StartPagePrinter", "DrvStartPage", "DrvSendPage", "WritePrinter", "EndPagePrinter",
                   "DrvEndDoc", "EndDocPrinter", "DrvDisableSurface", "DrvDisablePDEV", "DrvDisableDriver"}));
}

// A printer whose configuration module is the recording one: the document
// events come around the engine's own calls, as Windows sends them.
class DocumentEventTest : public PrinterDCTest {
 protected:
  // A fatal failure in the base SetUp or in the helper only returns from that function, so each
  // step is checked before going on.
  void SetUp() override {
    PrinterDCTest::SetUp();
    if (HasFatalFailure()) return;
    // The second printer's name is the one the recording configuration module refuses at CreateDC.
    AddDriverAndPrinters(u"Event Test Driver", t65::ToWindowsPath(T65_FAKE_GDI_UI),
                         {kEventPrinter, u"Refuse CreateDC"});
    if (HasFatalFailure()) return;
    // Drops the calls recorded while the printers were added.
    Take();
  }
  // The printer whose configuration module accepts every event, so a whole document can run on it.
  static constexpr char16_t kEventPrinter[] = u"Event Test Printer";
};

TEST_F(DocumentEventTest, TheConfigurationModuleHearsEveryDocumentEvent) {
  HDC hdc = CreateDCW(nullptr, kEventPrinter, nullptr, nullptr);
  ASSERT_NE(hdc, nullptr) << GetLastError();
  DOCINFOW doc = Doc(u"Card");
  int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  EXPECT_GT(StartPage(hdc), 0);
  EXPECT_GT(EndPage(hdc), 0);
  DEVMODEW dm = Devmode(2);
  EXPECT_EQ(ResetDCW(hdc, &dm), hdc);
  EXPECT_GT(EndDoc(hdc), 0);
  EXPECT_GT(StartDocW(hdc, &doc), 0);
  EXPECT_GT(AbortDoc(hdc), 0);
  EXPECT_TRUE(DeleteDC(hdc));
  Calls calls = Take();
  // Keeps only the document events, which start with "DrvDocumentEvent", and the spooler calls,
  // whose names contain "Printer"; the driver's other Drv callbacks are dropped.
  std::erase_if(calls, [](const std::string& c) {
    return c.rfind("DrvDocumentEvent", 0) != 0 && c.find("Printer") == std::string::npos;
  });
  // Event 13 is the one the module tags with the job id it receives; the second document's job is
  // job + 1.
  const std::string post = "DrvDocumentEvent 13 job " + std::to_string(job);
  EXPECT_EQ(calls, (Calls{"DrvDocumentEvent 1",
                          "DrvDocumentEvent 2",
                          "DrvDocumentEvent 5",
                          "StartDocPrinter",
                          post,
                          "DrvDocumentEvent 6",
                          "StartPagePrinter",
                          "DrvDocumentEvent 7",
                          "WritePrinter",
                          "EndPagePrinter",
                          "DrvDocumentEvent 3",
                          "DrvDocumentEvent 4",
                          "DrvDocumentEvent 8",
                          "EndDocPrinter",
                          "DrvDocumentEvent 12",
                          "DrvDocumentEvent 5",
                          "StartDocPrinter",
                          "DrvDocumentEvent 13 job " + std::to_string(job + 1),
                          "DrvDocumentEvent 9",
                          "AbortPrinter",
                          "DrvDocumentEvent 10"}));
}

// A refused CreateDC returns null with ERROR_CANCELLED; a refused StartDoc returns SP_ERROR before
// any StartDocPrinter. DrvEnableDriver appears once, from the accepted DC only.
TEST_F(DocumentEventTest, AFailedPreEventRefusesTheDcOrTheDocument) {
  EXPECT_EQ(CreateDCW(nullptr, u"Refuse CreateDC", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
  HDC hdc = CreateDCW(nullptr, kEventPrinter, nullptr, nullptr);
  ASSERT_NE(hdc, nullptr);
  DOCINFOW refused = Doc(u"Refused");
  EXPECT_EQ(StartDocW(hdc, &refused), SP_ERROR);
  EXPECT_TRUE(DeleteDC(hdc));
  Calls calls = Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartDocPrinter"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrvEnableDriver"), 1);
}

// After the reset the new device carries on the same spooler job, so its DrvStartDoc gets the job
// id StartDocW returned.
TEST_F(PrinterDCTest, ResetInsideADocumentHandsOverToTheNewDeviceInTheSameJob) {
  HDC hdc = Create();
  ASSERT_NE(hdc, nullptr);
  DOCINFOW doc = Doc(u"Two sides");
  int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  StartPage(hdc);
  EndPage(hdc);
  Take();
  DEVMODEW back = Devmode(1);
  EXPECT_EQ(ResetDCW(hdc, &back), hdc);
  // The new PDEV is enabled and handed the old one through DrvResetPDEV before the old surface and
  // PDEV are disabled.
  EXPECT_EQ(Take(), (Calls{"DrvEnablePDEV", "DrvCompletePDEV", "DrvResetPDEV", "DrvDisableSurface", "DrvDisablePDEV",
                           "DrvEnableSurface", "DrvStartDoc " + std::to_string(job)}));
  // The old surface is still alive during DrvResetPDEV, so the driver could lock it.
  EXPECT_TRUE(controls_->lockedOld);
  StartPage(hdc);
  EndPage(hdc);
  EndDoc(hdc);
  Calls rest = Take();
  // One DrvEndDoc in all: the old device's document ends without one of its own, and the job is
  // not started again.
  EXPECT_EQ(std::count(rest.begin(), rest.end(), "DrvEndDoc"), 1);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), "StartDocPrinter"), 0);

  // Between documents the new device starts no document.
  EXPECT_EQ(ResetDCW(hdc, &back), hdc);
  // The same hand-over without a DrvStartDoc, since no document is open.
  EXPECT_EQ(Take(), (Calls{"DrvEnablePDEV", "DrvCompletePDEV", "DrvResetPDEV", "DrvDisableSurface", "DrvDisablePDEV",
                           "DrvEnableSurface"}));
  DeleteDC(hdc);
}

TEST_F(PrinterDCTest, ResetIsRefusedDuringAPage) {
  HDC hdc = Create();
  DOCINFOW doc = Doc(u"Card");
  StartDocW(hdc, &doc);
  StartPage(hdc);
  DEVMODEW dm = Devmode(1);
  SetLastError(0);
  // A reset during a page fails with ERROR_INVALID_PARAMETER and leaves the page open, so EndPage
  // still succeeds.
  EXPECT_EQ(ResetDCW(hdc, &dm), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_GT(EndPage(hdc), 0);
  DeleteDC(hdc);
}

TEST_F(PrinterDCTest, AResetThatLosesTheSurfaceLeavesADcThatStillEndsItsJob) {
  HDC hdc = Create();
  DOCINFOW doc = Doc(u"Card");
  StartDocW(hdc, &doc);
  StartPage(hdc);
  EndPage(hdc);
  // Makes the new device's DrvEnableSurface fail once, so the reset ends with no surface.
  controls_->failSurfaces = 1;
  DEVMODEW dm = Devmode(1);
  SetLastError(0);
  EXPECT_EQ(ResetDCW(hdc, &dm), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  // With no surface, new pages and drawing fail, yet EndDoc still closes the spooler job, and with
  // no driver call.
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
  RECT r{0, 0, 1, 1};
  EXPECT_EQ(FillRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  Take();
  EXPECT_GT(EndDoc(hdc), 0);
  EXPECT_EQ(Take(), (Calls{"EndDocPrinter"}));
  EXPECT_TRUE(DeleteDC(hdc));
}

TEST_F(PrinterDCTest, WithoutADevmodeTheDriverGetsThePrintersDefault) {
  HDC hdc = Create();
  ASSERT_NE(hdc, nullptr);
  // copiesSeen is dmCopies as the driver saw it in DrvEnablePDEV.
  EXPECT_EQ(controls_->copiesSeen, gdi_test::kDefaultCopies);
  DeleteDC(hdc);
  DEVMODEW dm = Devmode(2);
  hdc = Create(&dm);
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(controls_->copiesSeen, 2);
  DeleteDC(hdc);
}

TEST_F(PrinterDCTest, DeviceCapsComeFromTheDriversGdiInfo) {
  DEVMODEW portrait = Devmode(1), landscape = Devmode(1, true);
  struct Case {
    int index;
    int portrait;
    int landscape;
  } cases[] = {
      {HORZRES, 200, 100},     {VERTRES, 100, 200},
      {LOGPIXELSX, 300, 300},  {PHYSICALWIDTH, 206, 106},
      {PHYSICALOFFSETX, 3, 3}, {PHYSICALOFFSETY, 4, 4},
      {HORZSIZE, 16, 8},       {TECHNOLOGY, DT_RASPRINTER, DT_RASPRINTER},
      {BITSPIXEL, 32, 32},
  };
  HDC p = Create(&portrait), l = Create(&landscape);
  ASSERT_TRUE(p && l);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GetDeviceCaps(p, c.index), c.portrait);
    EXPECT_EQ(GetDeviceCaps(l, c.index), c.landscape);
  }
  DeleteDC(p);
  DeleteDC(l);
}

TEST_F(PrinterDCTest, AFailedSendLeavesThePageOpenForARetry) {
  HDC hdc = Create();
  DOCINFOW doc = Doc(u"Card");
  StartDocW(hdc, &doc);
  StartPage(hdc);
  // The driver fails the next DrvSendPage once. EndPage then fails with ERROR_WRITE_FAULT but
  // keeps the page open, so the second EndPage sends it and a third finds no page.
  controls_->failSendPages = 1;
  SetLastError(0);
  EXPECT_EQ(EndPage(hdc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_GT(EndPage(hdc), 0);
  EXPECT_EQ(EndPage(hdc), SP_ERROR);  // no page open any more
  EXPECT_GT(EndDoc(hdc), 0);
  // Six bytes is one page record, so the failed send wrote nothing.
  EXPECT_EQ(t65::test::jobcapture::Bytes().size(), 6u);
  DeleteDC(hdc);
}

TEST_F(PrinterDCTest, CallsOutOfOrderFail) {
  SetLastError(0);
  EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_NE(GetLastError(), 0u);
  HDC hdc = Create();
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  EXPECT_EQ(StartDocW(hdc, nullptr), SP_ERROR);
  EXPECT_TRUE(DeleteDC(hdc));
  // The handle is invalid once deleted, so a second delete and later calls fail.
  EXPECT_FALSE(DeleteDC(hdc));
  EXPECT_EQ(StartPage(hdc), SP_ERROR);
}

TEST_F(PrinterDCTest, DeletingADcInsideADocumentAbortsIt) {
  HDC hdc = Create();
  DOCINFOW doc = Doc(u"Card");
  StartDocW(hdc, &doc);
  StartPage(hdc);
  Take();
  DeleteDC(hdc);
  // Deleting mid-page ends the driver's document as an abort and aborts the spooler job; no page
  // is sent.
  EXPECT_EQ(Take(),
            (Calls{"DrvEndDoc abort", "AbortPrinter", "DrvDisableSurface", "DrvDisablePDEV", "DrvDisableDriver"}));
}

TEST_F(PrinterDCTest, EscapesReachTheDriverUnchanged) {
  HDC hdc = Create();
  struct Case {
    int escape;
    std::vector<BYTE> input;
  } cases[] = {
      {QUERYESCSUPPORT, {PASSTHROUGH, 0}},
      {PASSTHROUGH, {3, 0, 'a', 'b', 'c'}},
      {PASSTHROUGH, {200, 0, 'x'}},  // a count beyond the input is the driver's to refuse
      {0x1234, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escape);
    int size = static_cast<int>(c.input.size());
    // The driver answers 1000 plus the input size and records the escape and input. Its answer
    // shows the engine passed both unchanged, even a PASSTHROUGH count larger than the data.
    EXPECT_EQ(ExtEscape(hdc, c.escape, size, reinterpret_cast<LPCSTR>(c.input.data()), 0, nullptr), 1000 + size);
    EXPECT_EQ(controls_->escape.iEsc, static_cast<ULONG>(c.escape));
    EXPECT_EQ(controls_->escape.input, c.input);
  }
  SetLastError(0);
  // A negative input size is refused by the engine with -1 and ERROR_INVALID_PARAMETER.
  EXPECT_EQ(ExtEscape(hdc, PASSTHROUGH, -1, "", 0, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DeleteDC(hdc);
}

TEST_F(PrinterDCTest, TextGoesToTheHookedDriverWithItsStringBoxAndColours) {
  HDC hdc = Create();
  LOGFONTW lf{};
  lf.lfHeight = -30;
  HFONT font = CreateFontIndirectW(&lf);
  SelectObject(hdc, font);
  SetBkMode(hdc, TRANSPARENT);

  SetTextColor(hdc, RGB(0, 0, 0));
  ASSERT_TRUE(ExtTextOutW(hdc, 10, 5, 0, nullptr, u"~1ABC", 5, nullptr));
  const gdi_test::TextCall& t = controls_->text;
  EXPECT_EQ(t.calls, 1);
  EXPECT_EQ(t.text, u"~1ABC");
  EXPECT_EQ(t.glyphs, 5u);
  EXPECT_EQ(t.fore, 0u);
  EXPECT_EQ(t.box.left, 10);
  EXPECT_EQ(t.box.top, 5);  // TA_TOP: the box starts at the given y
  EXPECT_GT(t.box.right, 10 + 5 * 10);
  EXPECT_GT(t.box.bottom, 5 + 25);
  EXPECT_FALSE(t.hasOpaque);
  EXPECT_FALSE(t.hasExtra);
  EXPECT_EQ(t.clipComplexity, DC_TRIVIAL);
  // The mix carries R2_COPYPEN in both its low and its second byte.
  EXPECT_EQ(t.mix, static_cast<MIX>(R2_COPYPEN | R2_COPYPEN << 8));
  EXPECT_EQ(t.accel & SO_GLYPHINDEX_TEXTOUT, 0u);

  // Colours arrive as PAL_RGB device colours; an opaque rectangle with the background colour.
  SetTextColor(hdc, RGB(0x10, 0x20, 0x30));
  // COLORREF 0x00FEFFFF arrives unchanged as the opaque colour, like the text colour 0x00302010
  // from RGB(0x10, 0x20, 0x30).
  SetBkColor(hdc, RGB(0xFF, 0xFF, 0xFE));
  RECT r{0, 0, 50, 40};
  const WCHAR glyphs[] = {68, 69};
  // Drawn at 190, 90 on a 200 x 100 page, the text runs off the edge, so the driver gets a
  // rectangle clip; the glyph indices reach it as its text.
  ASSERT_TRUE(ExtTextOutW(hdc, 190, 90, ETO_OPAQUE | ETO_GLYPH_INDEX, &r, glyphs, 2, nullptr));
  EXPECT_EQ(t.fore, 0x00302010u);
  EXPECT_TRUE(t.hasOpaque);
  EXPECT_EQ(t.opaque.right, 50);
  EXPECT_EQ(t.opaqueColor, 0x00FEFFFFu);
  EXPECT_NE(t.accel & SO_GLYPHINDEX_TEXTOUT, 0u);
  EXPECT_EQ(t.clipComplexity, DC_RECT);  // runs off the page
  EXPECT_EQ(t.text, (std::u16string{68, 69}));

  // An underlined font makes the driver see the extra rectangles flag.
  lf.lfUnderline = TRUE;
  DeleteObject(SelectObject(hdc, CreateFontIndirectW(&lf)));
  ASSERT_TRUE(TextOutW(hdc, 0, 0, u"u", 1));
  EXPECT_TRUE(t.hasExtra);
  DeleteObject(SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT)));
  DeleteDC(hdc);
}

// The page record of the fake driver carries the top-left pixel's bytes.
std::vector<BYTE> FirstPixelOfPage(HDC hdc, const std::function<void()>& draw) {
  DOCINFOW doc = Doc(u"Pixels");
  t65::test::jobcapture::Reset();
  StartDocW(hdc, &doc);
  StartPage(hdc);
  draw();
  EndPage(hdc);
  EndDoc(hdc);
  std::vector<BYTE> bytes = t65::test::jobcapture::Bytes();
  return bytes.size() == 6 ? std::vector<BYTE>(bytes.begin() + 2, bytes.end()) : bytes;
}

TEST_F(PrinterDCTest, DrawingLandsInTheDeviceSurfaceAsPalRgb) {
  HDC hdc = Create();
  ASSERT_NE(hdc, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT page{0, 0, 200, 100};
  // Red comes back as 255, 0, 0, 0: the device stores red, green, blue, then zero.
  EXPECT_EQ(FirstPixelOfPage(hdc, [&] { FillRect(hdc, &page, red); }), (std::vector<BYTE>{255, 0, 0, 0}));

  // A bottom-up DIB: its last row in memory is the top of the image.
  const BYTE dib[2 * 2 * 4] = {1, 2, 3, 0xEE, 1, 2, 3, 0xEE, 0x30, 0x20, 0x10, 0xEE, 4, 5, 6, 0xEE};
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  // A positive height makes the DIB bottom-up: the top-left pixel is bytes 8 to 10, blue 0x30,
  // green 0x20, red 0x10, so the page's first pixel reads 0x10, 0x20, 0x30. StretchDIBits returns
  // the 2 scan lines it used.
  bmi.bmiHeader.biWidth = bmi.bmiHeader.biHeight = 2;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  EXPECT_EQ(
      FirstPixelOfPage(
          hdc,
          [&] { EXPECT_EQ(StretchDIBits(hdc, 0, 0, 200, 100, 0, 0, 2, 2, dib, &bmi, DIB_RGB_COLORS, SRCCOPY), 2); }),
      (std::vector<BYTE>{0x10, 0x20, 0x30, 0}));

  // PATCOPY paints with the selected brush, so pixel 0, 0 reads red.
  SelectObject(hdc, red);
  EXPECT_EQ(FirstPixelOfPage(hdc, [&] { PatBlt(hdc, 0, 0, 1, 1, PATCOPY); }), (std::vector<BYTE>{255, 0, 0, 0}));
  HPEN blue = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
  SelectObject(hdc, blue);
  SelectObject(hdc, GetStockObject(NULL_BRUSH));
  // With a hollow brush, pixel 0, 0 of the rectangle's outline shows the blue pen.
  EXPECT_EQ(FirstPixelOfPage(hdc, [&] { Rectangle(hdc, 0, 0, 50, 50); }), (std::vector<BYTE>{0, 0, 255, 0}));
  EXPECT_EQ(FirstPixelOfPage(hdc,
                             [&] {
                               // Whitening the page first means only the line can make pixel 0, 0
                               // blue.
                               PatBlt(hdc, 0, 0, 200, 100, WHITENESS);
                               MoveToEx(hdc, 0, 0, nullptr);
                               LineTo(hdc, 100, 0);
                             }),
            (std::vector<BYTE>{0, 0, 255, 0}));
  // Stock objects are selected back so red and blue are not in the DC when deleted.
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteObject(blue);
  DeleteDC(hdc);
}

}  // namespace
