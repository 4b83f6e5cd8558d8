// The toolbox's printer settings editor: the settings text it reads and
// writes, the editor used as a person uses it against a printer whose
// answers the test gives, and against the printer emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/common/install.h"
#include "apps/toolbox/settings_editor.h"
#include "apps/toolbox/settings_editor_ids.h"
#include "apps/toolbox/settings_text.h"
#include "t65/automation.h"
#include "t65/spooler.h"
#include "tests/support/printer_fixture.h"
#include "tests/support/processes.h"
#include "tests/support/temp_dir.h"
#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::test {
namespace {

namespace ui = t65::automation;

// No resource library: every text is the program's own.
CLocalize& OwnTexts() {
  static CLocalize texts(nullptr, 0);
  return texts;
}

// ---- The settings text ----------------------------------------------------------

TEST(SettingsText, RecordsThatParseUpToTheFirstMissingOne) {
  // A record lacking a number, one with a number that is no number and one
  // without a name are skipped; a piece without its ';' is no record.
  const char* text = "A=5,0,10,1;B=1,2,3;C=x,0,1,1;=1,0,2,1;D=-7,-128,127,0;E=+3,0,9,1;F=1,0,1,1";
  std::vector<SettingRow> rows = ParseSettingRows(text);
  ASSERT_EQ(rows.size(), 3u);
  struct Expected {
    int index;
    const char16_t* name;
    const char16_t* value;
    int minimum, maximum, flag;
  } expected[] = {{0, u"A", u"5", 0, 10, 1}, {4, u"D", u"-7", -128, 127, 0}, {5, u"E", u"3", 0, 9, 1}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].index, expected[i].index);
    EXPECT_EQ(rows[i].name.str(), expected[i].name);
    EXPECT_EQ(rows[i].value.str(), expected[i].value);
    EXPECT_EQ((std::vector<int>{rows[i].minimum, rows[i].maximum, rows[i].flag}),
              (std::vector<int>{expected[i].minimum, expected[i].maximum, expected[i].flag}));
  }
  int value = 0;
  EXPECT_TRUE(SettingValue(text, 4, value));
  EXPECT_EQ(value, -7);
  EXPECT_FALSE(SettingValue(text, 1, value));
  EXPECT_FALSE(SettingValue(text, 6, value));
  EXPECT_TRUE(ParseSettingRows("").empty());
}

TEST(SettingsText, RecordsAreWrittenInEightBits) {
  SettingRow row;
  row.name = u"Print Top of Form";
  row.minimum = -128;
  row.maximum = 127;
  row.flag = 1;
  std::string out;
  AppendSettingRecord(out, row, u"-10");
  row.name = u"\u0141X";  // a unit above 8 bits keeps its low byte
  AppendSettingRecord(out, row, u"3");
  EXPECT_EQ(out, "Print Top of Form=-10,-128,127,1;AX=3,-128,127,1;");
}

TEST(SettingsText, CompleteDecimalIntegersOnly) {
  struct Case {
    const char16_t* text;
    bool ok;
    int value;
  } cases[] = {{u"11", true, 11}, {u"-128", true, -128},     {u"+5", true, 5},
               {u"", false, 0},   {u"-", false, 0},          {u"1x", false, 0},
               {u" 1", false, 0}, {u"2147483648", false, 0}, {u"-2147483648", true, -2147483647 - 1}};
  for (const Case& c : cases) {
    int value = 0;
    EXPECT_EQ(ParseDecimal(c.text, value), c.ok) << CStringA(c.text).GetString();
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
  EXPECT_TRUE(HasDigit(u"12"));
  EXPECT_FALSE(HasDigit(u"N/A"));
}

// ---- Using the editor -------------------------------------------------------------

// The editor shown here while `user` acts from another thread, as a person
// would; DoModal's result.
INT_PTR ShowEditor(LPCWSTR printerName, const std::function<void(HWND dialog, HWND list)>& user) {
  CPrinter printer(printerName);
  CSettingsEditorDlg editor(&printer, OwnTexts());
  std::thread person([&] {
    HWND dialog = ui::WaitForWindow((CString(printerName) + u" - Calibration Utility").str());
    ASSERT_NE(dialog, nullptr);
    user(dialog, GetDlgItem(dialog, IDC_SETTINGS_LIST));
  });
  INT_PTR result = editor.DoModal();
  person.join();
  return result;
}

std::u16string Cell(HWND list, int item, int column) {
  WCHAR text[64] = {};
  LVITEMW get{};
  get.iSubItem = column;
  get.pszText = text;
  get.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&get));
  return text;
}

