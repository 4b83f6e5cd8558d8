// DIALOG statements: a dialog template written as a block, one line per
// setting and per control.
//
//   DIALOG 104 {
//     CAPTION "Card"
//     STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
//     FONT 8 "MS Shell Dlg"
//     SIZE 0 0 250 200
//     CONTROL Button 1 "OK" BS_DEFPUSHBUTTON | WS_TABSTOP 190 180 50 14
//     CONTROL Static 2135 ICON 127 SS_ICON 10 10 20 20
//     CONTROL Edit 1001 "" ES_AUTOHSCROLL | NOT WS_VISIBLE 10 40 80 12
//   }
//
// Sizes are dialog units. Controls are WS_CHILD | WS_VISIBLE unless a style
// says NOT WS_VISIBLE; FONT implies DS_SETFONT. A control's text is a string
// or ICON/BITMAP and the number of an image resource.
#include <string>

#include "statements.h"
#include "t65/dlgtemplate.h"
#include "win/commctrl.h"

namespace rc {

namespace {

struct StyleName {
  const char* name;
  DWORD value;
};

// Stringizes the macro name, so each table entry's text is exactly the name its value comes from.
#define S(n) \
  { #n, static_cast < DWORD>(n) }
// Lookup is exact and case-sensitive. STYLE and EXSTYLE both accept any name, including the WS_EX_
// ones.
constexpr StyleName kStyles[] = {
    S(WS_POPUP),
    S(WS_CHILD),
    S(WS_VISIBLE),
    S(WS_DISABLED),
    S(WS_CLIPSIBLINGS),
    S(WS_CLIPCHILDREN),
    S(WS_CAPTION),
    S(WS_BORDER),
    S(WS_DLGFRAME),
    S(WS_VSCROLL),
    S(WS_HSCROLL),
    S(WS_SYSMENU),
    S(WS_THICKFRAME),
    S(WS_GROUP),
    S(WS_TABSTOP),
    S(WS_MINIMIZEBOX),
    S(WS_MAXIMIZEBOX),
    S(WS_EX_DLGMODALFRAME),
    S(WS_EX_NOPARENTNOTIFY),
    S(WS_EX_TOPMOST),
    S(WS_EX_TRANSPARENT),
    S(WS_EX_TOOLWINDOW),
    S(WS_EX_WINDOWEDGE),
    S(WS_EX_CLIENTEDGE),
    S(WS_EX_CONTEXTHELP),
    S(WS_EX_CONTROLPARENT),
    S(WS_EX_STATICEDGE),
    S(DS_ABSALIGN),
    S(DS_SYSMODAL),
    S(DS_3DLOOK),
    S(DS_FIXEDSYS),
    S(DS_NOFAILCREATE),
    S(DS_LOCALEDIT),
    S(DS_SETFONT),
    S(DS_MODALFRAME),
    S(DS_NOIDLEMSG),
    S(DS_SETFOREGROUND),
    S(DS_CONTROL),
    S(DS_CENTER),
    S(DS_CENTERMOUSE),
    S(DS_CONTEXTHELP),
    S(DS_SHELLFONT),
    S(BS_PUSHBUTTON),
    S(BS_DEFPUSHBUTTON),
    S(BS_CHECKBOX),
    S(BS_AUTOCHECKBOX),
    S(BS_RADIOBUTTON),
    S(BS_3STATE),
    S(BS_AUTO3STATE),
    S(BS_GROUPBOX),
    S(BS_AUTORADIOBUTTON),
    S(BS_OWNERDRAW),
    S(BS_LEFTTEXT),
    S(BS_ICON),
    S(BS_BITMAP),
    S(BS_NOTIFY),
    S(SS_LEFT),
    S(SS_CENTER),
    S(SS_RIGHT),
    S(SS_ICON),
    S(SS_BLACKRECT),
    S(SS_GRAYRECT),
    S(SS_WHITERECT),
    S(SS_BLACKFRAME),
    S(SS_GRAYFRAME),
    S(SS_WHITEFRAME),
    S(SS_SIMPLE),
    S(SS_LEFTNOWORDWRAP),
    S(SS_OWNERDRAW),
    S(SS_BITMAP),
    S(SS_ETCHEDFRAME),
    S(SS_NOPREFIX),
    S(SS_NOTIFY),
    S(SS_CENTERIMAGE),
    S(SS_SUNKEN),
    S(ES_LEFT),
    S(ES_CENTER),
    S(ES_RIGHT),
    S(ES_MULTILINE),
    S(ES_UPPERCASE),
    S(ES_LOWERCASE),
    S(ES_PASSWORD),
    S(ES_AUTOVSCROLL),
    S(ES_AUTOHSCROLL),
    S(ES_NOHIDESEL),
    S(ES_READONLY),
    S(ES_WANTRETURN),
    S(ES_NUMBER),
    S(CBS_SIMPLE),
    S(CBS_DROPDOWN),
    S(CBS_DROPDOWNLIST),
    S(CBS_OWNERDRAWFIXED),
    S(CBS_OWNERDRAWVARIABLE),
    S(CBS_AUTOHSCROLL),
    S(CBS_SORT),
    S(CBS_HASSTRINGS),
    S(UDS_WRAP),
    S(UDS_SETBUDDYINT),
    S(UDS_ALIGNRIGHT),
    S(UDS_ALIGNLEFT),
    S(UDS_AUTOBUDDY),
    S(UDS_ARROWKEYS),
    S(UDS_HORZ),
    S(UDS_NOTHOUSANDS),
    S(UDS_HOTTRACK),
    S(TBS_AUTOTICKS),
    S(TBS_VERT),
    S(TBS_HORZ),
    S(TBS_NOTICKS),
    S(PBS_SMOOTH),
    S(PBS_VERTICAL),
    S(LVS_ICON),
    S(LVS_REPORT),
    S(LVS_SMALLICON),
    S(LVS_LIST),
    S(LVS_SINGLESEL),
    S(LVS_SHOWSELALWAYS),
    S(LVS_OWNERDRAWFIXED),
    S(LVS_NOCOLUMNHEADER),
    S(LVS_NOSORTHEADER),
};
#undef S

// style := term ('|' term)*,  term := number | NAME | NOT NAME
// Returns the bits to set; `cleared` collects bits written with NOT.
DWORD ParseStyle(Parser& p, DWORD* cleared) {
  // NOT takes only a name, so "NOT 4" fails. A '|' at the start of a line ends the expression, so
  // a style cannot continue on the next line. For example, "WS_POPUP | NOT WS_VISIBLE" returns
  // WS_POPUP and adds WS_VISIBLE to *cleared; applying the cleared bits is left to the caller.
  DWORD bits = 0;
  for (;;) {
    Token t = p.Next();
    bool negate = t.kind == Token::Word && t.text == "NOT";
    if (negate) t = p.Next();
    DWORD value = 0;
    if (t.kind == Token::Number && !negate) {
      // A number that does not fit in 32 bits is rejected rather than truncated.
      if (t.value < 0 || t.value > 0xFFFFFFFFLL) p.Fail(t, "style " + t.text + " out of range");
      value = static_cast<DWORD>(t.value);
    } else if (t.kind == Token::Word) {
      const StyleName* found = nullptr;
      for (const StyleName& s : kStyles)
        if (t.text == s.name) found = &s;
      if (!found) p.Fail(t, "unknown style '" + t.text + "'");
      value = found->value;
    } else {
      p.Fail(t, "expected a style name or number");
    }
    if (negate)
      *cleared |= value;
    else
      bits |= value;
    const Token& next = p.Peek();
    if (next.kind != Token::Punct || next.text != "|" || next.startsLine) return bits;
    p.Next();
  }
}

// Dialog units must fit a signed 16-bit field.
short ExpectUnits(Parser& p, const char* what) { return static_cast<short>(p.ExpectNumber(-32768, 32767, what)); }

void ParseRect(Parser& p, short* x, short* y, short* cx, short* cy) {
  *x = ExpectUnits(p, "x");
  *y = ExpectUnits(p, "y");
  *cx = ExpectUnits(p, "width");
  *cy = ExpectUnits(p, "height");
}

void ParseControl(Parser& p, t65::DialogDescription& d) {
  t65::DialogItem item;
  // The class may be a bare word or a quoted string. A word is widened one char per UTF-16 unit.
  Token cls = p.Next();
  if (cls.kind == Token::Word)
    item.className.assign(cls.text.begin(), cls.text.end());
  else if (cls.kind == Token::String)
    item.className = cls.str;
  else
    p.Fail(cls, "expected a control class");
  // -1 is accepted and masked to 0xFFFF.
  item.id = static_cast<WORD>(p.ExpectNumber(-1, 0xFFFF, "control id") & 0xFFFF);
  Token text = p.Next();
  if (text.kind == Token::String) {
    item.text = text.str;
  } else if (text.kind == Token::Word && (text.text == "ICON" || text.text == "BITMAP")) {
    // An image control stores a resource number instead of text.
    item.textResource = static_cast<WORD>(p.ExpectNumber(1, 0xFFFF, "image resource id"));
  } else {
    p.Fail(text, "expected the control text (a string, ICON n or BITMAP n)");
  }
  DWORD cleared = 0;
  // The implied bits are added before the NOT bits are removed, so NOT WS_VISIBLE wins:
  // "ES_AUTOHSCROLL | NOT WS_VISIBLE" yields ES_AUTOHSCROLL | WS_CHILD.
  item.style = (ParseStyle(p, &cleared) | WS_CHILD | WS_VISIBLE) & ~cleared;
  ParseRect(p, &item.x, &item.y, &item.cx, &item.cy);
  d.items.push_back(std::move(item));
}

}  // namespace

// Settings may come in any order. A later STYLE, EXSTYLE, FONT, SIZE or CAPTION replaces an
// earlier one, while each CONTROL is appended, so controls keep script order in the template.
void ParseDialog(Parser& p, const Token& keyword) {
  uint16_t id = p.ExpectId();
  p.ExpectPunct('{');
  t65::DialogDescription d;
  bool sized = false;
  for (;;) {
    Token t = p.Next();
    if (t.kind == Token::Punct && t.text == "}") break;
    if (t.kind == Token::End) p.Fail(t, "missing '}' of the dialog");
    if (t.kind != Token::Word || !t.startsLine)
      p.Fail(t, "expected a dialog setting or CONTROL at the start of a line");
    // Reset for each statement, so NOT in one STYLE does not affect the next.
    DWORD cleared = 0;
    if (t.text == "CAPTION") {
      d.caption = p.Expect(Token::String, "caption").str;
    } else if (t.text == "STYLE") {
      // At dialog level no bits are implied, so NOT removes only bits named in the same
      // expression.
      d.style = ParseStyle(p, &cleared) & ~cleared;
    } else if (t.text == "EXSTYLE") {
      d.exStyle = ParseStyle(p, &cleared) & ~cleared;
    } else if (t.text == "FONT") {
      d.pointSize = static_cast<WORD>(p.ExpectNumber(1, 72, "point size"));
      d.face = p.Expect(Token::String, "font face").str;
    } else if (t.text == "SIZE") {
      ParseRect(p, &d.x, &d.y, &d.cx, &d.cy);
      sized = true;
    } else if (t.text == "CONTROL") {
      ParseControl(p, d);
    } else {
      p.Fail(t, "unknown dialog setting '" + t.text + "'");
    }
    p.EndOfStatement();
  }
  // Checked after the block, with the error reported at the DIALOG keyword.
  if (!sized) p.Fail(keyword, "dialog without SIZE");
  if (!d.face.empty()) d.style |= DS_SETFONT;
  // The template stores its control count in a WORD.
  if (d.items.size() > 0xFFFF) p.Fail(keyword, "too many controls");
  std::vector<BYTE> bytes = t65::BuildDialogTemplate(d);
  // Copied from BYTE to unsigned char to match what Add takes.
  p.Add(keyword, kTypeDialog, id, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

}  // namespace rc
