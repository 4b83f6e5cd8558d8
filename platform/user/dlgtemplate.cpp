// Building and reading the binary dialog template layout.
#include "t65/dlgtemplate.h"

#include <cstring>

#include "win/user.h"

namespace t65 {
namespace {

// Pairs each predefined class atom with its name. The template writer looks it up by name and the
// reader by atom.
struct PredefinedClass {
  WORD atom;
  const char16_t* name;
};
constexpr PredefinedClass kClasses[] = {
    {DLG_CLASS_BUTTON, u"Button"},   {DLG_CLASS_EDIT, u"Edit"},           {DLG_CLASS_STATIC, u"Static"},
    {DLG_CLASS_LISTBOX, u"ListBox"}, {DLG_CLASS_SCROLLBAR, u"ScrollBar"}, {DLG_CLASS_COMBOBOX, u"ComboBox"},
};

// Folds only ASCII A-Z, adding 32 to reach a-z; other characters must match exactly.
bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x += 32;
    if (y >= u'A' && y <= u'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

class Writer {
 public:
  // Every value is written little-endian, low byte first, as Reader::Word expects.
  void Word(WORD w) {
    bytes_.push_back(static_cast<BYTE>(w & 0xFF));
    bytes_.push_back(static_cast<BYTE>(w >> 8));
  }
  void Dword(DWORD d) {
    Word(static_cast<WORD>(d & 0xFFFF));
    Word(static_cast<WORD>(d >> 16));
  }
  // Writes the UTF-16 units followed by a 0 terminator, so an empty text takes a single 0 word.
  void Text(std::u16string_view s) {
    for (char16_t c : s) Word(c);
    Word(0);
  }
  // The 0xFFFF marker is what Reader::TextOrOrdinal looks for to tell a number from a text.
  void Ordinal(WORD n) {
    Word(0xFFFF);
    Word(n);
  }
  void Align4() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void Bytes(const std::vector<BYTE>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  // Moves the buffer out, so a second Take returns nothing that was written before.
  std::vector<BYTE> Take() { return std::move(bytes_); }

 private:
  std::vector<BYTE> bytes_;
};

class Reader {
 public:
  Reader(const BYTE* p, size_t size) : p_(p), size_(size) {}
  bool Word(WORD* w) {
    // The bounds check comes before the read, so a short buffer fails without moving pos_.
    if (pos_ + 2 > size_) return false;
    *w = static_cast<WORD>(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool Dword(DWORD* d) {
    WORD lo, hi;
    if (!Word(&lo) || !Word(&hi)) return false;
    *d = lo | (static_cast<DWORD>(hi) << 16);
    return true;
  }
  bool Short(short* s) {
    WORD w;
    if (!Word(&w)) return false;
    *s = static_cast<short>(w);
    return true;
  }
  bool Text(std::u16string* s) {
    s->clear();
    for (;;) {
      WORD c;
      if (!Word(&c)) return false;
      if (!c) return true;
      s->push_back(static_cast<char16_t>(c));
    }
  }
  // A text, or 0xFFFF and a number.
  bool TextOrOrdinal(std::u16string* s, WORD* ordinal) {
    WORD first;
    *ordinal = 0;
    // Peeks at the first word without consuming it, so that Text reads it again when it is not the
    // marker.
    if (pos_ + 2 > size_) return false;
    first = static_cast<WORD>(p_[pos_] | (p_[pos_ + 1] << 8));
    if (first == 0xFFFF) {
      pos_ += 2;
      s->clear();
      return Word(ordinal);
    }
    return Text(s);
  }
  // This can move pos_ past size_; the next bounds-checked read then fails instead of reading out
  // of range.
  void Align4() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }
  bool Bytes(size_t n, std::vector<BYTE>* out) {
    if (pos_ + n > size_) return false;
    out->assign(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
    return true;
  }

 private:
  const BYTE* p_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<BYTE> BuildDialogTemplate(const DialogDescription& d) {
  Writer w;
  w.Dword(d.style);
  w.Dword(d.exStyle);
  // The item count and the coordinates are cut to 16 bits. Coordinates are read back as signed
  // shorts, so -1 survives the round trip.
  w.Word(static_cast<WORD>(d.items.size()));
  w.Word(static_cast<WORD>(d.x));
  w.Word(static_cast<WORD>(d.y));
  w.Word(static_cast<WORD>(d.cx));
  w.Word(static_cast<WORD>(d.cy));
  w.Word(0);  // no menu
  w.Text(d.className);
  w.Text(d.caption);
  // The font fields are written under the same DS_SETFONT test that ParseDialogTemplate uses to
  // read them.
  if (d.style & DS_SETFONT) {
    w.Word(d.pointSize);
    w.Text(d.face);
  }
  for (const DialogItem& item : d.items) {
    // Each item starts on a 4-byte boundary, and the reader's Align4 skips the same padding.
    w.Align4();
    w.Dword(item.style);
    w.Dword(item.exStyle);
    w.Word(static_cast<WORD>(item.x));
    w.Word(static_cast<WORD>(item.y));
    w.Word(static_cast<WORD>(item.cx));
    w.Word(static_cast<WORD>(item.cy));
    w.Word(item.id);
    WORD atom = 0;
    for (const auto& c : kClasses)
      if (SameNoCase(item.className, c.name)) atom = c.atom;
    if (atom)
      w.Ordinal(atom);
    else
      w.Text(item.className);
    // A nonzero textResource is stored as an ordinal in place of the text.
    if (item.textResource)
      w.Ordinal(item.textResource);
    else
      w.Text(item.text);
    // The creation data is a WORD length followed by the raw bytes, with no padding after them.
    w.Word(static_cast<WORD>(item.creationData.size()));
    w.Bytes(item.creationData);
  }
  return w.Take();
}

// Fills a local description and assigns *out only on success, so a failed parse leaves *out
// untouched.
bool ParseDialogTemplate(const void* data, size_t size, DialogDescription* out) {
  if (!data || !out) return false;
  Reader r(static_cast<const BYTE*>(data), size);
  DialogDescription d;
  WORD count, ordinal;
  std::u16string menu;
  // The menu is read only to skip past it; ordinal is overwritten by the class read that follows.
  if (!r.Dword(&d.style) || !r.Dword(&d.exStyle) || !r.Word(&count) || !r.Short(&d.x) || !r.Short(&d.y) ||
      !r.Short(&d.cx) || !r.Short(&d.cy) || !r.TextOrOrdinal(&menu, &ordinal) ||
      !r.TextOrOrdinal(&d.className, &ordinal) || !r.Text(&d.caption))
    return false;
  // TextOrOrdinal clears ordinal first, so here it reflects only the dialog's class field.
  if (d.className.empty() && ordinal) return false;  // class atoms are not used for dialogs here
  if ((d.style & DS_SETFONT) && (!r.Word(&d.pointSize) || !r.Text(&d.face))) return false;
  // Exactly count items are read; any bytes after the last one are ignored.
  for (WORD i = 0; i < count; ++i) {
    DialogItem item;
    WORD extra;
    r.Align4();
    if (!r.Dword(&item.style) || !r.Dword(&item.exStyle) || !r.Short(&item.x) || !r.Short(&item.y) ||
        !r.Short(&item.cx) || !r.Short(&item.cy) || !r.Word(&item.id) || !r.TextOrOrdinal(&item.className, &ordinal))
      return false;
    if (ordinal) {
      for (const auto& c : kClasses)
        if (c.atom == ordinal) item.className = c.name;
      // An atom that matches none of kClasses leaves the name empty and fails the whole parse.
      if (item.className.empty()) return false;
    }
    // The item's text may be an ordinal, which goes to textResource. The creation data is copied
    // by its leading WORD length.
    if (!r.TextOrOrdinal(&item.text, &item.textResource) || !r.Word(&extra) || !r.Bytes(extra, &item.creationData))
      return false;
    d.items.push_back(std::move(item));
  }
  *out = std::move(d);
  return true;
}

}  // namespace t65
