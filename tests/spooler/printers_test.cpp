// Printers, drivers and forms through the real socket of a service on a thread.
#include <cstring>

#include "fake_driver.h"
#include "spooler_fixture.h"

namespace spooler_test {
namespace {

using PrintersTest = SpoolerTest;

// AddFakePrinter returns an open handle on the new printer, which is closed at the end.
TEST_F(PrintersTest, AddedPrinterReadsBackAtLevelsTwoAndFive) {
  HANDLE added = AddFakePrinter(u"Card One");
  ASSERT_NE(added, nullptr) << GetLastError();

  // Size probe, then a buffer of exactly that size.
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(added, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> buffer(needed);
  // Even one byte short of the probed size is refused, and needed is reported again.
  EXPECT_FALSE(GetPrinterW(added, 2, buffer.data(), needed - 1, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_TRUE(GetPrinterW(added, 2, buffer.data(), needed, &needed));

  // The level-2 record is followed in the same buffer by the strings and DEVMODE it points at. The
  // loop checks that each pointer lands after the fixed record and before the buffer's end.
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(info->pPrinterName), u"Card One");
  EXPECT_EQ(std::u16string(info->pPortName), u"T65EMU:");
  EXPECT_EQ(std::u16string(info->pDriverName), kDriverName);
  EXPECT_EQ(info->pServerName, nullptr);
  // Exactly these two attributes, no others.
  EXPECT_EQ(info->Attributes, DWORD{PRINTER_ATTRIBUTE_ENABLE_BIDI | PRINTER_ATTRIBUTE_LOCAL});
  // Everything the record points at lies inside the caller's buffer.
  for (const void* p : {static_cast<const void*>(info->pPrinterName), static_cast<const void*>(info->pDevMode)}) {
    EXPECT_GE(static_cast<const BYTE*>(p), buffer.data() + sizeof(PRINTER_INFO_2W));
    EXPECT_LT(static_cast<const BYTE*>(p), buffer.data() + buffer.size());
  }
  // The driver's default DEVMODE, the private part included.
  ASSERT_NE(info->pDevMode, nullptr);
  EXPECT_EQ(info->pDevMode->dmSize, sizeof(DEVMODEW));
  EXPECT_EQ(info->pDevMode->dmDriverExtra, kFakeDriverExtra);
  EXPECT_EQ(info->pDevMode->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(std::u16string(info->pDevMode->dmDeviceName), u"Card One");
  // The driver's private bytes, kFakeDriverExtra of them, follow the public DEVMODEW. Only the
  // first and last are checked for the fill byte.
  const BYTE* extra = reinterpret_cast<const BYTE*>(info->pDevMode) + sizeof(DEVMODEW);
  EXPECT_EQ(extra[0], kFakeDriverFill);
  EXPECT_EQ(extra[kFakeDriverExtra - 1], kFakeDriverFill);

  auto level5 = GetPrinterBytes(added, 5);
  ASSERT_FALSE(level5.empty());
  auto* info5 = reinterpret_cast<PRINTER_INFO_5W*>(level5.data());
  EXPECT_EQ(std::u16string(info5->pPrinterName), u"Card One");
  EXPECT_EQ(std::u16string(info5->pPortName), u"T65EMU:");
  EXPECT_TRUE(info5->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI);
  EXPECT_TRUE(ClosePrinter(added));
}

// The test itself writes no "Initialized" value; adding the printer alone leaves it holding
// PRINTER_EVENT_INITIALIZE.
TEST_F(PrintersTest, AddingCallsTheDriverWhichCallsBackIntoTheService) {
  HANDLE added = AddFakePrinter(u"Card One");
  ASSERT_NE(added, nullptr) << GetLastError();
  DWORD event = 0;
  EXPECT_EQ(GetDword(added, u"Initialized", event), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(event, DWORD{PRINTER_EVENT_INITIALIZE});
  ClosePrinter(added);
}

// After the add fails with ERROR_INVALID_DATA, opening by that name also fails, so nothing of the
// refused printer remains.
TEST_F(PrintersTest, PrinterTheDriverRefusesIsNotKept) {
  EXPECT_EQ(AddFakePrinter(u"Refused One"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_DATA});
  EXPECT_EQ(Open(u"Refused One", PRINTER_ACCESS_USE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PRINTER_NAME});
}

TEST_F(PrintersTest, AddAndOpenErrors) {
  HANDLE added = AddFakePrinter(u"Card One");
  ASSERT_NE(added, nullptr);
  ClosePrinter(added);

  struct Case {
    const char16_t* name;
    const char16_t* driver;
    DWORD error;
  } cases[] = {
      {u"CARD ONE", kDriverName, ERROR_PRINTER_ALREADY_EXISTS},  // names compare case-insensitively
      {u"Card Two", u"No Such Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
      {u"", kDriverName, ERROR_INVALID_PRINTER_NAME},
      {u"Back\\Slash", kDriverName, ERROR_INVALID_PRINTER_NAME},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(t65::ToUtf8(c.name));
    EXPECT_EQ(AddFakePrinter(c.name, c.driver), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }

  // "Card Two" was refused for its unknown driver, so it cannot be opened. "card one" in lower
  // case still opens the existing printer, and level 3 is not served by GetPrinterW.
  EXPECT_EQ(Open(u"Card Two", PRINTER_ACCESS_USE), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PRINTER_NAME});
  HANDLE h = Open(u"card one", PRINTER_ACCESS_USE);
  ASSERT_NE(h, nullptr);
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(h, 3, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_LEVEL});
  EXPECT_TRUE(ClosePrinter(h));
  // A closed handle, or a value that never was one.
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_FALSE(ClosePrinter(h));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(&needed)));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

TEST_F(PrintersTest, SetPrinterStoresTheDevModeAndHonoursTheName) {
  HANDLE h = AddFakePrinter(u"Card One");
  ASSERT_NE(h, nullptr);
  BYTE value[] = {1, 2, 3};
  // A value is stored first so the rename below can show that it moves with the printer.
  ASSERT_EQ(SetPrinterDataW(h, W(u"Kept"), REG_BINARY, value, sizeof value), DWORD{ERROR_SUCCESS});

  // Written back as read, with a changed DEVMODE: only the DEVMODE changes.
  auto bytes = GetPrinterBytes(h, 2);
  ASSERT_FALSE(bytes.empty());
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(bytes.data());
  info->pDevMode->dmOrientation = DMORIENT_PORTRAIT;
  // Byte 7 of the driver's private area is changed too, so the check after rereading covers the
  // private part as well as dmOrientation.
  reinterpret_cast<BYTE*>(info->pDevMode)[sizeof(DEVMODEW) + 7] = 0x11;
  info->pSecurityDescriptor = nullptr;
  ASSERT_TRUE(SetPrinterW(h, 2, bytes.data(), 0)) << GetLastError();
  auto reread = GetPrinterBytes(h, 2);
  auto* after = reinterpret_cast<PRINTER_INFO_2W*>(reread.data());
  EXPECT_EQ(std::u16string(after->pPrinterName), u"Card One");
  EXPECT_EQ(after->pDevMode->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(reinterpret_cast<BYTE*>(after->pDevMode)[sizeof(DEVMODEW) + 7], 0x11);
  EXPECT_EQ(after->pDevMode->dmDriverExtra, kFakeDriverExtra);

  // A different name renames the printer; its data goes with it.
  after->pPrinterName = W(u"Card Renamed");
  ASSERT_TRUE(SetPrinterW(h, 2, reread.data(), 0)) << GetLastError();
  // The old name no longer opens. The value "Kept" (1, 2, 3) is read through the new name's
  // handle.
  EXPECT_EQ(Open(u"Card One", PRINTER_ACCESS_USE), nullptr);
  HANDLE renamed = Open(u"Card Renamed", PRINTER_ACCESS_USE);
  ASSERT_NE(renamed, nullptr);
  DWORD type = 0, needed = 0;
  BYTE read[3] = {};
  EXPECT_EQ(GetPrinterDataW(renamed, W(u"Kept"), &type, read, sizeof read, &needed), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(read[2], 3);

  // Neither a command nor a DEVMODE shorter than it says is taken.
  EXPECT_FALSE(SetPrinterW(h, 2, reread.data(), 1));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PRINTER_COMMAND});
  DEVMODEW shortDevMode = *after->pDevMode;
  // dmSize of 8 claims a DEVMODE far shorter than the fields it carries, with no private bytes, so
  // the whole record is refused.
  shortDevMode.dmSize = 8;
  shortDevMode.dmDriverExtra = 0;
  after->pDevMode = &shortDevMode;
  EXPECT_FALSE(SetPrinterW(h, 2, reread.data(), 0));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  ClosePrinter(renamed);
  ClosePrinter(h);
}

TEST_F(PrintersTest, EnumPrintersAndDeletePrinter) {
  // With no printer, the size query succeeds: nothing needs a buffer.
  DWORD none = 1, noneReturned = 1;
  // needed and returned start at 1 so the test can see the call set both to 0.
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &none, &noneReturned));
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(noneReturned, 0u);
  for (const char16_t* name : {u"Card One", u"Card Two"}) {
    HANDLE h = AddFakePrinter(name);
    ASSERT_NE(h, nullptr);
    ClosePrinter(h);
  }
  DWORD needed = 0, returned = 0;
  // The level-5 size probe, then a buffer of exactly that size. "Card One" comes back before "Card
  // Two".
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  auto* infos = reinterpret_cast<PRINTER_INFO_5W*>(buffer.data());
  EXPECT_EQ(std::u16string(infos[0].pPrinterName), u"Card One");
  EXPECT_EQ(std::u16string(infos[1].pPrinterName), u"Card Two");

  // Two handles on Card Two: h deletes the printer while other stays open. A third printer is then
  // added, so a handle reused by mistake would have something else to reach.
  HANDLE h = Open(u"Card Two", PRINTER_ALL_ACCESS);
  HANDLE other = Open(u"Card Two", PRINTER_ACCESS_USE);
  ASSERT_TRUE(DeletePrinter(h));
  EXPECT_EQ(Open(u"Card Two", PRINTER_ACCESS_USE), nullptr);
  HANDLE later = AddFakePrinter(u"Card Three");
  ASSERT_NE(later, nullptr);
  ClosePrinter(later);
  // Handles still open on the deleted printer fail cleanly and never reach
  // the printer added after it.
  EXPECT_TRUE(GetPrinterBytes(other, 2).empty());
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  DWORD value = 0;
  EXPECT_EQ(GetDword(other, u"Initialized", value), DWORD{ERROR_INVALID_HANDLE});
  ClosePrinter(other);
  ClosePrinter(h);
  // The buffer sized for level 5 may be too small for level 2. Either result is accepted; needed
  // holds the size in both cases, and the call is repeated with that size.
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                            &returned) ||
              GetLastError() == ERROR_INSUFFICIENT_BUFFER);
  buffer.resize(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 2u);
  auto* left = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(std::u16string(left[0].pPrinterName), u"Card One");
  EXPECT_EQ(std::u16string(left[1].pPrinterName), u"Card Three");
}

// The driver is installed with "T65NTL" as its monitor. Levels 2 and 3 are both read through
// DRIVER_INFO_3W, whose leading fields match DRIVER_INFO_2W; pMonitorName is checked only at level
// 3.
TEST_F(PrintersTest, DriverPathsAreWindowsStyle) {
  ASSERT_TRUE(InstallFakeDriver(u"T65NTL")) << GetLastError();
  HANDLE h = AddFakePrinter(u"Card One");
  ASSERT_NE(h, nullptr);
  // The expected path is the fake driver's path from the build, converted by ToWindowsPath. The
  // backslash check below shows the converted form is what comes back.
  std::u16string expected = t65::ToWindowsPath(T65_FAKE_DRIVER);
  for (DWORD level : {2u, 3u}) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(h, nullptr, level, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pName), kDriverName);
    EXPECT_EQ(std::u16string(info->pDriverPath), expected);
    EXPECT_EQ(std::u16string(info->pConfigFile), expected);
    EXPECT_NE(std::u16string(info->pDriverPath).find(u'\\'), std::u16string::npos);
    if (level == 3) {
      EXPECT_EQ(std::u16string(info->pMonitorName), u"T65NTL");
    }
  }
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 4, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_LEVEL});
  ClosePrinter(h);
}

