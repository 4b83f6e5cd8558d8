// Localized texts of a companion program: the optional localization
// component first, then the model's resource library, then the program's
// own string table. A program's table maps its dialogs' controls and its own
// string numbers to the resource library's numbers.
#pragma once
#include <cstddef>
#include <string>

#include "win/afxwin.h"

// One row of a program's table: dialog 0 maps the program string number in
// `control` to `string`; another dialog gives the text of one control
// (kDialogTitle: the dialog's own title).
struct LOCALIZE_ROW {
  UINT dialog;
  UINT control;
  UINT string;
};
constexpr UINT kDialogTitle = 104;

// Program strings every companion program has: its model and maker texts.
#define IDS_COMPANION_MODEL 2000
#define IDS_COMPANION_MAKER 2001

struct ILocalizer;

class CLocalize {
 public:
  CLocalize(const LOCALIZE_ROW* rows, size_t count) : m_rows(rows), m_count(count) {}
  ~CLocalize();
  CLocalize(const CLocalize&) = delete;
  CLocalize& operator=(const CLocalize&) = delete;

  // Loads the resource library "<model>res.dll" and attaches the component;
  // false when the library is missing (every text is then the program's).
  // The caller has initialised COM.
  bool Initialize(LPCWSTR model, LPCWSTR driverName, LPCWSTR maker);
  bool LocalizeDialog(HWND dialog, UINT dialogNumber);
  // Valid until the next call.
  LPCWSTR GetText(UINT number);

 private:
  // The component's text, or the resource library's; empty when neither has it.
  std::u16string LocalText(UINT number);

  const LOCALIZE_ROW* m_rows;
  size_t m_count;
  ILocalizer* m_component = nullptr;
  std::u16string m_text;
  HMODULE m_resources = nullptr;
};