std::vector<std::u16string> Column(HWND list, int column) {
  std::vector<std::u16string> texts;
  int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) texts.push_back(Cell(list, i, column));
  return texts;
}

bool Enabled(HWND dialog, int id) {
  for (const ui::ControlInfo& c : ui::Inspect(dialog).controls)
    if (c.id == id) return c.enabled;
  return false;
}

// Opens the in-place edit over the item's "Current" cell and types there.
void TypeInCell(HWND dialog, HWND list, int item, std::u16string_view text) {
  ASSERT_TRUE(ui::ClickCell(dialog, IDC_SETTINGS_LIST, item, 0));
  ASSERT_NE(GetDlgItem(list, IDC_INPLACE_EDIT), nullptr);
  ASSERT_TRUE(ui::Type(list, IDC_INPLACE_EDIT, text));
}

// The pointer pressed and released over the item's name, in the dialog.
void ClickWithThePointer(HWND dialog, HWND list, int item) {
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r)));
  POINT p{r.left + 10, (r.top + r.bottom) / 2};
  MapWindowPoints(list, dialog, &p, 1);
  ASSERT_TRUE(ui::Press(dialog, p.x, p.y));
  ASSERT_TRUE(ui::Release(dialog, p.x, p.y));
}

// The wheel turned over the list.
void TurnTheWheel(HWND dialog, HWND list) {
  POINT p{20, 40};
  MapWindowPoints(list, dialog, &p, 1);
  ASSERT_TRUE(ui::Wheel(dialog, p.x, p.y, -WHEEL_DELTA));
}

// "Restore Defaults" clicked: the question that it asks, or null.
HWND AskToRestore(HWND dialog, const std::vector<HWND>& asked = {}) {
  if (!ui::Click(dialog, IDC_RESTORE_DEFAULTS)) return nullptr;
  return ui::WaitForWindow(u"Settings", 10000, asked);
}

std::vector<std::u16string> RangeMessages() {
  std::vector<std::u16string> texts;
  for (const ui::LogEntry& e : ui::Log())
    if (e.kind == ui::LogEntry::MessageBoxAnswered)
      for (const ui::ControlInfo& c : e.window.controls)
        if (c.text.starts_with(u"The value you have entered")) texts.push_back(c.text);
  return texts;
}

void SavePicture(HWND window, const char* name) {
  ui::Picture picture;
  ASSERT_TRUE(ui::Draw(window, &picture));
  if (const char* dir = std::getenv("T65_PICTURES")) ui::SavePng(picture, std::string(dir) + "/" + name);
}

// A printer whose settings texts the test gives: the spooler on a thread
// answers "CurrentSettings" and "DefaultSettings" from them and notes every
// "InitializeSettings" query.
class AnsweringPrinter : public ::testing::Test {
 protected:
  static constexpr char16_t kPrinter[] = u"Settings Printer";

  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    spooler::ServiceOptions options;
    options.queryPort = [this](const std::u16string&, const std::u16string&, const std::u16string& valueName,
                               std::vector<BYTE>& value) -> DWORD {
      std::lock_guard guard(lock_);
      if (valueName.starts_with(u"InitializeSettings")) initializes_.push_back(valueName);
      auto answer = answers_.find(valueName);
      if (answer == answers_.end()) return ERROR_INVALID_PARAMETER;
      value.assign(answer->second.begin(), answer->second.end());
      value.push_back(0);
      return ERROR_SUCCESS;
    };
    service_ = std::make_unique<spooler::EmbeddedService>(dir_.Path(), std::move(options));
    ASSERT_TRUE(service_->Ok()) << service_->Error();
    std::string step;
    ASSERT_TRUE(client::InstallPrinter(kPrinter, client::kDefaultPort, step)) << step << ": " << GetLastError();
    ui::ClearLog();
  }
  void TearDown() override { service_.reset(); }

  void Answer(const char16_t* valueName, const char* text) {
    std::lock_guard guard(lock_);
    answers_[valueName] = text;
  }
  std::vector<std::u16string> Initializes() {
    std::lock_guard guard(lock_);
    return initializes_;
  }
  // The "CurrentSettings" the spooler holds: what the editor wrote, or the
  // printer's last answer.
  std::string Stored() {
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return "(no printer)";
    BYTE buffer[1024];
    DWORD type = 0, needed = 0;
    DWORD status =
        GetPrinterDataW(printer, const_cast<LPWSTR>(u"CurrentSettings"), &type, buffer, sizeof buffer, &needed);
    ClosePrinter(printer);
    if (status != ERROR_SUCCESS) return "(none)";
    std::string text(reinterpret_cast<char*>(buffer), needed);
    return text.substr(0, text.find('\0'));
  }

  TempDir dir_;
  std::unique_ptr<spooler::EmbeddedService> service_;
  std::mutex lock_;
  std::map<std::u16string, std::string> answers_;
  std::vector<std::u16string> initializes_;
};

