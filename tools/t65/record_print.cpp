/*
 * Turns a settings record, a DEVMODEW followed by the driver's private block, into an aligned text
 * listing. IsSettingsRecord checks the byte count, the declared sizes and the signature, and
 * PrintRecord relies on that check. PrintRecord copies the bytes into a SettingsRecord and walks
 * the schema three times: public fields, then private fields grouped by section-name prefix, then
 * values computed from the whole record. PrintField chooses a layout for each kind of field (text,
 * areas, flag words, arrays, plain numbers) and writes it through Listing. Resolved adds readable
 * meanings to particular fields by name.
 */
#include "tools/t65/record_print.h"

#include <cstring>
#include <iomanip>
#include <sstream>
#include <span>
#include <string_view>

#include "settings/fields.h"
#include "settings/panels.h"
#include "settings/record.h"
#include "settings/schema.h"
#include "t65/platform.h"
#include "win/winspool.h"

namespace t65::tool {

namespace {

using namespace t65::settings;

// Zero-padded uppercase hex, 8 digits by default, e.g. 31 gives "0x0000001F"; version fields pass
// 4 and get "0x001F".
std::string Hex(DWORD v, int width = 8) {
  std::ostringstream s;
  s << "0x" << std::uppercase << std::hex << std::setw(width) << std::setfill('0') << v;
  return s.str();
}

// Stops at the first NUL or after `units` code units, whichever comes first, so a full buffer with
// no terminator is still read only within bounds.
std::string Text(const WCHAR* s, size_t units) {
  size_t n = 0;
  while (n < units && s[n]) ++n;
  return "\"" + ToUtf8(std::u16string_view(s, n)) + "\"";
}

// Writes section titles and name/value lines to one stream; it holds only a reference, so the
// stream must outlive it.
class Listing {
 public:
  explicit Listing(std::ostream& out) : out_(out) {}
  void Section(const std::string& title) { out_ << "\n" << title << "\n"; }
  void Field(const std::string& name, const std::string& value, const std::string& meaning = {}) {
    // Names are padded to 34 columns so values line up; a longer name pushes its value right
    // instead of being cut.
    out_ << "  " << std::left << std::setw(34) << name << value;
    if (!meaning.empty()) out_ << "  (" << meaning << ")";
    out_ << "\n";
  }
  // A flag word: every listed bit with its state, every field of bits with
  // its value, then any other set bit.
  void Bits(const std::string& name, DWORD word, std::span<const FlagBit> bits) {
    Field(name, Hex(word));
    DWORD listed = 0;
    for (const FlagBit& b : bits) {
      listed |= b.mask;
      const std::string meaning = b.name ? std::string(b.name) + ": " + b.meaning : b.meaning;
      // mask & (mask - 1) is zero only for a single-bit mask (or 0); such a bit with no named
      // choices becomes a checkbox line.
      if ((b.mask & (b.mask - 1)) == 0 && b.choices.empty()) {
        out_ << "      [" << ((word & b.mask) ? 'x' : ' ') << "] " << std::left << std::setw(12) << BitNames(b.mask)
             << meaning << "\n";
        continue;
      }
      // The value is not shifted down, so a wide field's choices are keyed by the in-place value,
      // e.g. mask 0x30 with both bits set looks up 0x30, not 3.
      const DWORD value = word & b.mask;
      // A one-bit choice is 0 or 1; a wider field is named by its value in place.
      const LONG key = (b.mask & (b.mask - 1)) == 0 ? (value ? 1 : 0) : static_cast<LONG>(value);
      const char* choice = ChoiceName(b.choices, key);
      out_ << "      " << std::left << std::setw(16) << BitNames(b.mask) << meaning << ": "
           << (choice  ? choice
               : value ? Hex(value)
                       : "none")
           << "\n";
    }
    // Set bits that no FlagBit mask covers are listed one by one, so nothing in the word goes
    // unshown.
    for (int i = 0; i < 32; ++i)
      if ((word & ~listed) & (1u << i))
        out_ << "      [x] " << std::setw(12) << BitNames(1u << i) << "(carried unchanged)\n";
  }

