// Settings records as XML documents and back: each document page is built
// hidden on the settings record, and its controls are read into the document
// or set from it, row by row, through the page's own handlers.
#include "ui/sdk/xml_convert.h"

#include <cstring>
#include <string>
#include <vector>

#include "settings/record.h"
#include "ui/core/exports.h"
#include "ui/core/localization.h"
#include "ui/core/sheet_context.h"
#include "ui/pages/page_protocol.h"
#include "ui/resources/ids.h"
#include "ui/sdk/popup_template.h"
#include "ui/sdk/xml_rows.h"
#include "win/commctrl.h"
#include "win/kernel.h"
#include "win/msxml.h"
#include "win/prsht.h"
#include "win/winspool.h"

namespace t65::ui {

namespace {

// Number of defined areas a kRowAreas row walks; each area number from 1 to 5 is typed into the
// area box in turn.
constexpr int kAreas = 5;
// Number of tracks a kRowTracks row walks; the track buttons are taken as consecutive control IDs
// starting at IDC_MAG_TRACK1.
constexpr int kTracks = 3;
// Buffer size, in characters, for the model and maker strings Session loads.
constexpr int kTextChars = 64;

// An interface pointer released at the end of its scope.
template <class T>
struct ComPtr {
  T* p = nullptr;
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { Reset(nullptr); }
  // Releases the held interface before taking `q`; callers handing the pointer out set `p` to null
  // first so the destructor does not release it, and writing into `&p` directly is only done while
  // `p` is still null.
  void Reset(T* q) {
    if (p) p->Release();
    p = q;
  }
  T* operator->() const { return p; }
};

// A string freed at the end of its scope.
struct Bstr {
  BSTR s = nullptr;
  Bstr() = default;
  // Built with an explicit length, so the view need not be null-terminated; Child passes path
  // substrings here.
  explicit Bstr(std::u16string_view text) : s(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(s); }
};

// Widens the ASCII digits of std::to_string one by one, e.g. -12 gives u"-12".
std::u16string Decimal(long value) {
  std::u16string text;
  for (char digit : std::to_string(value)) text += static_cast<char16_t>(digit);
  return text;
}

// The leading integer of a value, as _wtoi reads it.
int LeadingInteger(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = i < text.size() && text[i] == u'-';
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  long long value = 0;
  // Digits stop accumulating once the value reaches 2^31, so the long long cannot overflow on long
  // inputs.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    if (value < 0x80000000LL) value = value * 10 + (text[i] - u'0');
  value = negative ? -value : value;
  // Clamped to the int range, e.g. " 42px" gives 42, "99999999999" gives INT32_MAX, "-3000000000"
  // gives INT32_MIN, and "abc" gives 0.
  return static_cast<int>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// `value` is "TRUE" in any letter case.
bool IsTrue(std::u16string_view value) {
  constexpr std::u16string_view kTrue = u"TRUE";
  if (value.size() != kTrue.size()) return false;
  for (size_t i = 0; i < value.size(); ++i)
    if ((value[i] >= u'a' && value[i] <= u'z' ? value[i] - 32 : value[i]) != kTrue[i]) return false;
  return true;
}

std::u16string WindowText(HWND window) {
  WCHAR text[MAX_PATH];
  int n = GetWindowTextW(window, text, MAX_PATH);
  // Text longer than the MAX_PATH buffer is cut; a zero or negative count gives an empty string.
  return std::u16string(text, n > 0 ? n : 0);
}

// A radio button's caption as the document shows it: without its '&'.
std::u16string Caption(HWND button) {
  std::u16string text = WindowText(button);
  // E.g. "&Portrait" becomes "Portrait", so document values carry no mnemonic marks.
  std::erase(text, u'&');
  return text;
}

// An indeterminate box counts as not checked.
bool Checked(HWND control) { return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED; }
// BM_CLICK makes the control notify its page as a user's click would, so the page's own handlers
// react.
void Click(HWND control) { SendMessageW(control, BM_CLICK, 0, 0); }

// A string attribute of the element; false when it has none.
bool GetAttribute(IXMLDOMElement* element, std::u16string_view name, std::u16string* value) {
  Bstr key(name);
  VARIANT v;
  VariantInit(&v);
  bool found = element->getAttribute(key.s, &v) == S_OK && v.vt == VT_BSTR;  // only strings are taken
  // Copied by SysStringLen before VariantClear frees the string.
  if (found) *value = std::u16string(v.bstrVal, SysStringLen(v.bstrVal));
  VariantClear(&v);
  return found;
}

bool SetAttribute(IXMLDOMElement* element, std::u16string_view name, std::u16string_view value) {
  Bstr key(name);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  bool set = v.bstrVal && SUCCEEDED(element->setAttribute(key.s, v));
  // The VARIANT owns the allocated string, so VariantClear frees it whether or not setAttribute
  // succeeded.
  VariantClear(&v);
  return set;
}

// One direction per object: import sets controls from the document, export reads controls into it;
// the document is borrowed, not released here.
class Conversion {
 public:
  Conversion(IXMLDOMDocument* doc, bool import) : doc_(doc), import_(import) {}

  // The rows of one page, on the page built hidden.
  bool RunPage(HWND page, int dialogTemplate) {
    // Rows run in XmlRows order, filtered by template; the first failing row ends the page with
    // false.
    for (const XmlRow& row : XmlRows())
      if (row.dialogTemplate == dialogTemplate && !RunRow(page, row)) return false;
    return true;
  }

 private:
  bool RunRow(HWND page, const XmlRow& row) {
    if (row.flags & (kRowFront | kRowBack)) {
      // A page without the side buttons runs the row as it is.
      if (HWND side = GetDlgItem(page, row.flags & kRowFront ? IDC_AREA_FRONT : IDC_AREA_BACK)) {
        // A side that cannot be chosen leaves the row out without failing the conversion.
        if (!IsWindowEnabled(side) || SendMessageW(side, BM_GETCHECK, 0, 0) == BST_INDETERMINATE) return true;
        // The page switches to that side before its controls are read or written.
        Click(side);
      }
    }
    if (row.flags & kRowAreas) {
      HWND number = GetDlgItem(page, IDC_AREA_NUMBER);
      if (!number) return false;
      for (int area = 1; area <= kAreas; ++area) {
        // Typing the area number and then refreshing makes the page load that area; the area
        // number becomes the "id" of the path's last element, e.g. area 3 uses the element with id
        // "3".
        SetWindowTextW(number, Decimal(area).c_str());
        SendMessageW(page, WM_COMMAND, IDC_PAGE_REFRESH, 0);
        if (!RunControls(page, row, area)) return false;
      }
      return true;
    }
    if (row.flags & kRowTracks) {
      for (int track = 1; track <= kTracks; ++track) {
        HWND button = GetDlgItem(page, IDC_MAG_TRACK1 + track - 1);
        if (!button) return false;
        Click(button);
        if (!RunControls(page, row, track)) return false;
      }
      return true;
    }
    // Index 0: the path's elements are matched by name only.
    return RunControls(page, row, 0);
  }

  bool RunControls(HWND page, const XmlRow& row, int index) {
    // Up to three controls; the first zero entry ends the list, and a control the page lacks is
    // skipped.
    for (int id : row.controls) {
      if (!id) break;
      HWND control = GetDlgItem(page, id);
      if (!control) continue;
      if (row.flags & kRowShownFirst) ShowWindow(control, SW_SHOW);
      // Disabled controls are skipped after being shown, so neither their value nor an attribute
      // is touched.
      if (!IsWindowEnabled(control)) continue;
      ComPtr<IXMLDOMElement> element;
      std::u16string_view name;
      // Each control of a row locates the same element and attribute, so for radio buttons only
      // the checked one's caption is exported.
      if (!Locate(row.path, index, &element.p, &name)) return false;
      bool done = import_ ? Write(page, row.kind, control, element.p, name) : Read(row.kind, control, element.p, name);
      if (!done) return false;
    }
    return true;
  }

  // Export of one control.
  bool Read(XmlControl kind, HWND control, IXMLDOMElement* element, std::u16string_view name) {
    std::u16string value;
    switch (kind) {
      case XmlControl::Text:
        value = WindowText(control);
        // An empty text box fails the whole export.
        if (value.empty()) return false;
        break;
      case XmlControl::Check: {
        LRESULT state = SendMessageW(control, BM_GETCHECK, 0, 0);
        // Indeterminate leaves the attribute unset.
        if (state == BST_INDETERMINATE) return true;
        value = state == BST_CHECKED ? u"TRUE" : u"FALSE";
        break;
      }
      case XmlControl::Radio:
        if (!Checked(control)) return true;
        value = Caption(control);
        break;
      case XmlControl::Combo: {
        LRESULT selected = SendMessageW(control, CB_GETCURSEL, 0, 0);
        if (selected < 0) return false;
        LRESULT length = SendMessageW(control, CB_GETLBTEXTLEN, selected, 0);
        if (length <= 0) return false;
        // One extra character for the terminating null; the string is then trimmed to the count
        // actually copied.
        value.resize(length + 1);
        LRESULT copied = SendMessageW(control, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(value.data()));
        value.resize(copied > 0 ? copied : 0);
        if (value.empty()) return false;
        break;
      }
      case XmlControl::Slider:
        value = Decimal(static_cast<long>(SendMessageW(control, TBM_GETPOS, 0, 0)));
        break;
    }
    return SetAttribute(element, name, value);
  }

  // Import of one control: what a user's click or typing would do.
  bool Write(HWND page, XmlControl kind, HWND control, IXMLDOMElement* element, std::u16string_view name) {
    std::u16string value;
    if (!GetAttribute(element, name, &value)) return true;  // missing: the control is left alone
    // Needed for the CBN_SELCHANGE notification sent below.
    const WORD id = static_cast<WORD>(GetDlgCtrlID(control));
    switch (kind) {
      case XmlControl::Text:
        SetWindowTextW(control, value.c_str());
        break;
      case XmlControl::Check:
        if (IsTrue(value) != Checked(control)) Click(control);
        break;
      case XmlControl::Radio: {
        // An empty value would match every caption; it matches none.
        std::u16string caption = Caption(control);
        // Matching is by substring either way: value "Fine" matches caption "Fine" and caption
        // "Extra Fine", and caption "Fine" also matches value "Fine Mode".
        if (!value.empty() &&
            (caption.find(value) != std::u16string::npos || value.find(caption) != std::u16string::npos) &&
            !Checked(control))
          Click(control);
        break;
      }
      case XmlControl::Combo: {
        // Searches from the first item for one beginning with the value, ignoring letter case.
        LRESULT item =
            SendMessageW(control, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
        if (item == CB_ERR) break;  // no such item: skipped
        SendMessageW(control, CB_SETCURSEL, item, 0);
        // CB_SETCURSEL does not notify the page, so the change notice is sent as a user's choice
        // would send it.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
        break;
      }
      case XmlControl::Slider: {
        int position = LeadingInteger(value);
        SendMessageW(control, TBM_SETPOS, TRUE, position);
        // TBM_SETPOS does not notify the page, so the scroll message a dragged thumb sends is sent
        // by hand.
        SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), reinterpret_cast<LPARAM>(control));
        break;
      }
    }
    return true;
  }

  // The element of a row's path (missing elements made on the way) and the
  // attribute's name; `index` > 0 picks the last element by its "id".
  bool Locate(std::u16string_view path, int index, IXMLDOMElement** out, std::u16string_view* attribute) {
    ComPtr<IXMLDOMElement> element;
    if (doc_->get_documentElement(&element.p) != S_OK) return false;
    // E.g. "PRINTER/A/B/Name": the root is skipped, "A" is found with index 0, "B" as the last
    // element gets `index`, and "Name" is the attribute; "PRINTER/Name" leaves the root itself as
    // the element.
    size_t start = path.find(u'/');  // below the root, whatever its name
    // A path without any slash fails.
    if (start == std::u16string_view::npos) return false;
    ++start;
    for (size_t slash; (slash = path.find(u'/', start)) != std::u16string_view::npos; start = slash + 1) {
      const bool last = path.find(u'/', slash + 1) == std::u16string_view::npos;
      IXMLDOMElement* child = nullptr;
      if (!Child(element.p, path.substr(start, slash - start), last ? index : 0, &child)) return false;
      element.Reset(child);
    }
    *attribute = path.substr(start);
    *out = element.p;
    // Ownership passes to the caller, who must release it.
    element.p = nullptr;
    return true;
  }

  // The first child element called `name` (with "id" = `index` when
  // `index` > 0), appended when there is none.
  bool Child(IXMLDOMElement* parent, std::u16string_view name, int index, IXMLDOMElement** out) {
    const std::u16string id = Decimal(index);
    ComPtr<IXMLDOMNode> node;
    parent->get_firstChild(&node.p);
    while (node.p) {
      DOMNodeType type = NODE_INVALID;
      Bstr nodeName;
      node->get_nodeType(&type);
      if (type == NODE_ELEMENT && SUCCEEDED(node->get_nodeName(&nodeName.s)) &&
          std::u16string_view(nodeName.s, SysStringLen(nodeName.s)) == name) {
        IXMLDOMElement* element = nullptr;
        if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return false;
        // Index 0 takes the first element of that name whatever its id.
        if (!index) {
          *out = element;
          return true;
        }
        std::u16string current;
        // An element without an id is claimed for this index, so export of area 1 then area 2
        // gives one element with id "1" and a new one with id "2".
        if (!GetAttribute(element, u"id", &current)) {
          if (!SetAttribute(element, u"id", id)) {
            element->Release();
            return false;
          }
          current = id;
        }
        if (current == id) {
          *out = element;
          return true;
        }
        // A wrong id releases the element and the search goes on with the next sibling.
        element->Release();
      }
      IXMLDOMNode* next = nullptr;
      node->get_nextSibling(&next);
      node.Reset(next);
    }
    ComPtr<IXMLDOMElement> made;
    Bstr tag(name);
    // The new element is appended as the parent's last child.
    if (FAILED(doc_->createElement(tag.s, &made.p)) || FAILED(parent->appendChild(made.p, nullptr))) return false;
    if (index && !SetAttribute(made.p, u"id", id)) return false;
    *out = made.p;
    made.p = nullptr;
    return true;
  }

 private:
  IXMLDOMDocument* doc_;
  bool import_;
};

// Pages without rows are not built at all.
bool HasRows(int dialogTemplate) {
  for (const XmlRow& row : XmlRows())
    if (row.dialogTemplate == dialogTemplate) return true;
  return false;
}

// The template is stored as MAKEINTRESOURCE, so the pointer's value is the integer resource ID.
int TemplateOf(const PROPSHEETPAGEW& page) { return static_cast<int>(reinterpret_cast<ULONG_PTR>(page.pszTemplate)); }

// Runs the rows of every page of the context's page set on the page built
// hidden, one page at a time.
bool RunPages(SheetContext* c, Conversion& conversion) {
  for (int i = 0; i < c->pageCount; ++i) {
    // Set again before each page is built, so every page starts editable whatever the previous one
    // left.
    c->mayEdit = TRUE;
    const PROPSHEETPAGEW& record = c->pages[i];
    const int dialogTemplate = TemplateOf(record);
    if (!HasRows(dialogTemplate)) continue;
    std::vector<DWORD> bytes = PopupTemplate(dialogTemplate, WS_POPUP);
    if (bytes.empty()) return false;
    // The page's own procedure gets its page record as lParam, as a property sheet passes it.
    HWND page = CreateDialogIndirectParamW(UiModule(), TemplateBytes(bytes), nullptr, record.pfnDlgProc,
                                           reinterpret_cast<LPARAM>(&record));
    if (!page) return false;
    NMHDR active{nullptr, 0, static_cast<UINT>(PSN_SETACTIVE)};
    // The activation notice a sheet sends when a page becomes current, so the page loads its
    // controls from the context.
    SendMessageW(page, WM_NOTIFY, IDC_PAGE_REFRESH, reinterpret_cast<LPARAM>(&active));
    bool done = conversion.RunPage(page, dialogTemplate);
    // Destroyed before the result is checked, so a failed page does not outlive the call.
    DestroyWindow(page);
    if (!done) return false;
  }
  return true;
}

// The printer's and its driver's names as the spooler has them.
bool PrinterNames(HANDLE printer, std::u16string* name, std::u16string* driver) {
  DWORD needed = 0;
  // The first call is expected to fail with ERROR_INSUFFICIENT_BUFFER and give the size; success
  // or any other error gives false.
  if (GetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  std::vector<BYTE> info(needed);
  if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return false;
  const auto* p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
  *name = p->pPrinterName ? p->pPrinterName : u"";
  *driver = p->pDriverName ? p->pDriverName : u"";
  return true;
}

// Everything a conversion holds, given back in reverse order.
class Session {
 public:
  explicit Session(LPCWSTR printerName) {
    WCHAR model[kTextChars], maker[kTextChars];
    if (LoadStringW(UiModule(), IDS_MODEL, model, kTextChars) > 0 &&
        LoadStringW(UiModule(), IDS_MAKER, maker, kTextChars) > 0) {
      // `scope_` records the start so the destructor ends localization only when it began.
      BeginLocalization(model, printerName, maker, true);
      scope_ = true;
    }
    // S_FALSE, for an already initialized thread, also succeeds and likewise needs CoUninitialize.
    com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    // A failed open leaves `printer_` null, which Open then rejects.
    if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer_, nullptr)) printer_ = nullptr;
  }
  ~Session() {
    // The document is released before COM is uninitialized, and the context is destroyed before
    // its printer is closed.
    doc.Reset(nullptr);
    if (context) DestroySheetContext(context);
    if (printer_) ClosePrinter(printer_);
    if (com_) CoUninitialize();
    if (scope_) EndLocalization();
  }