TEST_F(AnsweringPrinter, OutOfRangeShowsTheRangeAndKeepsTheValue) {
  const char* current = "A=5,0,10,1;B=1,0,10,1;";
  Answer(u"CurrentSettings", current);
  Answer(u"DefaultSettings", "A=5,0,10,1;B=1,0,10,1;");
  INT_PTR result = ShowEditor(kPrinter, [](HWND dialog, HWND list) {
    TypeInCell(dialog, list, 0, u"-1");
    EXPECT_FALSE(Enabled(dialog, IDC_APPLY_SETTINGS)) << "-1 lies outside 0..10";
    ClickWithThePointer(dialog, list, 1);
    EXPECT_EQ(Cell(list, 0, 2), u"5");
    // The click opened the next row's edit; text that is no number is dropped.
    ASSERT_TRUE(ui::Type(list, IDC_INPLACE_EDIT, u"1a"));
    ClickWithThePointer(dialog, list, 0);
    EXPECT_EQ(Cell(list, 1, 2), u"1");
    EXPECT_FALSE(Enabled(dialog, IDC_APPLY_SETTINGS));
    // 11: its first key, 1, was a value to apply.
    ASSERT_TRUE(ui::Type(list, IDC_INPLACE_EDIT, u"11"));
    ClickWithThePointer(dialog, list, 1);
    EXPECT_EQ(Cell(list, 0, 2), u"5");
    EXPECT_TRUE(ui::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  const std::u16string range =
      u"The value you have entered is outside the valid range. Value must be less than 10 and greater than 0.";
  EXPECT_EQ(RangeMessages(), (std::vector<std::u16string>{range, range}));
  EXPECT_TRUE(Initializes().empty());
  EXPECT_EQ(Stored(), current);
}

TEST_F(AnsweringPrinter, AValueEditedBackIsNotWritten) {
  const char* current = "A=5,0,10,1;B=1,0,10,1;";
  Answer(u"CurrentSettings", current);
  Answer(u"DefaultSettings", current);
  INT_PTR result = ShowEditor(kPrinter, [](HWND dialog, HWND list) {
    TypeInCell(dialog, list, 0, u"7");
    EXPECT_TRUE(Enabled(dialog, IDC_APPLY_SETTINGS));
    ClickWithThePointer(dialog, list, 1);
    EXPECT_EQ(Cell(list, 0, 2), u"7");
    TypeInCell(dialog, list, 0, u"5");
    ClickWithThePointer(dialog, list, 1);
    EXPECT_EQ(Cell(list, 0, 2), u"5");
    EXPECT_TRUE(ui::Click(dialog, IDC_APPLY_SETTINGS));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(Initializes().empty());
  EXPECT_EQ(Stored(), current);
}

TEST_F(AnsweringPrinter, TheUpDownStepsWithinTheEditAndScrollingEndsIt) {
  const char* current = "A=9,0,10,1;B=1,0,10,1;";
  Answer(u"CurrentSettings", current);
  Answer(u"DefaultSettings", current);
  INT_PTR result = ShowEditor(kPrinter, [](HWND dialog, HWND list) {
    ASSERT_TRUE(ui::ClickCell(dialog, IDC_SETTINGS_LIST, 0, 2));
    // Its steps stop at the row's maximum; the list does not scroll with them.
    EXPECT_TRUE(ui::Spin(list, IDC_INPLACE_SPIN, 3));
    EXPECT_EQ(ui::Text(list, IDC_INPLACE_EDIT), u"10");
    EXPECT_TRUE(Enabled(dialog, IDC_APPLY_SETTINGS));
    // The list scrolled as its scroll bar scrolls it.
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(GetDlgItem(list, IDC_INPLACE_EDIT), nullptr);
    EXPECT_EQ(Cell(list, 0, 2), u"10");
    EXPECT_TRUE(ui::Click(dialog, IDCANCEL));
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(Initializes().empty());
}

TEST_F(AnsweringPrinter, RestoreDefaultsLeavesHiddenRowsAndRowsWithoutADefault) {
  // Record 1 is not shown (flag 0); record 3 has no default.
  Answer(u"CurrentSettings", "A=1,0,10,1;B=2,0,10,0;C=3,0,10,1;D=4,0,10,1;");
  Answer(u"DefaultSettings", "A=0,0,10,1;B=0,0,10,0;C=0,0,10,1;");
  INT_PTR result = ShowEditor(kPrinter, [](HWND dialog, HWND list) {
    EXPECT_EQ(Column(list, 0), (std::vector<std::u16string>{u"A", u"C", u"D"}));
    EXPECT_EQ(Column(list, 1), (std::vector<std::u16string>{u"0", u"0", u"N/A"}));
    EXPECT_EQ(Column(list, 2), (std::vector<std::u16string>{u"1", u"3", u"4"}));
    EXPECT_FALSE(Enabled(dialog, IDC_APPLY_SETTINGS));
    // No first: nothing changes.
    HWND confirm = AskToRestore(dialog);
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(ui::Click(confirm, IDNO));
    EXPECT_TRUE(ui::WaitUntilGone(confirm));
    EXPECT_EQ(Column(list, 2), (std::vector<std::u16string>{u"1", u"3", u"4"}));
    confirm = AskToRestore(dialog, {confirm});
    ASSERT_NE(confirm, nullptr);
    SavePicture(confirm, "restore_defaults.png");
    EXPECT_TRUE(ui::Click(confirm, IDYES));
    EXPECT_TRUE(ui::WaitUntilGone(confirm));
    EXPECT_EQ(Column(list, 2), (std::vector<std::u16string>{u"0", u"0", u"4"}));
    EXPECT_TRUE(ui::Click(dialog, IDC_APPLY_SETTINGS));
  });
  EXPECT_EQ(result, IDOK);
  // The last row first; the hidden row never.
  EXPECT_EQ(Stored(), "C=0,0,10,1;A=0,0,10,1;");
  EXPECT_EQ(Initializes(), (std::vector<std::u16string>{u"InitializeSettings/Settings Printer"}));
}

TEST_F(AnsweringPrinter, UnreadableSettingsEndWithTheReadError) {
  Answer(u"CurrentSettings", "A=1,0,10,1;");  // no defaults
  CPrinter printer(kPrinter);
  CSettingsEditorDlg editor(&printer, OwnTexts());
  EXPECT_EQ(editor.DoModal(), 3);
}

// ---- Against the printer emulator ---------------------------------------------------

class EmulatedPrinter : public PrinterFixture {
 protected:
  void SetUp() override {
    PrinterFixture::SetUp();
    if (HasFatalFailure()) return;
    ui::ClearLog();
  }
  void StartPrinter(t65emu::PrinterState state) { StartEmulator(std::move(state)); }
  // What the printer reports now, asked afresh.
  std::string Reported() {
    CPrinter printer(PrinterName());
    LPCSTR text = printer.QueryPrinterText(u"CurrentSettings", TRUE, TRUE);
    return text ? text : "(none)";
  }
  // The printer's state once `written` holds: settings writes have no answer,
  // so the emulator may still be taking the last of them when Apply returns.
  t65emu::PrinterState StateOnce(const std::function<bool(const t65emu::PrinterState&)>& written) {
    EXPECT_TRUE(WaitFor([&] { return written(Emulator().State()); }, std::chrono::seconds(10)))
        << "the printer took the settings written";
    return Emulator().State();
  }
};

TEST_F(EmulatedPrinter, EditsMadeInPlaceReachThePrinter) {
  t65emu::PrinterState state;
  state.settings[0] = 4;  // Image Darkness, as the printer's own default
  state.defaults[0] = 4;
  state.settings[1] = 2;  // Print Top of Form
  StartPrinter(state);
  INT_PTR result = ShowEditor(PrinterName(), [](HWND dialog, HWND list) {
    // The main record's shown settings, then the flipper's.
    std::vector<std::u16string> names = Column(list, 0);
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[0], u"Image Darkness");
    EXPECT_EQ(names[7], u"Ribbon Tension");
    EXPECT_EQ(names[10], u"TransitionDeltaYellowMagenta");
    EXPECT_EQ(names[11], u"Flipper Home Offset");
    EXPECT_EQ((std::vector<std::u16string>{Cell(list, 0, 1), Cell(list, 0, 2), Cell(list, 1, 1), Cell(list, 1, 2)}),
              (std::vector<std::u16string>{u"4", u"4", u"0", u"2"}));

    // An edit ended by the wheel, one by a click elsewhere.
    TypeInCell(dialog, list, 1, u"-10");
    TurnTheWheel(dialog, list);
    EXPECT_EQ(GetDlgItem(list, IDC_INPLACE_EDIT), nullptr);
    EXPECT_EQ(Cell(list, 1, 2), u"-10");
    TypeInCell(dialog, list, 11, u"3");
    SavePicture(dialog, "settings_editor.png");
    ClickWithThePointer(dialog, list, 0);
    EXPECT_EQ(Cell(list, 11, 2), u"3");
    EXPECT_TRUE(ui::Click(dialog, IDC_APPLY_SETTINGS));
  });
  EXPECT_EQ(result, IDOK);
  t65emu::PrinterState now =
      StateOnce([](const t65emu::PrinterState& st) { return st.flipper[0] == 3 && st.settings[1] == -10; });
  EXPECT_EQ(now.settings[1], -10);
  EXPECT_EQ(now.flipper[0], 3);
  EXPECT_EQ(now.settings[0], 4);
  const std::string reported = Reported();
  EXPECT_NE(reported.find("Print Top of Form=-10,-128,127,1;"), std::string::npos) << reported;
  EXPECT_NE(reported.find("Flipper Home Offset=3,-5,5,1;"), std::string::npos) << reported;
}

TEST_F(EmulatedPrinter, RestoreDefaultsBringsBackThePrintersDefaults) {
  t65emu::PrinterState state;
  for (size_t i = 0; i < state.settings.size(); ++i) {
    state.settings[i] = 9;
    state.defaults[i] = static_cast<int>(i);
  }
  for (size_t i = 0; i < state.flipper.size(); ++i) {
    state.flipper[i] = -3;
    state.flipperDefaults[i] = 1;
  }
  StartPrinter(state);
  INT_PTR result = ShowEditor(PrinterName(), [](HWND dialog, HWND) {
    HWND confirm = AskToRestore(dialog);
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(ui::Click(confirm, IDYES));
    EXPECT_TRUE(ui::WaitUntilGone(confirm));
    EXPECT_TRUE(ui::Click(dialog, IDC_APPLY_SETTINGS));
  });
  EXPECT_EQ(result, IDOK);
  t65emu::PrinterState now = StateOnce([](const t65emu::PrinterState& st) {
    return st.settings[20] == 20 && std::all_of(st.flipper.begin(), st.flipper.end(), [](int f) { return f == 1; });
  });
  // The shown settings are the defaults again; the hidden ones (flag 0, such
  // as 7 "Mag End of Form") are as they were.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 12, 18, 19, 20}) EXPECT_EQ(now.settings[i], i) << i;
  for (int i : {7, 8, 9, 10, 11, 13, 14, 15, 16, 17}) EXPECT_EQ(now.settings[i], 9) << i;
  for (int f : now.flipper) EXPECT_EQ(f, 1);
  EXPECT_NE(Reported().find("Image Darkness=0,-128,127,1;Print Top of Form=1,"), std::string::npos) << Reported();
}

}  // namespace
}  // namespace t65::test