TEST_F(PrintersTest, FormsAreTheStandardListInPaperSizeOrder) {
  HANDLE h = AddFakePrinter(u"Card One");
  ASSERT_NE(h, nullptr);
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsW(h, 1, buffer.data(), needed, &needed, &returned));
  auto* forms = reinterpret_cast<FORM_INFO_1W*>(buffer.data());
  struct Expected {
    int paperSize;
    const char16_t* name;
    LONG width, length;
  } expected[] = {{1, u"Letter", 215900, 279400}, {5, u"Legal", 215900, 355600}, {7, u"Executive", 184150, 266700},
                  {9, u"A4", 210000, 297000},     {11, u"A5", 148000, 210000},   {20, u"Envelope #10", 104775, 241300}};
  // Form i holds paper size i+1, so the list must have at least 20 entries for Envelope #10 at
  // paper size 20. For example, A4 (size 9) is forms[8]. Sizes are in thousandths of a millimetre:
  // Letter is 215900 × 279400.
  ASSERT_GE(returned, 20u);
  for (const auto& e : expected) {
    const FORM_INFO_1W& f = forms[e.paperSize - 1];
    EXPECT_EQ(std::u16string(f.pName), e.name);
    EXPECT_EQ(f.Size.cx, e.width);
    EXPECT_EQ(f.Size.cy, e.length);
    EXPECT_EQ(f.Flags, DWORD{FORM_BUILTIN});
    EXPECT_EQ(f.ImageableArea.right, e.width);
    // The imageable area reaches the full width and length of each form.
    EXPECT_EQ(f.ImageableArea.bottom, e.length);
  }
  EXPECT_FALSE(EnumFormsW(h, 2, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_LEVEL});
  ClosePrinter(h);
}

// Looking up "DeletePrinterDataW" by name in the loaded winspool.drv yields the same address the
// test links against directly.
TEST(WinspoolModule, DeletePrinterDataIsFoundByName) {
  HMODULE module = GetModuleHandleW(u"winspool.drv");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "DeletePrinterDataW")),
            reinterpret_cast<void*>(&DeletePrinterDataW));
}

}  // namespace
}  // namespace spooler_test
