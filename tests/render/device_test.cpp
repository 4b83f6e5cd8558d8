// Device records: what DrvEnablePDEV reports, handle and surface checks, and
// the order of document calls.
#include <gtest/gtest.h>

#include "render/callbacks.h"
#include "render/surface.h"
#include "tests/render/render_fixture.h"

namespace t65::test {
namespace {

using namespace t65::render;

// Checks the GDIINFO, DEVINFO and surface that Open captured for a default portrait device at 300
// dpi.
TEST_F(RenderTest, CapabilitiesFollowTheForm) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  const GDIINFO& g = d.gdi;
  EXPECT_EQ(g.ulVersion, 0x4015u);
  EXPECT_EQ(g.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
  EXPECT_EQ(g.cBitsPixel, 32u);
  EXPECT_EQ(g.ulNumColors, 8u);
  EXPECT_EQ(g.ulLogPixelsX, 300u);
  EXPECT_EQ(g.ulLogPixelsY, 300u);
  // CR-80 printable area 170..53849 x 170..85768 um at 300 dpi.
  EXPECT_EQ(static_cast<LONG>(g.ulHorzSize), -(53849 - 170));
  EXPECT_EQ(static_cast<LONG>(g.ulVertSize), -(85768 - 170));
  // The printable area in pixels: (53849 - 170) um x 300 / 25400 = 634, and (85768 - 170) x 300 /
  // 25400 = 1011.
  EXPECT_EQ(g.ulHorzRes, 634u);
  EXPECT_EQ(g.ulVertRes, 1011u);
  // The 170 um margin in pixels: 170 x 300 / 25400 = 2.
  EXPECT_EQ(g.ptlPhysOffset.x, 2);
  EXPECT_EQ(g.ptlPhysOffset.y, 2);
  EXPECT_EQ(g.ulAspectXY, 300u * 707 / 500);
  EXPECT_EQ(g.denStyleStep, 12);
  EXPECT_EQ(g.ciDevice.Red.x, 6380);
  EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 10000);
  EXPECT_EQ(g.ulHTOutputFormat, static_cast<ULONG>(HT_FORMAT_4BPP));
  EXPECT_NE(d.devInfo.hpalDefault, nullptr);
  EXPECT_EQ(d.devInfo.iDitherFormat, static_cast<ULONG>(BMF_32BPP));
  EXPECT_EQ(d.so->sizlBitmap.cx, 634);
  EXPECT_EQ(d.so->sizlBitmap.cy, 1011);
  // A negative stride means pvScan0 points at the last row of the bits.
  EXPECT_LT(d.so->lDelta, 0) << "bottom-up surface";
  Close(d);
}

TEST_F(RenderTest, LandscapeExchangesTheAxes) {
  auto portrait = Settings(), landscape = Settings();
  SetLandscape(landscape);
  TestDevice p = Open(portrait), l = Open(landscape);
  ASSERT_NE(p.so, nullptr);
  ASSERT_NE(l.so, nullptr);
  EXPECT_EQ(l.gdi.ulHorzSize, p.gdi.ulVertSize);
  EXPECT_EQ(l.gdi.ulVertSize, p.gdi.ulHorzSize);
  EXPECT_EQ(l.gdi.ulHorzRes, p.gdi.ulVertRes);
  EXPECT_EQ(l.gdi.ulVertRes, p.gdi.ulHorzRes);
  EXPECT_EQ(l.gdi.szlPhysSize.cx, p.gdi.szlPhysSize.cy);
  EXPECT_EQ(l.gdi.szlPhysSize.cy, p.gdi.szlPhysSize.cx);
  // The landscape x offset is measured from the portrait page's far edge: the paper height minus
  // the end of the portrait printable rows.
  EXPECT_EQ(l.gdi.ptlPhysOffset.x, p.gdi.szlPhysSize.cy - (p.gdi.ptlPhysOffset.y + LONG(p.gdi.ulVertRes)));
  EXPECT_EQ(l.gdi.ptlPhysOffset.y, p.gdi.ptlPhysOffset.x);
  EXPECT_EQ(l.so->sizlBitmap.cx, p.so->sizlBitmap.cy);
  EXPECT_EQ(l.so->sizlBitmap.cy, p.so->sizlBitmap.cx);
  Close(p);
  Close(l);
}

// Only the reported depth and colour count change; the surface bitmap the driver draws into stays
// at 32 bpp.
TEST_F(RenderTest, MonochromeReportsOneBitButDrawsIn32) {
  auto r = Settings();
  r.dm.dmFields |= DM_COLOR;
  r.dm.dmColor = DMCOLOR_MONOCHROME;
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  EXPECT_EQ(d.gdi.cBitsPixel, 1u);
  EXPECT_EQ(d.gdi.ulNumColors, 2u);
  EXPECT_EQ(d.so->iBitmapFormat, static_cast<ULONG>(BMF_32BPP));
  Close(d);
}

// With the device's surface handle cleared, CreateDrawingSurface must refuse a new surface with
// ERROR_INVALID_DATA; the handle is put back before Close so the first surface is released
// normally.
TEST_F(RenderTest, ASecondSurfaceNeedsACarriedOverCard) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  auto* dev = reinterpret_cast<PrinterDevice*>(d.pdev);
  HSURF first = dev->surface;
  dev->surface = nullptr;
  SetLastError(0);
  EXPECT_EQ(CreateDrawingSurface(dev), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  dev->surface = first;
  Close(d);
}

TEST_F(RenderTest, BadDeviceHandlesFail) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  // A record whose marks are broken: a copy of the real one elsewhere.
  alignas(16) static BYTE forged[4096];
  // A zeroed static buffer posing as a device record; it and a null handle must be rejected by
  // every entry point that takes a DHPDEV, each setting ERROR_INVALID_DATA.
  DHPDEV bogus = reinterpret_cast<DHPDEV>(forged);
  for (DHPDEV h : {DHPDEV{}, bogus}) {
    SetLastError(0);
    DrvCompletePDEV(h, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    SetLastError(0);
    EXPECT_EQ(DrvEnableSurface(h), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    SetLastError(0);
    DrvDisableSurface(h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    SetLastError(0);
    DrvDisablePDEV(h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    SetLastError(0);
    // DrvResetPDEV rejects a bad handle in either the old or the new position, even when the other
    // handle is the live device.
    EXPECT_FALSE(DrvResetPDEV(d.pdev, h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    SetLastError(0);
    EXPECT_FALSE(DrvResetPDEV(h, d.pdev));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
  Close(d);
}

TEST_F(RenderTest, BadSurfacesFail) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  struct Case {
    const char* what;
    void (*spoil)(SURFOBJ&);
  } cases[] = {
      {"no bits", [](SURFOBJ& s) { s.pvBits = nullptr; }},
      {"no first scan line", [](SURFOBJ& s) { s.pvScan0 = nullptr; }},
      {"1 bit per pixel", [](SURFOBJ& s) { s.iBitmapFormat = BMF_1BPP; }},
      {"device surface", [](SURFOBJ& s) { s.iType = STYPE_DEVICE; }},
      {"no device", [](SURFOBJ& s) { s.dhpdev = nullptr; }},
  };
  for (const Case& c : cases) {
    // Spoils a copy of the live surface object so each broken field is tested alone and d.so stays
    // valid for Close.
    SURFOBJ so = *d.so;
    c.spoil(so);
    // Checks the failure and its error code together, then clears the last error so the next call
    // cannot pass on a code left by an earlier failure.
    auto expectInvalid = [&](bool failed, const char* call) {
      EXPECT_TRUE(failed) << c.what << ": " << call;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << c.what << ": " << call;
      SetLastError(0);
    };
    SetLastError(0);
    expectInvalid(!DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), 1), "DrvStartDoc");
    expectInvalid(!DrvStartPage(&so), "DrvStartPage");
    expectInvalid(!DrvSendPage(&so), "DrvSendPage");
    expectInvalid(!DrvEndDoc(&so, 0), "DrvEndDoc");
    expectInvalid(!DrvTextOut(&so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
                  "DrvTextOut");
    WORD query = QUERYESCSUPPORT;
    // Even the support query, which needs no open document, fails on a spoiled surface.
    expectInvalid(DrvEscape(&so, QUERYESCSUPPORT, 2, &query, 0, nullptr) == ULONG(-1), "DrvEscape");
    expectInvalid(DrvEscape(&so, 4096, 0, nullptr, 0, nullptr) == ULONG(-1), "DrvEscape other");
  }
  SetLastError(0);
  // A null SURFOBJ is rejected with the same error code.
  EXPECT_FALSE(DrvStartPage(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  Close(d);
}

// Each document call checks the document and page state: calling it before its start call or twice
// in a row fails with ERROR_GEN_FAILURE.
TEST_F(RenderTest, DocumentCallsOutOfOrderFail) {
  auto r = Settings();
  TestDevice d = Open(r);
  ASSERT_NE(d.so, nullptr);
  // Counts as expected only when the call fails with ERROR_GEN_FAILURE, so a failure from some
  // other check does not pass.
  auto genFailure = [](BOOL result) { return !result && GetLastError() == ERROR_GEN_FAILURE; };
  EXPECT_TRUE(genFailure(DrvEndDoc(d.so, 0)));
  EXPECT_TRUE(genFailure(DrvSendPage(d.so)));
  ASSERT_TRUE(DrvStartDoc(d.so, const_cast<LPWSTR>(u"doc"), 1));
  EXPECT_TRUE(genFailure(DrvStartDoc(d.so, const_cast<LPWSTR>(u"doc"), 1)));
  ASSERT_TRUE(DrvStartPage(d.so));
  EXPECT_TRUE(genFailure(DrvStartPage(d.so)));
  ASSERT_TRUE(DrvSendPage(d.so));
  EXPECT_TRUE(genFailure(DrvSendPage(d.so)));
  ASSERT_TRUE(DrvEndDoc(d.so, 0));
  EXPECT_TRUE(genFailure(DrvEndDoc(d.so, 0)));
  // Out-of-order calls wrote nothing beyond the one card.
  EXPECT_EQ(Decoded().cards.size(), 1u);
  Close(d);
}

}  // namespace
}  // namespace t65::test