  // The context of the printer with `record` merged, its document pages and
  // an empty document; false when any of them cannot be had.
  bool Open(LPCWSTR printerName, const DEVMODEW* record) {
    if (!printer_ || !com_) return false;
    context = CreateSheetContext(printer_, printerName, record);
    if (!context) return false;
    // Set before the page set is built.
    context->sheetKind = kDocumentSheet;
    if (!BuildPageSet(context)) return false;
    // Synchronous loading makes loadXML finish before it returns.
    return SUCCEEDED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                      reinterpret_cast<void**>(&doc.p))) &&
           SUCCEEDED(doc->put_async(VARIANT_FALSE));
  }

  HANDLE printer() const { return printer_; }

  SheetContext* context = nullptr;
  ComPtr<IXMLDOMDocument> doc;

 private:
  bool scope_ = false;
  bool com_ = false;
  HANDLE printer_ = nullptr;
};

}  // namespace

bool ImportRecordXml(LPCWSTR printerName, BSTR xml, DEVMODEW* record) {
  // The record must hold the whole settings record across dmSize plus dmDriverExtra.
  if (!printerName || !record || record->dmSize + record->dmDriverExtra < t65::settings::kRecordSize) return false;
  Session session(printerName);
  if (!session.Open(printerName, record)) return false;
  VARIANT_BOOL loaded = VARIANT_FALSE;
  // loadXML gives S_FALSE on a parse error, so both the result and `loaded` are checked.
  if (session.doc->loadXML(xml, &loaded) != S_OK || loaded != VARIANT_TRUE) return false;
  Conversion conversion(session.doc.p, true);
  if (!RunPages(session.context, conversion)) return false;
  // As the sheet's OK does: the fields the pages do not show follow the ones
  // they changed (the colour management method follows Color Matching).
  t65::settings::SettingsRecord result;
  // DM_COPY | DM_MODIFY merges the context's record into `result`; 1 means success.
  if (DocumentPropertiesCore(nullptr, session.printer(), printerName, &result.dm, &session.context->record.dm,
                             DM_COPY | DM_MODIFY) != 1)
    return false;
  // The caller's record is written only after every step succeeded.
  std::memcpy(record, &result, t65::settings::kRecordSize);
  return true;
}