 private:
  // "bit 4", or "bits 14..19" for a field.
  static std::string BitNames(DWORD mask) {
    // Finds the lowest and highest set bit, e.g. mask 0x000FC000 gives first 14 and last 19, hence
    // "bits 14..19"; bits in between are not checked.
    int first = -1, last = -1;
    for (int i = 0; i < 32; ++i)
      if (mask & (1u << i)) {
        if (first < 0) first = i;
        last = i;
      }
    return first == last ? "bit " + std::to_string(first)
                         : "bits " + std::to_string(first) + ".." + std::to_string(last);
  }
  std::ostream& out_;
};

std::string RibbonName(LONG ribbon) {
  // A name from the Ribbon field's choices wins; otherwise PrinterRibbonCode is tried, and only -3
  // and -7 are labelled "internal".
  if (const char* name = ChoiceName(FindField("DEVICE.Ribbon")->choices, ribbon)) return name;
  if (auto code = PrinterRibbonCode(ribbon)) return "installed ribbon, printer code " + std::to_string(*code);
  return ribbon == -3 || ribbon == -7 ? "internal" : "unknown ribbon";
}

std::string TrackWord(DWORD w) {
  // Extracts one group, shifts it down and accepts only exactly one set bit 1 << i, giving the
  // i-th name; zero, several bits or a bit past the list give "?". E.g. w & 0xF == 4 gives "210
  // bpi".
  auto pick = [&](DWORD group, int shift, std::initializer_list<const char*> names) -> std::string {
    DWORD bits = (w & group) >> shift;
    int i = 0;
    for (const char* n : names) {
      if (bits == (1u << i)) return n;
      ++i;
    }
    return "?";
  };
  std::string s = Hex(w) + "  density " + pick(0xF, 0, {"75 bpi", "128 bpi", "210 bpi", "custom"}) + ", LRC " +
                  pick(0x700, 8, {"none", "even", "odd"}) + ", " + pick(0x70000, 16, {"5", "7", "8"}) +
                  "-bit characters, parity " + pick(0x700000, 20, {"none", "even", "odd"}) + ", offset " +
                  pick(0x7000000, 24, {"NUL", "SPACE", "ZERO"});
  // The word is decoded even when IsValidTrackWord rejects it; the note is appended so the faulty
  // parts can still be read.
  if (!IsValidTrackWord(w)) s += "  [not a valid track word]";
  return s;
}

std::string Values(const void* block, const FieldSpec& f, int first, int count) {
  std::string out;
  // Joins elements first .. first + count - 1 with ", ", as in "0, 0, 0, 0".
  for (int i = first; i < first + count; ++i) out += (i > first ? ", " : "") + std::to_string(ReadElement(block, f, i));
  return out;
}

// Values a person reads better than the stored number: resolved ribbon
// defaults, the lamination group, the heat of the current heat class.
std::string Resolved(const FieldSpec& f, const SettingsRecord& r, int64_t value, std::string& meaning) {
  const std::string_view name = f.name;
  const PrivateDevmode& p = r.priv;
  static const std::pair<const char*, LONG (*)(const PrivateDevmode&)> kLevels[] = {
      {"IMAGE.Contrast", ResolvedContrast},
      {"IMAGE.Gamma", ResolvedGamma},
      {"IMAGE.YellowBalance", ResolvedYellowBalance},
      {"IMAGE.MagentaBalance", ResolvedMagentaBalance},
      {"IMAGE.CyanBalance", ResolvedCyanBalance}};
  // Only the stored value kRibbonDefault is replaced; any other level falls through to the plain
  // number.
  for (auto [level, resolve] : kLevels)
    if (name == level && value == kRibbonDefault) return "255 (ribbon default: " + std::to_string(resolve(p)) + ")";
  if (name == "DEVICE.Ribbon") meaning = RibbonName(p.DEVICE_Ribbon);
  if (name == "LAMINATION.Type") meaning = "group " + std::to_string(LaminationGroup(p.LAMINATION_Type));
  // E.g. 258 gives "driver form 1", 1 gives "spooler form 0", and 0 or a negative value gives
  // "none".
  if (name == "dmPaperSize")
    meaning = value > 256 ? "driver form " + std::to_string(value - 257)
              : value > 0 ? "spooler form " + std::to_string(value - 1)
                          : "none";
  // `meaning` is empty here only for a field with neither choices nor a unit, because PrintField
  // always fills it when choices exist.
  if (name == "dmDefaultSource" && meaning.empty()) meaning = "not a bin";
  if (name == "CARD.Thickness") meaning = "Thickness #" + std::to_string(value);
  // A track word's meaning set above is kept, but the shown value becomes the decoded word.
  if (f.taken == Taken::TrackWord) return TrackWord(static_cast<DWORD>(value));
  return std::to_string(value);
}

void PrintField(Listing& l, const SettingsRecord& r, const FieldSpec& f) {
  // BlockOf selects the public or private part of the record; every offset below is relative to
  // it.
  const void* block = BlockOf(r, f);
  const std::string name = f.name;
  if (f.type == FieldType::Text) {
    // `offset` is in bytes from the block start, and `count` is in UTF-16 units handed to Text as
    // its limit.
    l.Field(name, Text(reinterpret_cast<const WCHAR*>(static_cast<const BYTE*>(block) + f.offset), f.count));
  } else if (f.taken == Taken::Areas) {
    // Areas are read four elements at a time and numbered from 1; an all-zero group is shown as
    // "unused", and elements past the last full group of four are not listed.
    for (int a = 0; a < f.count / 4; ++a) {
      const std::string v = Values(block, f, 4 * a, 4);
      l.Field(name + "[" + std::to_string(a + 1) + "]", v == "0, 0, 0, 0" ? "unused" : v);
    }
  } else if (!f.bits.empty()) {
    l.Bits(name, static_cast<DWORD>(ReadElement(block, f, 0)), f.bits);
  } else if (f.count > 1) {
    // Arrays show every element on one line, with the unit, if any, as the meaning.
    l.Field(name, Values(block, f, 0, f.count), f.unit ? f.unit : "");
  } else if (name == "dmSpecVersion" || name == "dmDriverVersion") {
    l.Field(name, Hex(static_cast<DWORD>(ReadElement(block, f, 0)), 4));
  } else {
    const int64_t value = ReadElement(block, f, 0);
    std::string meaning = f.unit ? f.unit : "";
    // Named choices replace the unit as the meaning, and a value not in the list is marked as
    // such.
    if (!f.choices.empty()) {
      const char* choice = ChoiceName(f.choices, static_cast<LONG>(value));
      meaning = choice ? choice : "(not a listed value)";
    }
    const std::string shown = Resolved(f, r, value, meaning);
    l.Field(name, shown, meaning);
  }
}

void PrintPrivateSection(Listing& l, const SettingsRecord& r, const std::string& section) {
  l.Section(section);
  for (const FieldSpec& f : Schema())
    if (f.block == Block::Private && std::string_view(f.name).starts_with(section + ".")) PrintField(l, r, f);
}

void PrintDerived(Listing& l, const SettingsRecord& r) {
  const PrivateDevmode& p = r.priv;
  l.Section("Derived");
  l.Field("two-sided job", IsTwoSided(r.dm, p) ? "yes" : "no");
  // Counts use kKindAll for each side; the final argument is always 0 here.
  l.Field("panels front / back", std::to_string(PanelCount(r.dm, p, kKindAll, kSideFront, 0)) + " / " +
                                     std::to_string(PanelCount(r.dm, p, kKindAll, kSideBack, 0)));
  // The heat-class note is shared by both resin heat lines; a ribbon without a heat class still
  // shows the CurrentKPanelHeat numbers.
  auto heatClass = HeatClass(p.DEVICE_Ribbon);
  const std::string current = heatClass ? "heat class " + std::to_string(*heatClass) : "ribbon has no heat class";
  l.Field("resin heat front", std::to_string(CurrentKPanelHeat(p, kSideFront)), current);
  l.Field("resin heat back", std::to_string(CurrentKPanelHeat(p, kSideBack)), current);
}

}  // namespace

bool IsSettingsRecord(const std::vector<BYTE>& bytes, std::string& error) {
  // Only an exact kRecordSize is accepted; longer buffers are refused as well as shorter ones.
  if (bytes.size() != kRecordSize) {
    error = "not a T65 settings record: " + std::to_string(bytes.size()) + " bytes, expected " +
            std::to_string(kRecordSize);
    return false;
  }
  SettingsRecord r;
  std::memcpy(&r, bytes.data(), sizeof r);
  // All three must hold: the public size, the private size and the signature bytes at the start of
  // the private block.
  if (r.dm.dmSize != kPublicSize || r.dm.dmDriverExtra != kPrivateSize ||
      std::memcmp(r.priv.Signature, kSignature, sizeof kSignature) != 0) {
    error = "not a T65 settings record: no \"DMEO\" private block after a 220-byte DEVMODEW";
    return false;
  }
  return true;
}

void PrintRecord(const std::vector<BYTE>& bytes, std::ostream& out) {
  SettingsRecord r;
  // Reads sizeof r bytes with no length check, so `bytes` must first have passed IsSettingsRecord.
  std::memcpy(&r, bytes.data(), sizeof r);
  Listing l(out);
  out << "T65 settings record, " << bytes.size() << " bytes\n";
  l.Section("Public fields (DEVMODEW)");
  for (const FieldSpec& f : Schema())
    if (f.block == Block::Public) PrintField(l, r, f);
  l.Section("Private block");
  l.Field("Signature", "\"DMEO\"");
  // Private fields outside these eight sections are not listed; the sections print in this order.
  for (const char* section : {"CARD", "DEVICE", "IMAGE", "LAMINATION", "MAGENCODE", "CALIBRATE", "OVERLAY", "KPANEL"})
    PrintPrivateSection(l, r, section);
  PrintDerived(l, r);
}

}  // namespace t65::tool