bool ExportRecordXml(LPCWSTR printerName, BSTR* xml, const DEVMODEW* record) {
  if (!printerName || !xml) return false;
  Session session(printerName);
  if (!session.Open(printerName, record)) return false;
  IXMLDOMDocument* doc = session.doc.p;
  // The processing instruction gives the version declaration; the root is named PRINTER, though
  // Locate skips the root whatever its name.
  Bstr target(u"xml"), data(u"version='1.0'"), root(u"PRINTER");
  ComPtr<IXMLDOMProcessingInstruction> declaration;
  ComPtr<IXMLDOMElement> printer;
  if (FAILED(doc->createProcessingInstruction(target.s, data.s, &declaration.p)) ||
      FAILED(doc->appendChild(declaration.p, nullptr)) || FAILED(doc->createElement(root.s, &printer.p)) ||
      FAILED(doc->putref_documentElement(printer.p)))
    return false;
  std::u16string name, driver;
  // The spooler's printer and driver names go on the root element before any row is exported.
  if (!PrinterNames(session.printer(), &name, &driver) || !SetAttribute(printer.p, u"PrinterName", name) ||
      !SetAttribute(printer.p, u"DriverName", driver))
    return false;
  Conversion conversion(doc, false);
  if (!RunPages(session.context, conversion)) return false;
  BSTR text = nullptr;
  if (FAILED(doc->get_xml(&text)) || !text) return false;
  // The caller's previous string is freed only once the export has succeeded.
  SysFreeString(*xml);
  *xml = text;
  return true;
}

}  // namespace t65::ui
